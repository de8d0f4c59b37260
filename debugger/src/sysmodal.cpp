// System modal mode.
#include "sysmodal.h"

#include "assert_failed.h"
#include "win/atoms.h"
#include "win/messages.h"
#include "win/window.h"

namespace hlv {

namespace {
// Takes the rest of the desktop out of reach while one frame stays usable, then puts it back.
// Entering records the frame and its instance, adds an atom for the property name, subclasses the
// desktop and then the frame, and last walks the top-level windows to disable them. Leaving
// restores both window procedures, walks the windows again, drops the atom and clears the state.
// Both subclass procedures forward through the saved pointers, so that state must last from a
// successful entry to the matching leave.
constexpr char kEnabledProp[] = "HVT_ENABLED";
// Both values are non-zero, so neither can be confused with the 0 that RemoveProp returns for a
// window without the property.
constexpr win::WORD kWasEnabled = 0x1001, kWasDisabled = 0x1000;

win::HINSTANCE g_instance = 0;
win::HWND g_main = 0;
win::WNDPROC g_desktop_proc = nullptr, g_main_proc = nullptr;
bool g_leaving = false;
win::ATOM g_atom = 0;

win::BOOL enum_func(win::HWND hwnd, win::LPARAM flag) {
    // Windows of the debugger's own instance are skipped in both passes; returning TRUE keeps the
    // enumeration going.
    if (static_cast<win::HINSTANCE>(win::GetWindowWord(hwnd, win::GWW_HINSTANCE)) == g_instance)
        return win::TRUE;
    if (flag == 0) {
        const bool enabled = win::IsWindowEnabled(hwnd);
        // A window is disabled only once its mark is stored, since without the mark the second
        // pass would never enable it again.
        if (win::SetProp(hwnd, kEnabledProp, enabled ? kWasEnabled : kWasDisabled) && enabled)
            win::EnableWindow(hwnd, win::FALSE);
    } else {
        const win::HANDLE was = win::RemoveProp(hwnd, kEnabledProp);
        // Windows that were disabled beforehand, or that appeared after entry and carry no mark,
        // stay as they are.
        if (was == kWasEnabled) win::EnableWindow(hwnd, win::TRUE);
    }
    return win::TRUE;
}

void clear_state() {
    g_instance = 0;
    g_main = 0;
    g_desktop_proc = g_main_proc = nullptr;
    g_atom = 0;
}
}  // namespace

int EnterSystemModal(win::HWND frame) {
    g_instance = static_cast<win::HINSTANCE>(win::GetWindowWord(frame, win::GWW_HINSTANCE));
    g_main = frame;
    g_leaving = false;
    g_atom = win::GlobalAddAtom(kEnabledProp);
    if (!g_atom) {
        clear_state();
        return 0;
    }
    // A desktop without a window of its own has no double-click to swallow.
    const win::HWND desktop = win::GetDesktopWindow();
    // With no desktop window our own procedure serves as a non-null placeholder: it passes the
    // check below, and DESKTOPWNDSUBCLASSPROC recognizes it and returns 0 instead of calling
    // itself.
    g_desktop_proc =
        desktop ? win::WndProcFromLong(win::SetWindowLong(
                      desktop, win::GWL_WNDPROC, win::LongFromWndProc(DESKTOPWNDSUBCLASSPROC)))
                : DESKTOPWNDSUBCLASSPROC;
    if (!g_desktop_proc) {
        win::GlobalDeleteAtom(g_atom);
        clear_state();
        return 0;
    }
    g_main_proc = win::WndProcFromLong(
        win::SetWindowLong(frame, win::GWL_WNDPROC, win::LongFromWndProc(MAINAPPWNDPROC)));
    if (!g_main_proc) {
        if (desktop)
            win::SetWindowLong(desktop, win::GWL_WNDPROC, win::LongFromWndProc(g_desktop_proc));
        win::GlobalDeleteAtom(g_atom);
        clear_state();
        return 0;
    }
    // Comes after every step that can fail, so the failure paths above have no windows to enable
    // again.
    win::EnumWindows(enum_func, 0);
    win::InvalidateRect(frame, nullptr, win::TRUE);
    return 1;
}

void LeaveSystemModal(win::HWND frame) {
    // Set ahead of the checks, so MAINAPPWNDPROC stops filtering even if one of them returns
    // early.
    g_leaving = true;
    if (!(g_desktop_proc && g_main_proc)) {
        AssertFailed("( gfpOrigDesktopWndProc != NULL ) && ( gfpOrigMainAppWndProc != NULL )",
                     "sysmodal", 104);
        return;
    }
    if (frame != g_main) {
        AssertFailed("hWnd == ghMainWnd", "sysmodal", 105);
        return;
    }
    if (const win::HWND desktop = win::GetDesktopWindow())
        win::SetWindowLong(desktop, win::GWL_WNDPROC, win::LongFromWndProc(g_desktop_proc));
    win::SetWindowLong(frame, win::GWL_WNDPROC, win::LongFromWndProc(g_main_proc));
    // Needs g_instance to tell our own windows apart, so it must run before clear_state.
    win::EnumWindows(enum_func, 1);
    // GlobalDeleteAtom returns 0 on success. The result is kept so that the assertion comes only
    // after the state is cleared and the frame invalidated.
    const bool deleted = win::GlobalDeleteAtom(g_atom) == 0;
    clear_state();
    win::InvalidateRect(frame, nullptr, win::TRUE);
    if (!deleted) AssertFailed("bAtomDeletedOk", "sysmodal", 121);
}

win::LRESULT DESKTOPWNDSUBCLASSPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    if (msg == win::WM_LBUTTONDBLCLK || g_desktop_proc == DESKTOPWNDSUBCLASSPROC) return 0;
    return win::CallWindowProc(g_desktop_proc, hwnd, msg, wParam, lParam);
}

win::LRESULT MAINAPPWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_SYSCOMMAND && !g_leaving) {
        // Windows uses the low four bits of a system command internally, so they are masked off
        // before comparing: 0xF022 becomes 0xF020, SC_MINIMIZE.
        const win::WPARAM cmd = wParam & 0xFFF0;
        if (cmd == win::SC_MINIMIZE || cmd == win::SC_NEXTWINDOW || cmd == win::SC_PREVWINDOW ||
            cmd == win::SC_TASKLIST)
            return 0;
    }
    return win::CallWindowProc(g_main_proc, hwnd, msg, wParam, lParam);
}

}  // namespace hlv
