// The scripted user in menus: picks an item of the menu TrackPopupMenu shows,
// or closes it.
//
//     qvtest::when_menu("Paste");
//     TrackPopupMenu(popup, TPM_LEFTBUTTON, x, y, 0, hwnd, nullptr);  // sends WM_COMMAND
#pragma once

#include <string>

namespace qvtest {

// When a menu next waits, picks the item with this text (without '&'); an
// empty text closes the menu without a choice.
void when_menu(std::string item_text);

}  // namespace qvtest
