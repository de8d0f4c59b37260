// The window procedure of the presentation server window and of every
// engine-built form (class "HVT_PrCl").
#pragma once

#include "win/types.h"

namespace quorvue {

win::LRESULT PM_TRACEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// Answers WM_USER+102: nonzero while the presentation server cannot start
// anything (a request outstanding or the engine waiting in GET_EVENT).
constexpr win::UINT PM_QUERYBUSY = 0x0400 + 102;

// Anchors the controls of the form to its client size grown by dx, dy: with
// move they are moved there, without it the size is only tried. False when
// a control would shrink to nothing or its centre leave the client area.
win::BOOL PM_LAYOUTCHILDREN(win::HWND form, win::BOOL move, int dx, int dy);

// Checks the chosen item of a menu: alone it toggles; in a check group it is
// checked and the group's others unchecked.
void PM_TOGGLEMENUCHECK(win::HMENU menu, win::HGLOBAL table, win::WORD item);

// Asks the window to close as a close of windows does (PSF_QUERYEND set):
// true when it is gone or agreed (a form without CLOSE handler agrees).
win::BOOL PM_CLOSEWINDOW(win::HWND hwnd);

// The innermost visible window at a point of the window's client area.
win::HWND PM_CHILDFROMPOINT(win::HWND hwnd, win::POINT point);

// Closes the list of the focused combo box when it is dropped down.
void PM_CLOSEDROPDOWN();

// Asks every engine-built window in the scope (0 or the presentation server
// window: every top-level one) to close, until one refuses; true when all
// went or agreed.
bool PM_CLOSEWINDOWS(win::HWND scope);

}  // namespace quorvue
