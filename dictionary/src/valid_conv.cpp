// The Validation/Conversion/Display dialog.
#include "valid_conv.h"

#include <cstring>

#include "common/divirude.h"
#include "dialog_items.h"
#include "dialog_templates.h"
#include "module_state.h"
#include "small_dialogs.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/help.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace dictkit {

namespace {

// These two stand for the whole box: choosing one replaces the text, and a pattern chosen later
// replaces it in turn.
constexpr std::string_view kDefault = "<<Default>>", kNone = "<<None>>";

// The caller's two strings, validation at 0 and conversion at 1. Set by WM_INITDIALOG and cleared
// by WM_DESTROY; being one static, it serves one open dialog at a time.
char**& dialog_texts() {
    static char** texts = nullptr;
    return texts;
}

// The chosen item's code: its text up to the first blank.
std::string chosen_code(win::HWND list) {
    const auto index = win::SendMessage(list, win::LB_GETCURSEL, 0, 0);
    if (index == win::LB_ERR) return {};
    const auto length = win::SendMessage(list, win::LB_GETTEXTLEN, index, 0);
    if (length <= 0) return {};
    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence one more byte here and
    // the resize afterwards.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    win::SendMessage(list, win::LB_GETTEXT, index, reinterpret_cast<win::LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    // The rest of the item is an explanation: "MD2,$ nnnn.nn" gives "MD2,$".
    const auto blank = text.find_first_of(" \t");
    return blank == std::string::npos ? text : text.substr(0, blank);
}

void choose(win::HWND dialog, bool validation) {
    const std::string code =
        chosen_code(win::GetDlgItem(dialog, validation ? kValidationList : kConversionList));
    // Without a selection the box keeps its text.
    if (code.empty()) return;
    const int box = validation ? kValidationText : kConversionText;
    win::SetDlgItemText(dialog, box,
                        apply_pattern(item_text(dialog, box), code, validation).c_str());
}

void init(win::HWND dialog, win::LPARAM lParam) {
    dialog_texts() = reinterpret_cast<char**>(lParam);
    const int stops[] = {80, 200};
    for (int id : {kValidationList, kConversionList}) {
        win::SendDlgItemMessage(dialog, id, win::LB_SETTABSTOPS, 2,
                                reinterpret_cast<win::LPARAM>(stops));
        win::HWND list = win::GetDlgItem(dialog, id);
        if (id == kValidationList)
            load_strings_into(&list, 2, 300, 319);
        else
            load_strings_into(&list, 2, 350, 367);
    }
    if (char** texts = dialog_texts()) {
        // Validation patterns are stored with value marks between them and edited one per line;
        // the conversion is shown as it is.
        win::SetDlgItemText(dialog, kValidationText,
                            ValueMarksToLines(texts[0] ? texts[0] : "").c_str());
        win::SetDlgItemText(dialog, kConversionText, texts[1] ? texts[1] : "");
    }
    QVCCENTERDIALOG(dialog, 0);
}

}  // namespace

// Validation patterns add up, a conversion is replaced. Box "A" with code "B" gives "A\r\nB" for
// validation and "B" for conversion; box "<<None>>" gives "B" for both.
std::string apply_pattern(std::string_view box, std::string_view code, bool validation) {
    std::string text(box);
    if (!validation || text == kDefault || text == kNone)
        text.clear();
    else
        text += "\r\n";
    if (code == kDefault || code == kNone)
        text = code;
    else
        text += code;
    // An empty validation box has just received a line break before the code; it is cut off here,
    // so the first pattern starts on the first line.
    const auto start = text.find_first_not_of("\r\n ");
    return start == std::string::npos ? std::string() : text.substr(start);
}

win::BOOL valid_conv_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG:
            init(dialog, lParam);
            return 1;
        case win::WM_COMMAND: {
            const int id = static_cast<int>(wParam);
            // The 16-bit message layout: the control id in wParam, the notification in the high
            // word of lParam.
            if ((id == kValidationList || id == kConversionList) &&
                win::HIWORD(lParam) == win::LBN_DBLCLK) {
                choose(dialog, id == kValidationList);
                return 1;
            }
            if (id == win::IDOK) {
                // Enter presses the default button even while a list has the focus. It then picks
                // the selected pattern, like a double click, and the dialog stays open.
                const win::HWND focus = win::GetFocus();
                if (focus == win::GetDlgItem(dialog, kValidationList) ||
                    focus == win::GetDlgItem(dialog, kConversionList)) {
                    choose(dialog, focus == win::GetDlgItem(dialog, kValidationList));
                    return 1;
                }
                const std::string validation_text = item_text(dialog, kValidationText);
                const std::string conversion = item_text(dialog, kConversionText);
                // Both texts are checked before either is stored, so a refusal leaves the caller's
                // strings as they were and the dialog open.
                if (refused_marks(dialog, kValidationText, validation_text) ||
                    refused_marks(dialog, kConversionText, conversion))
                    return 1;
                if (char** texts = dialog_texts()) {
                    const auto validation = LinesToValueMarks(validation_text);
                    // The local strings end with this handler, so the caller's array gets
                    // duplicates. Cancel never writes to it.
                    texts[0] = QVCDUPSTRING(validation ? validation->c_str() : "");
                    texts[1] = QVCDUPSTRING(conversion.c_str());
                }
                win::EndDialog(dialog, 1);
                return 1;
            }
            if (id == win::IDCANCEL) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            if (id == kValidConvHelp) {
                win::WinHelp(dialog, "QUORVUE.HLP", win::HELP_CONTEXT, 11070);
                return 1;
            }
            return 0;
        }
        case win::WM_DESTROY:
            dialog_texts() = nullptr;
            return 0;
        default:
            return 0;
    }
}

// Returns 0 at once without an array to fill. Otherwise the array travels as lParam to
// WM_INITDIALOG, and the dialog ends with 1 for OK or 0 for Cancel.
win::WORD run_valid_conv(win::HWND owner, char** texts) {
    if (!texts) return 0;
    return run_dialog(owner, "ValidationConversion", valid_conv_proc,
                      reinterpret_cast<win::LPARAM>(texts));
}

}  // namespace dictkit
