// The Column Heading and Remove Relational Indexes dialogs, the data-type
// check, and the multi-line text conversions.
#include "small_dialogs.h"

#include <cstring>

#include "common/divirude.h"
#include "dialog_items.h"
#include "dialog_templates.h"
#include "engine_calls.h"
#include "module_state.h"
#include "qv/marks.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"

namespace dictkit {

namespace {

// The text pointer of the open Column Heading dialog.
char**& heading_text() {
    // Handed out by reference, so text_dialog_proc can set it on WM_INITDIALOG and clear it on
    // WM_DESTROY. The single slot allows one Column Heading dialog at a time.
    static char** text = nullptr;
    return text;
}

// Adds the items of a field-mark list, skipping empty ones; a null list adds nothing.
void fill_list(win::HWND list, const char* items) {
    if (!items) return;
    for (std::string_view item : qv::split(items, qv::FIELD_MARK)) {
        if (item.empty()) continue;
        // The split yields views with no ending zero of their own, so the message needs a
        // terminated copy.
        const std::string text(item);
        win::SendMessage(list, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(text.c_str()));
    }
}

}  // namespace

std::optional<std::string> LinesToValueMarks(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the full pair is converted: a CR LF b becomes a, one value mark, b, while a lone CR
        // or LF is copied as it is. The length test comes first, so a CR in last place reads
        // nothing past the end.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += qv::VALUE_MARK;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An empty text gives an empty string here, where LinesToValueMarks gives no value at all.
std::string ValueMarksToLines(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == qv::VALUE_MARK)
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

win::BOOL text_dialog_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam,
                           char**& cell, int edit) {
    switch (msg) {
        case win::WM_INITDIALOG:
            // Only this message carries the pointer, so it is kept in cell for the WM_COMMAND that
            // stores the text.
            cell = reinterpret_cast<char**>(lParam);
            win::SetDlgItemText(dialog, edit, cell && *cell ? *cell : "");
            QVCCENTERDIALOG(dialog, 0);
            return 1;
        case win::WM_COMMAND:
            if (wParam == win::IDOK) {
                const std::string typed = item_text(dialog, edit);
                if (refused_marks(dialog, edit, typed)) return 1;
                if (cell) {
                    // The copy is made before the old text is freed, so a failed copy leaves the
                    // caller's pointer and text as they were.
                    if (char* copy = QVCDUPSTRING(typed.c_str())) {
                        if (*cell) QVCFREE(*cell);
                        *cell = copy;
                    }
                }
                win::EndDialog(dialog, 1);
                return 1;
            }
            if (wParam == win::IDCANCEL) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            return 0;
        case win::WM_DESTROY:
            cell = nullptr;
            return 0;
        default:
            return 0;
    }
}

win::WORD run_text_dialog(win::HWND owner, const char* name, win::DLGPROC proc, char** text) {
    // Without a text to edit no dialog opens, and the result is the same as for Cancel.
    if (!text) return 0;
    return run_dialog(owner, name, proc, reinterpret_cast<win::LPARAM>(text));
}

win::BOOL heading_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return text_dialog_proc(dialog, msg, wParam, lParam, heading_text(), kHeadingText);
}

win::WORD run_heading(win::HWND owner, char** text) {
    return run_text_dialog(owner, "SetHeading", heading_proc, text);
}

win::BOOL remove_indexes_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG: {
            // lParam points to two field-mark lists, the first for kIndexedTo and the second for
            // kIndexedFrom; either may be null. The procedure removes no index itself: it ends
            // with 1 for OK and 0 for Cancel.
            if (auto** lists = reinterpret_cast<char**>(lParam)) {
                fill_list(win::GetDlgItem(dialog, kIndexedTo), lists[0]);
                fill_list(win::GetDlgItem(dialog, kIndexedFrom), lists[1]);
            }
            QVCCENTERDIALOG(dialog, 0);
            return 1;
        }
        case win::WM_COMMAND:
            if (wParam == win::IDOK || wParam == win::IDCANCEL) {
                win::EndDialog(dialog, wParam == win::IDOK ? 1 : 0);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

// Leaves the judgement to the engine: the type goes as the last item of a column description, and
// status 3 counts as valid.
win::WORD valid_data_type(win::HWND owner, HSESSION session, const char* column,
                          const char* table_type, const char* data_type) {
    // A separator byte would split the command, so such a text is refused before anything is sent.
    // A null passes and goes as an empty text.
    for (const char* text : {column, table_type, data_type})
        if (text && holds_marks(text)) return 0;
    const std::string command =
        "RUN GET_DEF_COLUMN_ATTRIBS  '" + quoted(table_type ? table_type : "") + "','" +
        quoted(column ? column : "") + "',['F',1,'','S',0,0,'','','L',20,'','" +
        quoted(data_type ? data_type : "") + "']";
    QVCBEGINWAIT(owner);
    char* answer = nullptr;
    char* error = nullptr;
    const win::WORD status = QVCSESSIONCOMMANDEX(session, command.c_str(), qv::kFieldMarkText,
                                                 qv::kValueMarkText, &answer, &error);
    QVCENDWAIT();
    if (status != 3 && error && *error) win::MessageBox(owner, error, nullptr, win::MB_OK);
    if (answer) QVCFREE(answer);
    if (error) QVCFREE(error);
    return status == 3 ? 1 : 0;
}

win::WORD load_strings_into(win::HWND* window, win::WORD mode, win::WORD first, win::WORD last) {
    if (mode != 1 && mode != 2) return 0;
    if (!window) return 1;
    const win::UINT insert = mode == 1 ? win::CB_INSERTSTRING : win::LB_INSERTSTRING;
    for (unsigned n = first; n <= last; ++n) {
        char text[256] = {};
        // Numbers without a string are skipped, so a range may have gaps. Index -1 puts each text
        // at the end, which keeps the order of the numbers.
        if (win::LoadString(instance(), n, text, sizeof text) > 0)
            win::SendMessage(*window, insert, static_cast<win::WPARAM>(-1),
                             reinterpret_cast<win::LPARAM>(text));
        // Where unsigned is 16 bits wide, n would wrap to 0 after 0xFFFF and the loop would not
        // end.
        if (n == 0xFFFF) break;
    }
    return 1;
}

}  // namespace dictkit
