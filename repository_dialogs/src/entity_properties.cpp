// Entity Properties and Entity Pointed By. The record is read whole (request
// 23), the user's changes are laid into it value by value, and it is written
// back whole (request 24) while the dialog holds the entity's lock.
#include "entity_properties.h"

#include <string>
#include <vector>

#include "common/divirude.h"
#include "control_looks.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "engine_error.h"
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

// Shows an entity's record for reading or editing, and lists the entities that point to it.
// properties_dialog() copies the call into g_props and runs the box; init() gets the record,
// decides whether it may be changed and takes the lock. Edits collect in g_props as kept texts and
// changed marks until ok() merges them into a copy of the record and writes it. Each way out of
// the properties box goes through close(), which gives back the lock and the texts. The pointer
// list is a separate small dialog with its own state, g_pointed.
constexpr int kKey = 8810, kBorrowed = 8808, kInherited = 8809, kAuthor = 8804, kState = 8807,
              kUpdateUser = 8805, kUpdateTime = 8806, kTitle = 8568, kSubKey = 8569,
              kShareable = 8513, kPublishable = 8514, kEvaluate = 8515, kCheckOut = 8815,
              kRecompile = 8516, kAccessPermit = 8600, kUpdatePermit = 8601, kDocument = 8596,
              kDescription = 8602, kPointedBy = 8604, kBrowse = 8605, kHistory = 8603;

// Values of the entity record.
constexpr std::size_t vAuthor = 1, vAccess = 2, vUpdate = 3, vSubKey = 4, vPointerApps = 13,
                      vPointerNames = 14, vDocuments = 15, vEvaluate = 18, vShareable = 20,
                      vPublishable = 21, vCheckOut = 22, vState = 23, vUpdateTime = 25,
                      vUpdateUser = 26, vTitle = 27, vDescription = 28, vRecompile = 29;

// Ties a check box to the record value it stands for; on is the state that will be written, kept
// apart from the control.
struct Flag {
    int control;
    std::size_t value;
    bool on = false;
};

// State of the one properties dialog that can run at a time; the sub-dialogs change it through
// pointers into it.
struct PropertiesState {
    // A plain copy whose borrowed, inherited, record and update texts are read only in init(), so
    // the caller must keep them alive while the dialog runs.
    PropertiesCall call{};
    std::string application, database, user, key;
    // The record as it was read. It is not edited in place, so it still holds the old values after
    // a refused OK.
    std::string record;
    // locked is true only while this dialog holds the entity's lock, and it decides whether
    // close() has to release it.
    bool read_only = false, locked = false;
    // These four are allocated texts that the sub-dialogs may replace through their addresses;
    // free_held() is the place that releases them.
    char* access = nullptr;
    char* update = nullptr;
    char* description = nullptr;
    char* documents = nullptr;
    // Tells a document text not made yet apart from one the user has emptied.
    bool documents_built = false;
    // Only values marked here are laid into the record by ok(); the four check boxes have no mark
    // and are written on each save.
    bool title_changed = false, sub_key_changed = false, access_changed = false,
         update_changed = false, description_changed = false, documents_changed = false;
    Flag flags[4] = {{kShareable, vShareable},
                     {kPublishable, vPublishable},
                     {kRecompile, vRecompile},
                     {kEvaluate, vEvaluate}};
};
PropertiesState g_props;

// Check Out looks like the other boxes but has no entry in the flags table, because it is for
// display only.
const std::vector<win::BYTE>& properties_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes =
        modal_dialog("Entity Properties", 20, 20, 300, 210,
                     {
                         label("Entity ID:", 6, 6),
                         shown(kKey, 70, 6, 224),
                         label("Borrowed From:", 6, 18),
                         shown(kBorrowed, 70, 18, 224),
                         label("Inherited From:", 6, 30),
                         shown(kInherited, 70, 30, 224),
                         label("Author:", 6, 42),
                         shown(kAuthor, 70, 42, 80),
                         label("State:", 156, 42, 40),
                         shown(kState, 200, 42, 94),
                         label("Updated By:", 6, 54),
                         shown(kUpdateUser, 70, 54, 80),
                         label("Updated:", 156, 54, 40),
                         shown(kUpdateTime, 200, 54, 94),
                         label("Title:", 6, 70),
                         edit(kTitle, 70, 68, 224),
                         label("Sub-Key:", 6, 86),
                         edit(kSubKey, 70, 84, 224),
                         check(kShareable, "Shareable", 6, 104),
                         check(kPublishable, "Publishable", 76, 104),
                         check(kEvaluate, "Evaluate", 146, 104),
                         check(kCheckOut, "Check Out", 6, 118),
                         check(kRecompile, "Recompile", 76, 118),
                         button(kAccessPermit, "Access Permit...", 6, 136),
                         button(kUpdatePermit, "Update Permit...", 62, 136),
                         button(kDocument, "Document...", 118, 136),
                         button(kDescription, "Description...", 174, 136),
                         button(kPointedBy, "Pointed By...", 6, 154),
                         button(kBrowse, "Browse...", 62, 154),
                         button(kHistory, "Entity History...", 118, 154),
                         button(win::IDOK, "OK", 6, 190, true),
                         button(win::IDCANCEL, "Cancel", 62, 190),
                         button(kHelpButton, "&Help", 118, 190),
                     });
    return bytes;
}

// The number 8804 is also the author label of the properties box; the two controls live in
// different dialogs.
constexpr int kPointerList = 8549, kPointerKey = 8804;

const std::vector<win::BYTE>& pointed_by_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes =
        modal_dialog("Entity Pointed By", 40, 40, 230, 130,
                     {
                         label("Entity ID:", 6, 6, 40),
                         shown(kPointerKey, 50, 6, 174),
                         list(kPointerList, 6, 20, 218, 84),
                         button(win::IDOK, "Close", 6, 110, true),
                         button(kHelpButton, "&Help", 62, 110),
                     });
    return bytes;
}

// Each pointer is set to null after its release, because close() and properties_dialog() both call
// this for the same run and a text must not be freed twice.
void free_held() {
    PropertiesState& s = g_props;
    for (char** p : {&s.access, &s.update, &s.description, &s.documents}) {
        QVCFREE(*p);
        *p = nullptr;
    }
}

// The edits are released from view-only handling while their windows still exist, and the lock is
// given back before the dialog ends. Ending the dialog directly would leave the entity locked and
// the texts allocated.
void close(win::HWND dialog, int result) {
    PropertiesState& s = g_props;
    end_view_only(win::GetDlgItem(dialog, kTitle));
    end_view_only(win::GetDlgItem(dialog, kSubKey));
    if (s.locked) CMUNLOCKENTITY(dialog, s.key);
    // Cleared so that another call would not unlock an entity that is no longer held.
    s.locked = false;
    free_held();
    win::EndDialog(dialog, result);
}

// A user may change the entity as its author, when the update permit is $PUBLIC, or when named in
// the permit list. With author ANN and a list of BOB and CARL, ANN, BOB and CARL may write and
// DAVE gets a read-only box.
bool may_change(const std::string& record, const std::string& user) {
    if (record_value(record, vAuthor) == user) return true;
    const std::string update = record_value(record, vUpdate);
    if (update == "$PUBLIC") return true;
    win::WORD position = 0;
    // The list is divided by value marks, and the search result alone decides; the position is not
    // used.
    return QVCLOCATEFIELD(update.c_str(), user.c_str(), kValueMark, 1, &position) != 0;
}

// Works from one of two sources: source 1 reads everything from the engine, and any other source
// shows the texts handed over in the call. A false result makes the dialog procedure close the
// box.
bool init(win::HWND dialog) {
    PropertiesState& s = g_props;
    const bool from_engine = s.call.source == 1;
    if (from_engine && !engine_free(dialog)) return false;
    Busy busy(dialog);
    if (!from_engine) {
        // A record that was handed over is for viewing, so the sub-dialogs and check boxes that
        // act on the engine's entity are switched off.
        enable_controls(dialog,
                        {kHistory, kAccessPermit, kUpdatePermit, kDocument, kBrowse, kDescription,
                         kPointedBy, kShareable, kPublishable, kEvaluate, kRecompile},
                        false);
        CMSETLABELTEXT(win::GetDlgItem(dialog, kBorrowed), s.call.borrowed_from);
        const std::string inherited = text_of(s.call.inherited_from);
        // The text may be a plain id or a whole record; a field mark in it means a record, and
        // then its value 2 is shown.
        CMSETLABELTEXT(win::GetDlgItem(dialog, kInherited),
                       inherited.find(kFieldMark) == std::string::npos
                           ? inherited.c_str()
                           : record_value(inherited, 2).c_str());
        s.record = text_of(s.call.record);
    } else {
        // No answer to this request or the next is no failure: the label simply stays without
        // text.
        if (const Text borrowed(QVCREPOSREQUEST(21, s.key.c_str(), "")); borrowed)
            CMSETLABELTEXT(win::GetDlgItem(dialog, kBorrowed), borrowed.get());
        if (const Text inherited(QVCREPOSREQUEST(22, s.key.c_str(), "")); inherited)
            CMSETLABELTEXT(win::GetDlgItem(dialog, kInherited), inherited.get());
        const Text record(QVCREPOSREQUEST(23, s.key.c_str(), ""));
        // Without the record there is nothing to show, so the user is told which key failed and
        // the dialog does not open.
        if (!record) {
            busy.end();
            show_message(dialog, 31, win::MB_ICONEXCLAMATION, {s.key});
            return false;
        }
        s.record = record.get();
    }
    CMSETLABELTEXT(win::GetDlgItem(dialog, kAuthor), record_value(s.record, vAuthor).c_str());
    // Any one of three reasons is enough: the user has no right to change it, the record did not
    // come from the engine, or the caller asked for viewing. Only a writable box goes on to take
    // the lock.
    s.read_only = !may_change(s.record, s.user) || !from_engine || s.call.view_only != 0;
    // Only a dialog that may write takes the entity's lock.
    if (!s.read_only) {
        s.locked = CMLOCKENTITY(dialog, s.key);
        // Failing to get the lock does not stop the dialog; it opens as read-only instead.
        if (!s.locked) {
            s.read_only = true;
            QVCBEGINWAIT(dialog);
        }
    }
    if (s.read_only) {
        // Besides the disabled button, ok() tests read_only itself, so an OK that arrives another
        // way cannot write.
        win::EnableWindow(win::GetDlgItem(dialog, win::IDOK), win::FALSE);
        win::SetDlgItemText(dialog, win::IDCANCEL, load_text(140).c_str());
        // From here on close() must run before the edits are destroyed, since it is what ends the
        // view-only handling.
        make_view_only(win::GetDlgItem(dialog, kTitle), VIEWONLYPROC);
        make_view_only(win::GetDlgItem(dialog, kSubKey), VIEWONLYPROC);
    }
    CMSETLABELTEXT(win::GetDlgItem(dialog, kKey), s.key.c_str());
    CMSETLABELTEXT(win::GetDlgItem(dialog, kUpdateUser),
                   record_value(s.record, vUpdateUser).c_str());
    // The engine's record holds the time in a form that has to be formatted, while a caller's last
    // update is already text to display.
    const std::string time = from_engine ? CMFORMATDATETIME(record_value(s.record, vUpdateTime))
                                         : text_of(s.call.last_update);
    CMSETLABELTEXT(win::GetDlgItem(dialog, kUpdateTime), time.c_str());
    win::SetDlgItemText(dialog, kTitle, record_value(s.record, vTitle).c_str());
    win::SetDlgItemText(dialog, kSubKey, record_value(s.record, vSubKey).c_str());
    CMSETLABELTEXT(win::GetDlgItem(dialog, kState), record_value(s.record, vState).c_str());
    for (Flag& f : s.flags) {
        // Only the text 1 counts as on. An empty value shows as off and is saved as 0 at the next
        // OK.
        f.on = record_value(s.record, f.value) == "1";
        win::CheckDlgButton(dialog, f.control, f.on ? 1 : 0);
    }
    win::CheckDlgButton(dialog, kCheckOut, record_value(s.record, vCheckOut) == "1" ? 1 : 0);
    // Separate copies for the sub-dialogs to edit, so that Cancel can drop them without touching
    // the record.
    s.access = new_text(record_value(s.record, vAccess));
    s.update = new_text(record_value(s.record, vUpdate));
    s.description = new_text(record_value(s.record, vDescription));
    // With no pointing applications the list would be empty, so its button is disabled.
    if (record_value(s.record, vPointerApps).empty())
        win::EnableWindow(win::GetDlgItem(dialog, kPointedBy), win::FALSE);
    // Disabled in each case, because the check-out state cannot be changed from this dialog.
    win::EnableWindow(win::GetDlgItem(dialog, kCheckOut), win::FALSE);
    // Filling the edits is no change of the user's.
    s.title_changed = s.sub_key_changed = false;
    // A box opened from a handed-over record starts on the cancel button, as its edits are
    // view-only.
    win::SetFocus(win::GetDlgItem(dialog, from_engine ? kTitle : win::IDCANCEL));
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// The documents as the documents dialog edits them: class TAB name, one per
// VALUE_MARK entry.
std::string document_lines(const std::string& keys) {
    std::vector<std::string> lines;
    // An empty value has to give no lines at all; building a line from it would yield a lone tab.
    // A key APP*DOC*TXT*MANUAL gives TXT, a tab and MANUAL.
    if (!keys.empty())
        for (const auto& key : split_at(keys, kValueMark))
            lines.push_back(key_part(key, 3) + "\t" + key_part(key, 4));
    return join_with(lines, kValueMark);
}

void edit_documents(win::HWND dialog) {
    PropertiesState& s = g_props;
    // Built only on the first opening, so a second opening in the same run shows the user's
    // earlier edits and not the record's documents again.
    if (!s.documents_built) {
        s.documents = new_text(document_lines(record_value(s.record, vDocuments)));
        s.documents_built = true;
    }
    // The mark is only ever set, so a later visit that changes nothing does not lose an earlier
    // change.
    if (SETDOCDLG(dialog, 1, &s.documents, key_part(s.key, 1).c_str())) s.documents_changed = true;
}

void edit_description(win::HWND dialog) {
    PropertiesState& s = g_props;
    // The description dialog shows the title as currently typed if the user changed it, even
    // though it is not saved yet; otherwise it shows the record's.
    const std::string title = s.title_changed && !s.read_only ? item_text(dialog, kTitle, 1024)
                                                              : record_value(s.record, vTitle);
    if (APPABSDLG(dialog, 0, s.read_only ? 1 : 0, s.key.c_str(), title.c_str(), &s.description))
        s.description_changed = true;
}

// Checks and merges first and writes last, so a refused field leaves both the engine's record and
// the open dialog as they were.
void ok(win::HWND dialog) {
    PropertiesState& s = g_props;
    // Closing with 0 tells the caller that nothing was written.
    if (s.read_only) return close(dialog, 0);
    if (!engine_free(dialog)) return;
    Busy busy(dialog);
    // Leaves the dialog open with the focus on the field to correct, after the busy state has
    // ended for the message.
    const auto refuse = [&](win::UINT message, int field) {
        busy.end();
        show_message(dialog, message, win::MB_ICONINFORMATION);
        win::SetFocus(win::GetDlgItem(dialog, field));
    };
    // All changes go into this copy. If a later check or the write fails, s.record is untouched
    // and the next OK merges everything afresh.
    std::string record = s.record;
    if (s.title_changed) {
        const std::string title = item_text(dialog, kTitle, 1024);
        // The title has a stricter rule than the sub-key below, which refuses marks only.
        if (!plain_text(title)) return refuse(54, kTitle);
        record = with_value(record, vTitle, title);
    }
    if (s.sub_key_changed) {
        // Any character may stand in a sub-key but a mark, which would split
        // the record.
        const std::string sub_key = item_text(dialog, kSubKey, 1024);
        if (holds_marks(sub_key)) return refuse(59, kSubKey);
        record = with_value(record, vSubKey, sub_key);
    }
    // The permit and description texts come from their own dialogs and replace the whole value,
    // not parts of it.
    if (s.access_changed) record = with_value(record, vAccess, text_of(s.access));
    if (s.update_changed) record = with_value(record, vUpdate, text_of(s.update));
    if (s.description_changed) record = with_value(record, vDescription, text_of(s.description));
    if (s.documents_changed) {
        std::vector<std::string> keys;
        const std::string lines = text_of(s.documents);
        if (!lines.empty())
            for (const auto& line : split_at(lines, kValueMark))
                keys.push_back(key_part(s.key, 1) + "*DOC*" + line);
        record = with_value(record, vDocuments, join_with(keys, kValueMark));
    }
    // Written without a changed mark, so values that were empty become 0 even when the user
    // touched no box.
    for (const Flag& f : s.flags) record = with_value(record, f.value, f.on ? "1" : "0");
    // A write the engine refused leaves the dialog open with the user's changes.
    if (!Text(QVCREPOSREQUEST(24, s.key.c_str(), record.c_str()))) {
        busy.end();
        show_command_error(dialog);
        return;
    }
    busy.end();
    // The only place that closes with 1, reached after the engine has taken the record; close()
    // also releases the lock, so the write comes first.
    close(dialog, 1);
}

// On success flag points into g_props.flags, so what the caller does through it changes the kept
// state. On failure the pointer is left as it was.
bool flag_control(int id, Flag*& flag) {
    for (Flag& f : g_props.flags)
        if (f.control == id) {
            flag = &f;
            return true;
        }
    return false;
}

}  // namespace

int properties_dialog(win::HWND owner, const PropertiesCall& call) {
    // Must come before the reset, which would otherwise overwrite pointers to texts that are still
    // allocated.
    free_held();
    g_props = PropertiesState{};
    g_props.call = call;
    g_props.application = text_of(call.application);
    g_props.database = text_of(call.database);
    g_props.user = text_of(call.user);
    g_props.key = text_of(call.key);
    // The key goes along as the dialog's parameter, but the code here works from the copies in
    // g_props.
    const int result =
        run_dialog(owner, "ENTITYPROP", ENTPROPPROC, reinterpret_cast<win::LPARAM>(call.key));
    free_held();
    g_props = PropertiesState{};
    // Anything but a written record, including a dialog that could not be opened, is reported as
    // 0.
    return result == 1 ? 1 : 0;
}

win::BOOL properties_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    PropertiesState& s = g_props;
    if (msg == win::WM_INITDIALOG) {
        // Goes through close() and not straight to EndDialog, so whatever init() already holds is
        // given back.
        if (!init(dialog)) close(dialog, 0);
        // FALSE keeps the focus that init() has set.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const int id = static_cast<int>(wParam);
    const int code = win::HIWORD(lParam);
    if (id == kTitle || id == kSubKey) {
        // Changes are marked, not compared: typing a letter and deleting it still counts. init()
        // clears both marks after filling the edits, because that raises EN_CHANGE as well.
        if (code == win::EN_CHANGE && !s.read_only)
            (id == kTitle ? s.title_changed : s.sub_key_changed) = true;
        return win::TRUE;
    }
    // The controls below act on a plain click, code 0; other notifications are taken as handled
    // without any action.
    if (code != 0) return win::TRUE;
    if (Flag* flag = nullptr; flag_control(id, flag)) {
        // ok() reads this value and not the check box, so the two must start out equal, which
        // init() sees to.
        flag->on = !flag->on;
        return win::TRUE;
    }
    switch (id) {
        case win::IDOK:
            ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            close(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8028);
            return win::TRUE;
        default:
            break;
    }
    // OK, Cancel and Help are dealt with above, so the box can still be cancelled while the engine
    // is busy. The buttons below lead to sub-dialogs and wait for a free engine when the entity
    // came from it.
    if (s.call.source == 1 && !engine_free(dialog)) return win::TRUE;
    switch (id) {
        case kHistory:
            HISTENTITYDLG(dialog, s.key.c_str());
            break;
        case kAccessPermit:
        // Both buttons share one dialog: the number 2 or 3 and the address passed select the
        // permit, and the mark set afterwards must belong to the same one.
        case kUpdatePermit: {
            const bool access = id == kAccessPermit;
            if (SETPERMITDLG(dialog, s.read_only ? 1 : 0, access ? 2 : 3,
                             access ? &s.access : &s.update, nullptr, s.database.c_str()))
                (access ? s.access_changed : s.update_changed) = true;
            break;
        }
        case kDocument:
            edit_documents(dialog);
            break;
        case kBrowse:
            BRWZENTITYDLG(dialog, s.key.c_str());
            break;
        case kDescription:
            edit_description(dialog);
            break;
        case kPointedBy:
            // The two values passed on run in parallel: the entry at one place in the applications
            // belongs to the name at the same place.
            if (!record_value(s.record, vPointerApps).empty())
                DISPPOINTEREDBYDLG(dialog, s.key.c_str(),
                                   record_value(s.record, vPointerApps).c_str(),
                                   record_value(s.record, vPointerNames).c_str());
            break;
        default:
            break;
    }
    return win::TRUE;
}

// ---- POINTEDBY

namespace {

// Holds its own copies of the texts, so the list does not depend on how long the caller's strings
// live.
struct PointedByState {
    std::string key, applications, names;
};
PointedByState g_pointed;

// Rebuilds full entity ids from the two parallel lists. A false result ends the dialog before it
// is used.
bool pointed_by_init(win::HWND dialog) {
    PointedByState& s = g_pointed;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    CMSETLABELTEXT(win::GetDlgItem(dialog, kPointerKey), s.key.c_str());
    const auto apps = split_at(s.applications, kValueMark);
    const auto names = split_at(s.names, kValueMark);
    // The lists carry only application and name, so type and class come from the entity itself.
    // For APP*T*C*N with applications A1 and A2 and names N1 and N2, the ids are built from A1, T,
    // C, N1 and from A2, T, C, N2.
    const std::string type = key_part(s.key, 2), klass = key_part(s.key, 3);
    for (std::size_t i = 0; i < apps.size(); ++i) {
        // The applications decide the number of rows; when there are fewer names, the missing ones
        // are taken as empty and not read past the end.
        const std::string key =
            CMBUILDENTITYID(apps[i], type, klass.c_str(), i < names.size() ? names[i] : "");
        win::SendDlgItemMessage(dialog, kPointerList, win::LB_ADDSTRING, 0,
                                reinterpret_cast<win::LPARAM>(key.c_str()));
    }
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

}  // namespace

// Returns 1 in each case, even when the list could not be shown, so the result says nothing about
// success.
int pointed_by_dialog(win::HWND owner, const char* key, const char* applications,
                      const char* names) {
    g_pointed = PointedByState{text_of(key), text_of(applications), text_of(names)};
    run_dialog(owner, "POINTEDBY", DISPPOINTEREDBYPROC, reinterpret_cast<win::LPARAM>(key));
    g_pointed = PointedByState{};
    return 1;
}

win::BOOL pointed_by_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!pointed_by_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    switch (wParam) {
        case win::IDOK:
        // The template has no cancel button, but Escape sends IDCANCEL, so it has to close the box
        // as well.
        case win::IDCANCEL:
            win::EndDialog(dialog, 1);
            return win::TRUE;
        case kHelpButton:
            show_help(8029);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

// Has to run before either dialog is opened; the names must match those that properties_dialog()
// and pointed_by_dialog() pass to run_dialog().
void register_properties_templates(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "ENTITYPROP",
                                      properties_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "POINTEDBY", pointed_by_template());
}

}  // namespace entboxes
