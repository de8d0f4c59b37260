// The Source window: the shown procedure's lines with their numbers in the
// fixed font, the stopped line inverted, breakpoint lines in bold blue, a
// caret, scrolling, find and breakpoint toggling.
#pragma once

#include "win/types.h"

namespace hlv {

win::LRESULT SOURCEWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// The Source window's caret line (from 0).
int SourceCaretLine();
// Deletes the bold font of breakpoint lines (the frame does, when it goes).
void DeleteSourceFont();

}  // namespace hlv
