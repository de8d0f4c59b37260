// View: what the word under the Source window's caret names, an inserted
// record, a record of that name, a variable or an equate, is shown.
#pragma once

#include <string_view>

#include "win/types.h"

namespace hlv {

void RegisterViewDialog(win::HINSTANCE instance);
// The word or $INSERT target of a source line at a column (from 0 in the
// line's text); nonzero when something was shown.
int ViewUnderCaret(win::HWND source, std::string_view line, int column);
// The word of a line at a column: letters, digits, "$", "." and "_" (just
// past the end: the word that ends there); empty when there is none.
std::string_view WordAt(std::string_view line, int column);
// lParam: a std::string of the record's name, FIELD_MARK, the word, FIELD_MARK
// and the text. Ends with 1 (Show) or 0 (Close).
win::BOOL VIEWPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace hlv
