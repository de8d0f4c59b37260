#include "form_menus.h"

#include <cstring>
#include <string>

#include "events.h"
#include "mdi_windows.h"
#include "menu_builder.h"
#include "object_registry.h"
#include "request_layer.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/user.h"

namespace quorvue {

// A menu item was chosen: MENU is raised unless the item takes no events.
void menu_command(win::HWND form, win::WPARAM id) {
    const win::HGLOBAL table = menu_table_of(form);
    if (!table) {
        PM_MONITORPRINTF("\r\n?menu?");
        return;
    }
    MenuEntry entry;
    if (id == 0 || id > menu_item_count(table) || !read_menu_entry(table, id, entry)) return;
    if (entry.flags & MIS_LOSESFOCUS) {
        // The control that has the focus learns that this item took it.
        const win::HWND focus = win::GetFocus();
        if (focus && focus != form && win::IsChild(form, focus) && object_type_of(focus))
            PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(focus, EV_LOSTFOCUS)), id);
    }
    if (entry.flags & MIS_CHECKABLE)
        PM_TOGGLEMENUCHECK(entry.menu ? entry.menu : win::GetMenu(form), table,
                           static_cast<win::WORD>(id));
    if (!(entry.flags & MIS_NOEVENTS))
        PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(0, EV_MENU)), id);
}

// While a menu is open the form's status control shows the help text of the
// item under the cursor; its own text comes back when the menu closes.
void menu_status(win::HWND form, win::WPARAM item, win::LPARAM lParam) {
    const win::HWND status = win::GetProp(form, "STTS");
    const win::HGLOBAL table = menu_table_of(form);
    if (!status || !win::IsWindow(status) || !table) return;
    const win::WORD flags = win::LOWORD(lParam);
    const win::HMENU menu = win::HIWORD(lParam);
    const win::WORD count = menu_item_count(table);
    std::string text;
    if (flags & (win::MF_SEPARATOR | win::MF_SYSMENU)) {
        text.clear();
    } else if (flags & win::MF_POPUP) {
        for (win::WORD n = 1; n <= count; ++n) {
            MenuEntry e;
            if (read_menu_entry(table, n, e) && (e.flags & MIS_POPUP) && e.menu &&
                win::GetSubMenu(e.menu, static_cast<int>(menu_position(table, e))) ==
                    static_cast<win::HMENU>(item)) {
                text = e.statusText;
                break;
            }
        }
    } else if (item >= 1 && item <= count) {
        MenuEntry e;
        if (read_menu_entry(table, static_cast<win::WORD>(item), e)) text = e.statusText;
    } else if (item >= 256) {
        text = "Switches to specified window";
    }
    // The status control's own text is kept in 121 bytes of the table's header.
    constexpr std::size_t kSavedAt = 6, kSavedSize = 121;
    win::GlobalLocked<char> header(table);
    if (!header || header.size() < kSavedAt + kSavedSize) return;
    char* saved = header.get() + kSavedAt;
    if (flags == 0xFFFF && !menu) {
        if (!*saved) return;
        const std::string restored(saved, strnlen(saved, kSavedSize));
        *saved = '\0';
        header.release();
        win::SetWindowText(status, restored.c_str());
        return;
    }
    if (!*saved) win::GetWindowText(status, saved, static_cast<int>(kSavedSize));
    header.release();
    win::SetWindowText(status, text.c_str());
}

void PM_TOGGLEMENUCHECK(win::HMENU menu, win::HGLOBAL table, win::WORD item) {
    MenuEntry chosen;
    if (!read_menu_entry(table, item, chosen)) return;
    const win::WORD count = menu_item_count(table);
    // The check group: back to an item that starts one, on to one that ends
    // it, both within the item's popup; otherwise the item alone.
    win::WORD first = 0, last = 0;
    for (win::WORD n = item; n >= 1; --n) {
        MenuEntry e;
        if (!read_menu_entry(table, n, e) || e.popup != chosen.popup) break;
        if (e.flags & MIS_GROUPSTART) {
            first = n;
            break;
        }
    }
    for (win::WORD n = item; n <= count; ++n) {
        MenuEntry e;
        if (!read_menu_entry(table, n, e) || e.popup != chosen.popup) break;
        if (e.flags & MIS_GROUPEND) {
            last = n;
            break;
        }
    }
    if (!first || !last) first = last = item;
    if (first == last) {
        const bool checked = win::GetMenuState(menu, item, win::MF_BYCOMMAND) & win::MF_CHECKED;
        win::CheckMenuItem(menu, item,
                           win::MF_BYCOMMAND | (checked ? win::MF_UNCHECKED : win::MF_CHECKED));
        return;
    }
    for (win::WORD n = first; n <= last; ++n)
        win::CheckMenuItem(menu, n,
                           win::MF_BYCOMMAND | (n == item ? win::MF_CHECKED : win::MF_UNCHECKED));
}

}  // namespace quorvue
