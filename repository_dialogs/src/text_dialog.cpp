// The general text dialog (ABSTRACTAPP) and the notes viewer.
#include "text_dialog.h"

#include <string>
#include <vector>

#include "common/divirude.h"
#include "control_looks.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "entboxes/entboxes.h"
#include "entity_text_rules.h"
#include "messages.h"
#include "record_values.h"
#include "repository_layer.h"
#include "template_items.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"

namespace entboxes {

namespace {

constexpr int kText = 8567, kId = 8804, kTitle = 8805, kTextLabel = 8806, kIdLabel = 8807,
              kTitleLabel = 8808;
// Serves both as the edit field's typing limit in init and as the length ok passes when it reads
// the text back, so the two stay in step.
constexpr int kLongestText = 1000;

// What the open dialog works on. The window procedure reads it from the single g_text, so only one
// text dialog can be open at a time; text_dialog fills it before the dialog runs and resets it
// afterwards.
struct TextState {
    win::WORD mode = 0;
    bool read_only = false;
    std::string id, title;
    // The caller's own pointer variable, not a copy: ok puts the new text through it. Either this
    // or the pointer it refers to may be null, and the field then starts empty.
    char** text = nullptr;
    bool changed = false;
};
TextState g_text;

const std::vector<win::BYTE>& text_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes =
        modal_dialog("Application Abstract", 30, 30, 260, 170,
                     {
                         named_label(kIdLabel, "App ID:", 6, 6),
                         shown(kId, 60, 6, 190),
                         named_label(kTitleLabel, "Title:", 6, 18),
                         shown(kTitle, 60, 18, 190),
                         named_label(kTextLabel, "Abstract:", 6, 32),
                         text_box(kText, 6, 44, 248, 100),
                         button(win::IDOK, "OK", 6, 150, true),
                         button(win::IDCANCEL, "Cancel", 62, 150),
                         button(kHelpButton, "&Help", 118, 150),
                     });
    return bytes;
}

// Mode 2 and any mode above 3 share the last context.
win::DWORD help_context(win::WORD mode) {
    switch (mode) {
        case 0:
            return 8023;
        case 1:
            return 8024;
        case 3:
            return 8025;
        default:
            return 8026;
    }
}

// Fills the controls from g_text. A false answer, given when the engine is not free, makes
// text_proc end the dialog with 0.
bool init(win::HWND dialog) {
    TextState& s = g_text;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    win::SendDlgItemMessage(dialog, kText, win::EM_LIMITTEXT, kLongestText, 0);
    use_ansi_font(dialog, {kText});
    const auto set = [&](int id, win::UINT text) {
        win::SetDlgItemText(dialog, id, load_text(text).c_str());
    };
    // Each mode replaces only the labels that differ from the template: mode 0 keeps "Title:",
    // mode 3 keeps "App ID:", and a mode without a case keeps the template's caption and labels.
    switch (s.mode) {
        case 0:
            win::SetWindowText(dialog, load_text(121).c_str());
            set(kTextLabel, 142);
            set(kIdLabel, 143);
            break;
        case 1:
            win::SetWindowText(dialog, load_text(122).c_str());
            set(kTextLabel, 144);
            set(kIdLabel, 143);
            break;
        case 3:
            win::SetWindowText(dialog, load_text(123).c_str());
            set(kTitleLabel, 145);
            set(kTextLabel, 142);
            break;
        default:
            break;
    }
    CMSETLABELTEXT(win::GetDlgItem(dialog, kId), s.id.c_str());
    // Only the first line fits the label: "Orders\r\nold" shows "Orders". Without a line break
    // find answers npos and substr takes the whole title.
    CMSETLABELTEXT(win::GetDlgItem(dialog, kTitle),
                   s.title.substr(0, s.title.find("\r\n")).c_str());
    if (s.text && *s.text) win::SetDlgItemText(dialog, kText, *s.text);
    // Filling the edit is no change of the user's.
    s.changed = false;
    // Both ways out, ok and the Cancel case, call end_view_only on this field before the dialog
    // ends.
    if (s.read_only)
        make_view_only(win::GetDlgItem(dialog, kText), APPABSVIEWONLYPROC);
    else
        win::SetFocus(win::GetDlgItem(dialog, kText));
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

void ok(win::HWND dialog) {
    TextState& s = g_text;
    if (!engine_free(dialog)) return;
    if (s.changed && !s.read_only) {
        const std::string text = item_text(dialog, kText, kLongestText);
        // The text goes into a record, which a mark would split.
        if (holds_marks(text)) {
            // Returning without EndDialog keeps the dialog and the typed text; `changed` stays
            // set, so the next OK checks again.
            win::MessageBeep(0);
            win::SetFocus(win::GetDlgItem(dialog, kText));
            return;
        }
        replace_text(s.text, text);
    }
    end_view_only(win::GetDlgItem(dialog, kText));
    // The answer is 1 if the user edited at all, even when the text ends up as it was, because
    // `changed` records the notification and compares nothing.
    win::EndDialog(dialog, s.changed && !s.read_only ? 1 : 0);
}

}  // namespace

// g_text must be set before run_dialog, since init reads it while the dialog is being created. Any
// result other than 1 is answered as 0, so the caller can take 1 to mean that its text was
// replaced.
int text_dialog(win::HWND owner, win::WORD mode, win::WORD read_only, const char* id,
                const char* title, char** text) {
    g_text = TextState{mode, read_only != 0, text_of(id), text_of(title), text, false};
    const int result =
        run_dialog(owner, "ABSTRACTAPP", APPABSPROC, reinterpret_cast<win::LPARAM>(text));
    g_text = TextState{};
    return result == 1 ? 1 : 0;
}

win::BOOL text_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!init(dialog)) win::EndDialog(dialog, 0);
        // FALSE tells Windows to leave the focus where init put it.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // The command is unpacked the 16-bit way: the control id is the whole of wParam and the
    // notification code is the high word of lParam. A button click has code 0, which the OK case
    // asks for.
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case kText:
            if (code == win::EN_CHANGE && !g_text.read_only) g_text.changed = true;
            return win::TRUE;
        case win::IDOK:
            if (code == 0) ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            end_view_only(win::GetDlgItem(dialog, kText));
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(help_context(g_text.mode));
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

void show_notes(win::HWND owner, const char* key) {
    if (!engine_free(owner)) return;
    const std::string id = text_of(key);
    const Text record(QVCREPOSREQUEST(23, id.c_str(), ""));
    if (!record) {
        show_message(owner, 31, win::MB_ICONEXCLAMATION, {id});
        return;
    }
    const std::string rec = record.get();
    // Any value but "1" in field 18 ends in message 22, and field 19 is not looked at.
    if (record_value(rec, 18) != "1") {
        show_message(owner, 22, win::MB_OK, {id});
        return;
    }
    std::string notes;
    // Turns the value-marked lines into edit-field lines and then cuts the last break: "a" and "b"
    // become "a\r\nb\r\n", then "a\r\nb".
    for (const auto& line : split_at(record_value(rec, 19), kValueMark)) notes += line + "\r\n";
    notes.resize(notes.size() - 2);
    char* text = new_text(notes);
    // Mode 1 with read-only set. The address of `text` is handed over, so the block freed below is
    // whichever one `text` holds after the call.
    APPABSDLG(owner, 1, 1, id.c_str(), record_value(rec, 27).c_str(), &text);
    QVCFREE(text);
}

// The name must be the one text_dialog gives to run_dialog.
void register_text_template(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "ABSTRACTAPP", text_template());
}

}  // namespace entboxes
