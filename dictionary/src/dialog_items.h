// What the library's dialogs do with their controls: read a control's text,
// and refuse at the edge a typed text that holds a separator byte.
#pragma once

#include <string>
#include <string_view>

#include "win/dialogs.h"
#include "win/types.h"

namespace dictkit {

// The control's text; at most `limit` characters when a limit is given.
std::string item_text(win::HWND dialog, int id, int limit = -1);

// Shows the library's dialog modally; 1 when it ended with 1, else 0.
win::WORD run_dialog(win::HWND owner, const char* name, win::DLGPROC proc, win::LPARAM param);

// The current item of a list box, or of a combo box's list.
std::string current_item(win::HWND dialog, int id, bool combo);

// Beeps and puts the focus back on the control, where the person must
// correct what was typed.
void refuse_input(win::HWND dialog, int id);

// A text typed into the control that holds FIELD_MARK, VALUE_MARK,
// SUBVALUE_MARK or RECORD_MARK would split the command, list or record it
// goes into: it is refused (beep, focus back on the control) and true is
// answered.
bool refused_marks(win::HWND dialog, int id, std::string_view text);

}  // namespace dictkit
