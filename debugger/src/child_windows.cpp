// The Local Variables, Global Variables and Call Stack children of the
// debugger's frame.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/bytepad.h"
#include "debug_state.h"
#include "debugger_dialogs.h"
#include "hlvapi.h"
#include "status_bars.h"
#include "symbol_table.h"
#include "text_view.h"
#include "variable_windows.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/mdi.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;

// Runs three child windows that list local variables, global variables and the call stack. The two
// variable windows share variable_proc and differ only in their VariableList, while the call
// window keeps its own list of names. Each procedure deals with WM_DESTROY first, leaves other
// messages to the default while the program isn't stopped, then tries view_message for scrolling,
// keys and focus, and last its own cases. Private messages ask a window to refresh or start over.
// The handles in g_dbg are shared with the rest of the debugger and are cleared when a window
// goes.
constexpr UINT kRefreshVars = 1030, kShowPending = 1032, kRefreshCalls = 1033,
               kLocalsStartOver = 1035, kGlobalsStartOver = 1036;

using RowValue = int (*)(WORD, tagVARREFREC*, HGLOBAL*, WORD*);

// What tells one variable window from the other.
struct VariableList {
    // A reference to the field in g_dbg, so clearing it here clears the shared handle as well.
    HWND& handle;
    UINT view_command;
    UINT start_over;
    WORD (*count)();
    const char* (*text)(WORD, int*);
    int (*open)(WORD);
    int (*move)(WORD);
    RowValue value;
    TextView view;
};

VariableList g_locals{g_dbg.hwndLocals,
                      551,
                      kLocalsStartOver,
                      GetLocalRowCount,
                      GetLocalRowText,
                      OpenLocalRow,
                      MoveLocalRowToTop,
                      GetLocalRowValue,
                      {}};
VariableList g_globals{g_dbg.hwndGlobals,
                       552,
                       kGlobalsStartOver,
                       GetGlobalRowCount,
                       GetGlobalRowText,
                       OpenGlobalRow,
                       MoveGlobalRowToTop,
                       GetGlobalRowValue,
                       {}};

// The names as last fetched by refresh_calls, innermost procedure first as far as the status bar
// is concerned: entry 0 is the one shown there.
std::vector<std::string> g_calls;
TextView g_calls_view;

void hide_tip() {
    if (g_dbg.hwndTip && IsWindowVisible(g_dbg.hwndTip)) ShowWindow(g_dbg.hwndTip, SW_HIDE);
}

// The messages all three windows take alike; true when the message was taken.
bool view_message(TextView& view, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int rows) {
    switch (msg) {
        case WM_SIZE:
            view.resize(hwnd, LOWORD(lParam), HIWORD(lParam), rows);
            // False lets the message go on to the default procedure, which MDI children need for
            // sizing, focus and activation.
            return false;  // the default handling too
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            view.focus(hwnd, msg == WM_SETFOCUS);
            return false;
        case WM_KEYDOWN:
            return view.key_down(hwnd, wParam);
        case WM_KEYUP:
            return KeyCommand(static_cast<int>(wParam));
        case WM_HSCROLL:
            view.hscroll(hwnd, wParam, LOWORD(lParam));
            return true;
        case WM_VSCROLL:
            view.vscroll(hwnd, wParam, LOWORD(lParam));
            return true;
        case WM_MOUSEMOVE:
            hide_tip();
            return false;
        case WM_LBUTTONDOWN:
            // The coordinates are signed 16-bit values, so they are widened through int16_t;
            // otherwise -1 would read as 65535.
            view.click(hwnd, static_cast<std::int16_t>(LOWORD(lParam)),
                       static_cast<std::int16_t>(HIWORD(lParam)));
            return true;
        case WM_MDIACTIVATE:
            // wParam is nonzero for the window being activated; the one losing activation clears
            // the field.
            g_dbg.hwndActive = wParam ? hwnd : 0;
            return false;
        default:
            return false;
    }
}

// Draws the rows that meet the update rectangle; false when building a row
// changed the row list (the window then starts over).
bool paint_rows(VariableList& l, HWND hwnd) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    bool same = true;
    const auto [from, to] = l.view.rows_to_paint(ps.rcPaint, l.count());
    // The count is asked again for each row, because building a row's text can change the list.
    for (int row = from; row < to && row < l.count(); ++row) {
        int changed = 0;
        const char* line = l.text(static_cast<WORD>(row), &changed);
        if (changed) {
            same = false;
            // Leaves the loop rather than returning, so that EndPaint still runs for the
            // BeginPaint above.
            break;
        }
        // The length call takes no row, so it has to follow the text call for this same row.
        TextOut(dc, l.view.text_x(), l.view.row_y(row), line, GetRowTextLength());
    }
    EndPaint(hwnd, &ps);
    return same;
}

// Ctrl double-click: the value edited as bytes and written through the engine.
bool edit_value(VariableList& l, HWND hwnd, WORD row) {
    tagVARREFREC ref;
    HGLOBAL old = 0;
    WORD length = 0;
    // 0 means that the row has no value to edit. Only kind 2 with a block supplies bytes to start
    // from; otherwise the editor opens empty.
    const int kind = l.value(row, &ref, &old, &length);
    if (kind == 0) {
        MessageBeep(0);
        return false;
    }
    std::string bytes;
    // The block may be larger than the value, so the copy is cut to length. As it is a copy, the
    // block can be freed before the editor opens.
    if (kind == 2 && old) bytes = block_bytes(old).substr(0, length);
    if (old) GlobalFree(old);
    HGLOBAL edited = 0;
    WORD edited_length = 0;
    if (!BYTEPADEDITDATA(hwnd, bytes.data(), static_cast<WORD>(bytes.size()), &edited,
                         &edited_length, "ModifyVariable"))
        return false;
    if (const GlobalLocked<std::uint8_t> value(edited); value)
        ReplaceVariable(&ref, 0xFFFF, 0xFFFF, 0xFFFF, value.get(),
                        static_cast<WORD>(std::min<DWORD>(edited_length, value.size())));
    // The edited block belongs to this function and is freed after the lock's scope has ended,
    // whether or not the lock succeeded.
    GlobalFree(edited);
    return true;
}

// Shift moves the row to the top, Ctrl edits its value, and a plain double click opens it. Shift
// is tested first and so wins when both keys are down.
void double_click(VariableList& l, HWND hwnd, WPARAM keys, int y) {
    const int row = l.view.row_at(y);
    if (row >= l.count()) {
        MessageBeep(0);
        return;
    }
    const auto r = static_cast<WORD>(row);
    if (keys & MK_SHIFT) {
        // A move changes the order of the rows, so the window starts over instead of repainting in
        // part.
        if (l.move(r)) SendMessage(hwnd, l.start_over, 0, 0);
        return;
    }
    const bool changed = (keys & MK_CONTROL) ? edit_value(l, hwnd, r) : l.open(r) != 0;
    if (!changed) return;
    // Opening a row can add or remove rows, so the view learns the new count before anything is
    // drawn.
    l.view.set_rows(hwnd, l.count());
    RECT rect{};
    GetClientRect(hwnd, &rect);
    // Repaints from the row above the clicked one to the bottom; the rows higher up haven't moved.
    // For row 0 the top is held at 0.
    rect.top = std::max(0, l.view.row_y(row - 1));
    InvalidateRect(hwnd, &rect, TRUE);
}

LRESULT variable_proc(VariableList& l, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Comes before the STOPPED test, so that the handle is cleared even if the window goes while
    // the program runs. The comparison leaves the handle of another window alone.
    if (msg == WM_DESTROY) {
        if (l.handle == hwnd) l.handle = 0;
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
    }
    if (!(g_dbg.wStopFlags & STOPPED)) return DefMDIChildProc(hwnd, msg, wParam, lParam);
    // Tested with an if because the number comes from the VariableList and is no constant, so it
    // can't be a case label.
    if (msg == l.start_over) {
        l.view.start_over(hwnd, l.count());
        return 0;
    }
    if (view_message(l.view, hwnd, msg, wParam, lParam, l.count())) return 0;
    switch (msg) {
        case WM_CREATE:
            l.view.measure(hwnd);
            // The menu command stays grayed while the window exists and is enabled again in
            // WM_CLOSE, which prevents opening a second one from the menu.
            EnableMenuItem(g_dbg.hmenuDebugger, l.view_command, MF_GRAYED);
            EnableMenuItem(g_dbg.hmenuDebugger, 502, MF_ENABLED);
            SendMessage(hwnd, l.start_over, 0, 0);
            break;
        case kRefreshVars:
            // A reparsed symbol table makes the rows of the locals outdated, so that list is
            // rebuilt. In the other cases the rows stand and are only drawn again.
            if (&l == &g_locals && SymbolTableReparsed())
                SendMessage(hwnd, l.start_over, 0, 0);
            else
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            // Without symbols no row is built, and the default procedure takes care of the update
            // region.
            if (!(g_dbg.wStopFlags & HAVE_SYMBOLS)) break;
            if (!paint_rows(l, hwnd)) SendMessage(hwnd, l.start_over, 0, 0);
            return 0;
        case WM_LBUTTONDBLCLK:
            double_click(l, hwnd, wParam, static_cast<std::int16_t>(HIWORD(lParam)));
            return 0;
        case WM_RBUTTONDBLCLK:
            // A right double click acts as a left one with Shift, whatever keys are down.
            double_click(l, hwnd, MK_SHIFT, static_cast<std::int16_t>(HIWORD(lParam)));
            return 0;
        case WM_CLOSE:
            EnableMenuItem(g_dbg.hmenuDebugger, l.view_command, MF_ENABLED);
            l.handle = 0;
            break;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

// Fetches the call chain again. If no block comes back, the list stays empty and the status field
// keeps its text.
void refresh_calls() {
    g_calls.clear();
    WORD total = 0;
    const HGLOBAL h = GetCallChainNames(&total);
    if (!h) return;
    const std::string names = block_bytes(h).substr(0, total);
    GlobalFree(h);
    for (std::size_t at = 0; at < names.size();) {
        // Each name follows a byte with its length: 4 M A I N 3 S U B gives MAIN and SUB. The cast
        // keeps lengths above 127 from turning negative.
        const std::size_t n = static_cast<std::uint8_t>(names[at]);
        // An entry that would run past the end of the data stops the reading, and the names before
        // it are kept.
        if (at + 1 + n > names.size()) break;
        g_calls.push_back(names.substr(at + 1, n));
        at += n + 1;
    }
    SetStatusText(FIELD_CALL, g_calls.empty() ? g_dbg.lpProcName : g_calls.front().c_str());
}

int call_rows() {
    return static_cast<int>(g_calls.size());
}

void paint_calls(HWND hwnd) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    const auto [from, to] = g_calls_view.rows_to_paint(ps.rcPaint, call_rows());
    for (int row = from; row < to; ++row) {
        const std::string& name = g_calls[static_cast<std::size_t>(row)];
        TextOut(dc, g_calls_view.text_x(), g_calls_view.row_y(row), name.c_str(),
                static_cast<int>(name.size()));
        if (row == 0) SetStatusText(FIELD_CALL, name.c_str());
    }
    EndPaint(hwnd, &ps);
}

// Shows the source of the procedure at the caret through the pending request. It only beeps if
// another request is still waiting or there are no calls.
void show_caller() {
    const int row = g_calls_view.caret_row();
    if (g_dbg.nPending != PENDING_NONE || g_calls.empty() || row > call_rows()) {
        MessageBeep(0);
        return;
    }
    // A caret just below the last name counts as the last name: with 3 names, caret row 3 becomes
    // index 2.
    const std::string& name = g_calls[static_cast<std::size_t>(std::min(row, call_rows() - 1))];
    std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", name.c_str());
    g_dbg.nPending = PENDING_RECORD;
    if (g_dbg.hwndSource)
        SendMessage(g_dbg.hwndSource, kShowPending, 0, 1);
    else
        SendMessage(g_dbg.hwndFrame, WM_COMMAND, 550, 0);
    // SendMessage returns only after the receiver has finished, so the request can be withdrawn
    // here.
    g_dbg.nPending = PENDING_NONE;
    g_dbg.lpPending[0] = 0;
    // The handle is tested again, because the frame's command above may have changed it.
    if (g_dbg.hwndSource) SetFocus(g_dbg.hwndSource);
}

}  // namespace

// Returns the live list, not a copy: the next refresh or closing the window replaces its contents.
const std::vector<std::string>& CallStackNames() {
    return g_calls;
}

LRESULT LOCALVARWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return variable_proc(g_locals, hwnd, msg, wParam, lParam);
}

LRESULT GLOBVARWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return variable_proc(g_globals, hwnd, msg, wParam, lParam);
}

LRESULT CALLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        if (g_dbg.hwndCallStack == hwnd) g_dbg.hwndCallStack = 0;
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
    }
    if (!(g_dbg.wStopFlags & STOPPED)) return DefMDIChildProc(hwnd, msg, wParam, lParam);
    if (view_message(g_calls_view, hwnd, msg, wParam, lParam, call_rows())) return 0;
    switch (msg) {
        case WM_CREATE:
            g_calls_view.measure(hwnd);
            refresh_calls();
            EnableMenuItem(g_dbg.hmenuDebugger, 556, MF_GRAYED);
            break;
        case kRefreshCalls:
            // The names are fetched before set_rows, which needs the new count for the scroll
            // range.
            refresh_calls();
            g_calls_view.set_rows(hwnd, call_rows());
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            paint_calls(hwnd);
            return 0;
        case WM_LBUTTONDBLCLK:
            show_caller();
            return 0;
        case WM_CLOSE:
            EnableMenuItem(g_dbg.hmenuDebugger, 556, MF_ENABLED);
            // Empties the list, so that CallStackNames gives no outdated names once the window is
            // closed.
            g_calls.clear();
            g_dbg.hwndCallStack = 0;
            break;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace hlv
