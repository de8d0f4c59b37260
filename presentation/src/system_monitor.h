// The System Monitor: the presentation server's window for protocol lines and
// engine output, and the hidden presentation server window created with it.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace quorvue {

inline constexpr char kMonitorClass[] = "HVT_PSMonitor";

// Registers the monitor's class; the presentation server window's is the form
// class (form_class.h).
bool register_monitor_class(win::HINSTANCE instance);

// Fetches the engine session and creates the monitor and the presentation
// server window, both hidden.
win::BOOL PM_STARTMONITOR();

// Destroys the monitor and the presentation server window.
void destroy_monitor();

win::HWND monitor_window();
// The monitor's command line (an edit).
win::HWND monitor_command_line();
// The monitor's output area (a multi-line edit).
win::HWND monitor_output_area();
win::HWND server_window();

// Appends a text to the monitor's output.
void monitor_append(std::string_view text);

// The monitor's output so far.
std::string monitor_output();

// The monitor's timer of the scheduled procedure (IDLEPROC).
inline constexpr win::UINT kScheduleTimer = 1;
// The longest delay a timer of the schedule waits before it looks again.
inline constexpr win::WORD kLongestDelay = 65535;
// An exit watch that only wants the task's exit code.
inline constexpr win::WORD kExitCodeWatch = 0xFFFF;

// The command line's procedure: Enter runs the line.
win::LRESULT PM_CMDLINEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// The command interpreter: the text is echoed, upper-cased in place and run:
// EXEC, APPEND and ACTIVATE start a window, STOP halts, QUIT hides the monitor,
// anything else goes to the engine. Answers the window started or named by the
// engine's result (1 when the result names none), else 0.
win::HWND PM_EXECUTECOMMAND(win::LPSTR text, win::BOOL fromMonitor);

// STOP: a WINDOW by name is closed (1 when it went); ALL or SYSTEM closes every
// engine-built window and, when all agreed, halts as without a name; no name
// halts the pending request (it gets an empty reply and is released), the
// schedule and the task watches, and closes every engine-built window.
win::DWORD PM_HALT(win::LPSTR name);

// Starts the schedule's timer for the IDLP text of the monitor.
win::BOOL PM_STARTSCHEDULE();
// The schedule's timer: the procedure runs when it is due and the server is
// free; otherwise the timer is set again.
win::BOOL PM_SCHEDULETIMER(win::WORD id);
// Milliseconds until the time ("h:m:s") of the date ("m/d/y", today when
// empty): 0 when due, at most 65535.
win::WORD PM_DELAYUNTIL(win::LPCSTR time, win::LPCSTR date);

// The monitor property that watches a task: its handle in hexadecimal.
std::string exit_watch_name(win::HTASK task);
// An ended task's exit code is kept and its exit command run (or handed to
// an engine waiting for the next event); a busy server tries again later.
win::HGLOBAL PM_TASKEXITCOMMAND(win::WORD task, win::WORD exitCode);

}  // namespace quorvue
