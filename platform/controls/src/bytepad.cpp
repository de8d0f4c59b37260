// BYTEPAD: the value editor dialog, an edit field with OK and Cancel.
#include "controls/bytepad.h"

#include <cstring>
#include <string>
#include <vector>

#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window_constants.h"

namespace {

using namespace win;

constexpr int kEditId = 1151;

// The value being edited (one editor is open at a time: it is modal).
std::string* g_value = nullptr;

// Reads and writes the value through g_value, so that must be set before the dialog starts. Ends
// with 1 for OK and 0 for Cancel, which BYTEPADEDITDATA tells apart.
BOOL editor_proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            SetDlgItemText(dlg, kEditId, g_value->c_str());
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                // The field gives at most 9999 characters here, as the closing zero takes the last
                // byte.
                std::vector<char> text(10000, 0);
                GetDlgItemText(dlg, kEditId, text.data(), static_cast<int>(text.size()));
                *g_value = text.data();
                EndDialog(dlg, 1);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(dlg, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// Built on the first call and kept, since the layout is the same for each edit.
const std::vector<BYTE>& editor_template() {
    static const std::vector<BYTE> bytes = dialogs::dialog_template_bytes(dialogs::Template{
        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
        20,
        20,
        220,
        80,
        "Modify Variable",
        {{"Edit", "", kEditId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 6, 208, 40},
         {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 58, 50, 14},
         {"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 120, 58, 50, 14}}});
    return bytes;
}

}  // namespace

extern "C" {

BOOL BYTEPADEDITDATA(HWND owner, const void* data, WORD length, HGLOBAL* out, WORD* out_length,
                     const char* template_name) {
    (void)template_name;
    // A g_value that is already set means an editor is open, so a nested call is refused with its
    // outputs untouched.
    if (!out || !out_length || g_value) return FALSE;
    *out = 0;
    *out_length = 0;
    // Null data gives an empty value, whatever the length says.
    std::string value(static_cast<const char*>(data ? data : ""), data ? length : 0);
    const std::string before = value;
    // Points at a local variable, so it is cleared again as soon as the modal loop returns.
    g_value = &value;
    const std::vector<BYTE>& t = editor_template();
    const HGLOBAL tmpl = new_bytes_block(t, GMEM_MOVEABLE);
    int r = 0;
    if (tmpl) {
        r = DialogBoxIndirectParam(0, tmpl, owner, editor_proc, 0);
        GlobalFree(tmpl);
    }
    g_value = nullptr;
    // Cancel, a dialog that could not be made and a text left as it was all end here, with *out
    // and *out_length at 0.
    if (r != 1 || value == before) return FALSE;
    const HGLOBAL h = new_text_block(value);
    if (!h) return FALSE;
    *out = h;
    *out_length = static_cast<WORD>(value.size());
    return TRUE;
}
}
