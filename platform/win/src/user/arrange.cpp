// Tiling, cascading and lining up the icons of a window's children; for the
// desktop window its children are the visible top-level windows with a
// caption.
#include <algorithm>
#include <cmath>
#include <vector>

#include "win/desktop.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace win {
namespace {

std::vector<HWND> arranged_windows(HWND parent, bool iconic) {
    std::vector<HWND> out;
    const bool desktop = parent == 0 || parent == GetDesktopWindow();
    const HWND first = desktop ? GetTopWindow(0) : GetWindow(parent, GW_CHILD);
    for (HWND h = first; h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h) || (IsIconic(h) != 0) != iconic) continue;
        const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        if (desktop && (GetParent(h) != 0 || (style & WS_CAPTION) != WS_CAPTION)) continue;
        out.push_back(h);
    }
    return out;
}

RECT area_of(HWND parent) {
    RECT r{};
    if (parent == 0 || parent == GetDesktopWindow()) {
        const SIZE s = desktop::screen_size();
        r = RECT{0, 0, s.cx, s.cy};
    } else {
        GetClientRect(parent, &r);
    }
    return r;
}

}  // namespace

// Lays the children out in a grid as square as can be, side by side (action 0,
// MDITILE_VERTICAL) or one above the other (MDITILE_HORIZONTAL 1).
void TileChildWindows(HWND parent, UINT action) {
    const std::vector<HWND> list = arranged_windows(parent, false);
    const RECT c = area_of(parent);
    const int n = static_cast<int>(list.size());
    if (n == 0) return;
    int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    int rows = (n + cols - 1) / cols;
    const bool by_columns = (action & 1) == 0;
    if (!by_columns) std::swap(cols, rows);
    const int lines = by_columns ? cols : rows;
    int placed = 0;
    for (int l = 0; l < lines; ++l) {
        const int in_line = (n - placed) / (lines - l);
        for (int k = 0; k < in_line; ++k, ++placed) {
            const RECT r = by_columns
                               ? RECT{c.right * l / lines, c.bottom * k / in_line,
                                      c.right * (l + 1) / lines, c.bottom * (k + 1) / in_line}
                               : RECT{c.right * k / in_line, c.bottom * l / lines,
                                      c.right * (k + 1) / in_line, c.bottom * (l + 1) / lines};
            MoveWindow(list[static_cast<std::size_t>(placed)], r.left, r.top, r.right - r.left,
                       r.bottom - r.top, TRUE);
        }
    }
}

// Lays the children over one another, each a caption lower and further right,
// the window on top last.
void CascadeChildWindows(HWND parent, UINT action) {
    std::vector<HWND> list = arranged_windows(parent, false);
    std::reverse(list.begin(), list.end());
    const RECT c = area_of(parent);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int n = static_cast<int>(list.size());
    const int w = std::max(c.right - (n - 1) * step, c.right / 2);
    const int h = std::max(c.bottom - (n - 1) * step, c.bottom / 2);
    for (int i = 0; i < n; ++i)
        SetWindowPos(list[static_cast<std::size_t>(i)], HWND_TOP, i * step, i * step, w, h,
                     SWP_NOACTIVATE);
}

// Lines up the minimized children along the bottom; answers the height of a
// row of icons (0 when there is none).
UINT ArrangeIconicWindows(HWND parent) {
    const std::vector<HWND> icons = arranged_windows(parent, true);
    if (icons.empty()) return 0;
    const RECT c = area_of(parent);
    const int w = GetSystemMetrics(SM_CXICON) * 2, h = GetSystemMetrics(SM_CXICON) * 2;
    int x = 0;
    for (HWND icon : icons) {
        SetWindowPos(icon, 0, x, c.bottom - h, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += w;
    }
    return static_cast<UINT>(h);
}

}  // namespace win
