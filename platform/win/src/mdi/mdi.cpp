// The multiple-document interface: the "MDIClient" class that keeps a frame's
// document windows, the list of them on the frame's Window menu (ids from the
// client's first child id), activation in the platform's order, maximising
// with the child's system menu at position 0 of the frame's menu bar,
// cascading, tiling and arranging icons, and the default procedures.
#include "win/mdi.h"

#include <cmath>
#include <cstring>

#include "../controls/control_util.h"
#include "win/menus.h"

namespace win::mdi {
namespace {

// Runs the MDI client window and the default procedures that frames and document windows fall back
// on. The state hangs on the client window as a ClientState, found again with state().
// DefMDIChildProc turns a child's system commands into WM_MDI messages to the client, where
// client_proc passes them to activate, maximize, restore and the rest; DefFrameProc does the same
// for the window list and the menu bar. Sending a message can run program code that destroys the
// client, so after such calls the state is fetched again before it is used.
constexpr int kListed = 9;  // children named on the Window menu

struct ClientState : desktop::WindowObject {
    // The position matters: child i has the id first_id + i, and DefFrameProc turns a menu command
    // back into a child that way.
    std::vector<HWND> children;  // in the order they were made
    HWND active = 0;
    // Speaks of the active child: activation hands the maximised state on from the old child to
    // the new one.
    bool maximized = false;
    HMENU window_menu = 0;
    UINT first_id = 0;
    HMENU bar_sysmenu = 0;    // the maximised child's system menu put on the bar
    // In client coordinates, and meaningful while maximized is set.
    RECT restore{};           // the maximised child's place before
    int listed = 0;           // items we added to the window menu, separator included
    std::string frame_title;  // the frame's own caption while a child is maximised
    // Tells that frame_title holds the plain caption. Without it, going from one maximised child
    // to another would store "Frame - [A]" as the frame's own title.
    bool titled = false;
};

// Null means the window is no MDI client or has lost its state; callers then fall back on default
// handling or stop.
ClientState* state(HWND client) {
    return desktop::window_object_as<ClientState>(client);
}

HWND frame_of(HWND client) {
    return GetParent(client);
}

HWND client_of(HWND child) {
    return GetParent(child);
}

void remove_list(ClientState& s) {
    // The program may have destroyed the menu already; then there is nothing left to take off.
    if (!IsMenu(s.window_menu)) {
        s.listed = 0;
        return;
    }
    for (int i = 0; i < s.listed; ++i) {
        const int n = GetMenuItemCount(s.window_menu);
        if (n <= 0) break;
        // Items are deleted from the end, so the list has to be the last thing on the menu.
        DeleteMenu(s.window_menu, static_cast<UINT>(n - 1), MF_BYPOSITION);
    }
    s.listed = 0;
}

// The children named on the Window menu: "&1 Title" ... with the active one checked.
void rebuild_list(ClientState& s) {
    // The list is made anew each time. The separator counts as an item: three children give listed
    // = 4, twelve give 1 + 9 + 1 = 11.
    remove_list(s);
    if (!IsMenu(s.window_menu) || s.children.empty()) return;
    AppendMenu(s.window_menu, MF_SEPARATOR, 0, nullptr);
    s.listed = 1;
    for (std::size_t i = 0; i < s.children.size() && i < static_cast<std::size_t>(kListed); ++i) {
        const std::string text =
            "&" + std::to_string(i + 1) + " " + controls::window_text(s.children[i]);
        AppendMenu(s.window_menu, s.children[i] == s.active ? MF_CHECKED : MF_STRING,
                   s.first_id + static_cast<UINT>(i), text.c_str());
        ++s.listed;
    }
    if (s.children.size() > static_cast<std::size_t>(kListed)) {
        AppendMenu(s.window_menu, MF_STRING, s.first_id + kListed, "&More Windows...");
        ++s.listed;
    }
}

// Needed after a child leaves the list, so the ids again match the positions.
void renumber(ClientState& s) {
    for (std::size_t i = 0; i < s.children.size(); ++i)
        SetWindowWord(s.children[i], GWW_ID, static_cast<WORD>(s.first_id + i));
}

// Puts the child's system menu first on the frame's menu bar, or takes it off.
void bar_system_menu(HWND client, ClientState& s, HWND child) {
    const HMENU bar = GetMenu(frame_of(client));
    if (s.bar_sysmenu && bar) {
        const int n = GetMenuItemCount(bar);
        for (int i = 0; i < n; ++i)
            if (GetSubMenu(bar, i) == s.bar_sysmenu) {
                // Removed, not deleted: the menu belongs to the child, which goes on using it.
                RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);
                break;
            }
    }
    s.bar_sysmenu = 0;
    if (child && bar) {
        s.bar_sysmenu = GetSystemMenu(child, FALSE);
        InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, s.bar_sysmenu, nullptr);
    }
    // The frame's caption names the maximised child: "Frame - [Child]".
    const HWND frame = frame_of(client);
    if (child) {
        // Taken once, when the first child is maximised. "Editor" with the child "Notes" becomes
        // "Editor - [Notes]", and the stored text is put back at the end.
        if (!s.titled) s.frame_title = controls::window_text(frame);
        s.titled = true;
        SetWindowText(frame, (s.frame_title + " - [" + controls::window_text(child) + "]").c_str());
    } else if (s.titled) {
        s.titled = false;
        SetWindowText(frame, s.frame_title.c_str());
    }
    if (bar) DrawMenuBar(frame_of(client));
}

void set_maximized_place(HWND client, HWND child) {
    RECT c{};
    GetClientRect(client, &c);
    // The child's frame and caption go outside the client area.
    RECT r = c;
    // Works out the window that has the whole client area as its inside. With a 4-pixel frame and
    // a 20-pixel caption, a 400 by 300 client gives left -4, top -24 and a size of 408 by 328, so
    // the borders are clipped away.
    AdjustWindowRect(
        &r, static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) & ~static_cast<DWORD>(WS_MAXIMIZE),
        FALSE);
    SetWindowPos(child, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE);
}

// MoveWindow takes a child's place in its parent's coordinates, while GetWindowRect gives screen
// ones; the corner is converted and the size kept.
RECT place_in_client(HWND client, HWND child) {
    RECT w{};
    GetWindowRect(child, &w);
    POINT p{w.left, w.top};
    ScreenToClient(client, &p);
    return RECT{p.x, p.y, p.x + w.right - w.left, p.y + w.bottom - w.top};
}

void maximize(HWND client, ClientState& s, HWND child) {
    if (s.maximized && s.active == child) return;
    if (s.maximized && s.active && s.active != child) {
        // Another child was maximised: it goes back to its place.
        const HWND old = s.active;
        SetWindowLong(old, GWL_STYLE,
                      GetWindowLong(old, GWL_STYLE) & ~static_cast<LONG>(WS_MAXIMIZE));
        MoveWindow(old, s.restore.left, s.restore.top, s.restore.right - s.restore.left,
                   s.restore.bottom - s.restore.top, TRUE);
    }
    // Must be read before the child is moved, or the full-size place would be kept as the one to
    // go back to.
    s.restore = place_in_client(client, child);
    SetWindowLong(child, GWL_STYLE,
                  GetWindowLong(child, GWL_STYLE) | static_cast<LONG>(WS_MAXIMIZE));
    s.maximized = true;
    set_maximized_place(client, child);
    bar_system_menu(client, s, child);
}

// The child has to be the one that was maximised, since the stored place belongs to it.
void restore(HWND client, ClientState& s, HWND child) {
    if (!s.maximized) return;
    SetWindowLong(child, GWL_STYLE,
                  GetWindowLong(child, GWL_STYLE) & ~static_cast<LONG>(WS_MAXIMIZE));
    s.maximized = false;
    MoveWindow(child, s.restore.left, s.restore.top, s.restore.right - s.restore.left,
               s.restore.bottom - s.restore.top, TRUE);
    bar_system_menu(client, s, 0);
}

// Activation in the platform's order: the old child is told first, then the new one.
void activate(HWND client, ClientState& s, HWND child) {
    // Also stops the loop that SetFocus below would start, as a child getting the focus asks for
    // activation again.
    if (child == s.active) return;
    const HWND old = s.active;
    const bool was_max = s.maximized;
    // The old child goes back to its place first and the new one is maximised further down, so the
    // maximised state moves along with the activation.
    if (was_max && old && child) restore(client, s, old);
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
    }
    // The old child's procedure has just run and may have destroyed the client; s would then point
    // to freed state.
    if (!(state(client))) return;
    s.active = child;
    if (child) {
        // Raised without the window system's own activation, as the messages for it are sent here
        // in their order.
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(child, WM_NCACTIVATE, TRUE, 0);
        SendMessage(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
        if (!IsWindow(child) || !state(client)) return;
        if (was_max) maximize(client, s, child);
        SetFocus(child);
    }
    // Moves the check mark to the new active child.
    rebuild_list(s);
}

HWND create_child(HWND client, ClientState& s, const MDICREATESTRUCT& cs) {
    // Document windows always have a caption, a frame and both boxes.
    const DWORD style = static_cast<DWORD>(cs.style) | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION |
                        WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    RECT c{};
    GetClientRect(client, &c);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int n = static_cast<int>(s.children.size());
    int x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
    // A default x sets y as well. Each new child lies one step further, wrapped within half the
    // client: with a step of 24 and a width of 640, the child with n = 14 gets x = 336 % 320 = 16.
    if (x == CW_USEDEFAULT)
        x = (n * step) % std::max(1, c.right / 2), y = (n * step) % std::max(1, c.bottom / 2);
    if (cx == CW_USEDEFAULT) cx = c.right * 3 / 4, cy = c.bottom * 3 / 4;
    const UINT id = s.first_id + static_cast<UINT>(n);
    MDICREATESTRUCT copy = cs;
    // Created hidden and at normal size. It is shown once it is in the list, and maximize() does
    // the enlarging so that a normal place is there to restore.
    const HWND child =
        CreateWindow(cs.szClass, cs.szTitle, style & ~static_cast<DWORD>(WS_MAXIMIZE | WS_VISIBLE),
                     x, y, cx, cy, client, static_cast<HMENU>(id), cs.hOwner, &copy);
    // The child's creation messages have run program code, so the client is looked up again.
    ClientState* st = state(client);
    if (!child || !st) return 0;
    st->children.push_back(child);
    ShowWindow(child, SW_SHOW);
    activate(client, *st, child);
    if ((st = state(client)) && (cs.style & WS_MAXIMIZE)) maximize(client, *st, child);
    if ((st = state(client))) rebuild_list(*st);
    return child;
}

void destroy_child(HWND client, ClientState& s, HWND child) {
    auto it = std::find(s.children.begin(), s.children.end(), child);
    if (it == s.children.end()) return;
    const bool was_active = s.active == child;
    const bool was_max = s.maximized && was_active;
    if (was_max) {
        // The bar must let go of the child's system menu before the child is destroyed.
        bar_system_menu(client, s, 0);
        s.maximized = false;
    }
    // Out of the list before the messages below go out, so the program's code doesn't find a dying
    // child among the others.
    s.children.erase(it);
    renumber(s);
    if (was_active) {
        // Cleared so that activate() doesn't send the deactivation a second time; it is sent here,
        // with the next child named in it.
        s.active = 0;
        if (!s.children.empty()) {
            // The most recently made of the remaining children takes over.
            const HWND next = s.children.back();
            SendMessage(child, WM_NCACTIVATE, FALSE, 0);
            SendMessage(child, WM_MDIACTIVATE, FALSE, MAKELPARAM(next, child));
            ClientState* st = state(client);
            if (!st) return;
            activate(client, *st, next);
            // The flag was cleared above, so activate() doesn't pass the maximised state on and it
            // is done here.
            if ((st = state(client)) && was_max) maximize(client, *st, next);
        }
    }
    DestroyWindow(child);
    if (ClientState* st = state(client)) rebuild_list(*st);
}

std::vector<HWND> arrangeable(const ClientState& s, bool iconic) {
    std::vector<HWND> out;
    for (HWND c : s.children)
        if (IsWindowVisible(c) && (IsIconic(c) != 0) == iconic) out.push_back(c);
    return out;
}

void cascade(HWND client, ClientState& s) {
    // A maximised child would keep its full-size style and its menu on the bar, so it is restored
    // before the layout.
    if (s.maximized && s.active) restore(client, s, s.active);
    RECT c{};
    GetClientRect(client, &c);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    std::vector<HWND> list = arrangeable(s, false);
    // The active one ends on top, last.
    if (const auto a = std::find(list.begin(), list.end(), s.active); a != list.end()) {
        list.erase(a);
        list.push_back(s.active);
    }
    const int n = static_cast<int>(list.size());
    // Leaves room for the steps but keeps at least half the client. With 640 pixels and a step of
    // 24, four windows are 640 - 72 = 568 wide; twenty would get 184 and so take 320.
    const int w = std::max(c.right - (n - 1) * step, c.right / 2);
    const int h = std::max(c.bottom - (n - 1) * step, c.bottom / 2);
    for (int i = 0; i < n; ++i) {
        MoveWindow(list[static_cast<std::size_t>(i)], i * step, i * step, w, h, TRUE);
        SetWindowPos(list[static_cast<std::size_t>(i)], HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void tile(HWND client, ClientState& s, UINT how) {
    if (s.maximized && s.active) restore(client, s, s.active);
    RECT c{};
    GetClientRect(client, &c);
    const std::vector<HWND> list = arrangeable(s, false);
    const int n = static_cast<int>(list.size());
    if (n == 0) return;
    // A grid as square as can be; vertical tiling puts windows side by side.
    int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    int rows = (n + cols - 1) / cols;
    if (how & MDITILE_HORIZONTAL) std::swap(cols, rows);
    const bool by_columns = !(how & MDITILE_HORIZONTAL);
    int placed = 0;
    const int lines = by_columns ? cols : rows;
    for (int l = 0; l < lines; ++l) {
        // What is left is shared among the lines still to come: five windows in three lines go 1,
        // 2, 2, so later lines take the extra ones.
        const int in_line = (n - placed) / (lines - l);
        for (int k = 0; k < in_line; ++k, ++placed) {
            // Edges are multiplied before they are divided, so neighbours share an edge and the
            // last one reaches the border: 640 in three gives 0, 213, 426, 640.
            RECT r;
            if (by_columns)
                r = RECT{c.right * l / lines, c.bottom * k / in_line, c.right * (l + 1) / lines,
                         c.bottom * (k + 1) / in_line};
            else
                r = RECT{c.right * k / in_line, c.bottom * l / lines, c.right * (k + 1) / in_line,
                         c.bottom * (l + 1) / lines};
            MoveWindow(list[static_cast<std::size_t>(placed)], r.left, r.top, r.right - r.left,
                       r.bottom - r.top, TRUE);
        }
    }
}

void arrange_icons(HWND client, ClientState& s) {
    RECT c{};
    GetClientRect(client, &c);
    // Each icon gets a cell of twice its size, filled from the bottom left, with a new row above
    // when the next cell would not fit. Icons of 32 pixels make ten cells across 640.
    const int w = GetSystemMetrics(SM_CXICON) * 2, h = GetSystemMetrics(SM_CYICON) * 2;
    int x = 0, y = c.bottom - h;
    for (HWND icon : arrangeable(s, true)) {
        SetWindowPos(icon, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += w;
        if (x + w > c.right) x = 0, y -= h;
    }
}

LRESULT client_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ClientState* s = state(hwnd);
    // Covers messages that arrive before the state is attached or after it is gone.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: {
            // Attached at the first creation message, so the messages that follow find it. Without
            // a CLIENTCREATESTRUCT the menu and the first id stay 0.
            desktop::set_window_object(hwnd, std::make_unique<ClientState>());
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            if (cs && cs->lpCreateParams) {
                const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
                state(hwnd)->window_menu = ccs->hWindowMenu;
                state(hwnd)->first_id = ccs->idFirstChild;
            }
            break;
        }
        case WM_MDICREATE: {
            const auto* cs = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
            return cs ? create_child(hwnd, *s, *cs) : 0;
        }
        case WM_MDIDESTROY:
            destroy_child(hwnd, *s, wParam);
            return 0;
        case WM_MDIACTIVATE:
            // A handle that isn't one of this client's children is ignored.
            if (std::find(s->children.begin(), s->children.end(), wParam) != s->children.end())
                activate(hwnd, *s, wParam);
            return 0;
        case WM_MDINEXT: {
            if (s->children.size() < 2) return 0;
            const HWND from = wParam ? wParam : s->active;
            auto it = std::find(s->children.begin(), s->children.end(), from);
            if (it == s->children.end()) return 0;
            std::size_t i = static_cast<std::size_t>(it - s->children.begin());
            const std::size_t n = s->children.size();
            // Going back adds n before taking 1, because the index is unsigned: from 0 of 3
            // children it gives 2.
            i = lParam ? (i + n - 1) % n : (i + 1) % n;
            activate(hwnd, *s, s->children[i]);
            return 0;
        }
        case WM_MDIMAXIMIZE:
            if (std::find(s->children.begin(), s->children.end(), wParam) == s->children.end())
                return 0;
            // Activation comes first, since maximized speaks of the active child. If another child
            // was maximised, activate() has already enlarged this one and maximize() returns at
            // once.
            if (wParam != s->active) activate(hwnd, *s, wParam);
            if ((s = state(hwnd))) maximize(hwnd, *s, wParam);
            return 0;
        case WM_MDIRESTORE:
            if (wParam == s->active)
                restore(hwnd, *s, wParam);
            else if (IsIconic(wParam))
                ShowWindow(wParam, SW_RESTORE);
            return 0;
        case WM_MDICASCADE:
            cascade(hwnd, *s);
            return TRUE;
        case WM_MDITILE:
            tile(hwnd, *s, wParam);
            return TRUE;
        case WM_MDIICONARRANGE:
            arrange_icons(hwnd, *s);
            return 0;
        case WM_MDIGETACTIVE:
            // The low word is the active child, the high word tells whether it is maximised.
            return MAKELONG(s->active, s->maximized ? 1 : 0);
        case WM_MDISETMENU: {
            const HMENU frame_menu = LOWORD(lParam), window_menu = HIWORD(lParam);
            const HMENU old = GetMenu(frame_of(hwnd));
            const bool max = s->maximized;
            // The child's system menu comes off the old bar before the frame gets its new one, and
            // goes on again afterwards. The maximized flag stays set throughout.
            if (max) bar_system_menu(hwnd, *s, 0);
            if (window_menu) {
                // Taken off while window_menu still names the old menu, or the old one would keep
                // the list.
                remove_list(*s);
                s->window_menu = window_menu;
            }
            if (frame_menu) SetMenu(frame_of(hwnd), frame_menu);
            if ((s = state(hwnd))) {
                if (max && s->active) bar_system_menu(hwnd, *s, s->active);
                rebuild_list(*s);
            }
            return old;
        }
        case WM_SIZE:
            // A maximised child follows the client's size.
            if (s->maximized && s->active) set_maximized_place(hwnd, s->active);
            break;
        case WM_SETFOCUS:
            if (s->active && IsWindow(s->active)) SetFocus(s->active);
            return 0;
        case WM_ERASEBKGND: {
            RECT r{};
            GetClientRect(hwnd, &r);
            controls::fill_rect(static_cast<HDC>(wParam), r, GetSysColor(COLOR_APPWORKSPACE));
            return 1;
        }
        case WM_PAINT: {
            // Nothing is drawn, as the background came with WM_ERASEBKGND; the pair marks the
            // window as painted, without which WM_PAINT would keep coming.
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCDESTROY:
            // The menus belong to the frame and may outlive the client, so what was added to them
            // is taken off here.
            if (s->maximized) bar_system_menu(hwnd, *s, 0);
            if ((s = state(hwnd))) remove_list(*s);
            break;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A system colour stands in for a brush as its index plus one, which keeps 0 free for "no brush".
const desktop::BuiltinClass client_class{WNDCLASS{0, client_proc, 0, 0, 0, 0, 0,
                                                  static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1),
                                                  nullptr, "MDIClient"}};

}  // namespace
}  // namespace win::mdi

namespace win {
using namespace mdi;

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
    ClientState* s = client ? state(client) : nullptr;
    if (s) {
        switch (msg) {
            case WM_COMMAND:
                // The window list, and the maximised child's system menu on the bar.
                if (wParam >= s->first_id && wParam < s->first_id + s->children.size() &&
                    wParam < s->first_id + 9) {
                    activate(client, *s, s->children[wParam - s->first_id]);
                    return 0;
                }
                // System commands start at 0xF000. Chosen from the child's menu on the bar they
                // reach the frame as WM_COMMAND, and are passed to the child as the WM_SYSCOMMAND
                // they stand for.
                if (wParam >= 0xF000 && s->maximized && s->active) {
                    SendMessage(s->active, WM_SYSCOMMAND, wParam, lParam);
                    return 0;
                }
                break;
            case WM_SETFOCUS:
                // The client in turn hands the focus to its active child.
                SetFocus(client);
                return 0;
            case WM_SIZE: {
                RECT r{};
                GetClientRect(frame, &r);
                // The client fills the frame's whole inside. A frame that keeps room for other
                // windows has to place the client itself and not pass WM_SIZE on.
                MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
                return 0;
            }
            default:
                break;
        }
    }
    return DefWindowProc(frame, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND client = client_of(child);
    ClientState* s = state(client);
    if (s) {
        switch (msg) {
            case WM_SYSCOMMAND:
                // The system uses the low four bits of the command for itself, so they are masked
                // off before comparing.
                switch (wParam & 0xFFF0) {
                    case SC_MAXIMIZE:
                        SendMessage(client, WM_MDIMAXIMIZE, child, 0);
                        return 0;
                    case SC_RESTORE:
                        SendMessage(client, WM_MDIRESTORE, child, 0);
                        return 0;
                    case SC_CLOSE:
                        // Goes through the child's own procedure, so the program can ask or
                        // refuse; the child is destroyed when WM_CLOSE comes back to this
                        // function.
                        SendMessage(child, WM_CLOSE, 0, 0);
                        return 0;
                    case SC_NEXTWINDOW:
                        SendMessage(client, WM_MDINEXT, 0, 0);
                        return 0;
                    default:
                        break;
                }
                break;
            case WM_CLOSE:
                SendMessage(client, WM_MDIDESTROY, child, 0);
                return 0;
            case WM_SETFOCUS:
                // The test keeps the SetFocus in activate() from starting another activation.
                if (s->active != child) activate(client, *s, child);
                break;
            case WM_MOUSEACTIVATE:
            case WM_CHILDACTIVATE:
                if (s->active != child) activate(client, *s, child);
                return msg == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
            case WM_SETTEXT: {
                // The default handling stores the new title first, since the rebuilt list reads it
                // from the window.
                const LRESULT r = DefWindowProc(child, msg, wParam, lParam);
                if ((s = state(client))) rebuild_list(*s);
                return r;
            }
            default:
                break;
        }
    }
    return DefWindowProc(child, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
    ClientState* s = state(client);
    if (!s || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !s->active)
        return FALSE;
    // A negative key state means the key is down: Ctrl must be held and Alt must not.
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
    WPARAM command = 0;
    if (msg->wParam == VK_F4)
        command = SC_CLOSE;
    else if (msg->wParam == VK_F6 || msg->wParam == VK_TAB)
        command = SC_NEXTWINDOW;
    if (!command) return FALSE;
    // Sent to the active child as a system command, so Ctrl+F4 and Ctrl+F6 or Ctrl+Tab take the
    // same way through DefMDIChildProc as its menu. TRUE tells the message loop that the key is
    // used up.
    SendMessage(s->active, WM_SYSCOMMAND, command, 0);
    return TRUE;
}

}  // namespace win
