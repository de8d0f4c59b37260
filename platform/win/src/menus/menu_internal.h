// What the parts of the menus share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/handle_table.h"
#include "win/menus.h"

namespace win::menus {

struct Item {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
    std::uintptr_t data = 0;  // owner-drawn items
};

struct Menu {
    bool popup = false;
    bool system = false;
    std::vector<Item> items;
};

HandleTable<Menu>& menus();
Menu* menu(HMENU h);

// An item found by position or by command (in pop-ups too).
struct Found {
    Menu* menu = nullptr;
    HMENU handle = 0;
    int index = -1;
};
Found find(HMENU h, UINT position, UINT flags);
// The text without '&' and without what follows a tab.
std::string plain(const std::string& text);

}  // namespace win::menus
