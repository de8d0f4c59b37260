// The window procedure of the presentation server window and of every
// engine-built form and ICON control (class "HVT_PrCl"): it hands each message
// to the part of the form that answers it.
#pragma once

#include "win/types.h"

namespace quorvue {

win::LRESULT PM_TRACEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// Answers WM_USER+102: nonzero while the presentation server cannot start
// anything (a request outstanding or the engine waiting in GET_EVENT).
constexpr win::UINT PM_QUERYBUSY = 0x0400 + 102;

}  // namespace quorvue
