// The closing of forms: a close of windows asks each form in turn, a form's
// WM_CLOSE goes to its CLOSE handler or agrees, a halt destroys every
// engine-built window, and a destroyed form frees what it and its controls
// hold.
#pragma once

#include "win/types.h"

namespace quorvue {

// Asks the window to close as a close of windows does (PSF_QUERYEND set):
// true when it is gone or agreed (a form without CLOSE handler agrees).
win::BOOL PM_CLOSEWINDOW(win::HWND hwnd);

// Asks every engine-built window in the scope (0 or the presentation server
// window: every top-level one) to close, until one refuses; true when all
// went or agreed.
bool PM_CLOSEWINDOWS(win::HWND scope);

// WM_CLOSE of the presentation server window or of a form (wParam: a control
// of the form to destroy, or 0). True when handled; false when the form
// closes as any window does.
bool close_message(win::HWND hwnd, win::WPARAM wParam);

// WM_DESTROY of a form: frees what the form's controls and the form hold.
void clear_form(win::HWND form);

}  // namespace quorvue
