/*
 * Turns a menu definition string into a Windows menu and a global memory block, the menu table,
 * that describes its items. The build writes table entries and a LoadMenuIndirect template side by
 * side, then asks the loaded menu for its popup handles. Entry 0 of the block is a header with
 * count, owner and flags; items start at entry 1, and an ordinary item's number is also its
 * command id. The finished handles go into window words for a menu bar or into properties for a
 * floating menu, replacing what was there.
 */
#include "menu_builder.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "definition.h"
#include "mdi_windows.h"
#include "next_part.h"
#include "object_registry.h"
#include "qv/marks.h"
#include "win/atoms.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/text.h"
#include "win/window.h"

namespace quorvue {

namespace {

using namespace win;

// Low byte first, the order that get_word reads.
void put_word(BYTE* at, WORD value) {
    at[0] = LOBYTE(value);
    at[1] = HIBYTE(value);
}
WORD get_word(const BYTE* at) {
    return static_cast<WORD>(at[0] | (at[1] << 8));
}

void put_text(BYTE* at, std::size_t room, const std::string& text) {
    // Longer text is cut to leave room for the closing null: a 60-byte field keeps 59 characters.
    const std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(at, text.data(), n);
    at[n] = 0;
}

struct Item {
    char kind = 0;
    bool ends = false;
    std::string name, caption;
    bool grayed = false, checked = false, hidden = false;
    WORD accelerator = 0;
    std::string statusText, handler;
    WORD flags = 0;
};

Item read_item(std::string_view text) {
    const auto f = [&](std::size_t n) {
        return std::string(qv::field(text, qv::SUBVALUE_MARK, n));
    };
    const auto number = [&](std::size_t n) { return part_number(f(n).c_str()); };
    Item item;
    const std::string kind = f(1);
    // An empty kind becomes 0, which PM_BUILDMENU skips like other unknown letters.
    item.kind = kind.empty() ? 0 : win::text::upper(kind[0]);
    item.ends = number(2) != 0;
    item.name = f(3);
    item.caption = f(4);
    item.grayed = number(5) != 0;
    item.checked = number(6) != 0;
    item.hidden = number(7) != 0;
    item.accelerator = static_cast<WORD>(number(8));
    item.statusText = f(9);
    item.handler = f(10);
    item.flags = static_cast<WORD>(number(11));
    return item;
}

// The item's name without the owner's name in front ("W*2.FILE" of W gives FILE).
std::string item_name(const std::string& name, const std::string& owner) {
    // The full owner name is tried before the one cut at the star, so for owner W*2 both W*2.FILE
    // and W.FILE give FILE. A name with neither prefix is kept whole. An empty rest becomes "?",
    // since an empty name marks a free entry for PM_MENUMETHOD.
    std::string base = owner;
    if (const std::size_t star = base.find('*'); star != std::string::npos) base.resize(star);
    std::string cut = name;
    for (const std::string& prefix : {owner + ".", base + "."})
        if (!prefix.empty() && cut.compare(0, prefix.size(), prefix) == 0) {
            cut = cut.substr(prefix.size());
            break;
        }
    return cut.empty() ? "?" : cut;
}

void template_item(std::vector<BYTE>& out, WORD flags, bool withId, WORD id,
                   const std::string& text) {
    out.push_back(LOBYTE(flags));
    out.push_back(HIBYTE(flags));
    // A popup's template record has no id word; LoadMenuIndirect would read one as the start of
    // the text.
    if (withId) {
        out.push_back(LOBYTE(id));
        out.push_back(HIBYTE(id));
    }
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

WORD menu_item_count(HGLOBAL table) {
    const GlobalLocked<const BYTE> p(table);
    if (!p) return 0;
    // The stored count is held to what the block can contain, so entry offsets stay inside it. A
    // table for 5 items is built with 7 entries, 896 bytes: the header, the items and one spare,
    // hence the 2.
    const DWORD room = p.size() / kMenuEntry;
    if (room < 2) return 0;
    const WORD count = get_word(p.get());
    return count > room - 2 ? static_cast<WORD>(room - 2) : count;
}

HWND menu_owner(HGLOBAL table) {
    const GlobalLocked<const BYTE> p(table);
    if (!p || p.size() < kMenuEntry) return 0;
    return get_word(p.get() + 2);
}

WORD menu_table_flags(HGLOBAL table) {
    const GlobalLocked<const BYTE> p(table);
    if (!p || p.size() < kMenuEntry) return 0;
    return get_word(p.get() + 4);
}

bool read_menu_entry(HGLOBAL table, WORD n, MenuEntry& entry) {
    if (n == 0 || n > menu_item_count(table)) return false;
    const GlobalLocked<const BYTE> p(table);
    if (!p) return false;
    // An entry holds the name at 0 (60 bytes), the status text at 60 (56 bytes) and six words from
    // 116 on. strnlen stops at the end of the field if there is no null.
    const BYTE* e = p.get() + n * kMenuEntry;
    entry.name.assign(reinterpret_cast<const char*>(e),
                      strnlen(reinterpret_cast<const char*>(e), 60));
    entry.statusText.assign(reinterpret_cast<const char*>(e + 60),
                            strnlen(reinterpret_cast<const char*>(e + 60), 56));
    entry.position = get_word(e + 116);
    entry.menu = get_word(e + 118);
    entry.popup = get_word(e + 120);
    entry.handler = get_word(e + 122);
    entry.flags = get_word(e + 124);
    entry.accelerator = get_word(e + 126);
    return true;
}

bool write_menu_entry(HGLOBAL table, WORD n, const MenuEntry& entry) {
    if (n == 0 || n > menu_item_count(table)) return false;
    const GlobalLocked<BYTE> p(table);
    if (!p) return false;
    BYTE* e = p.get() + n * kMenuEntry;
    // Both text fields are cleared first, so a shorter text leaves nothing of the old one behind.
    // The handler atom is stored as a plain number; no reference is added or dropped here.
    std::memset(e, 0, 116);
    put_text(e, 60, entry.name);
    put_text(e + 60, 56, entry.statusText);
    put_word(e + 116, entry.position);
    put_word(e + 118, entry.menu);
    put_word(e + 120, entry.popup);
    put_word(e + 122, entry.handler);
    put_word(e + 124, entry.flags);
    put_word(e + 126, entry.accelerator);
    return true;
}

HGLOBAL menu_table_of(HWND hwnd) {
    // Climbs the parents to the first form and stops there, even if that form's table is 0. A
    // floating table met on the way wins over the menu bar.
    for (HWND at = hwnd; at && object_type_of(at); at = GetParent(at)) {
        if (const HGLOBAL floating = GetProp(at, "MTBL")) return floating;
        if (object_type_of(at) != OT_WINDOW) continue;
        // A frame's menu bar shows the active child's items when it has any.
        if (const HWND client = frame_client_of(at)) {
            const HWND active = LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
            if (const HGLOBAL table = active ? GetWindowWord(active, kWordMenuTable) : 0)
                return table;
        }
        return GetWindowWord(at, kWordMenuTable);
    }
    return 0;
}

void PM_FREEMENUTABLE(HGLOBAL table) {
    if (!table) return;
    const WORD count = menu_item_count(table);
    for (WORD n = 1; n <= count; ++n) {
        MenuEntry entry;
        // 0x8000 stands for no handler, and an entry filled by INSERT has 0; neither is an atom.
        // The others pair with the AddAtom calls of PM_BUILDMENU.
        if (read_menu_entry(table, n, entry) && entry.handler && entry.handler != 0x8000)
            DeleteAtom(entry.handler);
    }
    GlobalFree(table);
}

bool PM_BUILDMENU(const std::string& definition) {
    const std::vector<std::string_view> fields = qv::split(definition, qv::VALUE_MARK);
    if (fields.size() < 4) return false;
    const std::string ownerName(fields[3]);
    const HWND owner = find_object(ownerName);
    if (!owner) return false;
    // An owner that is no form gets a floating menu whatever the definition says.
    const bool floating = fields[1] == "FLOATING" || object_type_of(owner) != OT_WINDOW;
    // Children of one MDI client with the same name share one menu bar.
    if (!floating && !(GetProp(owner, "PSS") & 0x0400))
        if (const HWND twin = mdi_twin_with_menu(owner)) {
            // The twin's handles are copied, not duplicated, and the items of the definition are
            // not read. The table still names its first owner, which is why menu_command_owner
            // asks for the active child.
            for (const int word : {kWordMenu, kWordWindowPopup, kWordMenuTable})
                SetWindowWord(owner, word, GetWindowWord(twin, word));
            return true;
        }

    std::vector<Item> items;
    WORD count = 0;
    for (std::size_t i = 4; i < fields.size(); ++i) {
        items.push_back(read_item(fields[i]));
        // Separators and unknown kinds get no entry, so the numbering below skips them in the same
        // way.
        if (items.back().kind == 'I' || items.back().kind == 'P') ++count;
    }
    // GHND fills the block with zeros, so fields not written below read as empty.
    const HGLOBAL table = GlobalAlloc(GHND, (static_cast<DWORD>(count) + 2) * kMenuEntry);
    if (!table) return false;
    GlobalLocked<BYTE> locked(table);
    if (!locked) {
        GlobalFree(table);
        return false;
    }
    BYTE* base = locked.get();

    // The template and, per entry, where it stands: the popup level that holds
    // it and its position there (hidden entries where they would stand).
    std::vector<BYTE> tmpl = {0, 0, 0, 0};
    struct Level {
        WORD popup;      // entry number of the popup, 0 for the top level
        bool popupEnds;  // the popup is the last entry of its own level
        WORD shown = 0;  // entries shown in this level so far
        std::size_t lastFlags = std::string::npos;  // template offset of the last shown one
    };
    std::vector<Level> levels{{0, false}};
    std::vector<std::pair<WORD, WORD>> placement(count + 1u);  // (level popup, position)
    bool anyShown = false;
    WORD windowPopupEntry = 0;
    WORD number = 0;
    for (const Item& item : items) {
        if (item.kind != 'I' && item.kind != 'P' && item.kind != 'S') continue;
        // The push_back further down may move the vector's storage, so this reference must not be
        // used after it.
        Level& level = levels.back();
        WORD entry = 0;
        if (item.kind != 'S') {
            entry = ++number;
            // A hidden entry gets the number of items shown before it: after two shown ones it is
            // kept at 2, the place it would take.
            placement[entry] = {level.popup, level.shown};
            BYTE* e = base + entry * kMenuEntry;
            put_text(e, 60, item_name(item.name, ownerName));
            put_text(e + 60, 56, item.statusText);
            put_word(e + 120, level.popup);
            const ATOM handler = item.handler.empty() ? 0x8000 : AddAtom(item.handler.c_str());
            // If AddAtom fails, the item is kept without a handler.
            put_word(e + 122, handler ? handler : 0x8000);
            WORD flags = item.flags;
            if (item.kind == 'P') flags |= MIS_POPUP;
            // The popup is recognised by its exact caption; if several match, the last one is
            // handed on for the window list.
            if (item.kind == 'P' && item.caption == "&Window") {
                flags |= MIS_WINDOWLIST;
                windowPopupEntry = entry;
            }
            put_word(e + 124, flags);
            put_word(e + 126, item.accelerator);
        }
        if (!item.hidden) {
            WORD flags = 0;
            if (item.kind == 'P') flags |= MF_POPUP;
            if (item.kind == 'S') flags |= MF_SEPARATOR;
            if (item.grayed) flags |= MF_GRAYED;
            if (item.checked) flags |= MF_CHECKED;
            if (item.ends) flags |= MF_END;
            const std::string text = item.kind == 'S'       ? std::string()
                                     : item.caption.empty() ? std::string("?")
                                                            : item.caption;
            // An offset is kept instead of a pointer because the template may be reallocated as it
            // grows. It points at the low flags byte, the one that holds MF_END.
            level.lastFlags = tmpl.size();
            template_item(tmpl, flags, item.kind != 'P', item.kind == 'I' ? entry : 0, text);
            ++level.shown;
            anyShown = true;
        }
        if (item.kind == 'P') {
            levels.push_back({entry, item.ends});
        } else if (item.ends && levels.size() > 1) {
            // The level ends here, and so does every enclosing one whose popup
            // was the last entry of its own level.
            bool closeOuter = levels.back().popupEnds;
            if (item.hidden) {
                // The hidden item cannot carry the end of its level: the last
                // shown one does, or a closing item when none was shown.
                if (levels.back().lastFlags != std::string::npos)
                    tmpl[levels.back().lastFlags] |= LOBYTE(MF_END);
                else
                    template_item(tmpl, MF_GRAYED | MF_END, true, 0, "?");
            }
            levels.pop_back();
            while (closeOuter && levels.size() > 1) {
                closeOuter = levels.back().popupEnds;
                levels.pop_back();
            }
        }
    }

    HMENU menu = 0;
    if (anyShown) {
        // Adds a closing item for each level still open. The top level counts as open even if its
        // last item carried MF_END; LoadMenuIndirect then stops before it reaches the extra item.
        for (std::size_t open = levels.size(); open > 0; --open)
            template_item(tmpl, MF_GRAYED | MF_END, true, 0, "?");
        menu = LoadMenuIndirect(tmpl.data());
    }
    // The header must be complete before the failure exit below, where PM_FREEMENUTABLE needs the
    // count to find the handler atoms.
    put_word(base, count);
    put_word(base + 2, owner);
    put_word(base + 4, floating ? 1 : 0);

    // Positions and menus of the entries, popups before their items.
    std::vector<HMENU> popupMenu(count + 1u, 0);
    // A popup is numbered ahead of its contents. With popup 1 holding items 2 and 3, the first
    // step stores its handle and the next two take it as their holder.
    for (WORD n = 1; n <= count; ++n) {
        const auto [popup, position] = placement[n];
        const HMENU holder = popup == 0 ? menu : popupMenu[popup];
        BYTE* e = base + n * kMenuEntry;
        put_word(e + 116, position);
        put_word(e + 118, holder);
        if (get_word(e + 124) & MIS_POPUP) popupMenu[n] = holder ? GetSubMenu(holder, position) : 0;
    }
    const HMENU windowPopup = windowPopupEntry ? popupMenu[windowPopupEntry] : 0;
    // base points into the locked block and must not be used after this; the block is unlocked
    // before it is freed or handed over.
    locked.release();

    // A menu bar may have no shown items and leave menu at 0, but a floating menu needs at least
    // one.
    if ((anyShown && !menu) || (floating && !menu)) {
        if (menu) DestroyMenu(menu);
        PM_FREEMENUTABLE(table);
        return false;
    }
    if (floating) {
        if (const HMENU old = GetProp(owner, "FMNU")) DestroyMenu(old);
        PM_FREEMENUTABLE(GetProp(owner, "MTBL"));
        SetProp(owner, "FMNU", menu);
        SetProp(owner, "MTBL", table);
    } else {
        const HMENU oldMenu = GetWindowWord(owner, kWordMenu);
        const HGLOBAL oldTable = GetWindowWord(owner, kWordMenuTable);
        // set_mdi_menu works from these window words, so they are written before it is called. The
        // old menu and table go last, after the new bar is in place.
        SetWindowWord(owner, kWordMenuTable, table);
        SetWindowWord(owner, kWordMenu, menu);
        SetWindowWord(owner, kWordWindowPopup, windowPopup);
        if (!set_mdi_menu(owner, menu, windowPopup, oldMenu)) SetMenu(owner, menu);
        if (oldMenu && oldMenu != menu) DestroyMenu(oldMenu);
        PM_FREEMENUTABLE(oldTable);
    }
    return true;
}

}  // namespace quorvue
