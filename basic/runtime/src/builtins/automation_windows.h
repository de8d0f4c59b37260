// What the automation built-ins share about other applications' windows: which
// window counts as a main window and the climb to it, the titles and classes
// read from them, and the dispatch of the task's pending messages after each
// action on another application.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace vekrun::builtins {

// Every window except a child without a full caption.
bool is_main_window(win::HWND hwnd);
// Climbs through GetParent from the window (0: the active window) to a main
// window; 0 when the climb ends without one.
win::HWND find_main_window(win::HWND hwnd);
// A visible window without a parent with a border or a dialog frame.
bool is_app_window(win::HWND hwnd);
// A window of the class "tty".
bool is_dos_box(win::HWND hwnd);
// The window at the top of the GetParent chain.
win::HWND top_ancestor(win::HWND hwnd);

// The window's title, at most max characters.
std::string window_title(win::HWND hwnd, int max);
// The window's class name, at most max characters.
std::string window_class(win::HWND hwnd, int max = 40);
// The text without its '&' characters.
std::string strip_ampersands(std::string_view text);
// Whether text holds part, the letters a to z folded.
bool contains_folded(std::string_view text, std::string_view part);

// Takes, translates and dispatches every message waiting in the task's queue.
void dispatch_pending();

}  // namespace vekrun::builtins
