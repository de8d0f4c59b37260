// The layout of a form's controls: controls anchored to the form's right and
// bottom edges follow a new size, and a size they cannot follow is refused.
#pragma once

#include "win/types.h"
#include "win/window.h"

namespace quorvue {

// Anchors the controls of the form to its client size grown by dx, dy: with
// move they are moved there, without it the size is only tried. False when
// a control would shrink to nothing or its centre leave the client area.
win::BOOL PM_LAYOUTCHILDREN(win::HWND form, win::BOOL move, int dx, int dy);

// A form's WM_WINDOWPOSCHANGING: a new size that the anchored controls cannot
// follow is turned into no move and no size. True when it was refused.
bool refuse_size_change(win::HWND form, win::WINDOWPOS* pos);

// Closes the list of the focused combo box when it is dropped down (the form
// under it moves or sizes, or a menu opens).
void PM_CLOSEDROPDOWN();

}  // namespace quorvue
