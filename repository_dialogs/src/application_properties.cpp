// The Application Properties dialog (APPROP): shows the application's record
// and, on OK, writes back the items the user changed with ADD_REPOS_APP.
#include "application_properties.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/divirude.h"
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
#include "win/profile.h"
#include "win/resources.h"
#include "win/window.h"

namespace entboxes {

namespace {

// Works on one global state, g_props, so the code serves one open dialog at a time. The entry
// function fills it and runs the dialog; init reads the record and fills the controls. From then
// on user actions set flags in Changes, and the longer texts are replaced by helper dialogs
// through held blocks. On OK the flagged items are put into a copy of the record, which is sent to
// the repository as a whole. The caller gets 1 after a write and 0 otherwise, and the state is
// cleared when the dialog closes.
constexpr int kTitle = 8562, kCompany = 8565, kDatabase = 8675, kInheritance = 8804,
              kCreated = 8805, kAuthor = 8806, kEntryPoint = 8807, kBanner = 8808, kPermits = 8543,
              kDocuments = 8544, kMaintainColumns = 8525, kAbstract = 8590, kSetEntryPoint = 8591,
              kSetBanner = 8592, kCreatePermission = 8595, kRelateDocument = 8593;
// Positions of the items in the application record, used with record_value to read and with_value
// to write. They have to match the stored record's layout, or an item would overwrite another.
constexpr int kFieldTitle = 1, kFieldDatabase = 2, kFieldInherited = 3, kFieldCreated = 4,
              kFieldCompany = 5, kFieldAuthor = 6, kFieldPermits = 7, kFieldAbstract = 8,
              kFieldDocuments = 9, kFieldEntryPoint = 13, kFieldMaintain = 14, kFieldBanner = 15;
constexpr win::DWORD kHelpContext = 8016;

// One flag for each item that can be written back. An item whose flag is off keeps the text that
// init read, since ok starts from the record as it came.
struct Changes {
    bool title = false, company = false, permits = false, database = false, entry_point = false,
         banner = false, documents = false, abstract = false, maintain = false;
    // Decides whether ok writes at all and whether the dialog reports 1. A flag added to the
    // struct has to be added here too, or a change to that item alone would be dropped.
    bool any() const {
        return title || company || permits || database || entry_point || banner || documents ||
               abstract || maintain;
    }
};

// The open dialog's state. The texts the other dialogs replace are blocks of
// the common library, held so that they are freed when the dialog ends.
struct PropertiesState {
    std::string application, user, password;
    // The caller's slot, which may be null. change_database replaces the text through it as soon
    // as the user confirms the switch, before OK is pressed.
    char** database = nullptr;
    // Starts from the caller's argument. init can turn it on for a user without the rights, but
    // does not turn it off.
    bool read_only = false;
    // record is the text as init read it and stays unchanged until the dialog ends;
    // current_database follows the confirmed choice in the combo box.
    std::string record, current_database;
    Text permits, documents, entry_point, banner, abstract;
    // The abstract is taken from the record at the first press of its button. Later presses must
    // reuse the held text, or an edit made in this dialog would be lost.
    bool abstract_read = false;
    // True while init sets the edit controls. Their change notifications arrive in command during
    // that time and would otherwise count as edits by the user.
    bool filling = false;
    Changes changed;
};
PropertiesState g_props;

const std::vector<win::BYTE>& properties_template() {
    using namespace templates;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<win::BYTE> bytes =
        modal_dialog("Application Properties", 20, 20, 320, 230,
                     {
                         label("Title:", 6, 6),
                         edit(kTitle, 70, 4, 180),
                         label("Company:", 6, 20),
                         edit(kCompany, 70, 18, 180),
                         label("Database:", 6, 34),
                         combo(kDatabase, 70, 32, 100, 80, win::CBS_DROPDOWNLIST),
                         check(kMaintainColumns, "Maintain Database Columns", 180, 34, 130),
                         label("Inheritance:", 6, 50),
                         shown(kInheritance, 70, 50, 180),
                         label("Created:", 6, 62),
                         shown(kCreated, 70, 62, 180),
                         label("Name:", 6, 74),
                         shown(kAuthor, 70, 74, 180),
                         label("Entry Point:", 6, 86),
                         shown(kEntryPoint, 70, 86, 120),
                         button(kSetEntryPoint, "Setup Entry Point...", 196, 84),
                         label("Banner Name:", 6, 100),
                         shown(kBanner, 70, 100, 120),
                         button(kSetBanner, "Setup Logon Banner...", 196, 98),
                         label("User:", 6, 116),
                         list(kPermits, 6, 128, 90, 70),
                         button(kCreatePermission, "Create Permission...", 6, 200),
                         label("Class", 110, 116, 30),
                         label("Entity", 140, 116, 60),
                         list(kDocuments, 110, 128, 140, 70, false, win::LBS_USETABSTOPS),
                         button(kRelateDocument, "Relate Document...", 110, 200),
                         button(kAbstract, "Abstract...", 264, 128),
                         button(win::IDOK, "OK", 264, 4, true),
                         button(win::IDCANCEL, "Cancel", 264, 22),
                         button(kHelpButton, "&Help", 264, 40),
                     });
    return bytes;
}

win::HWND control(win::HWND dialog, int id) {
    return win::GetDlgItem(dialog, id);
}
void show_label(win::HWND dialog, int id, const std::string& text) {
    CMSETLABELTEXT(control(dialog, id), text.c_str());
}

void fill_permits(win::HWND dialog) {
    // The list is emptied first because this also runs after each change; an empty permit text
    // then leaves it empty.
    win::SendDlgItemMessage(dialog, kPermits, win::LB_RESETCONTENT, 0, 0);
    const std::string list = text_of(g_props.permits.get());
    if (!list.empty()) QVCFILLLIST(dialog, kPermits, list.c_str(), kValueMark, 1);
}
void fill_documents(win::HWND dialog) {
    win::SendDlgItemMessage(dialog, kDocuments, win::LB_RESETCONTENT, 0, 0);
    const std::string list = text_of(g_props.documents.get());
    if (list.empty()) return;
    for (const std::string& doc : split_at(list, kValueMark)) {
        // The star between class and entity becomes a tab, so that "A*B" shows as two columns
        // under the Class and Entity labels. The list needs its tab style and the stop set in init
        // for this.
        const std::string shown = CMREPLACECHAR(doc, '*', '\t');
        win::SendDlgItemMessage(dialog, kDocuments, win::LB_ADDSTRING, 0,
                                reinterpret_cast<win::LPARAM>(shown.c_str()));
    }
}

void select_current_database(win::HWND dialog) {
    // The call wants a place for the index it finds, but the index is not used here. This also
    // serves to put the combo box back after a refused database change.
    int index = -1;
    QVCSELECTCOMBOITEM(dialog, kDatabase, g_props.current_database.c_str(), 0, &index);
}

// Reads the record once and fills the controls from it. A false result makes the dialog procedure
// end the dialog with 0.
bool init(win::HWND dialog) {
    PropertiesState& s = g_props;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    s.changed = Changes{};
    s.filling = true;
    const Text record(QVCGETAPPRECORD(s.application.c_str()));
    s.record = text_of(record.get());
    const std::string author = record_value(s.record, kFieldAuthor);
    show_label(dialog, kAuthor, author);
    // The author may edit, and so may a user whose level is 2. Anyone else gets the dialog
    // read-only, even if the caller asked for an editable one.
    if (author != s.user && CMLISTUSERLEVEL(s.user) != 2) s.read_only = true;
    win::CheckDlgButton(dialog, kMaintainColumns,
                        record_value(s.record, kFieldMaintain) == "1" ? 1 : 0);
    win::SetDlgItemText(dialog, kTitle, record_value(s.record, kFieldTitle).c_str());
    show_label(dialog, kInheritance, record_value(s.record, kFieldInherited));
    show_label(dialog, kCreated, CMFORMATDATETIME(record_value(s.record, kFieldCreated)));
    win::SetDlgItemText(dialog, kCompany, record_value(s.record, kFieldCompany).c_str());
    // These texts live in blocks of their own, because the setup dialogs replace them through a
    // pointer. ok takes them from here and not from the labels.
    s.entry_point.reset(new_text(record_value(s.record, kFieldEntryPoint)));
    s.banner.reset(new_text(record_value(s.record, kFieldBanner)));
    show_label(dialog, kEntryPoint, text_of(s.entry_point.get()));
    show_label(dialog, kBanner, text_of(s.banner.get()));
    s.permits.reset(new_text(record_value(s.record, kFieldPermits)));
    s.documents.reset(new_text(record_value(s.record, kFieldDocuments)));
    fill_permits(dialog);
    // The low word of the base units is the average character width, so a width of 8 gives a stop
    // of 48. List boxes count tab stops in quarters of that width, which makes 12 average
    // characters.
    const int stop = 6 * win::LOWORD(win::GetDialogBaseUnits());
    win::SendDlgItemMessage(dialog, kDocuments, win::LB_SETTABSTOPS, 1,
                            reinterpret_cast<win::LPARAM>(&stop));
    fill_documents(dialog);
    // If the command fails or returns nothing, the combo box stays empty and the dialog still
    // opens.
    if (const auto databases = run("RUN LIST_DATABASES ''"); databases && !databases->empty())
        QVCFILLCOMBO(dialog, kDatabase, databases->c_str(), kFieldMark, 1);
    // Has to come after the combo box is filled, since there is nothing to select before that.
    select_current_database(dialog);
    // The Abstract button stays enabled, because open_abstract passes the read-only state on to
    // its dialog.
    if (s.read_only)
        for (int id : {kTitle, kCompany, kSetEntryPoint, kCreatePermission, kRelateDocument,
                       kDatabase, kMaintainColumns, kSetBanner})
            win::EnableWindow(control(dialog, id), win::FALSE);
    // From here on, change notifications count as edits.
    s.filling = false;
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// Switches to the database picked in the combo box after a login check and a question. Until both
// have passed, nothing in the state changes, and a refusal puts the old selection back.
void change_database(win::HWND dialog) {
    PropertiesState& s = g_props;
    char* picked = nullptr;
    if (!QVCGETCOMBOSELTEXT(dialog, kDatabase, -1, &picked)) return;
    // Takes over the returned block, so it is freed on each of the returns below.
    const Text held(picked);
    const std::string chosen = text_of(picked);
    // Picking the current database again is no change, so the user is not asked and the permits
    // survive.
    if (chosen.empty() || chosen == s.current_database) return;
    const Text prepared(QVCPREPAREPASSWORD(s.user.c_str(), s.password.c_str()));
    // The user has to be known to the chosen database with the same password, which is prepared
    // first for this check.
    if (!check_legal_user(chosen, s.user, text_of(prepared.get()), 1)) {
        CMSHOWLOGINERROR(dialog, chosen, s.user, s.password);
        select_current_database(dialog);
        return;
    }
    if (show_message(dialog, 17, win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES) {
        select_current_database(dialog);
        return;
    }
    // This records the switch; the swap itself waits for ok. current_database is set now because
    // the permission dialog opened below is given it.
    s.changed.database = true;
    s.current_database = chosen;
    if (s.database) replace_text(s.database, chosen);
    // The permits name users of the old database.
    s.permits.reset(new_text(""));
    fill_permits(dialog);
    s.changed.permits = true;
    // Acts as a press of Create Permission, so the user can name permits for the new database at
    // once. If that dialog is left without a choice, the emptied list still stays flagged for
    // writing.
    win::SendMessage(dialog, win::WM_COMMAND, kCreatePermission, 0);
}

// Refuses control characters, both kinds of quotes and the record's marks. The caller then keeps
// the dialog open.
bool title_refused(const std::string& title) {
    return std::any_of(title.begin(), title.end(),
                       [](char c) {
                           // Without the cast, a byte above 127 could be negative and count as a
                           // control character: 0xE9 would be -23, below 32, while as unsigned it
                           // is 233 and passes.
                           const auto u = static_cast<unsigned char>(c);
                           return u < 32 || u == 127 || c == '"' || c == '\'';
                       }) ||
           holds_marks(title);
}

// Looks up the banner image under the application's key and stores the answer in the profile under
// an entry that carries the application's name.
void write_banner_setting() {
    const PropertiesState& s = g_props;
    const std::string key = s.application + "*IMAGE*BMP*" + text_of(s.banner.get());
    // An empty answer is written as an empty value. The entry is not removed, since that would
    // take a null pointer.
    const Text value(QVCREPOSREQUEST(25, key.c_str(), ""));
    const std::string entry = "LogonBanner_" + s.application;
    win::WritePrivateProfileString("Application Manager", entry.c_str(),
                                   text_of(value.get()).c_str(), "Quorvue.ini");
}

// Checks the typed texts first, then builds the new record, runs the commands and closes. A
// refused title or company leaves the dialog open with its flags as they were.
void ok(win::HWND dialog) {
    PropertiesState& s = g_props;
    if (!engine_free(dialog)) return;
    Busy busy(dialog);
    const Changes& c = s.changed;
    if (!s.read_only && c.any()) {
        // Changes go into a copy, so that a return on a refused field leaves the record as read
        // and the next OK starts afresh.
        std::string rec = s.record;
        if (c.title) {
            const std::string title = item_text(dialog, kTitle);
            if (title_refused(title)) {
                // The busy state is ended before the message, as in the other places here that
                // show one.
                busy.end();
                show_message(dialog, 54, win::MB_ICONEXCLAMATION);
                win::SetFocus(control(dialog, kTitle));
                return;
            }
            rec = with_value(rec, kFieldTitle, title);
        }
        // Read and checked ahead of the database swap and the banner setting, so that a refused
        // company has no side effects. The value goes into the record further down.
        const std::string company = item_text(dialog, kCompany);
        if (c.company && holds_marks(company)) {
            // A mark would split the record.
            busy.end();
            win::MessageBeep(0);
            win::SetFocus(control(dialog, kCompany));
            return;
        }
        if (c.permits) rec = with_value(rec, kFieldPermits, text_of(s.permits.get()));
        if (c.database) {
            // A failed swap is reported but does not stop the write; the record gets the new
            // database name either way.
            if (!CMSWAPDATABASE(dialog, s.current_database, s.user, s.password, 1, 1))
                show_message(dialog, 18, win::MB_ICONEXCLAMATION);
            rec = with_value(rec, kFieldDatabase, s.current_database);
        }
        if (c.entry_point) rec = with_value(rec, kFieldEntryPoint, text_of(s.entry_point.get()));
        if (c.banner) {
            rec = with_value(rec, kFieldBanner, text_of(s.banner.get()));
            write_banner_setting();
        }
        if (c.documents) rec = with_value(rec, kFieldDocuments, text_of(s.documents.get()));
        // The whole record goes between quotes with each quote doubled once,
        // so the abstract and the company are not doubled again here.
        if (c.abstract) rec = with_value(rec, kFieldAbstract, text_of(s.abstract.get()));
        if (c.company) rec = with_value(rec, kFieldCompany, company);
        if (c.maintain)
            rec = with_value(rec, kFieldMaintain,
                             win::IsDlgButtonChecked(dialog, kMaintainColumns) ? "1" : "0");
        // A failed write shows the engine's error and closes the dialog with 0, so the caller sees
        // no change.
        if (!run("RUN ADD_REPOS_APP " + quoted(s.application) + ", " + quoted(rec) + ", '0'")) {
            busy.end();
            win::MessageBox(dialog, last_error(255).c_str(), kCaption, win::MB_OK);
            win::EndDialog(dialog, 0);
            return;
        }
        // Runs after the record is written. A failure here is shown, but the dialog still ends
        // with 1, because the record itself was stored.
        if (c.maintain) {
            char* error = nullptr;
            if (!QVCRUNCOMMANDCHECKED(dialog, "RUN SYNCH_REPOS_DATABASE '', 1", &error)) {
                // Owns the error text, so it is freed after the message box.
                const Text held(error);
                busy.end();
                win::MessageBox(dialog, text_of(error).c_str(), kCaption, win::MB_OK);
            }
        }
    }
    // A read-only dialog and one without changes end with 0 and run no command.
    win::EndDialog(dialog, !s.read_only && c.any() ? 1 : 0);
}

void open_abstract(win::HWND dialog) {
    PropertiesState& s = g_props;
    if (!s.abstract_read) {
        s.abstract.reset(new_text(record_value(s.record, kFieldAbstract)));
        s.abstract_read = true;
    }
    // The block is handed over for the call, because the dialog may put another one in its place.
    // If s.abstract kept the old pointer, the reset below could free a block that is already gone.
    char* text = s.abstract.release();
    // Uses the title as it stands in the edit control, so an unsaved change to it shows in the
    // abstract dialog.
    const std::string title = item_text(dialog, kTitle);
    const int result =
        APPABSDLG(dialog, 2, s.read_only ? 1 : 0, s.application.c_str(), title.c_str(), &text);
    s.abstract.reset(text);
    if (result) s.changed.abstract = true;
}

// Lets another dialog replace one of the held texts.
template <typename Call>
int with_slot(Text& held, Call call) {
    // Ownership leaves the slot before the call and returns with whatever pointer the call left,
    // so one owner frees the block.
    char* text = held.release();
    const int result = call(&text);
    held.reset(text);
    return result;
}

// Handles the controls' messages; code is the notification, with 0 for a button click. TRUE means
// that the message was dealt with.
win::BOOL command(win::HWND dialog, win::WPARAM id, int code) {
    PropertiesState& s = g_props;
    switch (id) {
        case kTitle:
        case kCompany:
            if (code == win::EN_CHANGE && !s.filling)
                (id == kTitle ? s.changed.title : s.changed.company) = true;
            return win::TRUE;
        case kMaintainColumns:
            // The flag toggles with the check box: one click marks a change, a second brings the
            // box back to its first state, and there is nothing to write.
            if (code == win::BN_CLICKED && !s.filling) s.changed.maintain = !s.changed.maintain;
            return win::TRUE;
        case kDatabase:
            if (code == win::CBN_SELCHANGE && engine_free(dialog)) change_database(dialog);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            // Ends with 0 and drops the flags; no repository command is run.
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(kHelpContext);
            return win::TRUE;
        default:
            break;
    }
    // Other ids leave before the engine check below, so notifications from the list boxes do not
    // cause one.
    if (id != kAbstract && id != kSetEntryPoint && id != kSetBanner && id != kCreatePermission &&
        id != kRelateDocument)
        return win::FALSE;
    if (!engine_free(dialog)) return win::TRUE;
    switch (id) {
        case kAbstract:
            open_abstract(dialog);
            break;
        case kSetEntryPoint:
        case kSetBanner: {
            // One dialog serves both texts: 1 asks for the entry point and 2 for the banner. A
            // result of 1 means that the held text was replaced.
            const bool entry = id == kSetEntryPoint;
            Text& held = entry ? s.entry_point : s.banner;
            if (with_slot(held, [&](char** p) {
                    return SETENTRYPOINTDLG(dialog, entry ? 1 : 2, p);
                }) == 1) {
                show_label(dialog, entry ? kEntryPoint : kBanner, text_of(held.get()));
                (entry ? s.changed.entry_point : s.changed.banner) = true;
            }
            break;
        }
        case kCreatePermission:
            // Passes the current database, which after a switch is the newly chosen one.
            if (with_slot(s.permits, [&](char** p) {
                    return SETPERMITDLG(dialog, 0, 1, p, s.user.c_str(),
                                        s.current_database.c_str());
                }) == 1) {
                fill_permits(dialog);
                s.changed.permits = true;
            }
            break;
        case kRelateDocument:
            // Here any nonzero result counts as a change, unlike the two dialogs above, where it
            // has to be 1.
            if (with_slot(s.documents, [&](char** p) {
                    return SETDOCDLG(dialog, 0, p, s.application.c_str());
                })) {
                fill_documents(dialog);
                s.changed.documents = true;
            }
            break;
        default:
            break;
    }
    return win::TRUE;
}

}  // namespace

int application_properties_dialog(win::HWND owner, const char* application, char** database,
                                  const char* user, const char* password, win::WORD read_only) {
    PropertiesState& s = g_props;
    // Clears whatever an earlier run left, flags and held texts included.
    s = PropertiesState{};
    s.application = text_of(application);
    s.user = text_of(user);
    s.password = text_of(password);
    s.database = database;
    // Without a database slot the current name starts empty, and a switch is then kept in the
    // state alone.
    s.current_database = database ? text_of(*database) : std::string();
    s.read_only = read_only != 0;
    // The name has to match the one used in register_application_properties_template, which must
    // have run before the dialog is opened.
    const int result = run_dialog(owner, "APPROP", APPPROPPROC, 0);
    // The texts the dialog held go with it.
    s = PropertiesState{};
    // A negative result, as from a dialog that could not be created, becomes 0.
    return result > 0 ? result : 0;
}

win::BOOL application_properties_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // wParam is the whole control id and the high word of lParam the notification code, as 16-bit
    // Windows packs WM_COMMAND.
    return command(dialog, wParam, win::HIWORD(lParam));
}

void register_application_properties_template(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "APPROP", properties_template());
}

}  // namespace entboxes
