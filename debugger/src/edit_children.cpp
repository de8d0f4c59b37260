// An edit control filling the child; the frame command that opened the child
// is grayed while it is open.
#include "edit_children.h"

#include "debug_state.h"
#include "win/control_constants.h"
#include "win/mdi.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace hlv {

namespace {

using namespace win;

// Runs MDI child windows that each hold one multi-line edit control. The window procedures differ
// only in the menu command they pass to edit_child, which grays it on creation and enables it
// again on WM_CLOSE. The edit handle and the modified flag live in the window's own extra words,
// so the window class must reserve at least eight bytes.
constexpr int kEditId = 1000;
// Window words: the edit control, its modified flag, and two words the
// children keep as they were made.
constexpr int kWordEdit = 0, kWordModified = 2, kWordSpare = 4, kWordFlag = 6;

LRESULT edit_child(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT command) {
    // While the debugger is not stopped, messages get default handling only. Creation and
    // destruction still pass, since the edit control must be made and the handles in g_dbg
    // cleared.
    if (!(g_dbg.wStopFlags & STOPPED) && msg != WM_CREATE && msg != WM_DESTROY)
        return DefMDIChildProc(hwnd, msg, wParam, lParam);
    // Zero until WM_CREATE has stored the handle, hence the tests of edit below.
    const HWND edit = GetWindowWord(hwnd, kWordEdit);
    switch (msg) {
        case WM_CREATE: {
            RECT r{};
            GetClientRect(hwnd, &r);
            const HWND e = CreateWindow("Edit", "",
                                        WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL |
                                            ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                                        0, 0, r.right, r.bottom, hwnd, static_cast<HMENU>(kEditId),
                                        g_dbg.hInstance, nullptr);
            SetWindowWord(hwnd, kWordEdit, e);
            SetWindowWord(hwnd, kWordModified, 0);
            SetWindowWord(hwnd, kWordSpare, 0);
            SetWindowWord(hwnd, kWordFlag, 1);
            SetFocus(e);
            EnableMenuItem(g_dbg.hmenuDebugger, command, MF_GRAYED);
            break;
        }
        case WM_SIZE:
            if (edit) MoveWindow(edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            break;
        case WM_SETFOCUS:
            // The frame window takes no typing itself, so the focus goes on to the edit control.
            if (edit) SetFocus(edit);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kEditId) {
                if (HIWORD(lParam) == EN_CHANGE) SetWindowWord(hwnd, kWordModified, 1);
                if (HIWORD(lParam) == EN_ERRSPACE) MessageBeep(0);
                return 0;
            }
            break;
        case WM_MDIACTIVATE:
            // wParam is nonzero when this child becomes active; on deactivation both handles are
            // cleared.
            g_dbg.hwndActive = wParam ? hwnd : 0;
            g_dbg.hwndActiveEdit = wParam ? edit : 0;
            break;
        case WM_CLOSE:
            EnableMenuItem(g_dbg.hmenuDebugger, command, MF_ENABLED);
            break;
        case WM_DESTROY:
            // Compared first, so that destroying an inactive child does not wipe the handles of
            // the active one.
            if (g_dbg.hwndActive == hwnd) g_dbg.hwndActive = g_dbg.hwndActiveEdit = 0;
            break;
        default:
            break;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT CMDWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return edit_child(hwnd, msg, wParam, lParam, 555);
}
LRESULT EXECWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return edit_child(hwnd, msg, wParam, lParam, 553);
}
LRESULT SPYWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return edit_child(hwnd, msg, wParam, lParam, 554);
}

}  // namespace hlv
