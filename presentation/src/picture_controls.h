// Pictures on engine-built controls: set up when a control is made, set by
// the BITMAP and ICON properties, kept as item data of owner-drawn list and
// combo items, and drawn on a BITMAP control.
#pragma once

#include <string>
#include <string_view>

#include "definition.h"
#include "win/types.h"

namespace quorvue {

// True for an owner-drawn list or combo box with a picture: its items may
// begin with a picture list and a colon.
bool holds_pictures(win::HWND control);

// Adds or inserts (the message's own wParam `at`) one item; for a control
// with pictures, an item made of a picture list, a colon and the text gets
// the text and the picture list as its item data. Answers the message's.
win::LRESULT PM_ADDPICTUREITEM(win::HWND control, win::UINT addMessage, win::WPARAM at,
                               std::string_view item);

// UPDATE of a list or combo box with a picture: the item's picture list as
// it was ("" when the position names no item); a new list other than 0
// replaces it and the item is drawn again.
std::string PM_SETITEMDATA(win::HWND control, long position, const std::string& pictures);

// The pictures of a control as its definition gives them (field 14 the
// picture, 15 the icon, 23 the set state, 27 the image count).
void setup_pictures(win::HWND hwnd, win::WORD type, const DefinitionRecord& fields,
                    win::DWORD style, win::HWND parent);

// The image strips of an owner-drawn list: the picture, and a copy for the
// selected items; the item height follows the font and the images (the
// message, 0 for none). Answers the size of one image.
win::SIZE PM_SETITEMIMAGES(win::HWND hwnd, const DefinitionRecord& fields, win::UINT heightMessage);

// BITMAP and ICON set: the picture or icon is loaded and shown.
void set_picture_property(win::HWND hwnd, win::WORD type, bool icon, const std::string& value);

// WM_CTLCOLOR of a BITMAP control with a picture: it is drawn, and 5 is the
// answer (no brush: the control paints no background of its own).
win::LRESULT draw_bitmap_control(win::HWND control, win::HDC dc);

}  // namespace quorvue
