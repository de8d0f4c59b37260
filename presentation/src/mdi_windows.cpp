/*
 * Keeps an MDI frame's menu bar, redrawing and events in step with its active child. Frames and
 * children both hold the MDI client's handle in the same window word, and a parent test tells them
 * apart and decides which path a call takes. A child starts in create_mdi_child, which leaves the
 * frame's redrawing off, so finish_mdi_start must follow to turn it on again. Menu handles live in
 * window words, which must be set before the functions that show or share menus run.
 */
#include "mdi_windows.h"

#include "control_keyboard.h"
#include "definition.h"
#include "events.h"
#include "menu_builder.h"
#include "menu_items.h"
#include "name_tables.h"
#include "object_registry.h"
#include "property_request.h"
#include "startup.h"
#include "win/control_constants.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/user.h"

namespace quorvue {

using namespace win;

namespace {

constexpr WORD kSharedItem = 0x0080;
constexpr WORD kArrangeIcons = 0x0200;
// GetMenuState answers -1 for an item the menu does not hold; the sharing code reads that as
// hidden.
constexpr UINT kNoState = static_cast<UINT>(-1);

HWND frame_of_client(HWND client) {
    return client ? GetParent(client) : 0;
}

// The menu bar a frame shows while the child is active: the child's own, or
// the frame's.
void show_menu_of(HWND frame, HWND client, HWND child) {
    HMENU menu = child ? static_cast<HMENU>(GetWindowWord(child, kWordMenu)) : 0;
    HMENU popup = child ? static_cast<HMENU>(GetWindowWord(child, kWordWindowPopup)) : 0;
    // Menu and window popup fall back together, so the client puts its window list into a popup of
    // the bar that is shown.
    if (!menu) {
        menu = static_cast<HMENU>(GetWindowWord(frame, kWordMenu));
        popup = static_cast<HMENU>(GetWindowWord(frame, kWordWindowPopup));
    }
    if (menu)
        SendMessage(client, WM_MDISETMENU, 0, MAKELONG(menu, popup));
    else
        SetMenu(frame, 0);
    // WM_MDISETMENU changes the menu without redrawing the bar.
    DrawMenuBar(frame);
}

}  // namespace

HWND mdi_client_of(HWND window) {
    // The handle is tested before its window word is read, and the stored client is tested too,
    // because it may already have been destroyed.
    if (!window || !IsWindow(window) || object_type_of(window) != OT_WINDOW) return 0;
    const HWND client = static_cast<HWND>(GetWindowWord(window, kWordMdiClient));
    return client && IsWindow(client) ? client : 0;
}

HWND frame_client_of(HWND window) {
    return is_mdi_child(window) ? 0 : mdi_client_of(window);
}

bool is_mdi_child(HWND window) {
    const HWND client = mdi_client_of(window);
    // A frame stores the same client but is its parent, not its child, so comparing GetParent
    // separates the two.
    return client && GetParent(window) == client;
}

HWND create_mdi_child(HWND frame, const char* windowClass, const std::string& text, int x, int y,
                      int width, int height, DWORD style) {
    const HWND client = mdi_client_of(frame);
    if (!client) return 0;
    // A maximised active child is restored first unless the new one is
    // maximised too.
    const DWORD active = static_cast<DWORD>(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
    // The reply packs the active child in the low word and its maximised flag in the high word.
    if (LOWORD(active) && HIWORD(active) && !(style & WS_MAXIMIZE)) {
        SendMessage(client, WM_MDIRESTORE, LOWORD(active), 0);
        UpdateWindow(frame);
    }
    // The frame does not repaint from here until finish_mdi_start. The failure path below turns
    // redrawing on itself, because finish_mdi_start does nothing without a child.
    SendMessage(frame, WM_SETREDRAW, FALSE, 0);
    MDICREATESTRUCT cs{
        windowClass, text.c_str(), hInstQuorvue, x, y, width, height, static_cast<LONG>(style), 0};
    const HWND child =
        static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
    if (!child) {
        SendMessage(frame, WM_SETREDRAW, TRUE, 0);
        return 0;
    }
    // mdi_client_of reads this word, so is_mdi_child and destruction through the client depend on
    // it.
    SetWindowWord(child, kWordMdiClient, client);
    ShowWindow(child, SW_HIDE);
    return child;
}

void finish_mdi_start(HWND child) {
    const HWND client = mdi_client_of(child);
    const HWND frame = frame_of_client(client);
    if (!frame) return;
    SendMessage(frame, WM_SETREDRAW, TRUE, 0);
    // The child became active while it was made, before it was an engine
    // window; the frame shows its menu bar (or the frame's own) now.
    if (LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) == child)
        show_menu_of(frame, client, child);
    // SWP_FRAMECHANGED makes the frame recalculate its non-client area, where the menu bar may
    // have changed; the other flags leave size, place, order and activation alone.
    SetWindowPos(frame, 0, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(child);
    RECT r{};
    GetWindowRect(child, &r);
    POINT at{r.left, r.top};
    ScreenToClient(client, &at);
    // DefMDIChildProc uses WM_MOVE to recalculate the client's scroll bars. A child at screen
    // (130, 120) in a client whose origin is at (100, 80) is reported at (30, 40).
    DefMDIChildProc(child, WM_MOVE, 0, MAKELONG(at.x, at.y));
}

// The MDI client tracks the active child and the window list itself, so a child has to leave
// through WM_MDIDESTROY for these to stay right.
void destroy_engine_window(HWND window) {
    if (is_mdi_child(window))
        SendMessage(mdi_client_of(window), WM_MDIDESTROY, window, 0);
    else
        DestroyWindow(window);
}

// Answers the first match in Z order. PM_BUILDMENU copies that window's menu words, so a twin
// without a table is passed over.
HWND mdi_twin_with_menu(HWND child) {
    if (!is_mdi_child(child)) return 0;
    const std::string name = PM_GETOBJECTNAME(child, true);
    for (HWND c = GetWindow(mdi_client_of(child), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != child && object_type_of(c) == OT_WINDOW && GetWindowWord(c, kWordMenuTable) &&
            PM_GETOBJECTNAME(c, true) == name)
            return c;
    return 0;
}

// Compares table handles, not names: twins hold the same handle after PM_BUILDMENU copies the
// words, but a window of the same name can also have a table of its own.
bool menu_shared_with_twin(HWND child) {
    const WORD table = GetWindowWord(child, kWordMenuTable);
    if (!table || !is_mdi_child(child)) return false;
    for (HWND c = GetWindow(mdi_client_of(child), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != child && object_type_of(c) == OT_WINDOW &&
            GetWindowWord(c, kWordMenuTable) == table)
            return true;
    return false;
}

int maximised_shift(HWND owner, HMENU menu) {
    if (!owner || !menu) return 0;
    const HWND frame = is_mdi_child(owner) ? frame_of_client(mdi_client_of(owner)) : owner;
    const HWND client = frame_client_of(frame);
    // A popup's handle differs from what GetMenu answers, so the shift applies to the bar itself
    // and not to the menus below it.
    if (!client || GetMenu(frame) != menu) return 0;
    const DWORD active = static_cast<DWORD>(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
    return LOWORD(active) && HIWORD(active) ? 1 : 0;
}

// An entry kept at position 2 of the bar stands at 3 while a child is maximised; in a popup it
// stays at 2.
UINT menu_position(HGLOBAL table, const MenuEntry& entry) {
    return entry.position + static_cast<UINT>(maximised_shift(menu_owner(table), entry.menu));
}

HWND menu_command_owner(HWND form, HGLOBAL table) {
    if (const HWND client = frame_client_of(form)) {
        const HWND active = LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
        if (active && GetWindowWord(active, kWordMenuTable) == table) return active;
    }
    return menu_owner(table);
}

BOOL PM_FILTERMESSAGE(MSG* msg) {
    if (!msg || !msg->hwnd) return FALSE;
    // The message may be for a control deep inside a form, so the parents are climbed to the first
    // OT_WINDOW. If there is none, form ends as 0 and the message passes unfiltered.
    HWND form = msg->hwnd;
    while (form && object_type_of(form) != OT_WINDOW) form = GetParent(form);
    const HWND client = mdi_client_of(form);
    return client ? TranslateMDISysAccel(client, msg) : FALSE;
}

void mdi_activated(HWND child, WPARAM wParam, LPARAM lParam) {
    const HWND client = mdi_client_of(child);
    const HWND frame = frame_of_client(client);
    if (!frame) return;
    // The low word is the activated child and the high word the deactivated one; the event carries
    // the other window of the pair.
    const HWND activated = static_cast<HWND>(LOWORD(lParam));
    const HWND deactivated = static_cast<HWND>(HIWORD(lParam));
    if (wParam) show_menu_of(frame, client, child);
    PM_RAISEEVENT(child,
                  static_cast<DWORD>(MAKELONG(child, wParam ? EV_ACTIVATED : EV_INACTIVATED)),
                  wParam ? deactivated : activated);
}

bool set_mdi_menu(HWND owner, HMENU menu, HMENU windowPopup, HMENU replaced) {
    const HWND client = mdi_client_of(owner);
    if (!client) return false;
    const HWND frame = is_mdi_child(owner) ? frame_of_client(client) : owner;
    if (!menu) {
        // Child 0 makes show_menu_of use the frame's own words, so the frame stops showing the
        // menu that is going away.
        if (replaced && GetMenu(frame) == replaced) show_menu_of(frame, client, 0);
        if (frame == owner) SetMenu(owner, 0);
        return true;
    }
    if (frame != owner) {
        // The sharing reads the owner's window words, so the caller must have stored the new menu
        // and table there already. An inactive child's bar is left for mdi_activated to show.
        PM_SHAREMENUSTATE(owner, frame);
        if (LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) == owner) {
            SendMessage(client, WM_MDISETMENU, 0, MAKELONG(menu, windowPopup));
            DrawMenuBar(frame);
        }
    } else if (GetMenu(owner) == replaced) {
        // A frame whose menu shows changes it at once; else the next
        // activation of no child shows it.
        const HWND active = LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
        if (!active || !GetWindowWord(active, kWordMenu)) {
            SendMessage(client, WM_MDISETMENU, 0, MAKELONG(menu, windowPopup));
            DrawMenuBar(owner);
        }
    }
    return true;
}

void release_mdi_menu(HWND child) {
    const HWND client = mdi_client_of(child);
    const HWND frame = frame_of_client(client);
    if (!frame || !is_mdi_child(child)) return;
    const HMENU menu = static_cast<HMENU>(GetWindowWord(child, kWordMenu));
    // The bar is switched just when it is this child's, so another child's menu stays in place.
    if (menu && GetMenu(frame) == menu) show_menu_of(frame, client, 0);
}

void PM_SHAREMENUSTATE(HWND child, HWND frame) {
    if (!frame) frame = frame_of_client(mdi_client_of(child));
    if (!frame || !IsWindow(frame) || !IsWindow(child)) return;
    const HGLOBAL frameTable = static_cast<HGLOBAL>(GetWindowWord(frame, kWordMenuTable));
    const HGLOBAL childTable = static_cast<HGLOBAL>(GetWindowWord(child, kWordMenuTable));
    const HMENU frameMenu = static_cast<HMENU>(GetWindowWord(frame, kWordMenu));
    const HMENU childMenu = static_cast<HMENU>(GetWindowWord(child, kWordMenu));
    if (!frameTable || !childTable || !frameMenu || !childMenu) return;
    const WORD count = menu_item_count(frameTable);
    // Item numbers double as command ids, and one name can have different numbers: item 3 of the
    // frame may be item 5 of the child. States are therefore read with n and changes made with
    // mine.
    for (WORD n = 1; n <= count; ++n) {
        MenuEntry shared;
        if (!read_menu_entry(frameTable, n, shared) || !(shared.flags & kSharedItem) ||
            (shared.flags & MIS_POPUP) || shared.name.empty())
            continue;
        const WORD mine = PM_FINDMENUITEM(childTable, shared.name);
        MenuEntry own;
        if (!mine || !read_menu_entry(childTable, mine, own) || (own.flags & MIS_POPUP)) continue;
        const UINT frameState = GetMenuState(frameMenu, n, MF_BYCOMMAND);
        const bool childShown = GetMenuState(childMenu, mine, MF_BYCOMMAND) != kNoState;
        if (frameState == kNoState) {
            // The table entry stays when the item leaves the menu, so a later call can insert it
            // again at the position kept there.
            if (childShown) RemoveMenu(childMenu, mine, MF_BYCOMMAND);
            continue;
        }
        char caption[61] = {};
        GetMenuString(frameMenu, n, caption, sizeof caption, MF_BYCOMMAND);
        const UINT state = frameState & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
        if (childShown)
            ModifyMenu(childMenu, mine, MF_BYCOMMAND | MF_STRING | state, mine, caption);
        else if (IsMenu(own.menu))
            InsertMenu(own.menu, menu_position(childTable, own), MF_BYPOSITION | MF_STRING | state,
                       mine, caption);
    }
    // Insertions and removals move the items behind them, so the child's table takes its positions
    // from the menu again.
    PM_MAPMENUPOSITIONS(childMenu, childTable);
}

void PM_ARRANGEICONS(HWND clientOrFrame, HWND child) {
    // A given child wins over the first argument; the type test then rejects a child whose parent
    // is no MDI client.
    const HWND client = child ? GetParent(child) : mdi_client_of(clientOrFrame);
    if (!client || object_type_of(client) != OT_MDICLIENT) return;
    if (GetProp(top_level_form(client), "PSS") & kArrangeIcons)
        SendMessage(client, WM_MDIICONARRANGE, 0, 0);
}

}  // namespace quorvue
