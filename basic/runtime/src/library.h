// What the library sets up on the desktop when it is loaded: its module and
// string table, the window class of its hidden notification window, and the
// registered message "NBABORT". Done again whenever the desktop has been
// started anew since.
#pragma once

#include "win/types.h"

namespace vekrun {

// The library's instance (its module "VEKRUN11.DLL"), loading it first when
// needed. Answers 0 when the notification window's class cannot be
// registered, the one failure that makes loading fail.
win::HINSTANCE load_library();

// Registers a window class of the library with the procedure and the window
// bytes, unless it is registered already; false when it cannot be.
bool register_library_class(const char* name,
                            win::LRESULT (*proc)(win::HWND, win::UINT, win::WPARAM, win::LPARAM),
                            int window_bytes);

// The international settings are stale from load until a date or time
// routine has read WIN.INI [intl] again, and after every WM_WININICHANGE
// for "intl" (or for every section).
bool international_settings_stale();
void international_settings_read();

// The notification window's procedure.
win::LRESULT notify_window_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam);

constexpr const char* kNotificationClass = "NBX_Notification";

}  // namespace vekrun
