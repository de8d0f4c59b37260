// Hook chains: per task for the message filter, system-wide for the journal
// hooks and the system message filter.
#include <algorithm>

#include "state.h"
#include "win/diag.h"
#include "win/tasks.h"

namespace win {
namespace {

// Hooks of these types are stored with task 0, which chain() and installed() take as matching any
// task.
bool system_wide(int type) {
    return type == WH_JOURNALRECORD || type == WH_JOURNALPLAYBACK || type == WH_SYSMSGFILTER;
}

// The hook types run from WH_MSGFILTER, which is -1, up to WH_SHELL, so 0 is a valid type and not
// a sign of failure.
bool valid_type(int type) {
    return type >= WH_MSGFILTER && type <= WH_SHELL;
}

// The hooks of a chain that apply now, head first.
std::vector<user::Hook> chain(int type) {
    // The result is a copy, so a hook procedure may install or remove hooks while the caller still
    // works through the list.
    std::vector<user::Hook> out;
    const HTASK task = GetCurrentTask();
    for (const user::Hook& h : user::state().hooks)
        if (h.type == type && (h.task == 0 || h.task == task)) out.push_back(h);
    return out;
}

HHOOK install(int type, HOOKPROC proc, HTASK task) {
    auto& s = user::state();
    if (!valid_type(type) || !proc) return 0;
    HHOOK handle = s.next_hook++;
    // 0 means failure to callers, so a counter that has come round to 0 is stepped past.
    if (!handle) handle = s.next_hook++;
    // New hooks go to the front: after installing A and then B, B is called first.
    s.hooks.insert(s.hooks.begin(),
                   user::Hook{type, proc, system_wide(type) ? HTASK(0) : task, handle});
    user::note_look_setup_change();  // playback may have events for the next look
    return handle;
}

diag::CounterRegistrar hook_counter{{"hooks", [] { return diag::live_hooks(); }, {}}};

}  // namespace

namespace user {
void remove_task_hooks(HTASK task) {
    std::erase_if(state().hooks, [task](const Hook& h) { return h.task == task; });
}
}  // namespace user

// Returns the procedure that headed the chain before, which the caller keeps for DefHookProc. The
// chain is read before installing, or the new hook would be returned itself. nullptr can mean
// failure or simply that the chain was empty.
HOOKPROC SetWindowsHook(int type, HOOKPROC proc) {
    const auto before = chain(type);
    if (!install(type, proc, GetCurrentTask())) return nullptr;
    return before.empty() ? nullptr : before.front().proc;
}

BOOL UnhookWindowsHook(int type, HOOKPROC proc) {
    auto& hooks = user::state().hooks;
    const HTASK task = GetCurrentTask();
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->type == type && it->proc == proc && (it->task == 0 || it->task == task)) {
            // Erasing makes the iterator unusable, so the function returns at once. Only the
            // newest match goes if a procedure was installed twice.
            hooks.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// next points to the procedure that SetWindowsHook returned; a null there ends the chain with 0.
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next) {
    if (!next || !*next) return 0;
    // The next hook is called only while it is still installed.
    const HOOKPROC proc = *next;
    const auto& hooks = user::state().hooks;
    const bool installed = std::any_of(hooks.begin(), hooks.end(),
                                       [proc](const user::Hook& h) { return h.proc == proc; });
    return installed ? proc(code, wParam, lParam) : 0;
}

// Task 0 means the calling task here, not all tasks. The instance is not used.
HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE, HTASK task) {
    return install(type, proc, task ? task : GetCurrentTask());
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    const auto removed = std::erase_if(user::state().hooks,
                                       [hook](const user::Hook& h) { return h.handle == hook; });
    return removed ? TRUE : FALSE;
}

// Finds the hook's type from its handle, then calls the one after it in that type's chain. With B
// (handle 2) ahead of A (handle 1), passing 2 calls A and passing 1 ends the chain with 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    int type = 0;
    bool found = false;
    for (const user::Hook& h : user::state().hooks)
        if (h.handle == hook) {
            type = h.type;
            found = true;
        }
    if (!found) return 0;
    // The chain holds only hooks that apply to the current task, so a hook of another task is not
    // found in it and gives 0.
    const auto list = chain(type);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].handle == hook)
            return i + 1 < list.size() ? list[i + 1].proc(code, wParam, lParam) : 0;
    return 0;
}

// TRUE means a hook took the message and the caller must not dispatch it. The system-wide filter
// is asked first, and the task's own filter only if that one lets the message through.
BOOL CallMsgFilter(MSG* msg, int code) {
    const LPARAM p = reinterpret_cast<LPARAM>(msg);
    if (hooks::call_chain(WH_SYSMSGFILTER, code, 0, p)) return TRUE;
    return hooks::call_chain(WH_MSGFILTER, code, 0, p) ? TRUE : FALSE;
}

namespace hooks {

// Only the head is called. Older hooks run if it passes the call on through CallNextHookEx or
// DefHookProc, so a hook can keep an event from the rest.
LRESULT call_chain(int type, int code, WPARAM wParam, LPARAM lParam) {
    const auto list = chain(type);
    return list.empty() ? 0 : list.front().proc(code, wParam, lParam);
}

// Uses the same test as chain(); the two must agree, or a caller could find a hook here that
// call_chain would not call.
bool installed(int type) {
    const HTASK task = GetCurrentTask();
    for (const user::Hook& h : user::state().hooks)
        if (h.type == type && (h.task == 0 || h.task == task)) return true;
    return false;
}

}  // namespace hooks

namespace diag {
std::size_t live_hooks() {
    return user::state().hooks.size();
}
}  // namespace diag

}  // namespace win
