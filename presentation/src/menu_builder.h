// Menus of engine-built windows: a MENU definition built into a menu bar or a
// floating menu, with its menu table of 128-byte entries.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

constexpr std::size_t kMenuEntry = 128;
constexpr win::WORD MIS_POPUP = 0x8000;
constexpr win::WORD MIS_WINDOWLIST = 0x4000;
constexpr win::WORD MIS_NOEVENTS = 0x0010;
constexpr win::WORD MIS_CHECKABLE = 0x0001;   // choosing it checks it
constexpr win::WORD MIS_GROUPSTART = 0x0002;  // starts a check group
constexpr win::WORD MIS_GROUPEND = 0x0004;    // ends a check group
constexpr win::WORD MIS_LOSESFOCUS = 0x0020;  // LOSTFOCUS before the MENU event

// One entry of a menu table, as read from the block.
struct MenuEntry {
    std::string name;
    std::string statusText;
    win::WORD position = 0;
    win::HMENU menu = 0;
    win::WORD popup = 0;
    win::ATOM handler = 0;
    win::WORD flags = 0;
    win::WORD accelerator = 0;
};

// Builds the MENU definition (its items behind the first four fields);
// false when it is dropped.
bool PM_BUILDMENU(const std::string& definition);

// The number of items of a menu table, its owner and its flags (1 floating).
win::WORD menu_item_count(win::HGLOBAL table);
// The window that owns a menu table.
win::HWND menu_owner(win::HGLOBAL table);
win::WORD menu_table_flags(win::HGLOBAL table);
// Entry n (from 1) of a menu table; false past the table.
bool read_menu_entry(win::HGLOBAL table, win::WORD n, MenuEntry& entry);
// Writes entry n (from 1) back; false past the table.
bool write_menu_entry(win::HGLOBAL table, win::WORD n, const MenuEntry& entry);
// The table that holds the form's or the control's menu items: the menu bar's
// (window word 8) or a floating menu's (MTBL, inherited).
win::HGLOBAL menu_table_of(win::HWND hwnd);

// Frees a menu table and the handler atoms in it.
void PM_FREEMENUTABLE(win::HGLOBAL table);

// The window words of a form that hold its menu.
constexpr int kWordMenu = 4;
constexpr int kWordWindowPopup = 6;
constexpr int kWordMenuTable = 8;

}  // namespace quorvue
