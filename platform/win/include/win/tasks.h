// KERNEL: modules and tasks. A module is a program or library file known by name
// ("QUORVUE.EXE", "DICTKIT.DLL"); a task is a running program: an object of the
// desktop with its own message queue, local atoms and windows. All tasks share
// the one thread; code runs "as" a task inside a TaskScope.
//
//     HTASK t = win::tasks::create_task("NOTES.EXE");
//     win::tasks::run_as(t, [&] { hwnd = CreateWindow(...); });
//
// Code outside every scope runs as the first task, created when the desktop
// starts (module "DESKTOP.EXE").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/library_calls.h"
#include "win/types.h"

namespace win {

using FARPROC = void*;

HTASK GetCurrentTask();
BOOL IsTask(HTASK task);
// Answers the task of the window, 0 for none (in win/window.h as well).
HTASK GetWindowTask(HWND hwnd);
HMODULE GetModuleHandle(LPCSTR module_name);
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
int GetModuleUsage(HINSTANCE instance);
// A registered library by file name (the directory is ignored); 2 (file not
// found) when none is registered under that name. Each load counts one use.
HINSTANCE LoadLibrary(LPCSTR file_name);
void FreeLibrary(HINSTANCE instance);
// A function a library registered by name (or by ordinal with MAKEINTRESOURCE).
FARPROC GetProcAddress(HINSTANCE instance, LPCSTR name);
// A routine a library registered for calls by name (no other export is one);
// null when it has none of that name.
LIBRARYPROC GetLibraryRoutine(HINSTANCE instance, LPCSTR name);

// Starts a registered in-process program when the first word of the command
// line names one (file name without regard to case or directory) and answers the
// new task's instance (33 or more). Otherwise the user agent records the command
// line and answers (33 in tests unless scripted; 2, file not found, in runs).
UINT WinExec(LPCSTR command_line, UINT show);

// TOOLHELP: task enumeration and notifications.
constexpr int MAX_MODULE_NAME = 8;
struct TASKENTRY {
    DWORD dwSize;
    HTASK hTask;
    HTASK hTaskParent;
    HINSTANCE hInst;
    HMODULE hModule;
    WORD wSS;
    WORD wSP;
    WORD wStackTop;
    WORD wStackMinimum;
    WORD wStackBottom;
    WORD wcEvents;
    HGLOBAL hQueue;
    char szModule[MAX_MODULE_NAME + 1];
    WORD wPSPOffset;
    HANDLE hNext;
};
BOOL TaskFirst(TASKENTRY* entry);
BOOL TaskNext(TASKENTRY* entry);
BOOL TaskFindHandle(TASKENTRY* entry, HTASK task);

constexpr WORD NFY_UNKNOWN = 0;
constexpr WORD NFY_LOADSEG = 1;
constexpr WORD NFY_FREESEG = 2;
constexpr WORD NFY_STARTDLL = 3;
constexpr WORD NFY_STARTTASK = 4;
constexpr WORD NFY_EXITTASK = 5;
constexpr WORD NFY_DELMODULE = 6;
constexpr WORD NF_NORMAL = 0;
constexpr WORD NF_TASKSWITCH = 1;
constexpr WORD NF_RIP = 2;
// Called as the ending task (GetCurrentTask names it) with NFY_EXITTASK and the
// exit code in the low byte of data.
using LPFNNOTIFYCALLBACK = BOOL (*)(WORD id, DWORD data);
BOOL NotifyRegister(HTASK task, LPFNNOTIFYCALLBACK callback, WORD flags);
BOOL NotifyUnRegister(HTASK task);

namespace tasks {

// Modules. Registering the same name again answers the same handle. A name
// given with its directory is the full file name GetModuleFileName answers.
HMODULE register_module(std::string_view file_name);
// Functions a library offers to GetProcAddress.
void register_export(HMODULE module, std::string_view name, FARPROC function, WORD ordinal = 0);
// A routine called by name with arguments of the caller's choosing
// (win/library_calls.h); GetProcAddress finds it as well.
void register_library_routine(HMODULE module, std::string_view name, LIBRARYPROC routine);
// The module of an instance (a library's instance is its module).
HMODULE module_of(HINSTANCE instance);

struct ProgramStart {
    HTASK task;
    HINSTANCE instance;
    std::string command_line;  // after the program name, as WinMain gets it
    UINT show;
};
// An in-process program: called as its new task by WinExec. It creates its
// windows and returns; the task lives on (its messages are handled whenever
// another task waits) until it ends with end_task or posts WM_QUIT.
using ProgramMain = std::function<void(const ProgramStart&)>;
void register_program(std::string_view file_name, ProgramMain main);
void unregister_program(std::string_view file_name);

// A new task of a module; it appears in the task list at once.
HTASK create_task(std::string_view module_file_name, std::string_view command_line = {});
// Ends a task: the exit notifications are sent as the task, then its windows,
// timers, hooks, queue and local atoms go.
void end_task(HTASK task, int exit_code);
// The first task, which runs code outside every TaskScope.
HTASK first_task();
HINSTANCE instance_of(HTASK task);
std::vector<HTASK> list();

struct TaskInfo {
    HTASK task;
    HINSTANCE instance;
    HMODULE module;
    std::string module_name;  // file name, upper case
    std::string command_line;
};
std::optional<TaskInfo> info(HTASK task);

// Runs the enclosed code as the task; scopes nest.
class TaskScope {
  public:
    explicit TaskScope(HTASK task);
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

  private:
    HTASK previous_;
    bool switched_ = false;
};

template <typename F>
decltype(auto) run_as(HTASK task, F&& f) {
    TaskScope scope(task);
    return f();
}

// Called (as the ending task) when any task ends; answers an id for removal.
using ExitListener = std::function<void(HTASK task, int exit_code)>;
int add_exit_listener(ExitListener listener);
void remove_exit_listener(int id);

}  // namespace tasks

namespace diag {
// Tasks alive now besides the first one.
std::size_t live_tasks();
}  // namespace diag

}  // namespace win
