// The dialog keyboard: Tab and Shift+Tab through the tab stops, arrows through
// a group, mnemonics, Enter for the default button and Esc for Cancel.
#include <cctype>

#include "../controls/control_util.h"
#include "dialog_internal.h"
#include "win/dialogs.h"
#include "win/text.h"

namespace win::dialogs {
namespace {

// Works a dialog from the keyboard. IsDialogMessage asks the focused control through WM_GETDLGCODE
// which keys it wants for itself and acts on the others: Tab and the arrows search for the next
// control and focus it, Enter and Esc send WM_COMMAND through command, and characters look for a
// mnemonic and press its control. A message for the dialog that none of this uses is translated
// and dispatched here, so the caller must not dispatch it again after TRUE.
std::vector<HWND> children(HWND dlg) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// A control the keyboard can reach: shown and enabled itself (the dialog may
// not be shown yet while it is made).
bool usable(HWND c) {
    const DWORD st = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
    return (st & WS_VISIBLE) && !(st & WS_DISABLED);
}

DWORD style(HWND c) {
    return static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
}

// The control a mnemonic stands for, searching after the focus and round.
HWND control_for_mnemonic(HWND dlg, HWND focus, char key) {
    const std::vector<HWND> all = children(dlg);
    // Starting after the focus lets a repeated key step through controls that share a mnemonic.
    // With four children and the focus at index 2 the order is 3, 0, 1, 2.
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == focus) start = i + 1;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const HWND c = all[(start + k) % all.size()];
        if (!usable(c)) continue;
        const LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        // Other controls are passed over, because an ampersand in the text of an edit field, for
        // instance, is not a mnemonic.
        if (!(code & (DLGC_BUTTON | DLGC_STATIC)) && !controls::is_class(c, "Static")) continue;
        if (controls::is_class(c, "Static") && (style(c) & SS_NOPREFIX)) continue;
        if (text::mnemonic(controls::window_text(c)) == key) return c;
    }
    return 0;
}

// The focus moves before the click, so the control that loses it can react before the button's
// command arrives.
void press(HWND dlg, HWND control) {
    const LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    if (controls::is_class(control, "Static") || (code & DLGC_STATIC)) {
        // A label's mnemonic moves to the control after it.
        if (const HWND next = GetNextDlgTabItem(dlg, control, FALSE)) set_dialog_focus(dlg, next);
        return;
    }
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        set_dialog_focus(dlg, control);
        controls::click_button(control);
        return;
    }
    set_dialog_focus(dlg, control);
    controls::click_button(control);
}

// The id need not belong to a control: b is then 0 and the command still goes out, so Esc works in
// a dialog without a Cancel button. A disabled button refuses with a beep.
void command(HWND dlg, int id) {
    const HWND b = GetDlgItem(dlg, id);
    if (b && !IsWindowEnabled(b)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(b, BN_CLICKED));
}

}  // namespace
}  // namespace win::dialogs

namespace win {
using namespace dialogs;

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
    const std::vector<HWND> all = children(dlg);
    if (all.empty()) return 0;
    std::size_t at = all.size();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == control) at = i;
    const std::size_t n = all.size();
    for (std::size_t k = 1; k <= n; ++k) {
        // With n = 5 and at = 1, forwards tries 2, 3, 4, 0, 1 and backwards 0, 4, 3, 2, 1, the
        // start itself coming last. Adding n keeps the unsigned difference from going below zero.
        // When the control is not a direct child, the search runs from the first child or,
        // backwards, from the last.
        const std::size_t i =
            at == n ? (previous ? n - k : k - 1) : (previous ? (at + n - k) % n : (at + k) % n);
        const HWND c = all[i];
        if (usable(c) && (style(c) & WS_TABSTOP)) return c;
    }
    // No child is a usable tab stop, so the control given stays the answer if it lies in the
    // dialog.
    return control && IsChild(dlg, control) ? control : 0;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
    const std::vector<HWND> all = children(dlg);
    std::size_t at = 0;
    bool found = false;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == control) at = i, found = true;
    if (!found) return 0;
    // The group: from the item with WS_GROUP at or before the control to the
    // item before the next WS_GROUP.
    std::size_t first = at;
    while (first > 0 && !(style(all[first]) & WS_GROUP)) --first;
    // Starts one past the control, so that its own WS_GROUP is not taken for the start of the next
    // group.
    std::size_t last = at + 1;
    while (last < all.size() && !(style(all[last]) & WS_GROUP)) ++last;
    const std::size_t size = last - first;
    for (std::size_t k = 1; k < size; ++k) {
        // Wraps inside the group. With first = 3, size = 4 and at = 6, next is 3 + (3 + 1) % 4 = 3
        // and previous is 3 + (3 + 4 - 1) % 4 = 5.
        const std::size_t i =
            first + (previous ? (at - first + size - k) % size : (at - first + k) % size);
        if (usable(all[i])) return all[i];
    }
    return control;
}

BOOL IsDialogMessage(HWND dlg, MSG* msg) {
    if (!msg || !IsWindow(dlg)) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    const HWND focus = GetFocus();
    // The message goes along, so the control can answer for this very key. With the focus outside
    // the dialog the code is 0 and no key is held back.
    const LRESULT code =
        focus && IsChild(dlg, focus)
            ? SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg))
            : 0;
    if (msg->message == WM_KEYDOWN) {
        const bool all_keys = code & DLGC_WANTALLKEYS;
        switch (msg->wParam) {
            case VK_TAB:
                // The break leads to the dispatch at the end, so the control receives the key as
                // ordinary input.
                if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
                if (const HWND next = GetNextDlgTabItem(dlg, focus, GetKeyState(VK_SHIFT) < 0))
                    set_dialog_focus(dlg, next);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS) break;
                if (!focus) return TRUE;
                const HWND next =
                    GetNextDlgGroupItem(dlg, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                if (next && next != focus) {
                    set_dialog_focus(dlg, next);
                    // An auto radio button is checked as the focus comes to it.
                    if ((SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                        (style(next) & 0x0F) == BS_AUTORADIOBUTTON)
                        controls::click_button(next);
                }
                return TRUE;
            }
            case VK_RETURN: {
                if (all_keys) break;
                // A focused push button is pressed by Enter itself, ahead of the dialog's default
                // id.
                if (focus && (code & DLGC_DEFPUSHBUTTON)) {
                    command(dlg, GetDlgCtrlID(focus));
                    return TRUE;
                }
                if (focus && (code & DLGC_UNDEFPUSHBUTTON)) {
                    command(dlg, GetDlgCtrlID(focus));
                    return TRUE;
                }
                const LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
                // Without a default id the command is IDOK, whether or not such a button exists.
                command(dlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
                return TRUE;
            }
            case VK_ESCAPE:
                if (all_keys) break;
                command(dlg, IDCANCEL);
                return TRUE;
            default:
                break;
        }
    }
    if (msg->message == WM_CHAR || msg->message == WM_SYSCHAR) {
        // A control that wants characters keeps the plain ones, but WM_SYSCHAR still looks for a
        // mnemonic, so Alt with a letter works while the user types in an edit field.
        const bool wants = (code & DLGC_WANTCHARS) && msg->message == WM_CHAR;
        // Blanks and control characters are left out, so the space bar still reaches the focused
        // button.
        if (!wants && msg->wParam > ' ') {
            const char key = static_cast<char>(std::toupper(static_cast<int>(msg->wParam)));
            if (const HWND c = control_for_mnemonic(dlg, focus, key)) {
                press(dlg, c);
                return TRUE;
            }
            // A plain character that matches nothing ends here with a beep, while WM_SYSCHAR goes
            // on to the dispatch, where it can still open a menu.
            if (msg->message == WM_CHAR && !(code & DLGC_WANTCHARS)) {
                MessageBeep(0);
                return TRUE;
            }
        }
    }
    // Translating a key press posts the WM_CHAR or WM_SYSCHAR that the mnemonic search above waits
    // for.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

}  // namespace win
