// The user's input on a form raised as events: control notifications, typed
// characters and released keys, and the scroll bars of the form and of
// scroll-bar controls.
#pragma once

#include "win/types.h"

namespace quorvue {

// A radio button's value becomes its radio group's.
void take_radio_value(win::HWND radio);

// A control's WM_COMMAND notification becomes its event; a radio button that
// is set gives its value to its radio group first. The answer goes back to the
// control: an edit table's CHAR answers nonzero when the character is refused.
win::LRESULT control_command(win::HWND form, win::HWND control, win::WORD code);

// A character typed on the form, or a key released there, becomes CHAR.
// Enter and Esc press the form's default or cancel control instead: false
// when one was pressed and the key goes no further.
bool typed(win::HWND form, win::UINT msg, win::WPARAM key, win::LPARAM lParam);

// A scroll bar of the form, or a scroll-bar control, moved: lines by 1, pages
// by the step kept in SCCH (the vertical bar's in the high byte, the others'
// in the low byte; 0 = 10), the thumb to where it was let go; the end of the
// scrolling raises HSCROLL or VSCROLL with the position.
void scroll(win::HWND form, win::UINT msg, win::WPARAM code, win::LPARAM lParam);

}  // namespace quorvue
