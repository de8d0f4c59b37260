// Scroll bars: the "ScrollBar" class and the bars of windows with WS_HSCROLL
// and WS_VSCROLL, with SetScrollRange, SetScrollPos, their getters and
// ShowScrollBar. A window's bar shows and hides with its range.
#include <map>

#include "control_util.h"
#include "win/controls.h"

namespace win::controls {
namespace {

// Keeps a range and position for each bar, and turns keys and clicks on the control into
// WM_HSCROLL or WM_VSCROLL for its parent. The public functions reach a Bar through bar_of: a
// control's lives in the object attached to its window, an ordinary window's in the map behind
// window_bars. Input moves no thumb by itself; the parent hears a code and has to call
// SetScrollPos to change the position. A new range on an ordinary window also goes through
// show_window_bars, which sends messages, so the Bar must be up to date before that call.
struct Bar {
    int min = 0;
    int max = 0;
    int pos = 0;
};

// A scroll-bar control starts with an empty range.
struct ScrollBarState : desktop::WindowObject {
    Bar bar;
    bool focus = false;
};

// The two bars of an ordinary window are made together, each with the range 0
// to 100: for a window made with either bar, or when a range or position is
// first set on one of them. (Windows 95 answers 0 to 0 until a range is set;
// 3.1 and NT answer 0 to 100.)
struct WindowBars {
    Bar horz{0, 100, 0};
    Bar vert{0, 100, 0};
};

std::map<HWND, WindowBars>& window_bars() {
    static std::map<HWND, WindowBars> m;
    return m;
}

// Gives null for a dead window, a control without its object, or a value such as SB_BOTH. With
// create false, a window with no record and no scroll style also gives null, so a getter leaves no
// record behind. The pointer leads into the window's object or its map entry and must not be used
// once the window may have been destroyed.
Bar* bar_of(HWND hwnd, int which, bool create) {
    if (!IsWindow(hwnd)) return nullptr;
    if (which == SB_CTL) {
        auto* s = desktop::window_object_as<ScrollBarState>(hwnd);
        return s ? &s->bar : nullptr;
    }
    if (which != SB_HORZ && which != SB_VERT) return nullptr;
    // Bars of windows that are gone are forgotten.
    for (auto it = window_bars().begin(); it != window_bars().end();)
        it = IsWindow(it->first) ? std::next(it) : window_bars().erase(it);
    auto it = window_bars().find(hwnd);
    if (it == window_bars().end()) {
        // The style is read as it stands now. Either bit is enough, and both bars then get a
        // record.
        const bool made_with_bars = (style_of(hwnd) & (WS_HSCROLL | WS_VSCROLL)) != 0;
        if (!create && !made_with_bars) return nullptr;
        it = window_bars().emplace(hwnd, WindowBars{}).first;
    }
    return which == SB_HORZ ? &it->second.horz : &it->second.vert;
}

// A window's frame, its bars with it, drawn again at once when it shows.
void redraw_frame(HWND hwnd) {
    if (IsWindowVisible(hwnd)) gdi::paint_frame(hwnd);
}

// Shows or hides a window's bars (which: SB_HORZ, SB_VERT or SB_BOTH). The
// client area changes with them: the frame is drawn again and the window
// hears WM_SIZE. Answers whether anything changed.
bool show_window_bars(HWND hwnd, int which, bool show) {
    DWORD bits = 0;
    if (which == SB_HORZ || which == SB_BOTH) bits |= WS_HSCROLL;
    if (which == SB_VERT || which == SB_BOTH) bits |= WS_VSCROLL;
    const DWORD style = style_of(hwnd);
    const DWORD next = show ? (style | bits) : (style & ~bits);
    // With the bits already as wanted, nothing is sent or drawn, and SetScrollRange goes on to
    // draw if its caller asked for that.
    if (next == style) return false;
    RECT before{};
    // Measured before the style changes, for the comparison below that decides whether WM_SIZE is
    // due.
    GetClientRect(hwnd, &before);
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(next));
    // SWP_FRAMECHANGED has the frame worked out again for the new style; the other flags keep
    // place, size, order and activation as they are.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The window's own code can run during the calls above and destroy it. The style did change,
    // so the answer is still true.
    if (!IsWindow(hwnd)) return true;
    RECT after{};
    GetClientRect(hwnd, &after);
    if (after.right != before.right || after.bottom != before.bottom) {
        const WPARAM kind = IsIconic(hwnd)   ? SIZE_MINIMIZED
                            : IsZoomed(hwnd) ? SIZE_MAXIMIZED
                                             : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind,
                    MAKELPARAM(static_cast<WORD>(after.right), static_cast<WORD>(after.bottom)));
    }
    if (IsWindow(hwnd)) redraw_frame(hwnd);
    return true;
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
    // Arrows are square until the bar is too short for two of them, and then they share its
    // length: 100 by 16 gives arrows of 16, 20 by 16 gives arrows of 10.
    const int arrow = std::min(thick, len / 2);
    // Draws one button across the full thickness, from and to being measured along the bar, and
    // returns its rectangle for the arrow head.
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
        // With a thickness of 16, k is 3: the first head has its tip 3 pixels before the centre
        // and its base 1 pixel past it.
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
    // The old brush goes back before EndPaint gives up the device context.
    SelectObject(dc, old);
    // A thumb is drawn only for a rising range, and only when the arrows leave it room to travel.
    if (b.max > b.min && len > 3 * arrow) {
        const int track = len - 3 * arrow;
        // The thumb is as long as an arrow, so its start travels over what three arrow lengths
        // leave. With len 100, arrow 16 and range 0 to 100, track is 52: position 50 starts it at
        // 42, and position 100 at 68, where it ends against the second arrow.
        const int at =
            arrow + static_cast<int>(static_cast<long>(track) * (b.pos - b.min) / (b.max - b.min));
        box(at, at + arrow);
    }
    EndPaint(hwnd, &ps);
}

// Reports to the parent with the position in the low word and the control's handle in the high
// word, so the position is cut to 16 bits. Without a parent nothing is sent.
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
            // s was fetched before this object existed, so it must not be used here. The break
            // leads to DefWindowProc, which lets creation go on.
            desktop::set_window_object(hwnd, std::make_unique<ScrollBarState>());
            break;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_ERASEBKGND:
            // paint covers the whole client area, so a separate erase would only flicker.
            return 1;
        case WM_PAINT:
            // Without an object the area is still validated, or WM_PAINT would keep coming.
            if (s)
                paint(hwnd, s->bar);
            else
                ValidateRect(hwnd, nullptr);
            return 0;
        case WM_KEYDOWN: {
            // SB_LINEUP is 0, so "no scroll key" needs a negative value.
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
                // The position is read before the parent hears anything. Its handler may move the
                // bar or destroy the control, and s is not touched after this call.
                send_scroll(hwnd, code, s->bar.pos);
                send_scroll(hwnd, SB_ENDSCROLL, 0);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (!s) return 0;
            RECT r{};
            GetClientRect(hwnd, &r);
            // Mouse coordinates are signed 16-bit values; without the cast a point left of or
            // above the client area would look like a large positive one.
            const int at = vertical(hwnd) ? static_cast<SHORT>(HIWORD(lParam))
                                          : static_cast<SHORT>(LOWORD(lParam));
            const int len = vertical(hwnd) ? r.bottom : r.right;
            const int thick = vertical(hwnd) ? r.right : r.bottom;
            const int arrow = std::min(thick, len / 2);
            // Stands for a click between the arrows when the range is empty.
            int code = SB_PAGEDOWN;
            if (at < arrow)
                code = SB_LINEUP;
            else if (at >= len - arrow)
                code = SB_LINEDOWN;
            else if (s->bar.max > s->bar.min) {
                const int track = std::max(1, len - 3 * arrow);
                // Must stay the same sum as in paint, or clicks would be judged against a thumb
                // drawn elsewhere. With the thumb at 42, a click at 30 pages up and one at 70
                // pages down.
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

// A control is only marked for a later WM_PAINT, while a window's frame is drawn at once if
// visible.
void redraw(HWND hwnd, int which) {
    if (which == SB_CTL)
        InvalidateRect(hwnd, nullptr, FALSE);
    else
        redraw_frame(hwnd);
}

}  // namespace

// Plays a whole thumb drag to the parent: track, drop, end. The stored position stays as it is
// unless the parent sets it.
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
    // std::clamp needs its lower bound first, and a range may be given reversed: for 100 to 0, a
    // position of 150 becomes 100.
    b->pos = std::clamp(pos, std::min(b->min, b->max), std::max(b->min, b->max));
    if (redraw_now) redraw(hwnd, which);
    return old;
}

int GetScrollPos(HWND hwnd, int which) {
    Bar* b = bar_of(hwnd, which, false);
    // No bar reads as 0, the same answer as a bar standing at 0.
    return b ? b->pos : 0;
}

// A window's bar shows while its range holds more than one position and is
// hidden when it holds one.
void SetScrollRange(HWND hwnd, int which, int min, int max, BOOL redraw_now) {
    Bar* b = bar_of(hwnd, which, true);
    if (!b) return;
    b->min = min;
    b->max = max;
    // The old position is pulled into the new range: 80 becomes 50 when the range shrinks to 0 to
    // 50.
    b->pos = std::clamp(b->pos, std::min(min, max), std::max(min, max));
    // A change of visibility has already redrawn the frame, whatever redraw_now says. The window
    // may be gone by now, so b is not used after this call.
    if (which != SB_CTL && show_window_bars(hwnd, which, min != max)) return;
    if (redraw_now) redraw(hwnd, which);
}

void GetScrollRange(HWND hwnd, int which, int* min, int* max) {
    const Bar* b = bar_of(hwnd, which, false);
    // Either pointer may be null when the caller wants just one end.
    if (min) *min = b ? b->min : 0;
    if (max) *max = b ? b->max : 0;
}

void ShowScrollBar(HWND hwnd, int which, BOOL show) {
    if (which == SB_CTL) {
        // For SB_CTL the handle is the bar itself, so the whole window is shown or hidden.
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    // Only the style changes here; the range and position are kept for when the bar is shown
    // again.
    if (IsWindow(hwnd) && (which == SB_HORZ || which == SB_VERT || which == SB_BOTH))
        show_window_bars(hwnd, which, show != FALSE);
}

}  // namespace win
