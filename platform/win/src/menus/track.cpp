// The person in menus: TrackPopupMenu's loop and choosing from a menu bar,
// with the messages in the platform's order.
#include "menu_internal.h"
#include "win/desktop.h"
#include "win/hooks.h"
#include "win/window.h"

namespace win::menus {
namespace {

// One pop-up being tracked. Setting done ends its loop, and a chosen of 0 means it closes with no
// command.
struct Tracking {
    HMENU menu = 0;
    HWND owner = 0;
    bool done = false;
    UINT chosen = 0;
};

// Works as a stack: a pop-up tracked while another is open goes on top, and the functions below
// act on the last entry. A reference into it may dangle after a push.
std::vector<Tracking>& tracking() {
    static std::vector<Tracking> t;
    return t;
}

bool enabled(const Item& it) {
    return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// Finds the command item with the text in the menu or its pop-ups.
const Item* by_text(HMENU h, std::string_view text, int depth = 0) {
    const Menu* m = menu(h);
    // The depth limit also ends the recursion if a pop-up contains itself.
    if (!m || depth > 16) return nullptr;
    for (const Item& it : m->items) {
        // The search is depth first in item order, so with duplicate texts the earliest one found
        // is returned, enabled or not.
        if (!(it.flags & MF_POPUP) && plain(it.text) == text) return &it;
        if (it.flags & MF_POPUP)
            if (const Item* f = by_text(it.popup, text, depth + 1)) return f;
    }
    return nullptr;
}

}  // namespace

bool pick(std::string_view text) {
    if (tracking().empty()) return false;
    Tracking& t = tracking().back();
    const Item* it = by_text(t.menu, text);
    if (!it || !enabled(*it)) return false;
    t.chosen = it->id;
    // Nothing is sent from here; TrackPopupMenu sees done in its loop condition and sends the
    // messages itself.
    t.done = true;
    return true;
}

bool pick_id(UINT id) {
    if (tracking().empty()) return false;
    Tracking& t = tracking().back();
    const Found f = find(t.menu, id, MF_BYCOMMAND);
    if (!f.menu || !enabled(f.menu->items[static_cast<std::size_t>(f.index)])) return false;
    t.chosen = id;
    t.done = true;
    return true;
}

void cancel() {
    if (tracking().empty()) return;
    tracking().back().chosen = 0;
    tracking().back().done = true;
}

std::vector<std::string> tracked_items() {
    std::vector<std::string> out;
    if (tracking().empty()) return out;
    if (const Menu* m = menu(tracking().back().menu))
        for (const Item& it : m->items)
            out.push_back((it.flags & MF_SEPARATOR) ? "-" : plain(it.text));
    return out;
}

// Walks the path one level per text, sending the messages as it goes. True only if the last text
// names an enabled command; a path that ends on a pop-up opens it but returns false.
bool choose(HWND hwnd, std::span<const std::string> path) {
    const HMENU bar = GetMenu(hwnd);
    if (!bar || path.empty()) return false;
    SendMessage(hwnd, WM_INITMENU, bar, 0);
    HMENU at = bar;
    bool ok = false;
    UINT command = 0;
    for (std::size_t k = 0; k < path.size() && IsWindow(hwnd); ++k) {
        const Menu* m = menu(at);
        if (!m) break;
        int index = -1;
        // There is no break, so the last of several items with the same text wins.
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (plain(m->items[i].text) == path[k]) index = static_cast<int>(i);
        if (index < 0) break;
        // A copy, because the handlers run by SendMessage may change the menu and its items.
        const Item it = m->items[static_cast<std::size_t>(index)];
        SendMessage(hwnd, WM_MENUSELECT, (it.flags & MF_POPUP) ? it.popup : it.id,
                    MAKELPARAM(it.flags, at));
        if (!enabled(it)) break;
        if (it.flags & MF_POPUP) {
            SendMessage(hwnd, WM_INITMENUPOPUP, it.popup, MAKELPARAM(static_cast<WORD>(index), 0));
            at = it.popup;
            continue;
        }
        // A command must end the path: with three texts and a command at k = 1, 2 is not 3, so
        // nothing is chosen.
        if (k + 1 == path.size()) {
            ok = true;
            command = it.id;
        }
        break;
    }
    if (!IsWindow(hwnd)) return false;
    // The menu closes.
    SendMessage(hwnd, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    if (ok && IsWindow(hwnd)) SendMessage(hwnd, WM_COMMAND, command, 0);
    return ok;
}

}  // namespace win::menus

namespace win {
using namespace menus;

BOOL TrackPopupMenu(HMENU h, UINT, int, int, int, HWND owner, const RECT*) {
    if (!menu(h) || !IsWindow(owner)) return FALSE;
    SendMessage(owner, WM_INITMENUPOPUP, h, MAKELPARAM(0, 0));
    // The WM_INITMENUPOPUP handler may have destroyed the window or the menu.
    if (!IsWindow(owner) || !menu(h)) return FALSE;
    tracking().push_back(Tracking{h, owner});
    // Counts from 1, so this call's entry is at level - 1 even when a nested call pushes more.
    const std::size_t level = tracking().size();
    desktop::run_modal_loop(owner, MSGF_MENU, [level] {
        return tracking().size() < level || tracking()[level - 1].done;
    });
    const Tracking t = tracking()[level - 1];
    tracking().resize(level - 1);
    if (!IsWindow(owner)) return TRUE;
    if (t.chosen) {
        // Looked up again since the menu may have changed during the loop; if the item is gone,
        // only its WM_MENUSELECT is skipped.
        const Found f = find(h, t.chosen, MF_BYCOMMAND);
        if (f.menu)
            SendMessage(
                owner, WM_MENUSELECT, t.chosen,
                MAKELPARAM(f.menu->items[static_cast<std::size_t>(f.index)].flags, f.handle));
    }
    SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    // The command goes last, after the owner has been told that the menu closed.
    if (t.chosen && IsWindow(owner)) SendMessage(owner, WM_COMMAND, t.chosen, 0);
    return TRUE;
}

}  // namespace win
