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

// These numbers must match the ones used where the messages are sent: 1028 in the source cache and
// 1032 in the view code.
constexpr UINT kNewText = 1028, kCaretLine = 1031, kShowPending = 1032;
// WM_VSCROLL with this code scrolls to the line in lParam's low word.
constexpr WPARAM kGotoLine = 100;
// The line number prefix takes this many columns before the text.
constexpr int kTextColumn = 8;
constexpr int kTabStops = 20, kTabColumns = 4;
constexpr COLORREF kBreakpointColor = RGB(0, 0, 255);

// There is one such state for the program, so it serves a single Source window at a time.
struct SourceView {
    TextView view;      // rows, scrolling and the caret
    HFONT bold = 0;     // breakpoint lines
    // It is -1 until a stopped line has been painted; goto_line uses it to erase the old bar.
    int inverted = -1;  // the line last drawn inverted
    int tabs[kTabStops] = {};
};
SourceView g_view;

int caret_line() {
    return g_view.view.caret_row();
}

// The caret's line shows in the status bar.
void show_status(int line) {
    ShowCaretLine(line);
}

// Line numbers of the stop apply to the text shown just when this holds.
bool showing_stopped_procedure() {
    return CachedSourceName() == std::string_view(g_dbg.lpProcName, g_dbg.cbProcName);
}

// The rectangle of a line's row across the window.
RECT row_rect(int line) {
    const int y = g_view.view.row_y(line);
    return RECT{0, y, g_view.view.width(), y + g_view.view.line_height()};
}

void take_fonts(HWND hwnd) {
    // The font is measured first because the tab stops below are multiples of the character width.
    g_view.view.measure(hwnd);
    g_view.view.on_caret_moved(show_status);
    if (!g_view.bold) {
        // The bold font copies the fixed font's description and changes nothing but the weight. It
        // is made once and kept until DeleteSourceFont.
        LOGFONT lf{};
        GetObject(GetStockObject(ANSI_FIXED_FONT), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        g_view.bold = CreateFontIndirect(&lf);
    }
    // Stops fall at columns 4, 8 and so on to 80; with 8-pixel characters that is 32, 64 and up to
    // 640 pixels.
    for (int i = 0; i < kTabStops; ++i)
        g_view.tabs[i] = (i + 1) * kTabColumns * g_view.view.char_width();
}

// A new text: the view starts over, on the stopped line when it is shown.
void new_text(HWND hwnd) {
    if (showing_stopped_procedure())
        g_view.view.start_over(hwnd, SourceLineCount(),
                               g_dbg.nLine - g_view.view.visible_rows() / 4, g_dbg.nLine);
    else
        g_view.view.start_over(hwnd, SourceLineCount());
}

// Shows line L: when it lies outside the window it comes to stand a quarter
// of the window down; its row and the row drawn inverted before are redrawn.
void goto_line(HWND hwnd, int line) {
    TextView& v = g_view.view;
    const int rows = v.visible_rows();
    // Scrolling comes first, as the row rectangles and the caret position below depend on the new
    // top line.
    if (line < v.top() || line >= v.top() + rows) v.scroll_to(hwnd, line - rows / 4);
    if (g_view.inverted >= 0) {
        const RECT old = row_rect(g_view.inverted);
        // The background must be erased: the bar is made by inverting pixels, so the row has to be
        // drawn afresh.
        InvalidateRect(hwnd, &old, TRUE);
    }
    const RECT now = row_rect(line);
    InvalidateRect(hwnd, &now, TRUE);
    v.set_caret(hwnd, v.width() / 2, (line - v.top() + 1) * v.line_height());
}

void paint(HWND hwnd) {
    const TextView& v = g_view.view;
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    const HGDIOBJ fixed = GetStockObject(ANSI_FIXED_FONT);
    SelectObject(dc, fixed);
    const int lines = SourceLineCount();
    if (!lines) {
        const char* none = "<The source code is not available>";
        TextOut(dc, v.char_width(), 0, none, static_cast<int>(std::strlen(none)));
        // EndPaint is needed on this early exit too, or Windows would keep sending WM_PAINT.
        EndPaint(hwnd, &ps);
        return;
    }
    const std::string proc(CachedSourceName());
    const auto proc_length = static_cast<WORD>(proc.size());
    const bool stopped = showing_stopped_procedure();
    // Just the rows touching the area to be repainted are drawn.
    const auto [first, last] = v.rows_to_paint(ps.rcPaint, lines);
    const int x = v.text_x();
    const int text_x = x + kTextColumn * v.char_width();
    for (int line = first; line < last; ++line) {
        const int y = v.row_y(line);
        const auto n = static_cast<WORD>(line);
        // The stopped line takes precedence: a breakpoint on it is shown by the bar alone, without
        // bold or colour.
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
        // Tab stops are measured from text_x, so they move with the text when it is scrolled
        // sideways. The length is needed because the line has no terminating zero.
        TabbedTextOut(dc, text_x, y, LineText(n), LineLength(n), kTabStops, g_view.tabs, text_x);
        if (breakpoint) {
            SelectObject(dc, fixed);
            SetTextColor(dc, color);
        }
        if (current) {
            const RECT r = row_rect(line);
            // Inverting comes after the text is drawn, so that text and background both change.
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
    // The breakpoint's present state decides: an enabled one is cleared, otherwise one is set. A
    // failure beeps, and the row is redrawn either way.
    const int ok = IsBreakpointEnabled(proc.c_str(), n, at)
                       ? ClearLineBreakpoint(proc.c_str(), n, at)
                       : SetLineBreakpoint(proc.c_str(), n, at, 1, 0);
    if (!ok) MessageBeep(0);
    const RECT r = row_rect(line);
    InvalidateRect(hwnd, &r, TRUE);
}

void source_unavailable_box() {
    MessageBeep(0);
    MessageBox(g_dbg.hwndFrame, "The source code for this module\nis not available.", "",
               MB_ICONEXCLAMATION);
}

void find(HWND hwnd, WORD command) {
    // Command 251 gives 0, 252 gives 1 and 253 gives -1.
    const int direction = command == 251 ? 0 : command == 252 ? 1 : -1;
    int line = 0;
    const int r = DoFind(hwnd, caret_line(), &line, direction);
    if (r == 1) {
        char text[256] = "The specified text was not found.";
        LoadString(g_dbg.hInstance, 9102, text, sizeof text);
        MessageBox(hwnd, text, "Find", MB_OK);
    } else if (r == 2) {
        // DoFind counts lines from 1, so one is taken off. SendMessage finishes the jump before
        // the Home key is passed on, which then acts on the new line.
        SendMessage(hwnd, WM_VSCROLL, kGotoLine, line - 1);
        g_view.view.key_down(hwnd, VK_HOME);
    }
}

// View: the word under the caret (its column counted in the line's text).
void view_under_caret(HWND hwnd) {
    const int line = caret_line();
    if (line < 0 || line >= SourceLineCount()) return;
    const auto n = static_cast<WORD>(line);
    const TextView& v = g_view.view;
    // The text starts nine columns in, one of margin and eight of prefix. With 8-pixel characters
    // and no scrolling, a caret at x 80 is 80 / 8 - 9 = column 1, the second character. Within the
    // prefix the column is negative and WordAt finds no word.
    const int column = v.caret().x / v.char_width() + v.left() - (kTextColumn + 1);
    ViewUnderCaret(hwnd, std::string_view(LineText(n), LineLength(n)), column);
}

}  // namespace

int SourceCaretLine() {
    return caret_line();
}

void DeleteSourceFont() {
    if (g_view.bold) DeleteObject(g_view.bold);
    // Clearing the handle makes a second call harmless and lets take_fonts create the font again.
    g_view.bold = 0;
}

LRESULT SOURCEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handled before the test for a stop, so the handle is cleared even while the application
    // runs; the comparison keeps the handle of another window.
    if (msg == WM_DESTROY) {
        if (g_dbg.hwndSource == hwnd) g_dbg.hwndSource = 0;
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
    }
    // While the application runs, messages get default handling, so nothing below touches the
    // caches then.
    if (!(g_dbg.wStopFlags & STOPPED)) return DefMDIChildProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE: {
            // Set before the source is loaded, because LoadSource sends its message and caption to
            // this handle.
            g_dbg.hwndSource = hwnd;
            take_fonts(hwnd);
            RECT r{};
            GetClientRect(hwnd, &r);
            g_view.view.resize(hwnd, r.right, r.bottom, SourceLineCount());
            g_view.inverted = -1;
            // A pending record or jump names its source in lpPending; otherwise the stopped
            // procedure is loaded.
            if (g_dbg.nPending == PENDING_RECORD || g_dbg.nPending == PENDING_GOTO) {
                if (!LoadSource(g_dbg.lpPending, static_cast<WORD>(std::strlen(g_dbg.lpPending))))
                    source_unavailable_box();
            } else {
                LoadSource(nullptr, 0);
            }
            EnableMenuItem(g_dbg.hmenuDebugger, 550, MF_GRAYED);
            // Needed because LoadSource sends nothing when the source was already cached, and a
            // new window must still set up its view.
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
            // The sender chooses with lParam 1 whether a failure is reported in a box.
            if (!ok && lParam == 1) source_unavailable_box();
            return ok ? SourceTextLength() : 0;
        }
        case WM_SIZE:
            g_view.view.resize(hwnd, LOWORD(lParam), HIWORD(lParam), SourceLineCount());
            // DefMDIChildProc must see WM_SIZE as well, to keep maximized child windows working.
            break;
        case WM_VSCROLL:
            // The private code shares WM_VSCROLL with the scroll bar; here the low word is a line,
            // not a thumb position.
            if (wParam == kGotoLine)
                goto_line(hwnd, LOWORD(lParam));
            else
                g_view.view.vscroll(hwnd, wParam, LOWORD(lParam));
            return 0;
        case WM_HSCROLL:
            g_view.view.hscroll(hwnd, wParam, LOWORD(lParam));
            return 0;
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // The casts keep the sign of coordinates that lie outside the client area.
            g_view.view.click(hwnd, static_cast<std::int16_t>(LOWORD(lParam)),
                              static_cast<std::int16_t>(HIWORD(lParam)));
            return 0;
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
            g_view.view.key_down(hwnd, wParam);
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
            // A nonzero wParam means this window is being activated, zero that it is losing
            // activation.
            g_dbg.hwndActive = wParam ? hwnd : 0;
            break;
        case WM_CLOSE:
            // Undoes the graying done at creation, so that the command can open the window again.
            EnableMenuItem(g_dbg.hmenuDebugger, 550, MF_ENABLED);
            FreeSource();
            FreeLineMap();
            // Cleared before the default handling destroys the window, so that later loads send it
            // nothing.
            g_dbg.hwndSource = 0;
            break;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace hlv
