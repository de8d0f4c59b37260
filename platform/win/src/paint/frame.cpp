// Window frames in the platform's 3.1 look (borders, thick frames, caption
// with the system menu box and the minimise and maximise buttons, menu bar,
// window scroll bars), and snapshots of top-level windows as PNG files.
#include <cstring>
#include <vector>

#include "../controls/control_util.h"
#include "../gdi/gdi_internal.h"
#include "win/controls.h"
#include "win/menus.h"

namespace win::gdi {
namespace {

// Draws a window's border, caption, menu bar and scroll bars through its window DC, and saves a
// top-level window as a PNG. paint_frame compares the window and client rectangles, then works
// inwards from the border to the caption, menu bar and scroll bars. paint_tree paints a visible
// window's frame, then its client area, then its children, so what is painted later covers what
// came before. write_window_png must run that walk first, since it saves whatever the window's DC
// then holds.
DWORD style_of(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
}

// Empty or inverted rectangles are dropped, so callers can pass computed edges unchecked when a
// window is very small.
void fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    if (r > l && b > t) controls::fill_rect(dc, RECT{l, t, r, b}, c);
}

void box_button(HDC dc, const RECT& r) {
    fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
    controls::draw_edge(dc, RECT{r.left, r.top, r.right, r.bottom}, true);
}

// The triangle is centred on (cx, cy), 2k wide and about k high. With k = 4 and up set, the base
// lies at cy + 2 from cx - 4 to cx + 4 and the tip at cy - 2.
void triangle(HDC dc, int cx, int cy, int k, bool up) {
    const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const POINT p[3] = {{cx - k, up ? cy + k / 2 : cy - k / 2},
                        {cx + k, up ? cy + k / 2 : cy - k / 2},
                        {cx, up ? cy - k / 2 : cy + k / 2}};
    Polygon(dc, p, 3);
    SelectObject(dc, old);
}

// GetActiveWindow never names a child window, so for an MDI document the client is asked; the low
// word of its answer is the active document's handle.
bool is_active(HWND h) {
    if (GetActiveWindow() == h) return true;
    // A document window of an MDI client is drawn active when it is the client's active one.
    if (style_of(h) & WS_CHILD) {
        const HWND client = GetParent(h);
        if (client && controls::is_class(client, "MDIClient"))
            return LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) == h;
    }
    return false;
}

void paint_menu_bar(HDC dc, HWND hwnd, const RECT& r) {
    // The last row is left out of the background because it holds the line that separates the bar
    // from the client area.
    fill(dc, r.left, r.top, r.right, r.bottom - 1, GetSysColor(COLOR_MENU));
    fill(dc, r.left, r.bottom - 1, r.right, r.bottom, GetSysColor(COLOR_WINDOWFRAME));
    const HMENU bar = GetMenu(hwnd);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    int x = r.left + 8;
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        const UINT state = GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_BITMAP) {
            // A maximised document's system menu: a small box with a bar.
            box_button(dc, RECT{x - 6, r.top + 1, x + 12, r.bottom - 2});
            fill(dc, x - 2, (r.top + r.bottom) / 2 - 1, x + 8, (r.top + r.bottom) / 2 + 1, 0);
            x += 22;
            continue;
        }
        char text[128] = {};
        GetMenuString(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        SetTextColor(dc, GetSysColor((state & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        RECT t{x, r.top, r.right, r.bottom - 1};
        // DT_CALCRECT changes the rectangle it is given, so the measuring is done on a copy and t
        // keeps the full bar height for the vertical centring.
        RECT calc = t;
        DrawText(dc, text, -1, &calc, DT_SINGLELINE | DT_CALCRECT);
        DrawText(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER);
        x += (calc.right - calc.left) + 16;
    }
    SelectObject(dc, old);
}

void paint_scroll_bar(HDC dc, HWND hwnd, const RECT& r, bool vertical) {
    fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_SCROLLBAR));
    controls::frame_rect(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    const int thick = vertical ? r.right - r.left : r.bottom - r.top;
    const int len = vertical ? r.bottom - r.top : r.right - r.left;
    // A bar too short for two square arrow boxes shows just the trough and its outline.
    if (len < 2 * thick) return;
    const RECT a = vertical ? RECT{r.left, r.top, r.right, r.top + thick}
                            : RECT{r.left, r.top, r.left + thick, r.bottom};
    const RECT b = vertical ? RECT{r.left, r.bottom - thick, r.right, r.bottom}
                            : RECT{r.right - thick, r.top, r.right, r.bottom};
    box_button(dc, a);
    box_button(dc, b);
    controls::frame_rect(dc, a, 0);
    controls::frame_rect(dc, b, 0);
    const int k = std::max(2, thick / 4);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    auto head = [&](const RECT& q, bool first) {
        const int cx = (q.left + q.right) / 2, cy = (q.top + q.bottom) / 2;
        POINT p[3];
        if (vertical) {
            // The tip lies k from the centre and the base k / 2 on the other side. For the top
            // arrow with k = 4 and cy = 10, the tip is at 6 and the base at 12.
            const int tip = first ? cy - k : cy + k, base = first ? cy + k / 2 : cy - k / 2;
            p[0] = {cx, tip}, p[1] = {cx - k, base}, p[2] = {cx + k, base};
        } else {
            const int tip = first ? cx - k : cx + k, base = first ? cx + k / 2 : cx - k / 2;
            p[0] = {tip, cy}, p[1] = {base, cy - k}, p[2] = {base, cy + k};
        }
        Polygon(dc, p, 3);
    };
    head(a, true);
    head(b, false);
    SelectObject(dc, old);
    int lo = 0, hi = 0;
    GetScrollRange(hwnd, vertical ? SB_VERT : SB_HORZ, &lo, &hi);
    // The thumb needs a real range, which also keeps the division below from dividing by zero, and
    // room for a third square between the arrows.
    if (hi > lo && len > 3 * thick) {
        const int pos = GetScrollPos(hwnd, vertical ? SB_VERT : SB_HORZ);
        // The thumb's travel is the length less both arrows and the thumb itself. With thick 16,
        // len 148, range 0 to 100 and position 50, at is 16 + 100 * 50 / 100 = 66; at position 100
        // it is 116, so the thumb ends at 132, where the second arrow begins.
        const int at = thick + (len - 3 * thick) * (pos - lo) / (hi - lo);
        const RECT t = vertical ? RECT{r.left, r.top + at, r.right, r.top + at + thick}
                                : RECT{r.left + at, r.top, r.left + at + thick, r.bottom};
        box_button(dc, t);
        controls::frame_rect(dc, t, 0);
    }
}

}  // namespace

// Paints what lies between a window's rectangle and its client area.
void paint_frame(HWND hwnd) {
    const DWORD st = style_of(hwnd);
    RECT wr{}, cr{};
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    // The client rectangle is moved into window coordinates, the ones the window DC uses.
    // GetClientRect starts at 0, 0, so its right and bottom are the client's size.
    const RECT client{o.x - wr.left, o.y - wr.top, o.x - wr.left + cr.right,
                      o.y - wr.top + cr.bottom};
    // A client area that covers the whole window leaves no frame to draw, so no DC is taken.
    if (client.left == 0 && client.top == 0 && client.right == w && client.bottom == h) return;
    const HDC dc = GetWindowDC(hwnd);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    const int b = client.left;  // the border or frame, the same on every side
    if (b > 0) {
        // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so WS_DLGFRAME counts as a dialog
        // frame just when WS_BORDER is absent.
        const bool thick = (st & WS_THICKFRAME) || ((st & WS_DLGFRAME) && !(st & WS_BORDER));
        // This covers the whole window, client area included, so the client has to be painted
        // afterwards, as paint_tree does.
        fill(dc, 0, 0, w, h,
             GetSysColor(is_active(hwnd) && thick ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
        if (!thick) fill(dc, 0, 0, w, h, GetSysColor(COLOR_WINDOW));
        controls::frame_rect(dc, RECT{0, 0, w, h}, frame);
        // The inner line runs just outside the area within the border: with b = 4 and w = 100 it
        // spans x from 3 to 97.
        if (b > 1) controls::frame_rect(dc, RECT{b - 1, b - 1, w - b + 1, h - b + 1}, frame);
    }
    int top = b;
    // Both bits must be set; a plain border or dialog frame has one of them and gets no caption.
    if ((st & WS_CAPTION) == WS_CAPTION) {
        // One row of the caption height is kept for the dividing line below it, hence the steps of
        // cap + 1 further down.
        const int cap = GetSystemMetrics(SM_CYCAPTION) - 1;
        const bool active = is_active(hwnd);
        fill(dc, b, top, w - b, top + cap,
             GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        fill(dc, b, top + cap, w - b, top + cap + 1, frame);
        int left = b, right = w - b;
        if (st & WS_SYSMENU) {
            box_button(dc, RECT{left, top, left + cap, top + cap});
            fill(dc, left + 3, top + cap / 2 - 1, left + cap - 3, top + cap / 2 + 2,
                 GetSysColor(COLOR_BTNTEXT));
            fill(dc, left + cap, top, left + cap + 1, top + cap, frame);
            left += cap + 1;
        }
        // Buttons are placed from the right edge inwards, each taking a square of cap and a
        // one-pixel divider. With right = 200 and cap = 19, the maximise box spans 181 to 200, its
        // divider is at 180, and the minimise box then ends at 180.
        if (st & WS_MAXIMIZEBOX) {
            box_button(dc, RECT{right - cap, top, right, top + cap});
            triangle(dc, right - cap / 2, top + cap / 2, cap / 4, !(st & WS_MAXIMIZE));
            if (st & WS_MAXIMIZE)
                triangle(dc, right - cap / 2, top + cap / 2 + cap / 4, cap / 4, false);
            fill(dc, right - cap - 1, top, right - cap, top + cap, frame);
            right -= cap + 1;
        }
        if (st & WS_MINIMIZEBOX) {
            box_button(dc, RECT{right - cap, top, right, top + cap});
            triangle(dc, right - cap / 2, top + cap / 2, cap / 4, false);
            fill(dc, right - cap - 1, top, right - cap, top + cap, frame);
            right -= cap + 1;
        }
        const std::string title = controls::window_text(hwnd);
        const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The title is centred in what the boxes left over, not in the whole caption. DT_NOPREFIX
        // keeps an ampersand in a title as a plain character.
        RECT t{left, top, right, top + cap};
        DrawText(dc, title.c_str(), -1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
        top += cap + 1;
    }
    // For a child window GetMenu gives its control id rather than a menu, so WS_CHILD is ruled out
    // first.
    if (!(st & WS_CHILD) && GetMenu(hwnd) && client.top > top)
        paint_menu_bar(dc, hwnd, RECT{b, top, w - b, client.top});
    // A bar is drawn just where the client area leaves room for it. Its rectangle reaches one
    // pixel beyond the gap, so its outline overlaps the neighbouring lines instead of doubling
    // them.
    if ((st & WS_VSCROLL) && w - b > client.right)
        paint_scroll_bar(
            dc, hwnd, RECT{client.right - 1, client.top - 1, w - b + 1, client.bottom + 1}, true);
    if ((st & WS_HSCROLL) && h - b > client.bottom)
        paint_scroll_bar(
            dc, hwnd, RECT{client.left - 1, client.bottom - 1, client.right + 1, h - b + 1}, false);
    ReleaseDC(hwnd, dc);
}

namespace {

// Paints the window and then its children, bottom of the z-order first.
void paint_tree(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return;
    paint_frame(hwnd);
    // The whole client area is marked for erasing and UpdateWindow paints it at once, before the
    // children go on top.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    // The children are listed before any is painted, because painting runs window procedures that
    // may destroy or reorder windows; the IsWindow test skips those gone since. GW_CHILD starts at
    // the top of the z-order, so the list is walked backwards.
    std::vector<HWND> kids;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (IsWindow(*it)) paint_tree(*it);
}

}  // namespace

// Refuses dead handles and child windows. Painting runs the window procedures of the visible
// windows in the tree, so the call can have side effects in them.
bool write_window_png(HWND hwnd, const std::string& path) {
    if (!IsWindow(hwnd) || (style_of(hwnd) & WS_CHILD)) return false;
    paint_tree(hwnd);
    const HDC dc = GetWindowDC(hwnd);
    const bool ok = write_png(dc, path);
    ReleaseDC(hwnd, dc);
    return ok;
}

}  // namespace win::gdi
