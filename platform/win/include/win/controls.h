// USER: the standard controls ("Edit", "Button", "Static", "ListBox",
// "ComboBox", "ScrollBar") are classes of the desktop, made with CreateWindow;
// their messages and styles are in win/control_constants.h. This header adds
// the scroll-bar calls and what tests use to act on controls as a person would.
#pragma once

#include "win/control_constants.h"
#include "win/types.h"

namespace win {

// Scroll bars of a window (SB_HORZ, SB_VERT) or a scroll-bar control (SB_CTL).
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* min, int* max);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);

namespace controls {
// A click on a button: auto buttons change their check, BN_CLICKED goes out.
void click_button(HWND hwnd);
// The thumb of a scroll-bar control dragged to pos (SB_THUMBTRACK,
// SB_THUMBPOSITION, SB_ENDSCROLL to its parent).
void scroll_thumb(HWND hwnd, int pos);
}  // namespace controls

}  // namespace win
