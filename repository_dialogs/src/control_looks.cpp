// What the dialogs do to single controls.
#include "control_looks.h"

#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

// The edit's own procedure is kept in two properties of the edit (its low and
// high word) while the subclass is on.
constexpr char kOwnProcLow[] = "VOPL", kOwnProcHigh[] = "VOPH";

// Messages listed here never reach the edit, so clicks and ordinary typing have no effect;
// painting, text setting and focus messages still pass.
bool swallowed(win::UINT msg) {
    return msg == win::WM_SETCURSOR || msg == win::WM_KEYDOWN || msg == win::WM_KEYUP ||
           msg == win::WM_CHAR || msg == win::WM_LBUTTONDOWN;
}

}  // namespace

// The final 1 asks each control to redraw at once. A stock font is shared and needs no deleting.
void use_ansi_font(win::HWND dialog, std::initializer_list<int> ids) {
    const auto font = static_cast<win::WPARAM>(win::GetStockObject(win::ANSI_VAR_FONT));
    for (int id : ids) win::SendDlgItemMessage(dialog, id, win::WM_SETFONT, font, 1);
}

void enable_controls(win::HWND dialog, std::initializer_list<int> ids, bool enable) {
    for (int id : ids)
        win::EnableWindow(win::GetDlgItem(dialog, id), enable ? win::TRUE : win::FALSE);
}

win::LRESULT view_only_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (swallowed(msg)) return 0;
    // A property holds 16 bits here, so the 32-bit procedure value is joined from two halves, low
    // word first.
    const auto own = static_cast<win::LONG>(
        win::MAKELONG(win::GetProp(hwnd, kOwnProcLow), win::GetProp(hwnd, kOwnProcHigh)));
    return win::CallWindowProc(own, hwnd, msg, wParam, lParam);
}

void make_view_only(win::HWND control, win::WNDPROC subclass) {
    const win::LONG mine = win::LongFromWndProc(subclass);
    // Subclassing twice would store the subclass as the edit's own procedure, and view_only_proc
    // would then call itself without end.
    if (!control || win::GetWindowLong(control, win::GWL_WNDPROC) == mine) return;
    const win::LONG own = win::GetWindowLong(control, win::GWL_WNDPROC);
    // Both halves must be stored before the procedure is exchanged, since the next message already
    // reads them.
    win::SetProp(control, kOwnProcLow, win::LOWORD(own));
    win::SetProp(control, kOwnProcHigh, win::HIWORD(own));
    win::SetWindowLong(control, win::GWL_WNDPROC, mine);
}

void end_view_only(win::HWND control) {
    if (!control || !win::IsWindow(control)) return;
    // RemoveProp returns the value and deletes it. Two zeros mean that no subclass is on, so a
    // second call leaves the procedure alone.
    const win::WORD low = win::RemoveProp(control, kOwnProcLow);
    const win::WORD high = win::RemoveProp(control, kOwnProcHigh);
    if (low || high)
        win::SetWindowLong(control, win::GWL_WNDPROC,
                           static_cast<win::LONG>(win::MAKELONG(low, high)));
}

}  // namespace entboxes
