// Forms that scroll their controls by whole screen pages (PSS 0x2000): the
// total offset is kept in the form's DLTX and DLTY.
#pragma once

#include "win/types.h"

namespace quorvue {

// Scrolls the form's contents by pagesX, pagesY pages (both 0: back to their
// origin); the focus, when inside the form, moves to the first control of
// the tab ring that can be seen.
void PM_SCROLLFORM(win::HWND form, int pagesX, int pagesY);

// Scrolls the form by the pages that bring the control into its client area,
// moves the scroll positions with it and raises HSCROLL and VSCROLL.
void PM_SCROLLTOCONTROL(win::HWND form, win::HWND control);

}  // namespace quorvue
