// HLVSTAT, the status bar control: a bar of fields along the bottom of a
// window, each field set by its id.
#pragma once

#include "win/types.h"

extern "C" {

// A bar on `parent`. bar: a byte with the number of fields, then two words;
// font: a 20-byte face name and a point-size word; fields: 18 bytes each, the
// id, six words (the third the width in characters, 0 for the rest of the
// bar) and a 32-bit colour. 0 when it cannot be made.
win::HWND HSTATCREATE(win::HWND parent, const void* bar, const void* font, const void* fields);
int HSTATGETHEIGHT(win::HWND bar);
win::BOOL HSTATSETTEXT(win::HWND bar, win::WORD id, const char* text);
// The text of a field (for checks); its length, or -1 when there is no such field.
int HSTATGETTEXT(win::HWND bar, win::WORD id, char* buffer, int size);
}
