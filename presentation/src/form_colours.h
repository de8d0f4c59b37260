// The colours of a form and its controls: the inherited background brush
// fills a form's client area, and a control asking for its colours gets its
// inherited brush and pen.
#pragma once

#include "win/types.h"

namespace quorvue {

// The object's own BRSH or PEN (key), else the nearest parent's up to its
// form; the object itself may be a part of a control (a combo box's edit).
win::HANDLE inherited(win::HWND hwnd, const char* key);

// Three-dimensional colours are on and the object's form wants them (its PSS
// below 0x8000).
bool three_d_colours(win::HWND hwnd);

// WM_ERASEBKGND of a form or ICON control.
win::LRESULT erase_background(win::HWND hwnd, win::HDC dc);

// WM_CTLCOLOR of a form (lParam: the control and the kind): the brush of the
// control (or the form's), with the text and background colours set in the
// device context. With three-dimensional colours on a form that wants them,
// CTL3D's brush, which the control's own brush and pen override.
win::LRESULT control_colours(win::HWND form, win::HDC dc, win::LPARAM lParam);

}  // namespace quorvue
