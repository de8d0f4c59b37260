// The dialog item helpers: items by id, their texts, numbers and checks.
#include <cstdio>

#include "../controls/control_util.h"
#include "win/dialogs.h"

namespace win {

// Finds a dialog's controls by id and reads or sets their text, number or check state. The other
// helpers reach the control through GetDlgItem, which takes the first direct child with the id, so
// of two equal ids the earlier one answers. With no such control the setters do nothing and the
// getters return 0.
HWND GetDlgItem(HWND dlg, int id) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) == id) return c;
    return 0;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text) {
    if (const HWND c = GetDlgItem(dlg, id)) SetWindowText(c, text);
}

int GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size) {
    const HWND c = GetDlgItem(dlg, id);
    if (!c) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(c, buffer, size);
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
    char buf[16];
    // The signed form reads the low 16 bits, so 0xFFFF is written as -1.
    if (is_signed)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
    else
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dlg, id, buf);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed) {
    // Set to FALSE first, so that the early returns report failure and the caller can tell them
    // from a real 0.
    if (translated) *translated = FALSE;
    const HWND c = GetDlgItem(dlg, id);
    if (!c) return 0;
    const std::string t = controls::window_text(c);
    // Blanks before and after; a sign only when signed; 16 bits.
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (is_signed && i < t.size() && t[i] == '-') negative = true, ++i;
    if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return 0;
    long v = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        v = v * 10 + (t[i] - '0');
        // Tested after each digit, so a long row of digits cannot overflow v.
        if (v > 65535) return 0;
        ++i;
    }
    while (i < t.size() && t[i] == ' ') ++i;
    if (i != t.size()) return 0;
    if (negative) v = -v;
    // 40000 passes as unsigned but not as signed, and -32768 is the lowest signed value.
    if (is_signed ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

void CheckDlgButton(HWND dlg, int id, UINT check) {
    SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dlg, int first, int last, int check) {
    // A check outside first to last clears the whole range.
    for (int id = first; id <= last; ++id)
        if (GetDlgItem(dlg, id)) SendDlgItemMessage(dlg, id, BM_SETCHECK, id == check ? 1 : 0, 0);
}

}  // namespace win
