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

// Stops the pending request (no name): it gets an empty reply and is released,
// and every engine-built window is closed.
win::DWORD PM_HALT(win::LPSTR name);

}  // namespace quorvue
