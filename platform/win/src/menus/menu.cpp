// Menus: menu objects under 16-bit handles, their items by position or command,
// menu bars of windows and the system menu.
#include <cstring>

#include "menu_internal.h"
#include "win/desktop.h"
#include "win/diag.h"
#include "win/handle_table.h"
#include "win/window.h"

namespace win::menus {

// Keeps the menu objects and carries out the menu calls on them. A handle leads through one table
// to a Menu, whose items hold either a command id or the handle of a pop-up, so nested menus form
// a tree linked by handles. Calls that name an item go through find, which answers with the menu
// that really holds it, perhaps a pop-up deep below the one given, and the change is made there.
// Windows store only handles, so these are looked up again at each use and a stale one counts as
// no menu.
HandleTable<Menu>& menus() {
    // Handles stay clear of 0x8000, which the system's tables use as a marker.
    static HandleTable<Menu> table(0x0A00, 0x0FFF);
    return table;
}

Menu* menu(HMENU h) {
    return menus().get(h);
}

// By position only the given menu is searched; by command the pop-ups below it are searched too.
// An empty Found, with a null menu, means there is no such item or no such menu.
Found find(HMENU h, UINT position, UINT flags) {
    Menu* m = menu(h);
    if (!m) return {};
    if (flags & MF_BYPOSITION) {
        if (position >= m->items.size()) return {};
        return {m, h, static_cast<int>(position)};
    }
    // The menu's own commands are tried before any pop-up is entered, so a command here wins over
    // the same id in a pop-up that stands earlier. Pop-up items are passed over because they have
    // no id of their own.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        if (!(it.flags & MF_POPUP) && it.id == position) return {m, h, static_cast<int>(i)};
    }
    for (const Item& it : m->items)
        if (it.flags & MF_POPUP)
            if (Found f = find(it.popup, position, flags); f.menu) return f;
    return {};
}

// "&Close\tAlt+F4" becomes "Close" and "A && B" becomes "A & B". A lone '&' at the end is dropped.
std::string plain(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        if (text[i] == '\t') break;
        out += text[i];
    }
    return out;
}

namespace {

HMENU create(bool popup) {
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    return menus().add(std::move(m));
}

// With MF_POPUP the id is really the handle of a menu, which must exist. The check comes before
// the first write, so a failure leaves the item as it was.
bool set_item(Item& it, UINT flags, UINT id, LPCSTR text) {
    if (flags & MF_POPUP) {
        if (!menu(static_cast<HMENU>(id))) return false;
        it.popup = static_cast<HMENU>(id);
        it.id = 0;
    } else {
        it.popup = 0;
        it.id = id;
    }
    // Bitmaps and owner-drawn items keep their data as the text.
    it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
    // For these kinds the text argument need not point to a string, so it must not be read as one.
    it.text = (flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) || !text ? "" : text;
    if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<std::uintptr_t>(text);
    return true;
}

// The menu leaves the table before its pop-ups are visited, so a handle met a second time finds
// nothing and the recursion stops there. The local pointer keeps the items alive meanwhile.
void destroy(HMENU h) {
    auto m = menus().remove(h);
    if (!m) return;
    for (const Item& it : m->items)
        if (it.flags & MF_POPUP) destroy(it.popup);
}

// The menu count of the leak check.
const diag::CounterRegistrar menu_counter{{"menus", [] { return menus().size(); },
                                           [] {
                                               // Lists the handles with a blank between them, as in
                                               // "0x0A01 0x0A02".
                                               std::string s;
                                               menus().for_each([&](HMENU h, const Menu& m) {
                                                   char buf[16];
                                                   std::snprintf(buf, sizeof buf, "%s0x%04X",
                                                                 s.empty() ? "" : " ", h);
                                                   s += buf;
                                                   (void)m;
                                               });
                                               return s;
                                           }}};

// The window system destroys the menus of windows that go, and loads class menus.
struct Support {
    // The window system reaches menus through these two callbacks, which are handed over while the
    // static object below is constructed.
    Support() {
        desktop::set_menu_support(desktop::MenuSupport{
            [](HINSTANCE instance, LPCSTR name) { return LoadMenu(instance, name); },
            [](HMENU m) { DestroyMenu(m); }});
    }
};
const Support support;

}  // namespace

}  // namespace win::menus

namespace win {
using namespace menus;

HMENU CreateMenu() {
    return create(false);
}
HMENU CreatePopupMenu() {
    return create(true);
}

BOOL DestroyMenu(HMENU h) {
    if (!menu(h)) return FALSE;
    destroy(h);
    return TRUE;
}

BOOL IsMenu(HMENU h) {
    return menu(h) ? TRUE : FALSE;
}

// The new item is built first, so a bad pop-up handle fails before any menu is changed.
BOOL InsertMenu(HMENU h, UINT position, UINT flags, UINT id, LPCSTR text) {
    Menu* m = menu(h);
    if (!m) return FALSE;
    Item it;
    if (!set_item(it, flags, id, text)) return FALSE;
    if (flags & MF_BYPOSITION) {
        // A position past the end means the end: position 9 in a menu of three items inserts at 3.
        const std::size_t at = position >= m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), it);
        return TRUE;
    }
    // Before the item with that command; at the end when there is none.
    const Found f = find(h, position, MF_BYCOMMAND);
    if (!f.menu) {
        // Only -1, in 32 or 16 bits, asks for the end here. Another command that is not found
        // makes the call fail.
        if (position == static_cast<UINT>(-1) || position == 0xFFFF) {
            m->items.push_back(it);
            return TRUE;
        }
        return FALSE;
    }
    // The found menu may be a pop-up below h, and the item then goes into that pop-up.
    f.menu->items.insert(f.menu->items.begin() + f.index, it);
    return TRUE;
}

BOOL AppendMenu(HMENU h, UINT flags, UINT id, LPCSTR text) {
    Menu* m = menu(h);
    if (!m) return FALSE;
    Item it;
    if (!set_item(it, flags, id, text)) return FALSE;
    m->items.push_back(it);
    return TRUE;
}

// The flags serve twice: MF_BYPOSITION says how to find the item, and the rest become its new
// state.
BOOL ModifyMenu(HMENU h, UINT position, UINT flags, UINT id, LPCSTR text) {
    const Found f = find(h, position, flags);
    if (!f.menu) return FALSE;
    Item& it = f.menu->items[static_cast<std::size_t>(f.index)];
    // Changes are tried on a copy, so a refused pop-up handle leaves the old item and its pop-up
    // whole.
    Item changed = it;
    if (!set_item(changed, flags, id, text)) return FALSE;
    // A pop-up replaced by something else is destroyed, as the platform does.
    if ((it.flags & MF_POPUP) && it.popup != changed.popup) destroy(it.popup);
    it = changed;
    return TRUE;
}

namespace {
BOOL take_out(HMENU h, UINT position, UINT flags, bool destroy_popup) {
    const Found f = find(h, position, flags);
    if (!f.menu) return FALSE;
    // The item is copied because the erase below ends the original, while its pop-up handle is
    // still needed.
    const Item it = f.menu->items[static_cast<std::size_t>(f.index)];
    f.menu->items.erase(f.menu->items.begin() + f.index);
    if (destroy_popup && (it.flags & MF_POPUP)) destroy(it.popup);
    return TRUE;
}
}  // namespace

// Also destroys the pop-up of the item, with everything below it.
BOOL DeleteMenu(HMENU h, UINT position, UINT flags) {
    return take_out(h, position, flags, true);
}
// Leaves the pop-up of the item alive, so the caller can attach it elsewhere or must destroy it.
BOOL RemoveMenu(HMENU h, UINT position, UINT flags) {
    return take_out(h, position, flags, false);
}

// Returns the former grayed and disabled bits, so 0 means the item was enabled and -1 that it was
// not found. Flags without either bit enable it.
UINT EnableMenuItem(HMENU h, UINT id, UINT flags) {
    const Found f = find(h, id, flags);
    if (!f.menu) return static_cast<UINT>(-1);
    Item& it = f.menu->items[static_cast<std::size_t>(f.index)];
    const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Returns the former MF_CHECKED bit, or -1 when there is no such item.
DWORD CheckMenuItem(HMENU h, UINT id, UINT flags) {
    const Found f = find(h, id, flags);
    if (!f.menu) return static_cast<DWORD>(-1);
    Item& it = f.menu->items[static_cast<std::size_t>(f.index)];
    const UINT old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT GetMenuState(HMENU h, UINT id, UINT flags) {
    const Found f = find(h, id, flags);
    if (!f.menu) return static_cast<UINT>(-1);
    const Item& it = f.menu->items[static_cast<std::size_t>(f.index)];
    const UINT state =
        it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                    MF_MENUBREAK | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_HILITE);
    if (it.flags & MF_POPUP) {
        const Menu* sub = menu(it.popup);
        const UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        // A pop-up reports its number of items in the high byte and its flags in the low one: a
        // grayed pop-up (0x11) with five items gives 0x0511. Flags above 0xFF are cut off, as they
        // would mix with the count.
        return static_cast<UINT>((count << 8) | (state & 0xFF));
    }
    return state;
}

int GetMenuString(HMENU h, UINT id, LPSTR buffer, int size, UINT flags) {
    const Found f = find(h, id, flags);
    if (!f.menu) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    const std::string& t = f.menu->items[static_cast<std::size_t>(f.index)].text;
    // Without a usable buffer the answer is the full length, which lets a caller measure first.
    if (!buffer || size <= 0) return static_cast<int>(t.size());
    // One byte is kept for the ending zero: "&Open" with size 5 gives "&Ope" and returns 4. The
    // text keeps its '&' and tab.
    const int n = std::min(static_cast<int>(t.size()), size - 1);
    std::memcpy(buffer, t.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

// A pop-up has no id, so it gives -1 just as a bad position does; GetSubMenu is the call that
// tells them apart.
UINT GetMenuItemID(HMENU h, int position) {
    const Menu* m = menu(h);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const Item& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

int GetMenuItemCount(HMENU h) {
    const Menu* m = menu(h);
    return m ? static_cast<int>(m->items.size()) : -1;
}

HMENU GetSubMenu(HMENU h, int position) {
    const Menu* m = menu(h);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
    const Item& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : 0;
}

BOOL HiliteMenuItem(HWND, HMENU h, UINT id, UINT flags) {
    const Found f = find(h, id, flags);
    if (!f.menu) return FALSE;
    Item& it = f.menu->items[static_cast<std::size_t>(f.index)];
    it.flags = (it.flags & ~MF_HILITE) | (flags & MF_HILITE);
    return TRUE;
}

// Child windows are refused, as they have no menu bar. A handle of 0 is accepted and takes the bar
// away, while a handle that is no menu is refused.
BOOL SetMenu(HWND hwnd, HMENU h) {
    if (!IsWindow(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(WS_CHILD)))
        return FALSE;
    if (h && !menu(h)) return FALSE;
    desktop::set_window_menu(hwnd, h);
    DrawMenuBar(hwnd);
    return TRUE;
}

// A stored handle whose menu has since been destroyed is answered as 0, so callers get a live menu
// or none.
HMENU GetMenu(HWND hwnd) {
    if (!IsWindow(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(WS_CHILD))) return 0;
    const HMENU h = desktop::window_menu(hwnd);
    return menu(h) ? h : 0;
}

void DrawMenuBar(HWND hwnd) {
    // The bar is part of the frame: painted with the window's next snapshot.
    if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

// The system menu is built on first request and then kept with the window, so changes a program
// makes to it last until it asks to revert.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd)) return 0;
    HMENU h = desktop::window_system_menu(hwnd);
    // Reverting only throws the present menu away and answers 0; the next call without revert
    // builds the standard one.
    if (revert) {
        if (h) DestroyMenu(h);
        desktop::set_window_system_menu(hwnd, 0);
        return 0;
    }
    if (menu(h)) return h;
    h = CreatePopupMenu();
    AppendMenu(h, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(h, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(h, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(h, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(h, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(h, MF_SEPARATOR, 0, nullptr);
    AppendMenu(h, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    AppendMenu(h, MF_SEPARATOR, 0, nullptr);
    AppendMenu(h, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    menu(h)->system = true;
    desktop::set_window_system_menu(hwnd, h);
    return h;
}

}  // namespace win
