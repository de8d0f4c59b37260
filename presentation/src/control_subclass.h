// The subclass of every engine-built control: the keyboard of a dialog box
// (the tab ring, Enter and Esc, mnemonics, accelerators, fields that skip on
// when full), the focus and character events of controls, protected
// controls and the floating menus of controls.
#pragma once

#include "win/messages.h"
#include "win/types.h"

namespace quorvue {

// The window procedure of engine-built controls.
win::LRESULT PM_DAEMONPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// Subclasses the control (after CTL3D's own subclass, which is kept in WPL
// and WPH); PM_UNSUBCLASS puts the previous procedure back.
void PM_SUBCLASS(win::HWND control);
void PM_UNSUBCLASS(win::HWND control);
// The procedure the subclass passes messages on to.
win::WNDPROC PM_PREVPROC(win::HWND control);

// The character that the control subclass treats as a typed one, from
// whichever sender posts it.
constexpr win::UINT PM_CHARMESSAGE = 3025;

}  // namespace quorvue
