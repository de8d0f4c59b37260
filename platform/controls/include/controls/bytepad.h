// BYTEPAD, the byte editor: a modal dialog in which the person edits a value.
#pragma once

#include "win/types.h"

extern "C" {

// Edits `length` bytes in a dialog owned by `owner` (template_name names the
// caller's dialog; this editor brings its own). Nonzero when the person changed
// the value: *out is then a new movable block of *out_length bytes (and a
// closing zero) that the caller frees.
win::BOOL BYTEPADEDITDATA(win::HWND owner, const void* data, win::WORD length, win::HGLOBAL* out,
                          win::WORD* out_length, const char* template_name);
}
