// The Set Data Type, Column Description and Native Name dialogs.
#include "column_small_dialogs.h"

#include <cstring>
#include <vector>

#include "column_checks.h"
#include "column_items.h"
#include "columns.h"
#include "common/divirude.h"
#include "dialog_items.h"
#include "dialog_templates.h"
#include "dictionary_lists.h"
#include "module_state.h"
#include "small_dialogs.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/text.h"
#include "win/window.h"

namespace dictkit {

namespace {

// Runs three modal dialogs that edit one value of a column each. A run function passes its record
// or text cell as the dialog's start parameter; for the data type and native name, WM_INITDIALOG
// puts that pointer in a function static, the OK branch works through it and WM_DESTROY clears it.
// The description dialog hands its static cell to the shared text dialog procedure instead.
// Accepting a value ends a dialog with 1 and Cancel ends it with 0, while a refused value leaves
// it open.
constexpr std::size_t kDataTypesBuffer = 8192;
constexpr int kLongestNativeName = 35;

// The pointers of the open dialogs (each modal, one at a time).
SetDataTypeRec*& data_type_rec() {
    static SetDataTypeRec* rec = nullptr;
    return rec;
}
char**& description_text() {
    static char** text = nullptr;
    return text;
}
tagSETFOREIGNCOLAME*& native_name_rec() {
    static tagSETFOREIGNCOLAME* rec = nullptr;
    return rec;
}

// Replaces the text of a common-library block by a copy of another.
void replace_text(char** cell, const std::string& text) {
    // The old block is released first, so text must not point into it; a std::string holds its own
    // copy. A null cell simply receives the new block.
    if (*cell) QVCFREE(*cell);
    *cell = QVCDUPSTRING(text.c_str());
}

// Asks for the types with CR between rows and tab between fields, the form data_type_names splits,
// and adds each name to the combo box.
void fill_data_types(win::HWND dialog, HDICTITEM item) {
    HDICT dict = 0;
    // The item is locked just long enough to copy its dictionary handle, so it is not held during
    // the engine call.
    if (win::GlobalLocked<ColumnRec> c(item); c) dict = c->dict;
    std::vector<char> buffer(kDataTypesBuffer);
    const win::DWORD size =
        data_types(dict, buffer.data(), static_cast<win::DWORD>(buffer.size()), "\r", "\t");
    // A zero size or one larger than the buffer leaves the list empty rather than showing a
    // partial answer; the user can still type a type.
    if (size == 0 || size > buffer.size()) return;
    for (const std::string& type :
         data_type_names(std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size()))))
        win::SendDlgItemMessage(dialog, kDataTypeCombo, win::CB_ADDSTRING, 0,
                                reinterpret_cast<win::LPARAM>(type.c_str()));
}

// The typed text is upper-cased, checked for marks and handed to update_item, which decides
// whether the type is valid. The dialog closes only when the item took it; otherwise the message
// appears and the user can correct the entry.
void choose_data_type(win::HWND dialog) {
    SetDataTypeRec* rec = data_type_rec();
    const std::string type = win::text::upper(item_text(dialog, kDataTypeCombo));
    if (!rec || refused_marks(dialog, kDataTypeCombo, type)) return;
    QVCBEGINWAIT(dialog);
    const bool taken = update_item(rec->item, type.c_str()) != 0;
    QVCENDWAIT();
    if (taken)
        win::EndDialog(dialog, 1);
    else
        win::MessageBox(dialog, "Invalid data type", "Set Data Type", win::MB_ICONEXCLAMATION);
}

}  // namespace

// Walks the answer line by line and keeps the text before the first tab, or the whole line when it
// has none. Lines with an empty first field are skipped: "A\tB\r\rC" gives "A" and "C".
std::vector<std::string> data_type_names(std::string_view answer) {
    std::vector<std::string> names;
    for (std::size_t start = 0; start < answer.size();) {
        std::size_t end = answer.find('\r', start);
        if (end == std::string_view::npos) end = answer.size();
        const std::string_view line = answer.substr(start, end - start);
        const std::string_view type = line.substr(0, line.find('\t'));
        if (!type.empty()) names.emplace_back(type);
        // Steps over the CR. After the last line end is the answer's size, so start passes it and
        // the loop ends.
        start = end + 1;
    }
    return names;
}

win::BOOL set_data_type_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG: {
            data_type_rec() = reinterpret_cast<SetDataTypeRec*>(lParam);
            SetDataTypeRec* rec = data_type_rec();
            QVCBEGINWAIT(dialog);
            win::SendDlgItemMessage(dialog, kDataTypeCombo, win::CB_RESETCONTENT, 0, 0);
            if (rec) fill_data_types(dialog, rec->item);
            QVCENDWAIT();
            // Set after the list is filled, so the column's present type shows whether or not the
            // engine listed it.
            win::SetDlgItemText(dialog, kDataTypeCombo, rec && rec->current ? rec->current : "");
            QVCCENTERDIALOG(dialog, 0);
            return 1;
        }
        case win::WM_COMMAND:
            // A double click on a list entry counts as OK. The notification code is in the high
            // word of lParam, and wParam is the bare control id.
            if (wParam == win::IDOK ||
                (wParam == kDataTypeCombo && win::HIWORD(lParam) == win::CBN_DBLCLK)) {
                choose_data_type(dialog);
                return 1;
            }
            if (wParam == win::IDCANCEL) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            return 0;
        case win::WM_DESTROY:
            // The record lives on the stack of run_set_data_type, so the pointer must not outlast
            // the dialog.
            data_type_rec() = nullptr;
            return 0;
        default:
            return 0;
    }
}

win::WORD run_set_data_type(win::HWND owner, HDICTITEM item, const char* current) {
    if (!item) return 0;
    // A local record is enough because the dialog is modal: run_dialog returns after it has
    // closed.
    SetDataTypeRec rec{item, current};
    return run_dialog(owner, "SetDataType", set_data_type_proc,
                      reinterpret_cast<win::LPARAM>(&rec));
}

win::BOOL description_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                           win::LPARAM lParam) {
    return text_dialog_proc(dialog, msg, wParam, lParam, description_text(), kDescriptionText);
}

win::WORD run_description(win::HWND owner, char** text) {
    return run_text_dialog(owner, "SetDescription", description_proc, text);
}

// Edits the text in the caller's cell, rec->name. OK reads the field, refuses marks, and lets
// CheckForeignColumnName judge the name against the table type before the dialog may close.
win::BOOL native_name_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                           win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG: {
            native_name_rec() = reinterpret_cast<tagSETFOREIGNCOLAME*>(lParam);
            tagSETFOREIGNCOLAME* rec = native_name_rec();
            // This limits what the user can type, not text set by the program, so the OK branch
            // passes the same limit when it reads the field.
            win::SendDlgItemMessage(dialog, kNativeNameText, win::EM_LIMITTEXT, kLongestNativeName,
                                    0);
            win::SetDlgItemText(dialog, kNativeNameText,
                                rec && rec->name && *rec->name ? *rec->name : "");
            QVCCENTERDIALOG(dialog, 0);
            return 1;
        }
        case win::WM_COMMAND:
            if (wParam == win::IDOK) {
                tagSETFOREIGNCOLAME* rec = native_name_rec();
                std::string name = item_text(dialog, kNativeNameText, kLongestNativeName);
                // Returning 1 without EndDialog marks the message as handled and keeps the dialog
                // open.
                if (!rec || !rec->name || refused_marks(dialog, kNativeNameText, name)) return 1;
                replace_text(rec->name, name);
                if (!CheckForeignColumnName(dialog, rec->table_type ? rec->table_type : "", name)) {
                    // The focus goes back to the field so that the name can be corrected at once.
                    win::SetFocus(win::GetDlgItem(dialog, kNativeNameText));
                    return 1;
                }
                replace_text(rec->name, name);
                win::EndDialog(dialog, 1);
                return 1;
            }
            if (wParam == win::IDCANCEL) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            return 0;
        case win::WM_DESTROY:
            native_name_rec() = nullptr;
            return 0;
        default:
            return 0;
    }
}

win::WORD run_native_name(win::HWND owner, tagSETFOREIGNCOLAME* name) {
    if (!name) return 0;
    return run_dialog(owner, "SETNATIVENAME", native_name_proc,
                      reinterpret_cast<win::LPARAM>(name));
}

}  // namespace dictkit
