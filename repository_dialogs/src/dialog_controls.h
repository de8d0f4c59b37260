// Small settings of a dialog's controls that the check-out dialogs share.
#pragma once

#include "win/types.h"

namespace entboxes {

void enable_item(win::HWND dialog, int id, bool on);
// The stock ANSI variable-width font for an edit field or label.
void set_ansi_font(win::HWND dialog, int id);

}  // namespace entboxes
