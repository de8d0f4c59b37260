// DefWindowProc: the platform's default answers to the messages the system
// relies on.
#include <cstring>

#include "state.h"
#include "win/cursor.h"
#include "win/display.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/paint.h"
#include "win/text.h"

namespace win {

namespace {

HCURSOR& current_cursor() {
    static HCURSOR c = 0;
    return c;
}

// Sorts a screen point into a hit code, working from the client area outwards. The order matters:
// each later test leans on the earlier ones having failed, and what no test claims is plain
// border.
LRESULT hit_test(const user::Window& w, LPARAM lParam) {
    // The words are signed: 0xFFF6 is -10, a point left of or above the screen's origin.
    const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    const RECT outer = user::screen_rect(w);
    if (!PtInRect(&outer, p)) return HTNOWHERE;
    const POINT o = user::client_origin(w);
    RECT client;
    GetClientRect(w.hwnd, &client);
    OffsetRect(&client, o.x, o.y);
    if (PtInRect(&client, p)) return HTCLIENT;
    // The scroll bars lie outside the client rectangle, the vertical one beside its rows and the
    // horizontal one below its columns. The corner where the two meet matches neither test.
    if ((w.style & WS_VSCROLL) && p.x >= client.right && p.y >= client.top && p.y < client.bottom)
        return HTVSCROLL;
    if ((w.style & WS_HSCROLL) && p.y >= client.bottom && p.x >= client.left && p.x < client.right)
        return HTHSCROLL;
    const RECT in = user::client_insets(w);
    const int frame_y = outer.top + (in.left);  // the frame is as thick on every side
    // WS_CAPTION is made of two style bits, so the whole mask is compared; a window with only a
    // thin border has one of them and no caption.
    if ((w.style & WS_CAPTION) == WS_CAPTION && p.y >= frame_y &&
        p.y < frame_y + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER)) {
        if ((w.style & WS_SYSMENU) && p.x < outer.left + in.left + GetSystemMetrics(SM_CXSIZE))
            return HTSYSMENU;
        // The buttons at the right end, as the frame paints them.
        const int button = GetSystemMetrics(SM_CYCAPTION) - 1;
        // The buttons are measured from the right end inwards. With outer.right 200, in.left 4 and
        // SM_CYCAPTION 20, button is 19 and right is 196: the maximize box starts at 177, right
        // drops to 176, and the minimize box covers 157 to 175. Without a maximize box the
        // minimize box takes its place.
        int right = outer.right - in.left;
        if (w.style & WS_MAXIMIZEBOX) {
            if (p.x >= right - button) return HTMAXBUTTON;
            right -= button + 1;
        }
        if ((w.style & WS_MINIMIZEBOX) && p.x >= right - button && p.x < right) return HTMINBUTTON;
        return HTCAPTION;
    }
    // For a child id_or_menu is a control id, not a menu, so the style is tested first. The menu
    // bar is taken as one row of SM_CYMENU pixels directly above the client area.
    if (!(w.style & WS_CHILD) && w.id_or_menu && p.y < client.top &&
        p.y >= client.top - GetSystemMetrics(SM_CYMENU))
        return HTMENU;
    if (w.style & WS_THICKFRAME) {
        const bool left = p.x < outer.left + in.left, right = p.x >= outer.right - in.left;
        const bool top = p.y < outer.top + in.left, bottom = p.y >= outer.bottom - in.left;
        // Corners come before sides, since a corner point meets the test of both sides it joins.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    return HTBORDER;
}

// True from the first press of Alt until another key or the opening of the menu spoils it;
// WM_SYSKEYUP reads it to tell a lone Alt from Alt used with a letter.
bool& alt_alone() {
    static bool alone = false;
    return alone;
}

// F10 went down through the default processing; its release opens the menu
// bar. A press an accelerator took never comes here, so its release does not.
bool& f10_pressed() {
    static bool pressed = false;
    return pressed;
}

}  // namespace

namespace user {
// Used by reset_state, so that an Alt or F10 whose release never came does not open a menu later.
void reset_menu_keys() {
    alt_alone() = false;
    f10_pressed() = false;
}
}  // namespace user

// There is one cursor for all windows. The old one is returned so that a caller can put it back.
HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR old = current_cursor();
    current_cursor() = cursor;
    return old;
}

HCURSOR GetCursor() {
    return current_cursor();
}

// Answers 0 for a handle without a window and for messages not listed. Many cases send further
// messages, and their handlers may destroy the window, so w must be looked up again before it is
// used after a send.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    user::Window* w = user::window(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // The name can be an integer atom instead of a pointer, and reading that as a string
            // would touch a bad address. TRUE lets the creation go on.
            if (cs && cs->lpszName && !IS_INTATOM(cs->lpszName)) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_NCCALCSIZE:
            return 0;
        case WM_NCPAINT:
            gdi::paint_frame(hwnd);
            return 0;
        case WM_NCACTIVATE:
            return TRUE;
        case WM_NCHITTEST:
            return hit_test(*w, lParam);
        case WM_NCLBUTTONDOWN:
            switch (wParam) {
                case HTMENU:
                case HTSYSMENU:
                    // The hit code travels in the low four bits of the command: SC_MOUSEMENU
                    // 0xF090 with HTMENU 5 gives 0xF095. WM_SYSCOMMAND masks these bits off to
                    // find the command.
                    SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | wParam, lParam);
                    return 0;
                case HTMINBUTTON:
                    SendMessage(hwnd, WM_SYSCOMMAND, IsIconic(hwnd) ? SC_RESTORE : SC_MINIMIZE,
                                lParam);
                    return 0;
                case HTMAXBUTTON:
                    SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE,
                                lParam);
                    return 0;
                default:
                    // A press on the caption or a sizing border moves or sizes the window.
                    return display::nc_left_button_down(hwnd, wParam, lParam);
            }
        case WM_SETTEXT:
            // A null pointer clears the text.
            w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            return TRUE;
        case WM_GETTEXT:
            return text::copy_out(w->text, reinterpret_cast<LPSTR>(lParam), wParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_PAINT:
            // Without this the update region would stay and WM_PAINT would come again and again.
            ValidateRect(hwnd, nullptr);
            return 0;
        case WM_ERASEBKGND:
            return gdi::paint_class_background(hwnd, static_cast<HDC>(wParam)) ? 1 : 0;
        case WM_ICONERASEBKGND:
            return w->cls->wc.hbrBackground ? 1 : 0;
        case WM_SETREDRAW:
            w->redraw = wParam != 0;
            // Turning redraw back on marks the whole client area for erasing and painting, so
            // changes made while it was off become visible.
            if (w->redraw) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ACTIVATE:
            // The high word of lParam says the window is minimized. activate() records the active
            // window before it sends this message, so SetFocus finds it active and does not start
            // another activation.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam) && !IsIconic(hwnd)) SetFocus(hwnd);
            return 0;
        case WM_MOUSEACTIVATE:
            if (w->style & WS_CHILD) {
                // The parent is asked first and a nonzero answer stands. A parent that also uses
                // the default processing asks its own parent, so the question climbs to the
                // top-level window.
                const LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_SETCURSOR: {
            if (w->style & WS_CHILD) {
                // The parent may choose the cursor before the child does; TRUE means it has, and
                // the child's class cursor is left out.
                if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
                // The parent's handler may have destroyed this window, so the old pointer cannot
                // be used.
                if (!(w = user::window(hwnd))) return FALSE;
            }
            if (static_cast<SHORT>(LOWORD(lParam)) == HTCLIENT && w->cls->wc.hCursor) {
                SetCursor(w->cls->wc.hCursor);
                return TRUE;
            }
            return FALSE;
        }
        case WM_SYSCOMMAND:
            // The low four bits carry a hit code or sizing direction, not part of the command. The
            // helpers below get wParam unmasked because they may need those bits.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Closing goes through WM_CLOSE, so the window's procedure can ask the user or
                    // refuse; the default answer to that message destroys the window.
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                case SC_MOVE:
                case SC_SIZE:
                    display::move_size_command(hwnd, wParam, lParam);
                    break;
                case SC_KEYMENU:
                case SC_MOUSEMENU:
                    menus::track_menu_bar(hwnd, wParam, lParam);
                    break;
                default:
                    break;
            }
            return 0;
        // Bit 30 of lParam says the key was already down. A repeated Alt therefore keeps the flag
        // as it is: after Alt+F4 with Alt still held, the repeats do not turn alt_alone true
        // again.
        case WM_SYSKEYDOWN:
            // Alt pressed and released with no key between opens the menu bar;
            // any other system key between spoils it.
            alt_alone() = wParam == VK_MENU && !(lParam & 0x40000000) ? true
                          : wParam == VK_MENU                         ? alt_alone()
                                                                      : false;
            // Bit 29 says Alt is down, so Alt+F10 does not count. Any other system key clears the
            // flag.
            f10_pressed() = wParam == VK_F10 && !(lParam & 0x20000000);
            // Alt+F4 closes the top-level window (bit 29 of lParam: Alt is down).
            if (wParam == VK_F4 && (lParam & 0x20000000))
                PostMessage(user::top_level_of(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_KEYUP:
            // Any other key released between spoils a lone Alt or F10.
            alt_alone() = false;
            f10_pressed() = false;
            return 0;
        case WM_SYSKEYUP: {
            const bool open =
                (wParam == VK_F10 && f10_pressed()) || (wParam == VK_MENU && alt_alone());
            // Both flags are cleared before the send, since the menu may handle keys of its own
            // before SendMessage returns. The lParam of 0 opens the bar without a mnemonic, where
            // WM_SYSCHAR passes the character.
            f10_pressed() = false;
            if (open) {
                alt_alone() = false;
                SendMessage(user::top_level_of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        }
        case WM_SYSCHAR:
            // Alt+letter opens the menu bar item with that mnemonic (Alt+Space
            // the system menu); without Alt the key is no menu key: a beep.
            // Alt+Minus opens the system menu of the document window (a child
            // with a system menu, as MDI children are) that holds the focus.
            alt_alone() = false;
            if (lParam & 0x20000000) {
                HWND to = user::top_level_of(hwnd);
                // The walk goes up from the focused window through child windows only, and ends at
                // the nearest one with a system menu.
                if ((wParam & 0xFF) == '-')
                    for (HWND h = hwnd; h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD);
                         h = GetParent(h))
                        if (GetWindowLong(h, GWL_STYLE) & WS_SYSMENU) {
                            // A maximized document window leaves the top-level window as the
                            // target, which then gets the '-' itself.
                            if (!IsZoomed(h)) to = h;
                            break;
                        }
                SendMessage(to, WM_SYSCOMMAND, SC_KEYMENU, wParam & 0xFF);
            } else {
                MessageBeep(0);
            }
            return 0;
        // WM_SIZE and WM_MOVE are made here from the position change, so a procedure that handles
        // this message without passing it on must do their work itself.
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos) return 0;
            RECT c;
            GetClientRect(hwnd, &c);
            if (!(pos->flags & SWP_NOSIZE)) {
                const WPARAM kind = IsIconic(hwnd)   ? SIZE_MINIMIZED
                                    : IsZoomed(hwnd) ? SIZE_MAXIMIZED
                                                     : SIZE_RESTORED;
                // Width goes in the low word and height in the high word: 640 by 480 is
                // 0x01E00280.
                SendMessage(hwnd, WM_SIZE, kind,
                            MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
            }
            // The WM_SIZE handler may have destroyed the window, so it is looked up again before
            // its origin is read.
            if (!(pos->flags & SWP_NOMOVE) && (w = user::window(hwnd))) {
                POINT o = user::client_origin(*w);
                if (const user::Window* p =
                        (w->style & WS_CHILD) ? user::window(w->parent) : nullptr) {
                    // A child's position is given relative to its parent's client area: origins of
                    // (110, 70) and (100, 50) on the screen give (10, 20). A top-level window
                    // keeps screen coordinates.
                    const POINT po = user::client_origin(*p);
                    o.x -= po.x;
                    o.y -= po.y;
                }
                SendMessage(hwnd, WM_MOVE, 0,
                            MAKELPARAM(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
            }
            return 0;
        }
        case WM_GETMINMAXINFO:
        case WM_WINDOWPOSCHANGING:
        case WM_SHOWWINDOW:
            return 0;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        case WM_CANCELMODE:
            // Another window's capture is left alone.
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_QUERYDRAGICON:
            return w->cls->wc.hIcon;
        default:
            return 0;
    }
}

}  // namespace win
