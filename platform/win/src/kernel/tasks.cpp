// Modules, tasks, WinExec and the TOOLHELP task list and notifications.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "tasks_internal.h"
#include "win/atoms.h"
#include "win/diag.h"
#include "win/handle_table.h"
#include "win/text.h"
#include "win/user_agent.h"

namespace win {
namespace {

// Keeps the desktop's registered modules and its tasks in one Kernel object that every function
// here reaches through kernel(). WinExec finds a registered program by its key, has new_task make
// a task with an instance of its own, and hands the program's main to run_as. Which task is
// current changes through TaskScope, which marks the task it leaves as suspended and goes back to
// it at the end. Both end_task and task_quit lead to finish_task, where the order counts:
// notifications come first while the task is still whole, then the cleanups, then the handle goes.
struct Module {
    std::string file_name;  // upper case, no directory
    std::string path;       // the full file name when it was registered with one
    int usage = 0;          // LoadLibrary count plus running tasks
    std::map<std::string, FARPROC> exports;
    std::map<WORD, FARPROC> ordinals;
    std::map<std::string, LIBRARYPROC> routines;
};

struct Task {
    HINSTANCE instance = 0;
    HMODULE module = 0;
    std::string command_line;
    // Set at the start of finish_task, so a callback that ends the same task again finds it set
    // and nothing runs twice.
    bool ending = false;
    // A count, not a flag, because scopes nest: it is the number of live TaskScopes that switched
    // away from this task.
    int suspended = 0;
};

struct Notify {
    HTASK task;
    LPFNNOTIFYCALLBACK callback;
};

struct Kernel {
    // Instances and modules share one table, so a library's instance is its
    // module and every instance handle is 32 or more.
    HandleTable<Module> modules{0x0100, 0x7FFF};
    // Task handles start where the module range stops, so a task handle can't be mistaken for a
    // module or an instance.
    HandleTable<Task> tasks{0x8000, 0xBFFF};
    // Holds the instances of tasks; a module handle used as an instance is resolved by module_of
    // without an entry here.
    std::map<HINSTANCE, HMODULE> instance_module;
    std::map<std::string, tasks::ProgramMain> programs;
    std::vector<Notify> notifies;
    std::vector<std::pair<int, tasks::ExitListener>> exit_listeners;
    int next_listener = 1;
    std::vector<std::function<void(HTASK)>> cleanups;
    HTASK first = 0;
    HTASK current = 0;
    std::uint64_t current_changes = 0;  // how often `current` became another task
    WORD next_instance = 0x4000;
};

// Built at the first call, so code that registers modules or cleanups during static initialisation
// finds it ready whatever the order of the files.
Kernel& kernel() {
    static Kernel k;
    return k;
}

// Changes of the current task have to go through here, or current_changes would miss them. Setting
// the task that is already current doesn't count.
void set_current(HTASK task) {
    Kernel& k = kernel();
    if (k.current != task) ++k.current_changes;
    k.current = task;
}

// The file name of a path or command word, upper case, ".EXE" added when there
// is no extension.
std::string program_key(std::string_view word, bool add_exe) {
    // With add_exe, "c:\tools\edit" becomes "EDIT.EXE"; a name that has a dot keeps its own
    // extension.
    const std::size_t slash = word.find_last_of("\\/:");
    if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
    std::string name = text::upper(word);
    if (add_exe && name.find('.') == std::string::npos) name += ".EXE";
    return name;
}

HMODULE find_module(std::string_view name) {
    // Must come before the search, or a program asking for USER first would not find it.
    tasks::internal::register_system_libraries();
    const std::string key = program_key(name, false);
    HMODULE found = 0;
    kernel().modules.for_each([&](std::uint16_t h, const Module& m) {
        // A name without a dot matches on the part before the dot: "USER" finds "USER.EXE", while
        // "USER.DLL" doesn't.
        if (!found && (m.file_name == key || (key.find('.') == std::string::npos &&
                                              m.file_name.substr(0, m.file_name.find('.')) == key)))
            found = h;
    });
    return found;
}

HTASK ensure_first_task();

HTASK new_task(std::string_view module_name, std::string_view command_line) {
    Kernel& k = kernel();
    const HMODULE module = tasks::register_module(module_name);
    auto task = std::make_unique<Task>();
    task->module = module;
    task->command_line = std::string(command_line);
    // Each task gets an instance of its own, registered as belonging to the module.
    HINSTANCE instance = 0;
    // Candidates go round from 0x4000 to 0x7FFF and start again, so a number just given up isn't
    // the next one handed out. Module handles may lie in the same range, hence the check against
    // both tables.
    for (int tries = 0; tries < 0x3FFF && !instance; ++tries) {
        const WORD candidate = k.next_instance;
        k.next_instance =
            k.next_instance >= 0x7FFF ? 0x4000 : static_cast<WORD>(k.next_instance + 1);
        if (!k.modules.get(candidate) && !k.instance_module.count(candidate)) instance = candidate;
    }
    task->instance = instance;
    const HTASK h = k.tasks.add(std::move(task));
    // The instance map and the module's usage are touched after this test, so a task that got no
    // handle leaves neither behind.
    if (!h) return 0;
    k.instance_module[instance] = module;
    if (Module* m = k.modules.get(module)) ++m->usage;
    return h;
}

// The first task stands for the desktop itself and is made when somebody first asks for it. It
// becomes current at once, and finish_task refuses to end it.
HTASK ensure_first_task() {
    Kernel& k = kernel();
    if (!k.first) {
        k.first = new_task("DESKTOP.EXE", "");
        set_current(k.first);
    }
    return k.first;
}

void finish_task(HTASK h, int exit_code) {
    Kernel& k = kernel();
    Task* t = k.tasks.get(h);
    // A stale handle, a task already on its way out and the first task are all left alone.
    if (!t || t->ending || h == k.first) return;
    t->ending = true;
    {
        // The callbacks run with the ending task as the current one. The scope closes before the
        // cleanups, which run under the task that was current before.
        tasks::TaskScope scope(h);
        // A copy is walked, because a callback may register or unregister while the loop runs; one
        // removed meanwhile is still called this time. The notification carries the low byte of
        // the exit code, so 0x1FF arrives as 0xFF, while the listeners below get the whole number.
        const auto notifies = k.notifies;
        for (const Notify& n : notifies)
            if (n.callback) n.callback(NFY_EXITTASK, static_cast<DWORD>(exit_code & 0xFF));
        const auto listeners = k.exit_listeners;
        for (const auto& [id, listener] : listeners) listener(h, exit_code);
    }
    for (const auto& cleanup : k.cleanups) cleanup(h);
    std::erase_if(k.notifies, [h](const Notify& n) { return n.task == h; });
    // Looked up afresh, since callbacks and cleanups ran after the pointer was taken.
    t = k.tasks.get(h);
    if (!t) return;
    if (Module* m = k.modules.get(t->module))
        if (m->usage > 0) --m->usage;
    k.instance_module.erase(t->instance);
    // Done before the handle is removed, so the current task doesn't stay a handle that names
    // nothing.
    if (k.current == h) set_current(k.first);
    k.tasks.remove(h);
}

diag::CounterRegistrar task_counter{{"tasks", [] { return diag::live_tasks(); }, {}}};

}  // namespace

HTASK GetCurrentTask() {
    ensure_first_task();
    return kernel().current;
}

// Stays TRUE while a task is ending, through its notifications and cleanups, until finish_task
// removes the handle.
BOOL IsTask(HTASK task) {
    return kernel().tasks.get(task) ? TRUE : FALSE;
}

HMODULE GetModuleHandle(LPCSTR module_name) {
    if (!module_name) return 0;
    // A value that fits in the low word is no string but a handle, and is resolved to its module.
    if (IS_INTATOM(module_name))
        return tasks::module_of(
            static_cast<HINSTANCE>(reinterpret_cast<std::uintptr_t>(module_name)));
    return find_module(module_name);
}

int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) {
    const Module* m = kernel().modules.get(tasks::module_of(instance));
    if (!m) return 0;
    // A module registered by its bare name has no path, so its file name is given instead.
    return text::copy_out(m->path.empty() ? m->file_name : m->path, buffer, size);
}

int GetModuleUsage(HINSTANCE instance) {
    const Module* m = kernel().modules.get(tasks::module_of(instance));
    return m ? m->usage : 0;
}

// Loads nothing from disk: it finds a module that is already registered and counts the use. The
// result 2 is the platform's "file not found"; results below 32 are errors, and module handles
// start at 0x0100.
HINSTANCE LoadLibrary(LPCSTR file_name) {
    if (!file_name) return 2;
    const HMODULE h = find_module(file_name);
    Module* m = kernel().modules.get(h);
    if (!m) return 2;
    ++m->usage;
    return h;
}

// The count stops at 0 and the module stays registered, so its handle and exports remain usable. A
// task's own instance is not a module handle and is ignored.
void FreeLibrary(HINSTANCE instance) {
    if (Module* m = kernel().modules.get(instance))
        if (m->usage > 0) --m->usage;
}

FARPROC GetProcAddress(HINSTANCE instance, LPCSTR name) {
    const Module* m = kernel().modules.get(tasks::module_of(instance));
    if (!m || !name) return nullptr;
    // An ordinal comes in place of the pointer and has a table of its own; names are looked up in
    // upper case, as register_export stores them.
    if (IS_INTATOM(name)) {
        const auto it = m->ordinals.find(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)));
        return it == m->ordinals.end() ? nullptr : it->second;
    }
    const auto it = m->exports.find(text::upper(name));
    return it == m->exports.end() ? nullptr : it->second;
}

LIBRARYPROC GetLibraryRoutine(HINSTANCE instance, LPCSTR name) {
    const Module* m = kernel().modules.get(tasks::module_of(instance));
    if (!m || !name || IS_INTATOM(name)) return nullptr;
    const auto it = m->routines.find(text::upper(name));
    return it == m->routines.end() ? nullptr : it->second;
}

// The first word picks the program and the trimmed rest is its command line: " paint a.bmp " looks
// up "PAINT.EXE" and passes "a.bmp". A program that isn't registered goes to the user agent with
// the line as it was given.
UINT WinExec(LPCSTR command_line, UINT show) {
    if (!command_line) return 2;
    std::string_view line = text::trim(command_line);
    const std::size_t space = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : text::trim(line.substr(space + 1));
    const auto it = kernel().programs.find(program_key(word, true));
    if (it == kernel().programs.end()) return user_agent().program_started(command_line, show);
    // Copied out of the map, because the program may unregister itself or be replaced while it
    // runs.
    const tasks::ProgramMain main = it->second;
    const HTASK task = new_task(it->first, rest);
    if (!task) return 8;  // out of memory
    // Read before the program runs: once the task has ended, instance_of would give 0.
    const HINSTANCE instance = tasks::instance_of(task);
    tasks::run_as(task, [&] { main({task, instance, std::string(rest), show}); });
    return instance;
}

// The handle must be a live one, as the task is used without a test; the three callers see to
// that. It comes by value, so TaskNext can pass entry->hNext although the entry is cleared here.
static void fill_entry(TASKENTRY* entry, HTASK h) {
    const Task* t = kernel().tasks.get(h);
    // The caller's size field is kept across the clearing.
    const std::uint32_t size = entry->dwSize;
    std::memset(entry, 0, sizeof *entry);
    entry->dwSize = size;
    entry->hTask = h;
    entry->hInst = t->instance;
    entry->hModule = t->module;
    if (const Module* m = kernel().modules.get(t->module)) {
        const std::string base = m->file_name.substr(0, m->file_name.find('.'));
        text::copy_out(base, entry->szModule, sizeof entry->szModule);
    }
    // The next handle is read from the list as it is now, and is 0 for the last task, which ends a
    // TaskNext walk.
    const auto all = tasks::list();
    const auto pos = std::find(all.begin(), all.end(), h);
    entry->hNext = (pos != all.end() && pos + 1 != all.end()) ? *(pos + 1) : 0;
}

BOOL TaskFirst(TASKENTRY* entry) {
    if (!entry) return FALSE;
    const auto all = tasks::list();
    if (all.empty()) return FALSE;
    fill_entry(entry, all.front());
    return TRUE;
}

BOOL TaskNext(TASKENTRY* entry) {
    // If the next task has ended since the entry was filled, the walk stops here.
    if (!entry || !entry->hNext || !IsTask(entry->hNext)) return FALSE;
    fill_entry(entry, entry->hNext);
    return TRUE;
}

BOOL TaskFindHandle(TASKENTRY* entry, HTASK task) {
    if (!entry || !IsTask(task)) return FALSE;
    fill_entry(entry, task);
    return TRUE;
}

BOOL NotifyRegister(HTASK task, LPFNNOTIFYCALLBACK callback, WORD flags) {
    if (!callback) return FALSE;
    if (!task) task = GetCurrentTask();
    // A task can have one callback; a second registration fails and leaves the first in place.
    for (const Notify& n : kernel().notifies)
        if (n.task == task) return FALSE;
    kernel().notifies.push_back({task, callback});
    return TRUE;
}

BOOL NotifyUnRegister(HTASK task) {
    if (!task) task = GetCurrentTask();
    const auto removed =
        std::erase_if(kernel().notifies, [task](const Notify& n) { return n.task == task; });
    return removed ? TRUE : FALSE;
}

namespace tasks {

HMODULE register_module(std::string_view file_name) {
    // Searches by itself instead of calling find_module: that would enter
    // register_system_libraries again while its static is still being set up. It also wants the
    // full file name to match, so "USER" and "USER.EXE" would be two modules here.
    const std::string key = program_key(file_name, false);
    HMODULE found = 0;
    kernel().modules.for_each([&](std::uint16_t h, const Module& m) {
        if (!found && m.file_name == key) found = h;
    });
    if (found) return found;
    auto m = std::make_unique<Module>();
    m->file_name = key;
    if (file_name.find_first_of("\\:") != std::string_view::npos) m->path = text::upper(file_name);
    return kernel().modules.add(std::move(m));
}

void register_export(HMODULE module, std::string_view name, FARPROC function, WORD ordinal) {
    Module* m = kernel().modules.get(module);
    if (!m) return;
    if (!name.empty()) m->exports[text::upper(name)] = function;
    if (ordinal) m->ordinals[ordinal] = function;
}

void register_library_routine(HMODULE module, std::string_view name, LIBRARYPROC routine) {
    Module* m = kernel().modules.get(module);
    if (!m || name.empty()) return;
    m->routines[text::upper(name)] = routine;
    // Entered among the exports too, so GetProcAddress finds it, but with a changed type;
    // GetLibraryRoutine gives it with the type it must be called by.
    m->exports[text::upper(name)] = reinterpret_cast<FARPROC>(routine);
}

// Takes a module handle or a task's instance, so callers can pass either; 0 when it is neither.
HMODULE module_of(HINSTANCE instance) {
    if (kernel().modules.get(instance)) return instance;
    const auto it = kernel().instance_module.find(instance);
    return it == kernel().instance_module.end() ? 0 : it->second;
}

void register_program(std::string_view file_name, ProgramMain main) {
    // The key is made as in WinExec, so "paint" and "PAINT.EXE" are one entry and the later
    // registration replaces the earlier.
    kernel().programs[program_key(file_name, true)] = std::move(main);
}

void unregister_program(std::string_view file_name) {
    kernel().programs.erase(program_key(file_name, true));
}

// Makes the task without running anything or making it current; a TaskScope does the switching and
// end_task ends it.
HTASK create_task(std::string_view module_file_name, std::string_view command_line) {
    ensure_first_task();
    return new_task(module_file_name, command_line);
}

void end_task(HTASK task, int exit_code) {
    finish_task(task, exit_code);
}

HTASK first_task() {
    return ensure_first_task();
}

HINSTANCE instance_of(HTASK task) {
    const Task* t = kernel().tasks.get(task);
    return t ? t->instance : 0;
}

// A snapshot, so tasks can be ended while it is walked; a handle in it may have gone stale by the
// time it is used.
std::vector<HTASK> list() {
    ensure_first_task();
    std::vector<HTASK> out;
    kernel().tasks.for_each([&](std::uint16_t h, const Task&) { out.push_back(h); });
    return out;
}

std::optional<TaskInfo> info(HTASK task) {
    const Task* t = kernel().tasks.get(task);
    if (!t) return std::nullopt;
    const Module* m = kernel().modules.get(t->module);
    return TaskInfo{task, t->instance, t->module, m ? m->file_name : std::string(),
                    t->command_line};
}

TaskScope::TaskScope(HTASK task) : previous_(GetCurrentTask()) {
    // For a handle that is no task the current one stays and nobody is suspended.
    if (!IsTask(task)) return;
    if (task != previous_) {
        if (Task* t = kernel().tasks.get(previous_)) ++t->suspended;
        switched_ = true;
    }
    set_current(task);
}

TaskScope::~TaskScope() {
    if (switched_)
        if (Task* t = kernel().tasks.get(previous_); t && t->suspended > 0) --t->suspended;
    // The task to go back to may have ended inside the scope; then the desktop's task takes over.
    set_current(IsTask(previous_) ? previous_ : kernel().first);
}

int add_exit_listener(ExitListener listener) {
    const int id = kernel().next_listener++;
    kernel().exit_listeners.emplace_back(id, std::move(listener));
    return id;
}

void remove_exit_listener(int id) {
    std::erase_if(kernel().exit_listeners, [id](const auto& p) { return p.first == id; });
}

namespace internal {

// Gives the counter itself, so a caller can keep the reference and compare values without calling
// again.
const std::uint64_t& current_task_changes() {
    return kernel().current_changes;
}

// With A calling into B and B back into A, A counts as suspended even while it is current, since
// its first scope is still open.
bool is_suspended(HTASK task) {
    const Task* t = kernel().tasks.get(task);
    return t && t->suspended > 0;
}

void on_task_cleanup(std::function<void(HTASK)> cleanup) {
    kernel().cleanups.push_back(std::move(cleanup));
}

void task_quit(HTASK task, int exit_code) {
    finish_task(task, exit_code);
}

void end_all_tasks() {
    for (HTASK t : list())
        if (t != kernel().first) finish_task(t, 0);
    // Cleared after the tasks have ended, so the listeners still hear of those exits.
    kernel().notifies.clear();
    kernel().exit_listeners.clear();
    set_current(kernel().first);
    // The first task itself stays, but what the desktop keeps for it is freed; finish_task would
    // refuse it, so the cleanups are called directly.
    if (kernel().first)
        for (const auto& cleanup : kernel().cleanups) cleanup(kernel().first);
}

}  // namespace internal
}  // namespace tasks

namespace diag {
std::size_t live_tasks() {
    const std::size_t n = kernel().tasks.size();
    // The desktop's own task isn't counted: with it and two programs the result is 2.
    return kernel().first && n ? n - 1 : n;
}
}  // namespace diag

}  // namespace win
