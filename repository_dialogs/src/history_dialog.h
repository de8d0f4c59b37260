// The Entity History Log (ENTITYHIST): an entity's history in an EditTbl grid,
// one row per change.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "win/types.h"

namespace entboxes {

// The four cells of one history entry (time and date, operation, user,
// description, separated by tabs; after the third tab everything is the
// description), each cut to its column's width.
std::array<std::string, 4> history_cells(std::string_view entry);

int history_dialog(win::HWND owner, const char* key);
win::BOOL history_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void register_history_template(win::HINSTANCE instance);

}  // namespace entboxes
