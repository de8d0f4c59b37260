// Menu items as objects of the engine: "window.item" names an item of the
// window's menu table; its properties (ACCELERATOR to VISIBLE) and the menu
// methods (BY_POS to SHOW) keep the table's positions in step with the menus.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

// The item number (from 1) of the name in the table, 0 for none; names are
// compared with case.
win::WORD PM_FINDMENUITEM(win::HGLOBAL table, const std::string& name);

// The menu item a full name stands for: the window's own table first, then
// the floating menus of ever longer prefixes. 0 for none.
win::WORD find_menu_item(const std::string& name, win::HGLOBAL& table);

// A position from 1 into count items, negative ones from the end; 0 for none.
int PM_MENUINDEX(int position, int count);

// The answer of an item's property.
std::string PM_MENUITEMPROPERTY(win::HGLOBAL table, win::WORD item, const std::string& property,
                                const std::string& value, win::WORD mode);

// A menu method ("MENU_" and the name) of the owner; the arguments begin with
// the item name, a position, a caption and a state separated by FIELD_MARK.
std::string PM_MENUMETHOD(const std::string& method, win::HWND owner, const std::string& arguments);

// Gives every entry the menu and position where it stands (or would stand).
void PM_MAPMENUPOSITIONS(win::HMENU menu, win::HGLOBAL table);

}  // namespace quorvue
