/*
 * Finds, queries and changes single menu items at run time. A dotted item name is resolved to a
 * table and an entry number, and property and method calls then work on the real menu and that
 * entry together. Captions, checks and visibility are read from the menu itself, while names, help
 * texts, accelerators and style flags live in the table. Adding or removing items must be followed
 * by a new mapping of positions, and a position from the table needs the shift of a maximised MDI
 * child before a menu call uses it.
 */
#include "menu_items.h"

#include <cstdio>
#include <string>

#include "control_keyboard.h"
#include "control_properties.h"
#include "mdi_windows.h"
#include "menu_builder.h"
#include "object_registry.h"
#include "property_request.h"
#include "qv/marks.h"
#include "win/menus.h"
#include "win/window.h"

namespace quorvue {

namespace {

// What GetMenuState returns for an item that is not in the menu; the code here takes it as hidden.
constexpr win::UINT kNoState = static_cast<win::UINT>(-1);
// 60 characters and the closing null.
constexpr std::size_t kCaptionRoom = 61;
constexpr win::WORD kFloatingTable = 0x0001;
// Ids from 256 up belong to the MDI window list, so they are not looked up in a table.
constexpr win::WORD kLastItemId = 255;

// The menu that the owner's items are in: its floating menu or its menu bar.
win::HMENU owner_menu(win::HGLOBAL table) {
    const win::HWND owner = menu_owner(table);
    // The table can outlive its owner's window; the answer 0 then makes the callers give up.
    if (!owner || !win::IsWindow(owner)) return 0;
    return (menu_table_flags(table) & kFloatingTable)
               ? static_cast<win::HMENU>(win::GetProp(owner, "FMNU"))
               : static_cast<win::HMENU>(win::GetWindowWord(owner, kWordMenu));
}

// A popup has no command id, so it is found by position, and e.position must already include the
// maximised shift. An ordinary item is found by its id, wherever in the menu it stands.
win::UINT item_state(win::HGLOBAL table, win::WORD item, const MenuEntry& e) {
    if (e.flags & MIS_POPUP)
        return win::IsMenu(e.menu) ? win::GetMenuState(e.menu, e.position, win::MF_BYPOSITION)
                                   : kNoState;
    const win::HMENU menu = owner_menu(table);
    return menu ? win::GetMenuState(menu, item, win::MF_BYCOMMAND) : kNoState;
}

std::string caption_of(const MenuEntry& e) {
    // Reads by position, so the caller must have added the shift here too. A menu that is gone
    // gives an empty caption.
    char text[kCaptionRoom] = {};
    if (win::IsMenu(e.menu))
        win::GetMenuString(e.menu, e.position, text, sizeof text, win::MF_BYPOSITION);
    return text;
}

void redraw_bar(win::HGLOBAL table) {
    // An MDI child's bar is drawn on its frame, so the redraw goes to the top-level form instead
    // of the owner.
    if (const win::HWND owner = menu_owner(table); owner && win::IsWindow(owner))
        win::DrawMenuBar(top_level_form(owner));
}

std::string number(long n) {
    return std::to_string(n);
}

// The caption a shown item takes from its name: the part after the last ".".
std::string caption_from_name(const std::string& name) {
    // EDIT.COPY gives COPY; a name without a dot is used whole.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// `shift` items at the front of the menu (a maximised MDI child's system menu)
// are not counted in the positions kept.
void map_menu(win::HMENU menu, win::HGLOBAL table, win::WORD count, int shift) {
    // Entries are matched by command id and rewritten with the menu and position found. An item
    // missing from the menu keeps its old values, which is how a hidden item remembers its place.
    const int items = win::GetMenuItemCount(menu);
    for (int pos = 0; pos < items; ++pos) {
        const win::UINT id = win::GetMenuItemID(menu, pos);
        // Separators have id 0, popups answer -1 and window list items start at 256, so none of
        // them is taken for a table entry.
        if (id >= 1 && id <= kLastItemId && id <= count) {
            MenuEntry e;
            if (read_menu_entry(table, static_cast<win::WORD>(id), e)) {
                e.menu = menu;
                // With a shift of 1, the first item after the system menu stands at 1 and is kept
                // as 0.
                e.position = static_cast<win::WORD>(pos - shift);
                write_menu_entry(table, static_cast<win::WORD>(id), e);
            }
            continue;
        }
        const win::HMENU sub = win::GetSubMenu(menu, pos);
        if (!sub) continue;
        // The recursion comes first because it writes sub into the inner entries, and the search
        // below relies on that to find the popup's number. The system menu stands in the bar
        // alone, so inner levels have shift 0.
        map_menu(sub, table, count, 0);
        // The popup's own entry is the one that its items name as theirs.
        for (win::WORD n = 1; n <= count; ++n) {
            MenuEntry inner;
            // A popup whose items have no entries, such as the system menu, matches nothing here
            // and is not recorded.
            if (!read_menu_entry(table, n, inner) || inner.menu != sub || !inner.popup) continue;
            MenuEntry popup;
            if (read_menu_entry(table, inner.popup, popup)) {
                popup.menu = menu;
                popup.position = static_cast<win::WORD>(pos - shift);
                write_menu_entry(table, inner.popup, popup);
            }
            break;
        }
    }
}

// The item at a position of the menu; the position answered leaves out what
// the shift leaves out.
std::string describe(win::HGLOBAL table, win::HMENU menu, int position, int shift) {
    const win::UINT id = win::GetMenuItemID(menu, position);
    std::string answer;
    MenuEntry e;
    // An item without an entry, such as a separator, leaves the name part empty.
    if (id >= 1 && id <= kLastItemId && read_menu_entry(table, static_cast<win::WORD>(id), e))
        answer = object_name(menu_owner(table)) + "." + e.name;
    char caption[kCaptionRoom] = {};
    win::GetMenuString(menu, static_cast<win::UINT>(position), caption, sizeof caption,
                       win::MF_BYPOSITION);
    const win::UINT state =
        win::GetMenuState(menu, static_cast<win::UINT>(position), win::MF_BYPOSITION);
    // The answer is name, position counted from 1, caption and state. Index 3 with a shift of 1 is
    // answered as 3 - 1 + 1 = 3.
    return answer + qv::FIELD_MARK + number(position - shift + 1) + qv::FIELD_MARK + caption +
           qv::FIELD_MARK + number(static_cast<int>(state));
}

}  // namespace

win::WORD PM_FINDMENUITEM(win::HGLOBAL table, const std::string& name) {
    const win::WORD count = menu_item_count(table);
    for (win::WORD n = 1; n <= count; ++n) {
        MenuEntry e;
        // An empty name marks a free entry, so it must not match even if an empty name is asked
        // for.
        if (read_menu_entry(table, n, e) && !e.name.empty() && e.name == name) return n;
    }
    return 0;
}

win::WORD find_menu_item(const std::string& name, win::HGLOBAL& table) {
    // The menu bar is tried at the first dot, then floating menus at each dot in turn, because an
    // owner's name can contain dots itself. W.LIST.COPY is looked up as LIST.COPY of W and then as
    // COPY of W.LIST. The table argument is written only on success.
    std::size_t dot = name.find('.');
    if (dot == std::string::npos) return 0;
    if (const win::HWND owner = find_object(name.substr(0, dot)); owner) {
        const win::HGLOBAL bar = win::GetWindowWord(owner, kWordMenuTable);
        if (bar && win::GetWindowWord(owner, kWordMenu))
            if (const win::WORD item = PM_FINDMENUITEM(bar, name.substr(dot + 1))) {
                table = bar;
                return item;
            }
    }
    for (; dot != std::string::npos; dot = name.find('.', dot + 1)) {
        const win::HWND owner = find_object(name.substr(0, dot));
        if (!owner || !win::GetProp(owner, "FMNU")) continue;
        const win::HGLOBAL floating = win::GetProp(owner, "MTBL");
        if (const win::WORD item = floating ? PM_FINDMENUITEM(floating, name.substr(dot + 1)) : 0) {
            table = floating;
            return item;
        }
    }
    return 0;
}

int PM_MENUINDEX(int position, int count) {
    // Zero and negative positions count back from the end. With a count of 5, 2 stays 2, 0 gives
    // 5, -1 gives 4 and -4 gives 1; -5 and 6 are out of range and give 0.
    if (position > count || position <= -count) return 0;
    return position > 0 ? position : count + position;
}

void PM_MAPMENUPOSITIONS(win::HMENU menu, win::HGLOBAL table) {
    if (!menu || !win::IsMenu(menu)) return;
    const win::WORD count = menu_item_count(table);
    // The real menu is read first, so that the loop below can place lost entries behind neighbours
    // that are already up to date.
    map_menu(menu, table, count, maximised_shift(menu_owner(table), menu));
    // An entry whose menu is gone stands behind the entry before it.
    win::HMENU last = menu;
    win::WORD next = 0;
    for (win::WORD n = 1; n <= count; ++n) {
        MenuEntry e;
        if (!read_menu_entry(table, n, e)) continue;
        if (!win::IsMenu(e.menu)) {
            e.menu = last;
            e.position = next;
            write_menu_entry(table, n, e);
        }
        // Both values follow the entries in number order, so lost ones in a row get consecutive
        // positions: behind an entry at 4 they take 5 and 6.
        last = e.menu;
        next = static_cast<win::WORD>(e.position + 1);
    }
}

std::string PM_MENUITEMPROPERTY(win::HGLOBAL table, win::WORD item, const std::string& property,
                                const std::string& value, win::WORD mode) {
    // Answers the value from before a change, so a set request returns the old one. A missing
    // item, a dead owner or an unknown property gives an empty string.
    MenuEntry e;
    const win::HWND owner = menu_owner(table);
    if (!read_menu_entry(table, item, e) || !owner || !win::IsWindow(owner) || !owner_menu(table))
        return {};
    // Menu calls by position count a maximised MDI child's system menu; the
    // positions answered do not.
    const int shift = maximised_shift(owner, e.menu);
    // This copy now holds a position for menu calls, one too high for the table while a child is
    // maximised, so it must not be written back whole.
    e.position = static_cast<win::WORD>(e.position + shift);
    const bool set = (mode & PR_SET) != 0;
    const bool popup = (e.flags & MIS_POPUP) != 0;
    const win::UINT state = item_state(table, item, e);
    const bool hidden = state == kNoState;
    const win::WORD number16 = static_cast<win::WORD>(value_short(value));
    std::string old;
    // The properties down to POPUP return before the set flag is used, so a set request just reads
    // them.
    if (property == "TYPE") return "MENU";
    if (property == "PARENT") return object_name(owner);
    if (property == "POSITION") return number(e.position - shift + 1);
    if (property == "POPUP_LIMIT")
        return win::IsMenu(e.menu) ? number(win::GetMenuItemCount(e.menu)) : "0";
    if (property == "POPUP") {
        MenuEntry container;
        return e.popup && read_menu_entry(table, e.popup, container) ? container.name
                                                                     : std::string();
    }
    if (property == "ACCELERATOR") {
        if (popup) return {};
        old = number(e.accelerator);
        if (set) e.accelerator = number16;
    } else if (property == "ITEMSTYLE") {
        old = number(e.flags);
        // A popup's flags cannot be set: without MIS_POPUP, item_state would look for it by a
        // command id it does not have.
        if (set && !popup) e.flags = number16;
    } else if (property == "HELPTEXT") {
        old = e.statusText;
        // 55 characters fit the 56-byte field with its null.
        if (set) e.statusText = value.substr(0, 55);
    } else if (property == "CHECK") {
        if (hidden) return {};
        old = (state & win::MF_CHECKED) ? "1" : "0";
        if (set)
            win::CheckMenuItem(
                e.menu, e.position,
                win::MF_BYPOSITION | (number16 ? win::MF_CHECKED : win::MF_UNCHECKED));
    } else if (property == "ENABLED") {
        // A hidden item has no menu state that could hold grayed, so MIS_NOEVENTS in the table
        // stands for disabled until it is shown.
        old = hidden                     ? ((e.flags & MIS_NOEVENTS) ? "0" : "1")
              : (state & win::MF_GRAYED) ? "0"
                                         : "1";
        if (set && hidden)
            e.flags = number16 ? e.flags & ~MIS_NOEVENTS : e.flags | MIS_NOEVENTS;
        else if (set)
            win::EnableMenuItem(e.menu, e.position,
                                win::MF_BYPOSITION | (number16 ? win::MF_ENABLED : win::MF_GRAYED));
    } else if (property == "STATE" || property == "TEXT") {
        const bool text = property == "TEXT";
        if (text && hidden) return {};
        old = text ? caption_of(e) : number(static_cast<int>(state));
        if (set && !hidden) {
            // The menu calls below replace caption and flags together, so the half that is not
            // being set is first read from the menu.
            const std::string caption = text ? value.substr(0, kCaptionRoom - 1) : caption_of(e);
            // For a popup, the high byte of the state is its item count; the mask keeps the flag
            // byte.
            win::UINT flags = text ? state & 0xFF : number16;
            // With either bit set, the menu call would not take the caption pointer as text.
            flags &= ~(win::MF_OWNERDRAW | win::MF_BITMAP);
            if (popup) {
                const win::HMENU sub = win::GetSubMenu(e.menu, e.position);
                // RemoveMenu detaches the popup without destroying it, so the same handle goes
                // back in and the menu handles kept for its items stay valid.
                win::RemoveMenu(e.menu, e.position, win::MF_BYPOSITION);
                win::InsertMenu(e.menu, e.position,
                                win::MF_BYPOSITION | win::MF_POPUP |
                                    (flags & (win::MF_GRAYED | win::MF_CHECKED | win::MF_MENUBREAK |
                                              win::MF_MENUBARBREAK)),
                                sub, caption.c_str());
            } else {
                win::ModifyMenu(e.menu, e.position, win::MF_BYPOSITION | (flags & ~win::MF_POPUP),
                                item, caption.c_str());
            }
        }
    } else if (property == "VISIBLE") {
        if (popup) return {};
        old = hidden ? "0" : number(e.position - shift + 1);
        if (set && hidden && number16 && win::IsMenu(e.menu)) {
            const int count = win::GetMenuItemCount(e.menu);
            // The value is a position from 1: 2 with a shift of 1 gives index 2 - 1 + 1 = 2. A
            // value past the end appends the item.
            const int at = std::min<int>(number16 - 1 + shift, count);
            win::InsertMenu(e.menu, static_cast<win::UINT>(at), win::MF_BYPOSITION | win::MF_STRING,
                            item, caption_from_name(e.name).c_str());
        } else if (set && !hidden && !number16) {
            win::RemoveMenu(e.menu, e.position, win::MF_BYPOSITION);
        }
        if (set) {
            // Items behind the change have moved, so the table is mapped again. The return then
            // skips the write at the end, as no entry field was set.
            PM_MAPMENUPOSITIONS(owner_menu(table), table);
            redraw_bar(table);
        }
        return old;
    } else {
        return {};
    }
    if (set) {
        // The table may have changed under the menu calls: write what the
        // property changed over the newest copy.
        MenuEntry now;
        if (read_menu_entry(table, item, now)) {
            now.accelerator = e.accelerator;
            now.flags = e.flags;
            now.statusText = e.statusText;
            write_menu_entry(table, item, now);
        }
        redraw_bar(table);
    }
    return old;
}

std::string PM_MENUMETHOD(const std::string& method, win::HWND owner,
                          const std::string& arguments) {
    // The first part holds item name, relative position, caption and state; INSERT takes the new
    // item's name from the second part.
    const std::string head(qv::field(arguments, qv::PART_MARK, 1));
    const std::string itemName = value_field(head, 1);
    const int relative = value_short(value_field(head, 2));
    const std::string caption = value_field(head, 3);
    // These bits are masked out because the insertions below pass an id and a text.
    const win::UINT state = static_cast<win::WORD>(value_short(value_field(head, 4))) &
                            ~(win::MF_OWNERDRAW | win::MF_POPUP | win::MF_BITMAP);
    win::HGLOBAL table = 0;
    const win::WORD item = find_menu_item(itemName, table);
    MenuEntry e;
    if (!item || !read_menu_entry(table, item, e) || !win::IsMenu(e.menu)) return {};
    const int shift = maximised_shift(menu_owner(table), e.menu);
    e.position = static_cast<win::WORD>(e.position + shift);
    const int count = win::GetMenuItemCount(e.menu);
    const bool shown = item_state(table, item, e) != kNoState;
    // Relative 0 is the named item itself, and going past the front wraps. In a menu of 5, the
    // item at index 0 with relative -1 gives PM_MENUINDEX(0, 5) = 5, the last one.
    const int at = PM_MENUINDEX(e.position + relative + 1, count);
    std::string answer;
    if (method == "COUNT") return number(count);
    if (method == "BY_POS") {
        if (!shown || !at) return {};
        return describe(table, e.menu, at - 1, shift);
    }
    if (method == "HIDE" || method == "DELETE") {
        if (!shown || !at) return {};
        // The item is described before it goes, while the index still leads to it.
        answer = describe(table, e.menu, at - 1, shift);
        const win::UINT id = win::GetMenuItemID(e.menu, at - 1);
        if (method == "DELETE") {
            MenuEntry gone;
            if (id >= 1 && id <= kLastItemId &&
                read_menu_entry(table, static_cast<win::WORD>(id), gone)) {
                // Clearing the name frees the entry for a later INSERT. HIDE leaves the name
                // alone, so SHOW can still find the item.
                gone.name.clear();
                write_menu_entry(table, static_cast<win::WORD>(id), gone);
            }
            win::DeleteMenu(e.menu, static_cast<win::UINT>(at - 1), win::MF_BYPOSITION);
        } else {
            win::RemoveMenu(e.menu, static_cast<win::UINT>(at - 1), win::MF_BYPOSITION);
        }
    } else if (method == "INSERT") {
        if (!shown) return {};
        const bool separator =
            state & (win::MF_SEPARATOR | win::MF_MENUBREAK | win::MF_MENUBARBREAK);
        // The range is one longer than the menu because the new item may go behind the last. For
        // the last of 5 items, relative 1 gives PM_MENUINDEX(6, 6) = 6, which appends; relative 0
        // inserts in front of the named item.
        const int position = PM_MENUINDEX(e.position + relative + 1, count + 1);
        if (!position) return {};
        win::UINT id = 0;
        if (!separator) {
            std::string name(qv::field(arguments, qv::PART_MARK, 2));
            const std::string prefix = object_name(owner) + ".";
            if (name.compare(0, prefix.size(), prefix) == 0) name = name.substr(prefix.size());
            if (name.empty()) return {};
            const win::WORD entries = menu_item_count(table);
            // The table does not grow, so a new item takes an entry with a cleared name. Without
            // one the call answers empty and the menu is unchanged.
            for (win::WORD n = 1; n <= entries && !id; ++n) {
                MenuEntry free;
                if (read_menu_entry(table, n, free) && free.name.empty()) {
                    free = MenuEntry{};
                    free.name = name;
                    // The entry's menu stays 0 for now; the mapping at the end finds the item by
                    // its id and fills it in.
                    free.popup = e.popup;
                    write_menu_entry(table, n, free);
                    id = n;
                }
            }
            if (!id) return {};
        }
        win::InsertMenu(e.menu, static_cast<win::UINT>(position - 1), win::MF_BYPOSITION | state,
                        id, caption.c_str());
        answer = describe(table, e.menu, position - 1, shift);
    } else if (method == "SHOW") {
        if (shown || (state & (win::MF_SEPARATOR | win::MF_MENUBREAK | win::MF_MENUBARBREAK)))
            return {};
        // Here relative is a place in the menu, not a distance from the item. With a shift of 1, 2
        // becomes 3; a negative value counts from the end and needs no shift. Zero puts the item
        // back at the position kept in the table.
        const int position =
            relative ? PM_MENUINDEX(relative > 0 ? relative + shift : relative, count + 1)
                     : e.position + 1;
        if (!position) return {};
        win::InsertMenu(e.menu, static_cast<win::UINT>(position - 1), win::MF_BYPOSITION | state,
                        item,
                        caption.empty() ? caption_from_name(e.name).c_str() : caption.c_str());
        answer = describe(table, e.menu, position - 1, shift);
    } else {
        return {};
    }
    // The exits above leave the menu as it was, so the mapping is needed just for the calls that
    // get here.
    PM_MAPMENUPOSITIONS(owner_menu(table), table);
    redraw_bar(table);
    return answer;
}

}  // namespace quorvue
