// The variable and call stack children of the debugger's frame.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "breakpoints.h"
#include "controls/bytepad.h"
#include "debug_state.h"
#include "debugger_dialogs.h"
#include "hlvapi.h"
#include "source_cache.h"
#include "status_bars.h"
#include "symbol_table.h"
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
#include "win/resources.h"
#include "win/window.h"

namespace hlv {

namespace {

using namespace win;

constexpr UINT kRefreshVars = 1030, kShowPending = 1032, kRefreshCalls = 1033;

std::vector<std::string> g_calls;

int line_height(HWND hwnd) {
    const HDC dc = GetDC(hwnd);
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    const int h = tm.tmHeight + tm.tmExternalLeading;
    return h > 0 ? h : 16;
}

void paint_rows(HWND hwnd, win::WORD (*count)(), const char* (*text)(win::WORD, int*)) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    const int lh = line_height(hwnd);
    for (win::WORD row = 0; row < count(); ++row) {
        int changed = 0;
        const char* line = text(row, &changed);
        TextOut(dc, 0, row * lh, line, GetRowTextLength());
    }
    EndPaint(hwnd, &ps);
}

using RowValue = int (*)(win::WORD, tagVARREFREC*, HGLOBAL*, win::WORD*);

// F5, F7 and F8 without Shift or Ctrl: Go, Go to Cursor, Trace Into.
bool KeyCommand(int vkey) {
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0) return false;
    const UINT cmd = vkey == VK_F5 ? 300 : vkey == VK_F7 ? 301 : vkey == VK_F8 ? 302 : 0;
    if (!cmd) return false;
    PostMessage(g_dbg.hwndFrame, WM_COMMAND, static_cast<WPARAM>(cmd), 0);
    return true;
}

// Ctrl double-click: the value edited as bytes and written through the engine.
bool edit_value(HWND hwnd, RowValue value, win::WORD row) {
    tagVARREFREC ref;
    HGLOBAL old = 0;
    win::WORD length = 0;
    const int kind = value(row, &ref, &old, &length);
    if (kind == 0) {
        MessageBeep(0);
        return false;
    }
    std::string bytes;
    if (kind == 2 && old) bytes = block_bytes(old).substr(0, length);
    if (old) GlobalFree(old);
    HGLOBAL edited = 0;
    win::WORD edited_length = 0;
    if (!BYTEPADEDITDATA(hwnd, bytes.data(), static_cast<win::WORD>(bytes.size()), &edited,
                         &edited_length, "ModifyVariable"))
        return false;
    if (const GlobalLocked<std::uint8_t> value(edited); value)
        ReplaceVariable(&ref, 0xFFFF, 0xFFFF, 0xFFFF, value.get(),
                        static_cast<win::WORD>(std::min<DWORD>(edited_length, value.size())));
    GlobalFree(edited);
    return true;
}

LRESULT variable_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, HWND& handle,
                      win::WORD (*count)(), const char* (*text)(win::WORD, int*),
                      int (*open)(win::WORD), int (*move)(win::WORD), RowValue value) {
    switch (msg) {
        case kRefreshVars:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            if (!(g_dbg.wStopFlags & STOPPED)) break;
            paint_rows(hwnd, count, text);
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK: {
            if (!(g_dbg.wStopFlags & STOPPED)) break;
            const auto row = static_cast<win::WORD>(HIWORD(lParam) / line_height(hwnd));
            if (row >= count()) {
                MessageBeep(0);
                return 0;
            }
            bool changed = false;
            if (msg == WM_RBUTTONDBLCLK || (wParam & MK_SHIFT))
                changed = move(row) != 0;
            else if (wParam & MK_CONTROL)
                changed = edit_value(hwnd, value, row);
            else
                changed = open(row) != 0;
            if (changed) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case WM_KEYUP:
            if (!(g_dbg.wStopFlags & STOPPED)) break;
            KeyCommand(static_cast<int>(wParam));
            return 0;
        case WM_MDIACTIVATE:
            g_dbg.hwndActive = wParam ? hwnd : 0;
            break;
        case WM_DESTROY:
            handle = 0;
            break;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

void refresh_calls() {
    g_calls.clear();
    win::WORD total = 0;
    const HGLOBAL h = GetCallChainNames(&total);
    if (!h) return;
    const std::string names = block_bytes(h).substr(0, total);
    GlobalFree(h);
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t n = static_cast<std::uint8_t>(names[at]);
        if (at + 1 + n > names.size()) break;
        g_calls.push_back(names.substr(at + 1, n));
        at += n + 1;
    }
    SetStatusText(FIELD_CALL, g_calls.empty() ? g_dbg.lpProcName : g_calls.front().c_str());
}

}  // namespace

const std::vector<std::string>& CallStackNames() {
    return g_calls;
}

LRESULT LOCALVARWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return variable_proc(hwnd, msg, wParam, lParam, g_dbg.hwndLocals, GetLocalRowCount,
                         GetLocalRowText, OpenLocalRow, MoveLocalRowToTop, GetLocalRowValue);
}

LRESULT GLOBVARWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return variable_proc(hwnd, msg, wParam, lParam, g_dbg.hwndGlobals, GetGlobalRowCount,
                         GetGlobalRowText, OpenGlobalRow, MoveGlobalRowToTop, GetGlobalRowValue);
}

LRESULT CALLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            refresh_calls();
            break;
        case kRefreshCalls:
            refresh_calls();
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT: {
            if (!(g_dbg.wStopFlags & STOPPED)) break;
            PAINTSTRUCT ps{};
            const HDC dc = BeginPaint(hwnd, &ps);
            const int lh = line_height(hwnd);
            for (std::size_t i = 0; i < g_calls.size(); ++i)
                TextOut(dc, 0, static_cast<int>(i) * lh, g_calls[i].c_str(),
                        static_cast<int>(g_calls[i].size()));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            const std::size_t row = static_cast<std::size_t>(HIWORD(lParam) / line_height(hwnd));
            if (g_dbg.nPending != PENDING_NONE || g_calls.empty() || row > g_calls.size()) {
                MessageBeep(0);
                return 0;
            }
            const std::string& name = g_calls[std::min(row, g_calls.size() - 1)];
            std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", name.c_str());
            g_dbg.nPending = PENDING_RECORD;
            if (g_dbg.hwndSource)
                SendMessage(g_dbg.hwndSource, kShowPending, 0, 1);
            else
                SendMessage(g_dbg.hwndFrame, WM_COMMAND, 550, 0);
            g_dbg.nPending = PENDING_NONE;
            g_dbg.lpPending[0] = 0;
            if (g_dbg.hwndSource) SetFocus(g_dbg.hwndSource);
            return 0;
        }
        case WM_MDIACTIVATE:
            g_dbg.hwndActive = wParam ? hwnd : 0;
            break;
        case WM_DESTROY:
            g_dbg.hwndCallStack = 0;
            break;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace hlv
