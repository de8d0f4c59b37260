// What the dialogs do to single controls: the stock ANSI variable-width font
// of edit fields, enabling a set of controls, and edits made read-only by a
// subclass that swallows the keyboard and the mouse.
#pragma once

#include <initializer_list>

#include "win/messages.h"
#include "win/types.h"

namespace entboxes {

void use_ansi_font(win::HWND dialog, std::initializer_list<int> ids);
void enable_controls(win::HWND dialog, std::initializer_list<int> ids, bool enable);

// The subclass of a read-only edit: WM_SETCURSOR, WM_KEYDOWN, WM_KEYUP,
// WM_CHAR and WM_LBUTTONDOWN are swallowed, everything else goes to the
// edit's own procedure.
win::LRESULT view_only_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// Puts the subclass (view_only_proc or an export that calls it) on the
// control, once, and takes it off again.
void make_view_only(win::HWND control, win::WNDPROC subclass);
void end_view_only(win::HWND control);

}  // namespace entboxes
