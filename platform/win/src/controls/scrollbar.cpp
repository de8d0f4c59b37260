// Scroll bars: the "ScrollBar" class and the bars of windows with WS_HSCROLL
// and WS_VSCROLL, with SetScrollRange, SetScrollPos and their getters.
#include <map>

#include "control_util.h"
#include "win/controls.h"

namespace win::controls {
namespace {

struct Bar {
    int min = 0;
    int max = 100;
    int pos = 0;
};

struct ScrollBarState : desktop::WindowObject {
    Bar bar;
    bool focus = false;
};

// The bars of ordinary windows, by window and bar.
std::map<std::pair<HWND, int>, Bar>& window_bars() {
    static std::map<std::pair<HWND, int>, Bar> m;
    return m;
}

Bar* bar_of(HWND hwnd, int which, bool create) {
    if (!IsWindow(hwnd)) return nullptr;
    if (which == SB_CTL) {
        auto* s = desktop::window_object_as<ScrollBarState>(hwnd);
        return s ? &s->bar : nullptr;
    }
    if (which != SB_HORZ && which != SB_VERT) return nullptr;
    // Bars of windows that are gone are forgotten.
    for (auto it = window_bars().begin(); it != window_bars().end();)
        it = IsWindow(it->first.first) ? std::next(it) : window_bars().erase(it);
    const auto key = std::make_pair(hwnd, which);
    auto it = window_bars().find(key);
    if (it != window_bars().end()) return &it->second;
    if (!create) return nullptr;
    Bar b;
    b.max = 100;
    return &window_bars().emplace(key, b).first->second;
}

bool vertical(HWND hwnd) {
    return (style_of(hwnd) & SBS_VERT) != 0;
}

void paint(HWND hwnd, const Bar& b) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    fill_rect(dc, r, GetSysColor(COLOR_SCROLLBAR));
    frame_rect(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    const bool v = vertical(hwnd);
    const int len = v ? r.bottom : r.right, thick = v ? r.right : r.bottom;
    const int arrow = std::min(thick, len / 2);
    auto box = [&](int from, int to) {
        RECT a = v ? RECT{0, from, r.right, to} : RECT{from, 0, to, r.bottom};
        fill_rect(dc, a, GetSysColor(COLOR_BTNFACE));
        frame_rect(dc, a, GetSysColor(COLOR_WINDOWFRAME));
        draw_edge(dc, RECT{a.left + 1, a.top + 1, a.right - 1, a.bottom - 1}, true);
        return a;
    };
    const RECT up = box(0, arrow), down = box(len - arrow, len);
    // Arrow heads.
    const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    auto head = [&](const RECT& a, bool first) {
        const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2,
                  k = std::max(2, thick / 5);
        POINT p[3];
        if (v) {
            const int tip = first ? cy - k : cy + k, base = first ? cy + k / 2 : cy - k / 2;
            p[0] = {cx, tip}, p[1] = {cx - k, base}, p[2] = {cx + k, base};
        } else {
            const int tip = first ? cx - k : cx + k, base = first ? cx + k / 2 : cx - k / 2;
            p[0] = {tip, cy}, p[1] = {base, cy - k}, p[2] = {base, cy + k};
        }
        Polygon(dc, p, 3);
    };
    head(up, true);
    head(down, false);
    SelectObject(dc, old);
    if (b.max > b.min && len > 3 * arrow) {
        const int track = len - 3 * arrow;
        const int at =
            arrow + static_cast<int>(static_cast<long>(track) * (b.pos - b.min) / (b.max - b.min));
        box(at, at + arrow);
    }
    EndPaint(hwnd, &ps);
}

void send_scroll(HWND hwnd, int code, int pos) {
    const HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessage(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
                MAKELPARAM(static_cast<WORD>(pos), hwnd));
}

LRESULT scrollbar_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = desktop::window_object_as<ScrollBarState>(hwnd);
    switch (msg) {
        case WM_NCCREATE:
            desktop::set_window_object(hwnd, std::make_unique<ScrollBarState>());
            desktop::window_object_as<ScrollBarState>(hwnd)->bar.max = 100;
            break;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            if (s)
                paint(hwnd, s->bar);
            else
                ValidateRect(hwnd, nullptr);
            return 0;
        case WM_KEYDOWN: {
            int code = -1;
            switch (wParam) {
                case VK_UP:
                case VK_LEFT:
                    code = SB_LINEUP;
                    break;
                case VK_DOWN:
                case VK_RIGHT:
                    code = SB_LINEDOWN;
                    break;
                case VK_PRIOR:
                    code = SB_PAGEUP;
                    break;
                case VK_NEXT:
                    code = SB_PAGEDOWN;
                    break;
                case VK_HOME:
                    code = SB_TOP;
                    break;
                case VK_END:
                    code = SB_BOTTOM;
                    break;
                default:
                    break;
            }
            if (code >= 0 && s) {
                send_scroll(hwnd, code, s->bar.pos);
                send_scroll(hwnd, SB_ENDSCROLL, 0);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (!s) return 0;
            RECT r{};
            GetClientRect(hwnd, &r);
            const int at = vertical(hwnd) ? static_cast<SHORT>(HIWORD(lParam))
                                          : static_cast<SHORT>(LOWORD(lParam));
            const int len = vertical(hwnd) ? r.bottom : r.right;
            const int thick = vertical(hwnd) ? r.right : r.bottom;
            const int arrow = std::min(thick, len / 2);
            int code = SB_PAGEDOWN;
            if (at < arrow)
                code = SB_LINEUP;
            else if (at >= len - arrow)
                code = SB_LINEDOWN;
            else if (s->bar.max > s->bar.min) {
                const int track = std::max(1, len - 3 * arrow);
                const int thumb =
                    arrow + static_cast<int>(static_cast<long>(track) * (s->bar.pos - s->bar.min) /
                                             (s->bar.max - s->bar.min));
                code = at < thumb ? SB_PAGEUP : SB_PAGEDOWN;
            }
            send_scroll(hwnd, code, s->bar.pos);
            send_scroll(hwnd, SB_ENDSCROLL, 0);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const desktop::BuiltinClass scrollbar_class{
    WNDCLASS{CS_DBLCLKS, scrollbar_proc, 0, 0, 0, 0, 0, 0, nullptr, "ScrollBar"}};

void redraw(HWND hwnd, int which) {
    if (which == SB_CTL) InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

void scroll_thumb(HWND hwnd, int pos) {
    send_scroll(hwnd, SB_THUMBTRACK, pos);
    send_scroll(hwnd, SB_THUMBPOSITION, pos);
    send_scroll(hwnd, SB_ENDSCROLL, 0);
}

}  // namespace win::controls

namespace win {
using namespace controls;

int SetScrollPos(HWND hwnd, int which, int pos, BOOL redraw_now) {
    Bar* b = bar_of(hwnd, which, true);
    if (!b) return 0;
    const int old = b->pos;
    b->pos = std::clamp(pos, std::min(b->min, b->max), std::max(b->min, b->max));
    if (redraw_now) redraw(hwnd, which);
    return old;
}

int GetScrollPos(HWND hwnd, int which) {
    Bar* b = bar_of(hwnd, which, false);
    return b ? b->pos : 0;
}

void SetScrollRange(HWND hwnd, int which, int min, int max, BOOL redraw_now) {
    Bar* b = bar_of(hwnd, which, true);
    if (!b) return;
    b->min = min;
    b->max = max;
    b->pos = std::clamp(b->pos, std::min(min, max), std::max(min, max));
    if (redraw_now) redraw(hwnd, which);
}

void GetScrollRange(HWND hwnd, int which, int* min, int* max) {
    Bar* b = bar_of(hwnd, which, false);
    // A window's bar that was never set has the range 0 to 0 ... unless the
    // window was made with the bar, when it is 0 to 100.
    int lo = 0, hi = 0;
    if (b) {
        lo = b->min;
        hi = b->max;
    } else if ((which == SB_VERT && (style_of(hwnd) & WS_VSCROLL)) ||
               (which == SB_HORZ && (style_of(hwnd) & WS_HSCROLL))) {
        hi = 100;
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

void ShowScrollBar(HWND hwnd, int which, BOOL show) {
    if (which == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    auto flip = [&](int bar, DWORD bit) {
        if (which != bar && which != SB_BOTH) return;
        const LONG st = GetWindowLong(hwnd, GWL_STYLE);
        SetWindowLong(hwnd, GWL_STYLE,
                      show ? (st | static_cast<LONG>(bit)) : (st & ~static_cast<LONG>(bit)));
    };
    flip(SB_HORZ, WS_HSCROLL);
    flip(SB_VERT, WS_VSCROLL);
}

}  // namespace win
