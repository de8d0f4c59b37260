// Moving a window by its caption and sizing it by its borders with the mouse:
// the press on the non-client area becomes the system command, and the
// command follows the pointer in a modal loop of its own until the button is
// released (Escape puts the window back where it was).
#include <algorithm>

#include "win/desktop.h"
#include "win/display.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/user.h"

namespace win::display {
namespace {

DWORD style_of(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
}

// The window's rectangle in the coordinates SetWindowPos takes (its parent's
// client area for a child, the screen otherwise).
RECT placement(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    if (style_of(h) & WS_CHILD) {
        if (const HWND parent = GetParent(h)) {
            POINT a{r.left, r.top}, b{r.right, r.bottom};
            ScreenToClient(parent, &a);
            ScreenToClient(parent, &b);
            r = RECT{a.x, a.y, b.x, b.y};
        }
    }
    return r;
}

RECT dragged(const RECT& from, int hit, int dx, int dy) {
    if (hit == HTCAPTION)
        return RECT{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy};
    RECT r = from;
    const int min_w = GetSystemMetrics(SM_CXMINTRACK), min_h = GetSystemMetrics(SM_CYMINTRACK);
    const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    if (left) r.left = std::min(from.left + dx, from.right - min_w);
    if (right) r.right = std::max(from.right + dx, from.left + min_w);
    if (top) r.top = std::min(from.top + dy, from.bottom - min_h);
    if (bottom) r.bottom = std::max(from.bottom + dy, from.top + min_h);
    return r;
}

void place(HWND h, const RECT& r, const RECT& now) {
    if (r.left == now.left && r.top == now.top && r.right == now.right && r.bottom == now.bottom)
        return;
    SetWindowPos(h, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool track_move_size(HWND hwnd, int hit, POINT start) {
    if (!IsWindow(hwnd) || IsZoomed(hwnd) || IsIconic(hwnd)) return false;
    const bool move = hit == HTCAPTION;
    if (!move && (hit < HTLEFT || hit > HTBOTTOMRIGHT || !(style_of(hwnd) & WS_THICKFRAME)))
        return false;
    const RECT original = placement(hwnd);
    RECT current = original;
    bool done = false;
    SetCapture(hwnd);
    const auto follow = [&](MSG& m) {
        if (!IsWindow(hwnd)) return false;
        const bool mouse = m.message >= WM_MOUSEFIRST && m.message <= WM_MBUTTONDBLCLK;
        const bool key = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
        if (!mouse && !key) return false;
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            place(hwnd, original, current);
            current = original;
            done = true;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) {
            done = true;
        } else if (mouse) {
            POINT p{};
            GetCursorPos(&p);
            const RECT next = dragged(original, hit, p.x - start.x, p.y - start.y);
            place(hwnd, next, current);
            current = next;
            if (m.message == WM_LBUTTONUP) done = true;
        }
        return true;  // the window does not see the mouse or the keys meanwhile
    };
    desktop::run_modal_loop(
        hwnd, move ? MSGF_MOVE : MSGF_SIZE,
        [&] { return done || !IsWindow(hwnd) || GetCapture() != hwnd; }, follow);
    if (IsWindow(hwnd) && GetCapture() == hwnd) ReleaseCapture();
    return current.left != original.left || current.top != original.top ||
           current.right != original.right || current.bottom != original.bottom;
}

LRESULT nc_left_button_down(HWND hwnd, WPARAM hit, LPARAM lParam) {
    const auto h = static_cast<LRESULT>(static_cast<SHORT>(hit));
    if (h == HTCAPTION) return SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
    if (h >= HTLEFT && h <= HTBOTTOMRIGHT)
        return SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(h - HTLEFT + 1),
                           lParam);
    return 0;
}

bool move_size_command(HWND hwnd, WPARAM command, LPARAM lParam) {
    const POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    const WPARAM kind = command & 0xFFF0;
    const int detail = static_cast<int>(command & 0x000F);
    if (kind == SC_MOVE && detail == HTCAPTION) return track_move_size(hwnd, HTCAPTION, at);
    if (kind == SC_SIZE && detail >= 1 && detail <= 8)
        return track_move_size(hwnd, static_cast<int>(HTLEFT) + detail - 1, at);
    return false;  // from the keyboard: not handled here
}

}  // namespace win::display
