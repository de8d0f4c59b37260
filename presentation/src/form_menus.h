// The menus of a form: a chosen item raises MENU (and LOSTFOCUS of the control
// it takes the focus from) and checks itself or its check group; the status
// control shows the help text of the item under the cursor.
#pragma once

#include "win/types.h"

namespace quorvue {

// WM_COMMAND of a menu item of the form.
void menu_command(win::HWND form, win::WPARAM id);

// WM_MENUSELECT of the form.
void menu_status(win::HWND form, win::WPARAM item, win::LPARAM lParam);

// Checks the chosen item of a menu: alone it toggles; in a check group it is
// checked and the group's others unchecked.
void PM_TOGGLEMENUCHECK(win::HMENU menu, win::HGLOBAL table, win::WORD item);

}  // namespace quorvue
