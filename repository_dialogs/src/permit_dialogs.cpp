// The entry-point and logon-banner picker (SETENTRY) and the permit list
// editor (SETUPPERMIT), both serving the application and entity dialogs.
#include "permit_dialogs.h"

#include <string>
#include <vector>

#include "common/divirude.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "entboxes/entboxes.h"
#include "list_moves.h"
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

// Runs two modal dialogs on the same plan: the public function fills a global state with the
// caller's string pointer, the proc passes messages to init, command and OK helpers, and the state
// is cleared afterwards. The caller's string is rewritten on OK, and the answer is 1 when that
// happened and 0 when nothing changed or the user cancelled. Since each dialog has one global
// state, it cannot be open twice at once. The templates have to be registered before either dialog
// is run.
constexpr char kPublic[] = "$PUBLIC";

// ---- SETENTRY
constexpr int kNames = 8548, kNamesLabel = 8804, kNoEntryPoint = 8526, kNoBanner = 8527;
// Any other mode means the logon banner; entry_point_dialog turns it into 2.
constexpr win::WORD kEntryPointMode = 1;

// The name is the address of the caller's pointer, so replace_text can exchange the string the
// caller sees.
struct EntryState {
    win::WORD mode = kEntryPointMode;
    char** name = nullptr;
};
EntryState g_entry;

// The check box that stands for having no name at all in the given mode.
int no_box(win::WORD mode) {
    return mode == kEntryPointMode ? kNoEntryPoint : kNoBanner;
}

// Both check boxes share one position because entry_init hides the one that does not fit the mode.
// The bytes are built on the first call and kept.
const std::vector<win::BYTE>& entry_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes =
        modal_dialog("Setup Application Main Entry Point", 30, 30, 200, 150,
                     {
                         named_label(kNamesLabel, "Window Name:", 6, 6),
                         list(kNames, 6, 18, 130, 100, false, win::LBS_SORT),
                         check(kNoEntryPoint, "No Application Entry Point", 6, 122, 130),
                         check(kNoBanner, "No Application Logon Banner", 6, 122, 130),
                         button(win::IDOK, "OK", 144, 18, true),
                         button(win::IDCANCEL, "Cancel", 144, 36),
                         button(kHelpButton, "&Help", 144, 54),
                     });
    return bytes;
}

void enable_names(win::HWND dialog, bool enable) {
    win::EnableWindow(win::GetDlgItem(dialog, kNames), enable ? win::TRUE : win::FALSE);
    win::EnableWindow(win::GetDlgItem(dialog, kNamesLabel), enable ? win::TRUE : win::FALSE);
}

// Fills the names and shows the current choice. A false answer makes the proc close the dialog
// with 0.
bool entry_init(win::HWND dialog) {
    EntryState& s = g_entry;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    const bool entry = s.mode == kEntryPointMode;
    win::ShowWindow(win::GetDlgItem(dialog, entry ? kNoBanner : kNoEntryPoint), win::SW_HIDE);
    // The template carries the entry point texts, so just the banner mode replaces them.
    if (!entry) {
        win::SetWindowText(dialog, load_text(126).c_str());
        win::SetDlgItemText(dialog, kNamesLabel, load_text(149).c_str());
    }
    const Text names(entry ? QVCGETENTITIES("", "QVWINEXE", "")
                           : QVCGETENTITIES("", "IMAGE", "BMP"));
    // With nothing to choose from, the user gets a message and the dialog does not open.
    if (!names || !*names) {
        busy.end();
        show_message(dialog, entry ? 23 : 24, win::MB_OK);
        return false;
    }
    QVCFILLLIST(dialog, kNames, names.get(), kFieldMark, 1);
    const std::string current = text_of(*s.name);
    if (!current.empty()) {
        // The outcome is not looked at: a current name that is no longer listed is not reported.
        int index = -1;
        QVCSELECTLISTITEM(dialog, kNames, current.c_str(), 1, &index);
    } else {
        // No current name is shown as a ticked box, with the list disabled to match.
        enable_names(dialog, false);
        win::CheckDlgButton(dialog, no_box(s.mode), 1);
    }
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

void entry_ok(win::HWND dialog) {
    EntryState& s = g_entry;
    if (!engine_free(dialog)) return;
    const std::string current = text_of(*s.name);
    if (win::IsDlgButtonChecked(dialog, no_box(s.mode))) {
        // No name before and none now is no change, so the answer is 0 and the caller's string
        // stays as it was.
        if (current.empty()) {
            win::EndDialog(dialog, 0);
            return;
        }
        replace_text(s.name, "");
        win::EndDialog(dialog, 1);
        return;
    }
    char* picked = nullptr;
    // Without a text from the list there is nothing to store, and the dialog closes as unchanged.
    if (!QVCGETLISTITEMTEXT(dialog, kNames, -1, &picked)) {
        win::EndDialog(dialog, 0);
        return;
    }
    // Takes over the returned text so that it is released on each way out below.
    const Text held(picked);
    const std::string name = text_of(picked);
    // Picking the same name again counts as no change.
    if (name.empty() || name == current) {
        win::EndDialog(dialog, 0);
        return;
    }
    replace_text(s.name, name);
    win::EndDialog(dialog, 1);
}

// ---- SETUPPERMIT
constexpr int kUsers = 8545, kPermits = 8546, kUsersLabel = 8804, kPermitsLabel = 8805, kAdd = 8597,
              kRemove = 8598, kAddAll = 8599, kNewUser = 8596;

// The field order matters, because permit_dialog fills the struct by position. Changed is set by
// the add, remove and add-all commands and decides both whether the list is written back and what
// the dialog answers.
struct PermitState {
    bool read_only = false;
    win::WORD mode = 1;
    char** permits = nullptr;
    std::string new_user_text, database;
    bool changed = false;
};
PermitState g_permit;

// The permit list is left unsorted, unlike the users, so entries keep their place and first_permit
// can test the top one.
const std::vector<win::BYTE>& permit_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes =
        modal_dialog("User Create Permission", 30, 30, 290, 150,
                     {
                         named_label(kUsersLabel, "Database User:", 6, 6),
                         list(kUsers, 6, 18, 100, 100, true, win::LBS_SORT),
                         button(kAdd, "Add >", 118, 18),
                         button(kRemove, "< Remove", 118, 36),
                         button(kAddAll, "Add All >", 118, 54),
                         button(kNewUser, "New...", 118, 72),
                         named_label(kPermitsLabel, "Permission:", 180, 6),
                         list(kPermits, 180, 18, 100, 100, true),
                         button(win::IDOK, "OK", 6, 128, true),
                         button(win::IDCANCEL, "Cancel", 62, 128),
                         button(kHelpButton, "&Help", 118, 128),
                     });
    return bytes;
}

// The topics do not follow the mode numbers: mode 1 gives 8018, mode 2 gives 8017 and mode 3 gives
// 8019.
win::DWORD permit_help(win::WORD mode) {
    return mode == 2 ? 8017 : mode == 3 ? 8019 : 8018;
}

// Empties the list first so that a refill after a new user does not show names twice. When the
// query fails or finds nobody, the list stays empty without a message.
void fill_users(win::HWND dialog) {
    win::SendDlgItemMessage(dialog, kUsers, win::LB_RESETCONTENT, 0, 0);
    const auto users = run("RUN GET_DB_USERS " + quoted(g_permit.database));
    if (users && !users->empty()) QVCFILLLIST(dialog, kUsers, users->c_str(), kFieldMark, 1);
}

bool permit_init(win::HWND dialog) {
    PermitState& s = g_permit;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    // The template texts suit mode 1; the other two modes bring their own title and label and do
    // not offer to create users.
    if (s.mode == 2 || s.mode == 3) {
        win::SetWindowText(dialog, load_text(s.mode == 2 ? 127 : 128).c_str());
        win::SetDlgItemText(dialog, kPermitsLabel, load_text(s.mode == 2 ? 160 : 161).c_str());
        win::EnableWindow(win::GetDlgItem(dialog, kNewUser), win::FALSE);
    }
    const std::string permits = text_of(*s.permits);
    // Permits are separated by value marks, while the users come with field marks. permit_ok joins
    // with the same value mark, so the string goes back in the form it came in.
    if (!permits.empty()) QVCFILLLIST(dialog, kPermits, permits.c_str(), kValueMark, 1);
    fill_users(dialog);
    // The permit list stays enabled for viewing. With these three buttons off nothing can set
    // changed, so OK leaves the caller's string alone.
    if (s.read_only)
        for (int id : {kAdd, kRemove, kAddAll, kUsersLabel, kUsers})
            win::EnableWindow(win::GetDlgItem(dialog, id), win::FALSE);
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// The list box answers -1 on error, which counts here as nothing selected.
int selected(win::HWND dialog, int id) {
    const auto n = win::SendDlgItemMessage(dialog, id, win::LB_GETSELCOUNT, 0, 0);
    return n > 0 ? static_cast<int>(n) : 0;
}
void clear_selection(win::HWND dialog, int id) {
    // Index -1 applies to all items, so this deselects the whole list; the message works on
    // multiple-selection lists.
    win::SendDlgItemMessage(dialog, id, win::LB_SETSEL, win::FALSE, -1);
}
// The top entry of the permit list, or an empty string when the list is empty or cannot be read.
std::string first_permit(win::HWND dialog) {
    if (win::SendDlgItemMessage(dialog, kPermits, win::LB_GETCOUNT, 0, 0) <= 0) return {};
    char* text = nullptr;
    if (!QVCGETLISTITEMTEXT(dialog, kPermits, 0, &text)) return {};
    const Text held(text);
    return text_of(text);
}

void permit_ok(win::HWND dialog) {
    PermitState& s = g_permit;
    Busy busy(dialog);
    if (s.changed) {
        // A busy engine leaves the dialog open with the edits still in the list, so the user can
        // press OK again.
        if (!engine_free(dialog)) return;
        const Text joined(QVCJOINLISTITEMS(dialog, kPermits, kValueMark, nullptr));
        replace_text(s.permits, text_of(joined.get()));
    }
    // Ends the busy state before the dialog it was started for goes away.
    busy.end();
    win::EndDialog(dialog, s.changed ? 1 : 0);
}

win::BOOL permit_command(win::HWND dialog, win::WPARAM id, int code) {
    PermitState& s = g_permit;
    switch (id) {
        case kUsers:
        case kPermits:
            // Selecting in one list clears the other, so Add and Remove never both have a
            // selection to act on.
            if (code == win::LBN_SELCHANGE)
                clear_selection(dialog, id == kUsers ? kPermits : kUsers);
            return win::TRUE;
        case kAdd: {
            const int count = selected(dialog, kUsers);
            if (count == 0) return win::TRUE;
            // While $PUBLIC stands at the top, adding single users is refused with a beep and
            // their selection is dropped.
            if (first_permit(dialog) == kPublic) {
                clear_selection(dialog, kUsers);
                win::MessageBeep(0);
                return win::TRUE;
            }
            CMMOVESELECTEDITEMS(win::GetDlgItem(dialog, kUsers), win::GetDlgItem(dialog, kPermits),
                                count, nullptr);
            s.changed = true;
            return win::TRUE;
        }
        case kRemove:
            if (selected(dialog, kPermits) == 0) return win::TRUE;
            // Removing $PUBLIC this way makes it possible to add single users again.
            QVCDELETESELITEMS(dialog, kPermits, nullptr);
            s.changed = true;
            return win::TRUE;
        case kAddAll:
            // Puts in the one entry $PUBLIC instead of copying each user name.
            QVCFILLLIST(dialog, kPermits, kPublic, kValueMark, 1);
            clear_selection(dialog, kUsers);
            s.changed = true;
            return win::TRUE;
        case kNewUser:
            // The new user joins the database whose users the list shows.
            if (QVCNEWUSERDLG(dialog, s.database.c_str())) fill_users(dialog);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) permit_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            // Edits so far exist just in the list box, so closing without permit_ok discards them.
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(permit_help(s.mode));
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

}  // namespace

// Returns 1 when the caller's string was replaced, possibly by an empty one for no entry point or
// banner. A null pointer gives 0 without showing the dialog.
int entry_point_dialog(win::HWND owner, win::WORD mode, char** name) {
    if (!name) return 0;
    g_entry = EntryState{mode == kEntryPointMode ? kEntryPointMode : win::WORD{2}, name};
    const int result =
        run_dialog(owner, "SETENTRY", SETENTRYPOINTPROC, reinterpret_cast<win::LPARAM>(name));
    // Drops the caller's address, which need not stay valid after the return.
    g_entry = EntryState{};
    return result == 1 ? 1 : 0;
}

win::BOOL entry_point_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                           win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!entry_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case kNoEntryPoint:
        case kNoBanner:
            // Ticking the box disables the list, unticking enables it again.
            enable_names(dialog, !win::IsDlgButtonChecked(dialog, static_cast<int>(wParam)));
            // Index -1 removes the selection, so after unticking the box the user has to pick a
            // name anew.
            win::SendDlgItemMessage(dialog, kNames, win::LB_SETCURSEL, static_cast<win::WPARAM>(-1),
                                    0);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) entry_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(g_entry.mode == kEntryPointMode ? 8022 : 8047);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

int permit_dialog(win::HWND owner, win::WORD read_only, win::WORD mode, char** permits,
                  const char* new_user_text, const char* database) {
    if (!permits) return 0;
    // A mode outside 1 to 3 is treated as 1, so mode 7 shows the texts and help of mode 1.
    g_permit = PermitState{read_only != 0,    mode >= 1 && mode <= 3 ? mode : win::WORD{1},
                           permits,           text_of(new_user_text),
                           text_of(database), false};
    const int result =
        run_dialog(owner, "SETUPPERMIT", SETPERMITPROC, reinterpret_cast<win::LPARAM>(permits));
    // Cleared so that the copied texts and the caller's address do not outlive the dialog.
    g_permit = PermitState{};
    return result == 1 ? 1 : 0;
}

win::BOOL permit_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!permit_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // The control id is the whole wParam and the notification code the high word of lParam.
    return permit_command(dialog, wParam, win::HIWORD(lParam));
}

// The names must match those given to run_dialog above, since the dialogs are found by them.
void register_permit_templates(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "SETENTRY", entry_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "SETUPPERMIT", permit_template());
}

}  // namespace entboxes
