// Tasks as the rest of the desktop sees them inside: the window system keeps a
// queue per task and cleans up after a task that ends.
#pragma once

#include <cstdint>
#include <functional>

#include "win/tasks.h"

namespace win::tasks::internal {

// Called when a task ends, after its exit notifications, to free what the part
// of the desktop keeps for it (windows, timers, hooks, queue, atoms, classes).
void on_task_cleanup(std::function<void(HTASK)> cleanup);

// A task that was being pumped by another task's loop found WM_QUIT: it ends.
// (Called by the window system.)
void task_quit(HTASK task, int exit_code);

// True while the task has handed the thread to another task with a TaskScope
// (a SendMessage to another task's window, a program started by WinExec): it is
// in the middle of its own work and its queue is not to be handled for it.
bool is_suspended(HTASK task);

// Goes up whenever the current task becomes another one.
const std::uint64_t& current_task_changes();

// Ends every task but the first (desktop reset).
void end_all_tasks();

// USER and KERNEL with the routines they offer to programs that call by name;
// registered once, before the first module is looked up.
void register_system_libraries();

}  // namespace win::tasks::internal
