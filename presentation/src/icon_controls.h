// ICON controls: minimised child windows of a form that act as buttons. One of
// them in the whole server is the active icon, drawn active: a system command
// makes an icon the active one; a drag of it raises CLICK and moves it, a
// restore raises DBLCLK and leaves it minimised; the keyboard reaches the
// active icon of a form through the form.
#pragma once

#include "win/types.h"

namespace quorvue {

win::HWND active_icon();
// A window that goes takes the active icon with it when it is, or holds, it.
void forget_icon(win::HWND destroyed);
// WM_SYSCOMMAND of an ICON control; true when the command is swallowed.
bool icon_system_command(win::HWND icon, win::WPARAM wParam);
// WM_CHAR of a form with an active icon: Tab goes on to the icon (once),
// Enter raises the icon's DBLCLK. True when the character was posted on.
bool icon_char(win::HWND form, win::WPARAM wParam, win::LPARAM lParam);
// WM_PARENTNOTIFY of a form: a press on an ICON control makes it the form's
// IFOC.
void icon_parent_notify(win::HWND form, win::WPARAM wParam, win::LPARAM lParam);
// A form losing the activation: its active icon becomes its IFOC, is drawn
// inactive and stops being active. False when the form holds no active icon.
bool icon_deactivated(win::HWND form);

}  // namespace quorvue
