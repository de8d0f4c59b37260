// The Source window. Rows are lh pixels high, one per source line from the
// first visible line (top); each shows the line number "%05u: " one column in
// from the left edge and the line's text eight columns after it, both moved
// left by the columns scrolled off (left). The caret's y is the bottom of its
// row, so the caret line is caret y / lh + top - 1.
#include "source_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "breakpoints.h"
#include "debug_state.h"
#include "debugger_dialogs.h"
#include "source_cache.h"
#include "source_view.h"
#include "status_bars.h"
#include "text_view.h"
#include "win/clipboard.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/mdi.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/window.h"

namespace hlv {

namespace {

using namespace win;

constexpr UINT kNewText = 1028, kCaretLine = 1031, kShowPending = 1032;
// WM_VSCROLL with this code scrolls to the line in lParam's low word.
constexpr WPARAM kGotoLine = 100;
// The line number prefix takes this many columns before the text.
constexpr int kTextColumn = 8;
// The widest line the window scrolls to, in columns.
constexpr int kWidestLine = 134;
constexpr int kTabStops = 20, kTabColumns = 4;
constexpr int kPageColumns = 8;
constexpr COLORREF kBreakpointColor = RGB(0, 0, 255);

struct SourceView {
    int cw = 8, lh = 16;  // fixed font cell
    HFONT bold = 0;       // breakpoint lines
    int width = 0, height = 0;
    int top = 0, max_top = 0;
    int left = 0, max_left = 0;
    POINT caret{};
    int inverted = -1;  // the line last drawn inverted
    int tabs[kTabStops] = {};
};
SourceView g_view;

int visible_rows() {
    return g_view.height / g_view.lh;
}

int caret_line() {
    return g_view.caret.y / g_view.lh + g_view.top - 1;
}

// The caret moves: its line shows in the status bar.
void set_caret_and_status(int x, int y) {
    g_view.caret = POINT{x, y};
    SetCaretPos(x, y);
    ShowCaretLine(caret_line());
}

bool showing_stopped_procedure() {
    return CachedSourceName() == std::string_view(g_dbg.lpProcName, g_dbg.cbProcName);
}

// The pixel row of a line and the rectangle of its row across the window.
int row_y(int line) {
    return (line - g_view.top) * g_view.lh;
}
RECT row_rect(int line) {
    const int y = row_y(line);
    return RECT{0, y, g_view.width, y + g_view.lh};
}

void compute_max_top() {
    g_view.max_top = std::max(0, SourceLineCount() - visible_rows() + 2);
}

void set_scroll_bars(HWND hwnd) {
    SetScrollRange(hwnd, SB_VERT, 0, g_view.max_top, FALSE);
    SetScrollPos(hwnd, SB_VERT, g_view.top, TRUE);
    SetScrollRange(hwnd, SB_HORZ, 0, g_view.max_left, FALSE);
    SetScrollPos(hwnd, SB_HORZ, g_view.left, TRUE);
}

void take_fonts(HWND hwnd) {
    const HFONT fixed = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    const HDC dc = GetDC(hwnd);
    SelectObject(dc, fixed);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    if (tm.tmAveCharWidth > 0) g_view.cw = tm.tmAveCharWidth;
    if (tm.tmHeight + tm.tmExternalLeading > 0) g_view.lh = tm.tmHeight + tm.tmExternalLeading;
    if (!g_view.bold) {
        LOGFONT lf{};
        GetObject(fixed, sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        g_view.bold = CreateFontIndirect(&lf);
    }
    for (int i = 0; i < kTabStops; ++i) g_view.tabs[i] = (i + 1) * kTabColumns * g_view.cw;
}

// A new text: the view starts over, on the stopped line when it is shown.
void new_text(HWND hwnd) {
    const int rows = visible_rows();
    compute_max_top();
    g_view.top = g_view.left = 0;
    g_view.caret = POINT{g_view.width / 2, g_view.lh};
    if (showing_stopped_procedure()) {
        g_view.top = std::clamp(g_dbg.nLine - rows / 4, 0, g_view.max_top);
        g_view.caret.y = (g_dbg.nLine - g_view.top + 1) * g_view.lh;
    }
    set_scroll_bars(hwnd);
    if (GetFocus() == hwnd) set_caret_and_status(g_view.caret.x, g_view.caret.y);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void resize(HWND hwnd, int width, int height) {
    g_view.width = width;
    g_view.height = height;
    compute_max_top();
    g_view.max_left = std::max(0, kWidestLine - width / g_view.cw);
    g_view.top = std::clamp(g_view.top, 0, g_view.max_top);
    g_view.left = std::clamp(g_view.left, 0, g_view.max_left);
    g_view.caret.x = std::clamp(static_cast<int>(g_view.caret.x), 0,
                                std::max(0, (width / g_view.cw - 1) * g_view.cw));
    g_view.caret.y = std::clamp(static_cast<int>(g_view.caret.y), g_view.lh,
                                std::max(g_view.lh, visible_rows() * g_view.lh));
    set_scroll_bars(hwnd);
}

void scroll_columns(HWND hwnd, WPARAM code, int thumb) {
    const int step = ScrollStep(code, thumb, g_view.left, g_view.max_left, kPageColumns);
    if (!step) return;
    g_view.left += step;
    ScrollWindow(hwnd, -step * g_view.cw, 0, nullptr, nullptr);
    SetScrollPos(hwnd, SB_HORZ, g_view.left, TRUE);
}

void scroll_lines(HWND hwnd, WPARAM code, int thumb) {
    const int page = std::max(1, visible_rows());
    const int step = ScrollStep(code, thumb, g_view.top, g_view.max_top, page);
    if (!step) return;
    g_view.top += step;
    ScrollWindow(hwnd, 0, -step * g_view.lh, nullptr, nullptr);
    SetScrollPos(hwnd, SB_VERT, g_view.top, TRUE);
    UpdateWindow(hwnd);
}

// Shows line L: when it lies outside the window it comes to stand a quarter
// of the window down; its row and the row drawn inverted before are redrawn.
void goto_line(HWND hwnd, int line) {
    const int rows = visible_rows();
    if (line < g_view.top || line >= g_view.top + rows) {
        const int top = std::clamp(line - rows / 4, 0, g_view.max_top);
        if (top != g_view.top) {
            ScrollWindow(hwnd, 0, (g_view.top - top) * g_view.lh, nullptr, nullptr);
            g_view.top = top;
            SetScrollPos(hwnd, SB_VERT, top, TRUE);
        }
    }
    if (g_view.inverted >= 0) {
        const RECT old = row_rect(g_view.inverted);
        InvalidateRect(hwnd, &old, TRUE);
    }
    const RECT now = row_rect(line);
    InvalidateRect(hwnd, &now, TRUE);
    set_caret_and_status(g_view.width / 2, (line - g_view.top + 1) * g_view.lh);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    const HGDIOBJ fixed = GetStockObject(ANSI_FIXED_FONT);
    SelectObject(dc, fixed);
    const int lines = SourceLineCount();
    if (!lines) {
        const char* none = "<The source code is not available>";
        TextOut(dc, g_view.cw, 0, none, static_cast<int>(std::strlen(none)));
        EndPaint(hwnd, &ps);
        return;
    }
    const std::string proc(CachedSourceName());
    const auto proc_length = static_cast<WORD>(proc.size());
    const bool stopped = showing_stopped_procedure();
    const int first = std::max(0, ps.rcPaint.top / g_view.lh + g_view.top - 1);
    const int last = std::min(lines, ps.rcPaint.bottom / g_view.lh + g_view.top + 1);
    const int x = g_view.cw * (1 - g_view.left);
    const int text_x = x + kTextColumn * g_view.cw;
    for (int line = first; line < last; ++line) {
        const int y = row_y(line);
        const auto n = static_cast<WORD>(line);
        const bool current = stopped && line == g_dbg.nLine;
        const bool breakpoint = !current && IsBreakpointEnabled(proc.c_str(), proc_length, n);
        COLORREF color = 0;
        if (breakpoint) {
            SelectObject(dc, g_view.bold);
            color = SetTextColor(dc, kBreakpointColor);
        }
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%05u: ", static_cast<unsigned>(line) + 1);
        TextOut(dc, x, y, prefix, static_cast<int>(std::strlen(prefix)));
        TabbedTextOut(dc, text_x, y, LineText(n), LineLength(n), kTabStops, g_view.tabs, text_x);
        if (breakpoint) {
            SelectObject(dc, fixed);
            SetTextColor(dc, color);
        }
        if (current) {
            const RECT r = row_rect(line);
            InvertRect(dc, &r);
            g_view.inverted = line;
        }
    }
    EndPaint(hwnd, &ps);
}

void toggle_breakpoint(HWND hwnd) {
    const std::string proc(CachedSourceName());
    const auto n = static_cast<WORD>(proc.size());
    const int line = caret_line();
    if (line < 0) {
        MessageBeep(0);
        return;
    }
    const auto at = static_cast<WORD>(line);
    const int ok = IsBreakpointEnabled(proc.c_str(), n, at)
                       ? ClearLineBreakpoint(proc.c_str(), n, at)
                       : SetLineBreakpoint(proc.c_str(), n, at, 1, 0);
    if (!ok) MessageBeep(0);
    const RECT r = row_rect(line);
    InvalidateRect(hwnd, &r, TRUE);
}

void key_down(HWND hwnd, WPARAM key) {
    POINT c = g_view.caret;
    switch (key) {
        case VK_PRIOR:
            scroll_lines(hwnd, SB_PAGEUP, 0);
            break;
        case VK_NEXT:
            scroll_lines(hwnd, SB_PAGEDOWN, 0);
            break;
        case VK_END:
            c.x = std::max(0, (g_view.width / g_view.cw - 1) * g_view.cw);
            scroll_columns(hwnd, SB_BOTTOM, 0);
            break;
        case VK_HOME:
            c.x = 0;
            scroll_columns(hwnd, SB_TOP, 0);
            break;
        case VK_LEFT:
            if (c.x - g_view.cw < 0)
                scroll_columns(hwnd, SB_LINEUP, 0);
            else
                c.x -= g_view.cw;
            break;
        case VK_RIGHT:
            if (c.x + 2 * g_view.cw > g_view.width)
                scroll_columns(hwnd, SB_LINEDOWN, 0);
            else
                c.x += g_view.cw;
            break;
        case VK_UP:
            if (c.y - g_view.lh < g_view.lh)
                scroll_lines(hwnd, SB_LINEUP, 0);
            else
                c.y -= g_view.lh;
            break;
        case VK_DOWN:
            if (c.y + g_view.lh > visible_rows() * g_view.lh)
                scroll_lines(hwnd, SB_LINEDOWN, 0);
            else
                c.y += g_view.lh;
            break;
        default:
            return;
    }
    set_caret_and_status(c.x, c.y);
}

void source_unavailable_box() {
    MessageBeep(0);
    MessageBox(g_dbg.hwndFrame, "The source code for this module\nis not available.", "",
               MB_ICONEXCLAMATION);
}

void find(HWND hwnd, WORD command) {
    const int direction = command == 251 ? 0 : command == 252 ? 1 : -1;
    int line = 0;
    const int r = DoFind(hwnd, caret_line(), &line, direction);
    if (r == 1) {
        char text[256] = "The specified text was not found.";
        LoadString(g_dbg.hInstance, 9102, text, sizeof text);
        MessageBox(hwnd, text, "Find", MB_OK);
    } else if (r == 2) {
        SendMessage(hwnd, WM_VSCROLL, kGotoLine, line - 1);
        key_down(hwnd, VK_HOME);
    }
}

// View: the word under the caret (its column counted in the line's text).
void view_under_caret(HWND hwnd) {
    const int line = caret_line();
    if (line < 0 || line >= SourceLineCount()) return;
    const auto n = static_cast<WORD>(line);
    const int column = g_view.caret.x / g_view.cw + g_view.left - (kTextColumn + 1);
    ViewUnderCaret(hwnd, std::string_view(LineText(n), LineLength(n)), column);
}

}  // namespace

int SourceCaretLine() {
    return caret_line();
}

void DeleteSourceFont() {
    if (g_view.bold) DeleteObject(g_view.bold);
    g_view.bold = 0;
}

LRESULT SOURCEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        if (g_dbg.hwndSource == hwnd) g_dbg.hwndSource = 0;
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
    }
    if (!(g_dbg.wStopFlags & STOPPED)) return DefMDIChildProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE: {
            g_dbg.hwndSource = hwnd;
            take_fonts(hwnd);
            RECT r{};
            GetClientRect(hwnd, &r);
            resize(hwnd, r.right, r.bottom);
            g_view.inverted = -1;
            if (g_dbg.nPending == PENDING_RECORD || g_dbg.nPending == PENDING_GOTO) {
                if (!LoadSource(g_dbg.lpPending, static_cast<WORD>(std::strlen(g_dbg.lpPending))))
                    source_unavailable_box();
            } else {
                LoadSource(nullptr, 0);
            }
            EnableMenuItem(g_dbg.hmenuDebugger, 550, MF_GRAYED);
            SendMessage(hwnd, kNewText, 0, 0);
            break;
        }
        case kNewText:
            new_text(hwnd);
            return 0;
        case kCaretLine:
            return caret_line();
        case kShowPending: {
            const int ok =
                LoadSource(g_dbg.lpPending, static_cast<WORD>(std::strlen(g_dbg.lpPending)));
            if (!ok && lParam == 1) source_unavailable_box();
            return ok ? SourceTextLength() : 0;
        }
        case WM_SIZE:
            resize(hwnd, LOWORD(lParam), HIWORD(lParam));
            break;
        case WM_VSCROLL:
            if (wParam == kGotoLine)
                goto_line(hwnd, LOWORD(lParam));
            else
                scroll_lines(hwnd, wParam, LOWORD(lParam));
            return 0;
        case WM_HSCROLL:
            scroll_columns(hwnd, wParam, LOWORD(lParam));
            return 0;
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            const int x = static_cast<std::int16_t>(LOWORD(lParam));
            const int y = static_cast<std::int16_t>(HIWORD(lParam));
            set_caret_and_status(x / g_view.cw * g_view.cw, (y / g_view.lh + 1) * g_view.lh);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            if (wParam & MK_CONTROL) {
                view_under_caret(hwnd);
                return 0;
            }
            SendMessage(hwnd, WM_COMMAND, 400, 0);
            return 0;
        case WM_RBUTTONDBLCLK:
            PostMessage(g_dbg.hwndFrame, WM_COMMAND, 301, 0);
            return 0;
        case WM_KEYDOWN:
            key_down(hwnd, wParam);
            return 0;
        case WM_KEYUP:
            KeyCommand(static_cast<int>(wParam));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == 400) {
                toggle_breakpoint(hwnd);
                return 0;
            }
            if (LOWORD(wParam) >= 251 && LOWORD(wParam) <= 253) {
                find(hwnd, LOWORD(wParam));
                return 0;
            }
            break;
        case WM_MDIACTIVATE:
            g_dbg.hwndActive = wParam ? hwnd : 0;
            break;
        case WM_CLOSE:
            EnableMenuItem(g_dbg.hmenuDebugger, 550, MF_ENABLED);
            FreeSource();
            FreeLineMap();
            g_dbg.hwndSource = 0;
            break;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace hlv
