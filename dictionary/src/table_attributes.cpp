// The Table Attributes dialogs and copies of the new-table request.
#include "table_attributes.h"

#include <cstring>
#include <string>

#include "attribute_list.h"
#include "blocks.h"
#include "common/divirude.h"
#include "dialog_items.h"
#include "dialog_templates.h"
#include "engine_calls.h"
#include "module_state.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/help.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace dictkit {

namespace {

// One table attribute dialog at a time: what it edits.
struct AttributeDialogState {
    // The dictionary being edited, not owned. It is set by table_attributes_proc, or by text_proc
    // for an existing dictionary handle; a new-table request leaves it null.
    DictionaryRec* dict = nullptr;
    // The new-table request being edited, not owned. text_proc sets either this or dict, and its
    // later branches tell the two cases apart by which one is set.
    tagNEWTBLREC* request = nullptr;
    // Used by the number dialog alone: true while the dictionary is not marked as existing.
    bool editable = false;
    // True while filter_digits rewrites a field itself.
    bool filtering = false;
};

AttributeDialogState& state() {
    // Shared by the number dialog and both text dialogs, since a dialog procedure gets its lParam
    // only on WM_INITDIALOG. Each of them resets it on opening and on WM_DESTROY.
    static AttributeDialogState s;
    return s;
}

// The longest free attribute text read back.
constexpr int kLongestAttributes = 1023;

void show_message(win::HWND dialog, win::UINT number, int field) {
    char text[256] = {};
    win::LoadString(instance(), number, text, sizeof text);
    win::MessageBox(dialog, text, "", win::MB_ICONINFORMATION);
    // The focus is set after the box has closed, so the user lands in the field that was refused.
    win::SetFocus(win::GetDlgItem(dialog, field));
}

// Keeps only the digits of an edit field, with the selection where it was.
void filter_digits(win::HWND dialog, int id) {
    AttributeDialogState& s = state();
    // Setting the text below sends EN_UPDATE again, which leads back here; the flag ends that
    // inner call at once.
    if (s.filtering) return;
    const std::string text = item_text(dialog, id, 255);
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    // Leaving a clean text alone keeps the caret and selection untouched while digits are typed.
    if (digits == text) return;
    s.filtering = true;
    win::HWND edit = win::GetDlgItem(dialog, id);
    const auto sel = win::SendMessage(edit, win::EM_GETSEL, 0, 0);
    win::SetDlgItemText(dialog, id, digits.c_str());
    const int removed = static_cast<int>(text.size() - digits.size());
    // The caret moves back by the number of characters dropped. If an a is typed into 123 after
    // the 2, the text is 12a3 with the caret at 3; one character goes, and the caret lands at 2,
    // before the 3. The lower bound of 0 covers a caret nearer the start than the count removed.
    const int start = std::max(0, static_cast<int>(win::LOWORD(sel)) - removed);
    win::SendMessage(edit, win::EM_SETSEL, 0, win::MAKELONG(start, start));
    s.filtering = false;
}

// Each number has two controls at hand, an edit field and a read-only twin; one gets the value and
// the other is hidden. A value of 0 is shown as an empty field.
void show_number(win::HWND dialog, int edit, int twin, unsigned long value, bool editable) {
    const std::string text = value ? std::to_string(value) : std::string();
    win::SetDlgItemText(dialog, editable ? edit : twin, text.c_str());
    win::ShowWindow(win::GetDlgItem(dialog, editable ? twin : edit), win::SW_HIDE);
}

// Checks and stores the numbers; false keeps the dialog open.
bool store_numbers(win::HWND dialog, DictionaryRec& d) {
    win::DWORD rows = 0;
    // The count is parsed from the text, not read with GetDlgItemInt, because rows is a DWORD and
    // message 392 allows values up to 4,294,967,295. A zero is refused like an unreadable text.
    if (!ParseRowCount(item_text(dialog, kRowsEdit), rows) || rows == 0) {
        show_message(dialog, 392, kRowsEdit);
        return false;
    }
    d.rows = rows;
    win::BOOL ok = 0;
    const win::UINT average = win::GetDlgItemInt(dialog, kAverageEdit, &ok, 0);
    // ok tells an empty or unreadable field from a typed 0, which is a valid average.
    if (!ok) {
        show_message(dialog, 393, kAverageEdit);
        return false;
    }
    d.average_row = static_cast<win::WORD>(average);
    const win::UINT frame = win::GetDlgItemInt(dialog, kFrameEdit, &ok, 0);
    // The frame size is optional: an empty field leaves d.frame as it was. Both limits are
    // allowed, so 256 passes and 255 brings message 394.
    if (ok) {
        if (frame < 256 || frame > 10000) {
            show_message(dialog, 394, kFrameEdit);
            return false;
        }
        d.frame = static_cast<win::WORD>(frame);
    }
    const win::UINT threshold = win::GetDlgItemInt(dialog, kThresholdEdit, &ok, 0);
    if (!ok) return false;
    // Both ends are allowed: 1 and 100 pass, 0 and 101 bring message 395.
    if (threshold < 1 || threshold > 100) {
        show_message(dialog, 395, kThresholdEdit);
        return false;
    }
    d.threshold = static_cast<win::WORD>(threshold);
    return true;
}

}  // namespace

int run_table_attributes(win::HWND owner, DictionaryRec* d) {
    if (!d) return 0;
    // RTP57, in any letter case, has its attributes as numbers; other types have one free text.
    // The number dialog ends with 0 for OK and Cancel alike, so a result of 1 comes only from an
    // OK in the text dialog.
    const bool rtp57 = win::text::equal_nocase(view(d->table_type), "RTP57");
    return win::DialogBoxParam(instance(), rtp57 ? "TBLATTRIBDLG" : "GENTBLATT", owner,
                               rtp57 ? table_attributes_proc : attribute_text_proc,
                               reinterpret_cast<win::LPARAM>(d));
}

int run_new_table_attributes(win::HWND owner, tagNEWTBLREC* request, const char* type) {
    // This type has no attribute text to ask for, so no dialog opens. A null type counts as
    // another type and does open it.
    if (win::text::equal_nocase(type ? type : "", "RTP57")) return 0;
    return win::DialogBoxParam(instance(), "GENTBLATT", owner, new_attribute_text_proc,
                               reinterpret_cast<win::LPARAM>(request));
}

win::BOOL table_attributes_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam) {
    AttributeDialogState& s = state();
    switch (msg) {
        case win::WM_INITDIALOG: {
            s = {};
            s.dict = reinterpret_cast<DictionaryRec*>(lParam);
            if (!s.dict) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            s.editable = !s.dict->existing;
            show_number(dialog, kRowsEdit, kRowsText, s.dict->rows, s.editable);
            show_number(dialog, kAverageEdit, kAverageText, s.dict->average_row, s.editable);
            show_number(dialog, kFrameEdit, kFrameText, s.dict->frame, s.editable);
            show_number(dialog, kThresholdEdit, kThresholdText, s.dict->threshold, s.editable);
            QVCCENTERDIALOG(dialog, 0);
            return 1;
        }
        case win::WM_COMMAND: {
            const int id = static_cast<int>(wParam);
            // The control's ID comes in wParam and the notification code in the high word of
            // lParam. EN_UPDATE arrives before the changed text is drawn, so a dropped character
            // does not flash up.
            if ((id == kRowsEdit || id == kAverageEdit || id == kFrameEdit ||
                 id == kThresholdEdit) &&
                win::HIWORD(lParam) == win::EN_UPDATE) {
                filter_digits(dialog, id);
                return 1;
            }
            if (id == win::IDOK) {
                // The dialog closes only once store_numbers has accepted the fields; after a
                // refusal it stays open for correction.
                if (s.editable && s.dict && store_numbers(dialog, *s.dict))
                    win::EndDialog(dialog, 0);
                return 1;
            }
            if (id == win::IDCANCEL) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            if (id == kTableAttributesHelp) {
                win::WinHelp(win::GetParent(dialog), "QUORVUE.HLP", win::HELP_CONTEXT, 11906);
                return 1;
            }
            return 0;
        }
        case win::WM_DESTROY:
            s = {};
            return 0;
        default:
            return 0;
    }
}

namespace {

// The body of both text dialogs. request says what lParam points to, a tagNEWTBLREC or a
// DictionaryRec, so it must match what the caller of the dialog passed.
win::BOOL text_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam,
                    bool request) {
    AttributeDialogState& s = state();
    switch (msg) {
        case win::WM_INITDIALOG: {
            s = {};
            if (request)
                s.request = reinterpret_cast<tagNEWTBLREC*>(lParam);
            else
                s.dict = reinterpret_cast<DictionaryRec*>(lParam);
            if (!s.request && !s.dict) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            // A request keeps its text in a global block, a dictionary in a HeldText that stays
            // locked, hence the two ways of reading it.
            const std::string text = s.request ? win::block_text(s.request->attributes)
                                               : std::string(view(s.dict->attributes));
            win::SetDlgItemText(dialog, kAttributeTextEdit, text.c_str());
            return 1;
        }
        case win::WM_COMMAND:
            if (wParam == win::IDOK) {
                // A dictionary opened read-only keeps its text: OK is Cancel.
                if (s.dict && refused_read_only(*s.dict)) {
                    win::EndDialog(dialog, 0);
                    return 1;
                }
                const std::string text = item_text(dialog, kAttributeTextEdit, kLongestAttributes);
                // A separator byte would split the attribute list, and a new
                // table's text must be a list the command can carry: such a
                // text is not taken and the dialog stays open.
                if (refused_marks(dialog, kAttributeTextEdit, text)) return 1;
                if (s.request && !attribute_argument(text)) {
                    refuse_input(dialog, kAttributeTextEdit);
                    return 1;
                }
                // An empty text is not stored: the earlier attributes stay, and the dialog still
                // ends with 1.
                if (!text.empty()) {
                    if (s.request) {
                        // The new block is made before the old one is freed, so the request keeps
                        // its old text if memory runs out.
                        if (win::HGLOBAL h = win::new_text_block(text)) {
                            free_block(s.request->attributes);
                            s.request->attributes = h;
                        }
                    } else if (s.dict) {
                        hold_text(s.dict->attributes, text);
                    }
                }
                win::EndDialog(dialog, 1);
                return 1;
            }
            if (wParam == win::IDCANCEL) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            if (wParam == kAttributeTextHelp) {
                win::WinHelp(dialog, "QUORVUE.HLP", win::HELP_CONTEXT, 11905);
                return 1;
            }
            return 0;
        case win::WM_DESTROY:
            s = {};
            return 0;
        default:
            return 0;
    }
}

}  // namespace

win::BOOL attribute_text_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam) {
    // run_table_attributes passes a DictionaryRec with this procedure, hence false.
    return text_proc(dialog, msg, wParam, lParam, false);
}

win::BOOL new_attribute_text_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) {
    // run_new_table_attributes passes a tagNEWTBLREC with this procedure, hence true.
    return text_proc(dialog, msg, wParam, lParam, true);
}

// Makes a deep copy: the plain fields are copied with the struct, and the text blocks are then
// duplicated one by one, so that the copy and the source can be freed separately. The caller owns
// the returned block.
win::HGLOBAL copy_new_table(win::HGLOBAL h) {
    win::GlobalLocked<tagNEWTBLREC> from(h);
    if (!from) return 0;
    win::HGLOBAL copy = win::GlobalAlloc(win::GHND, sizeof(tagNEWTBLREC));
    if (!copy) return 0;
    win::GlobalLocked<tagNEWTBLREC> to(copy);
    if (!to) {
        win::GlobalFree(copy);
        return 0;
    }
    *to = *from;
    // The struct copy also took over the source's handles. This one is dropped and not duplicated,
    // so the copy starts without a foreign name.
    to->foreign_name = 0;
    bool ok = true;
    for (win::HGLOBAL tagNEWTBLREC::*field :
         {&tagNEWTBLREC::name, &tagNEWTBLREC::type, &tagNEWTBLREC::location, &tagNEWTBLREC::db_name,
          &tagNEWTBLREC::attributes}) {
        const win::HGLOBAL source = (*from).*field;
        (*to).*field = 0;
        // A text the source lacks stays 0 in the copy; no empty block is made for it.
        if (!source) continue;
        const win::DWORD size = win::GlobalSize(source);
        win::HGLOBAL block = win::GlobalAlloc(win::GHND, size);
        bool copied = false;
        {
            // The inner scope unlocks both blocks before the new one is either freed or stored.
            win::GlobalLocked<> src(source);
            win::GlobalLocked<> dst(block);
            // A failed allocation gives a handle of 0, which cannot be locked, so this one test
            // covers both failures.
            copied = src && dst;
            if (copied) std::memcpy(dst.get(), src.get(), size);
        }
        if (!copied) {
            if (block) win::GlobalFree(block);
            ok = false;
            break;
        }
        (*to).*field = block;
    }
    if (!ok) {
        for (win::HGLOBAL* b : {&to->name, &to->type, &to->location, &to->db_name, &to->attributes})
            free_block(*b);
        win::GlobalFree(copy);
        return 0;
    }
    return copy;
}

}  // namespace dictkit
