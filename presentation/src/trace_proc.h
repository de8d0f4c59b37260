// The window procedure of the presentation server window and of every
// engine-built form (class "HVT_PrCl").
#pragma once

#include "win/types.h"

namespace quorvue {

win::LRESULT PM_TRACEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// Answers WM_USER+102: nonzero while the presentation server cannot start
// anything (a request outstanding or the engine waiting in GET_EVENT).
constexpr win::UINT PM_QUERYBUSY = 0x0400 + 102;

// Closes the list of the focused combo box when it is dropped down.
void PM_CLOSEDROPDOWN();

// Closes every registered top-level engine-built window; true when all went.
bool PM_CLOSEWINDOWS();

}  // namespace quorvue
