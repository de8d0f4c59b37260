// The New Application dialog (NEWAPP). On OK the application's row goes into
// the repository, its database is cloned from the inherited application's and
// the engine session is reopened on it as the author. A step that fails takes
// back what the steps before it made, so a failed new application leaves no
// repository row, the previous application current and the caller's texts as
// they were; the dialog stays open for another try.
//
// The password goes only to the login check, the clone (prepared by the common
// library) and the session; the dialog's copy is wiped when it goes.
#include "new_application_dialog.h"

#include <optional>
#include <string>
#include <vector>

#include "common/divirude.h"
#include "control_looks.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "engine/hlvshell.h"
#include "engine_error.h"
#include "entboxes/entboxes.h"
#include "entity_text_rules.h"
#include "messages.h"
#include "qv/marks.h"
#include "repository_layer.h"
#include "template_items.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/window.h"

namespace entboxes {

namespace {

// A WM_COMMAND message carries one of these ids in wParam, and the template, apply() and
// new_application_proc all refer to the controls by them.
constexpr int kName = 8561, kTitle = 8562, kInheritance = 8671, kAuthor = 8563, kPassword = 8564,
              kCompany = 8565;
constexpr win::DWORD kHelpContext = 8011;

// Each limit serves twice: init() sets it on the edit control, and ok() passes it to item_text
// when it reads the field back. Changing one here therefore changes both what can be typed and
// what is stored.
constexpr int kLongestName = 8, kLongestTitle = 39, kLongestCompany = 199, kLongestAuthor = 99;
// These bounds hold only for a password that was typed; ok() accepts an empty one.
constexpr std::size_t kShortestPassword = 6, kLongestPassword = 40;

// This text is only what the list shows for SYSPROG. init() puts it in place of that name and
// inheritance() turns it back, so it never reaches the record.
constexpr char kDefaultInheritance[] = "<Default Inheritance>";
constexpr char kSystemDatabase[] = "SYSPROG";

// The open dialog's state: the caller's texts, the applications of the
// repository, and the abstract once "Abstract..." was confirmed.
struct NewAppState {
    // These point at the caller's own pointers. Only user is read before the end, to fill the
    // author field; all three texts are replaced in ok() after the last step that can fail.
    char** application = nullptr;
    char** user = nullptr;
    char** password = nullptr;
    std::vector<std::string> applications;
    Text abstract;
    // Kept apart from the text itself, because abstract may hold text from a dialog that was not
    // confirmed; app_record() uses the abstract only when this is true.
    bool abstract_written = false;
};
// The dialog procedure gets nothing but a window handle, so the state lives here and only one New
// Application dialog can be open at a time.
NewAppState g_state;

const std::vector<win::BYTE>& new_application_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes =
        modal_dialog("New Application", 20, 20, 236, 150,
                     {
                         label("&Name:", 8, 10, 60),
                         edit(kName, 72, 8, 60),
                         label("&Title:", 8, 26, 60),
                         edit(kTitle, 72, 24, 156),
                         label("&Inherits from:", 8, 42, 60),
                         combo(kInheritance, 72, 40, 156, 80, win::CBS_DROPDOWNLIST),
                         label("&User Name:", 8, 58, 60),
                         edit(kAuthor, 72, 56, 156),
                         label("&Password:", 8, 74, 60),
                         edit(kPassword, 72, 72, 156, win::ES_PASSWORD),
                         label("&Company:", 8, 90, 60),
                         edit(kCompany, 72, 88, 156),
                         button(win::IDOK, "OK", 6, 126, true),
                         button(win::IDCANCEL, "Cancel", 62, 126),
                         button(kHelpButton, "&Help", 118, 126),
                         button(kAbstractButton, "&Abstract...", 174, 126),
                     });
    return bytes;
}

// The enabling states of the controls (the name is always enabled).
enum class State { kAll = 1, kNone, kNoLogin, kNamed, kAuthored };

// The states build on each other, as each one only enables or only disables and leaves the other
// controls alone. After kNone, typing a name applies kNamed, which opens title, inheritance,
// author and abstract; password and company stay closed until a change in the author field applies
// kAuthored.
void apply(win::HWND dialog, State state) {
    switch (state) {
        case State::kAll:
            enable_controls(dialog, {kTitle, kInheritance, kAuthor, kPassword, kCompany}, true);
            break;
        case State::kNone:
            enable_controls(dialog,
                            {kTitle, kInheritance, kAuthor, kPassword, kCompany, kAbstractButton},
                            false);
            break;
        case State::kNoLogin:
            enable_controls(dialog, {kPassword, kCompany}, false);
            break;
        case State::kNamed:
            enable_controls(dialog, {kTitle, kInheritance, kAuthor, kAbstractButton}, true);
            break;
        case State::kAuthored:
            enable_controls(dialog, {kAuthor, kPassword, kCompany}, true);
            break;
    }
}

void focus(win::HWND dialog, int id) {
    win::SetFocus(win::GetDlgItem(dialog, id));
}

// The text is taken by value because QVCUPPERCASE works in place; the caller's string stays as it
// was.
std::string upper(std::string s) {
    QVCUPPERCASE(s.data());
    return s;
}

// A title or company name may hold no control character, no DEL, no quote
// of either kind and no engine mark (which would split the record).
bool acceptable_text(std::string_view text) {
    // The bytes are read as unsigned so that the comparison with 0xFC works: an accented letter
    // such as 0xE9 passes, while 0xFE is refused. As a signed char, both would be negative and
    // fall under 32.
    for (unsigned char c : text)
        if (c < 32 || c == 127 || c == '"' || c == '\'' || c >= 0xFC) return false;
    return true;
}

// The inheritance list's choice: "SYSPROG" for the default entry, empty when
// nothing is chosen.
std::string inheritance(win::HWND dialog) {
    // CB_GETCURSEL gives a negative value when no entry is selected, so the test has to come
    // before the index is used to fetch the text.
    const auto index = win::SendDlgItemMessage(dialog, kInheritance, win::CB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    char buffer[256] = {};
    win::SendDlgItemMessage(dialog, kInheritance, win::CB_GETLBTEXT,
                            static_cast<win::WPARAM>(index), reinterpret_cast<win::LPARAM>(buffer));
    const std::string chosen(buffer);
    return chosen == kDefaultInheritance ? std::string(kSystemDatabase) : chosen;
}

// The database the new one is cloned from: the inherited application's.
std::string source_database(const std::string& inherited) {
    // These three cases need no record: the system database is the source itself. For another
    // application the name comes from its record, and the result is empty when there is no record
    // to read.
    if (inherited.empty() || inherited == kSystemDatabase || inherited == "MASTER")
        return kSystemDatabase;
    const Text record(QVCGETAPPRECORD(inherited.c_str()));
    if (!record) return {};
    const Text database(QVCEXTRACTFIELD(record.get(), static_cast<char>(qv::FIELD_MARK), 2));
    return text_of(database.get());
}

// False means the engine was busy and nothing has been set up; new_application_proc then ends the
// dialog with 0.
bool init(win::HWND dialog) {
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    g_state.abstract.reset();
    g_state.abstract_written = false;
    use_ansi_font(dialog, {kName, kTitle, kInheritance, kAuthor, kPassword, kCompany});
    win::SendDlgItemMessage(dialog, kName, win::EM_LIMITTEXT, kLongestName, 0);
    // The other fields take no more than their record fields keep, so
    // nothing typed is cut unseen.
    win::SendDlgItemMessage(dialog, kTitle, win::EM_LIMITTEXT, kLongestTitle, 0);
    win::SendDlgItemMessage(dialog, kAuthor, win::EM_LIMITTEXT, kLongestAuthor, 0);
    // One character more than allowed can be typed, so that a password of 41 characters is seen
    // and refused in ok() instead of being cut to 40 without notice.
    win::SendDlgItemMessage(dialog, kPassword, win::EM_LIMITTEXT, kLongestPassword + 1, 0);
    win::SendDlgItemMessage(dialog, kCompany, win::EM_LIMITTEXT, kLongestCompany, 0);
    g_state.applications.clear();
    bool system_listed = false;
    // When the command fails the loop is skipped and the dialog still opens, with the default
    // entry as the only choice.
    if (const auto apps = run("RUN LIST_KEYS 'SYSAPPS'", qv::kFieldMarkText)) {
        std::size_t at = 0;
        // Walks the FIELD_MARK list. For "A", mark, "B" the first pass takes "A" and moves to
        // position 2; the second finds no further mark, takes "B" and leaves. The empty test keeps
        // an empty list from adding one nameless application.
        while (at <= apps->size() && !apps->empty()) {
            const std::size_t end = apps->find(static_cast<char>(qv::FIELD_MARK), at);
            const std::string app =
                apps->substr(at, end == std::string::npos ? std::string::npos : end - at);
            // SYSPROG is stored under its real name even though the list shows it differently, so
            // known_application() also refuses it as a new name.
            g_state.applications.push_back(app);
            const bool system = win::text::equal_nocase(app, kSystemDatabase);
            system_listed = system_listed || system;
            win::SendDlgItemMessage(
                dialog, kInheritance, win::CB_ADDSTRING, 0,
                reinterpret_cast<win::LPARAM>(system ? kDefaultInheritance : app.c_str()));
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    // The default entry has to be there even when the repository does not list SYSPROG, and the
    // flag keeps it from appearing twice.
    if (!system_listed)
        win::SendDlgItemMessage(dialog, kInheritance, win::CB_ADDSTRING, 0,
                                reinterpret_cast<win::LPARAM>(kDefaultInheritance));
    // Selecting the first entry means inheritance() finds a choice even if the user never opens
    // the list.
    win::SendDlgItemMessage(dialog, kInheritance, win::CB_SETCURSEL, 0, 0);
    // The controls are closed before the author is filled in. An EN_CHANGE caused by that text is
    // handled as kAuthored, and closing the controls afterwards would undo it.
    apply(dialog, State::kNone);
    const std::string user = text_of(g_state.user ? *g_state.user : nullptr);
    if (!user.empty()) win::SetDlgItemText(dialog, kAuthor, user.c_str());
    focus(dialog, kName);
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

void abstract(win::HWND dialog) {
    if (!engine_free(dialog)) return;
    const std::string name = upper(item_text(dialog, kName, kLongestName));
    const std::string title = item_text(dialog, kTitle, kLongestTitle);
    // APPABSDLG takes the address of a plain pointer and may change it, so ownership is given up
    // for the call. The reset below takes back whatever the pointer then holds, whether the dialog
    // was confirmed or cancelled.
    char* text = g_state.abstract.release();
    if (APPABSDLG(dialog, 2, 0, name.c_str(), title.c_str(), &text))
        g_state.abstract_written = true;
    g_state.abstract.reset(text);
}

// A refusal: the message, the focus on the field, and the state given.
void refuse(win::HWND dialog, win::UINT message, win::UINT style, int id,
            std::optional<State> state, std::initializer_list<std::string_view> args = {},
            bool empty_field = false) {
    // The steps below have an order: emptying the field can itself raise EN_CHANGE and so apply
    // another state, which is why the given state is applied after it. The focus goes last, when
    // the enabling is settled.
    show_message(dialog, message, style, args);
    if (empty_field) win::SetDlgItemText(dialog, id, "");
    if (state) apply(dialog, *state);
    focus(dialog, id);
}

// The name must already be in upper case, since only the listed side is converted here. The list
// is the one init() read, so applications added elsewhere since then are not seen.
bool known_application(const std::string& name) {
    for (const auto& app : g_state.applications)
        if (upper(app) == name) return true;
    return false;
}

// The record of the new application (FIELD_MARK list of eight fields).
std::string app_record(const std::string& name, const std::string& title,
                       const std::string& inherited, const std::string& company,
                       const std::string& author) {
    // Seven marks make eight fields: title, name, inherited application, an empty fourth field,
    // company, author, author again, abstract. The two marks in a row keep the fourth field's
    // place; dropping one would shift company and everything after it.
    const char fm = static_cast<char>(qv::FIELD_MARK);
    const std::string abstract =
        g_state.abstract_written ? text_of(g_state.abstract.get()) : std::string();
    return title + fm + name + fm + inherited + fm + fm + company + fm + author + fm + author + fm +
           abstract;
}

// Works in two halves. The checks come first, and each refusal returns with nothing changed but
// the dialog; from ADD_REPOS_APP on, the repository and the engine are changed and a failure has
// to be answered step by step.
void ok(win::HWND dialog) {
    constexpr win::UINT kInfo = win::MB_ICONINFORMATION;
    // Reads one character more than a name may have, so that nine characters are refused as too
    // long rather than read as a valid eight.
    const std::string typed = item_text(dialog, kName, kLongestName + 1);
    if (typed.empty()) return refuse(dialog, 47, kInfo, kName, State::kNone);
    if (typed.size() > kLongestName) return refuse(dialog, 48, kInfo, kName, State::kNone);
    const std::string name = upper(typed);
    if (known_application(name))
        return refuse(dialog, 49, win::MB_OK, kName, State::kNone, {name}, true);
    if (QVCCHECKCHARS(name.c_str(), 6) != 0 || name.find_first_of("'\"") != std::string::npos)
        return refuse(dialog, 50, kInfo, kName, State::kNone, {}, true);
    const std::string author = upper(item_text(dialog, kAuthor, kLongestAuthor));
    if (author.empty()) return refuse(dialog, 51, kInfo, kAuthor, State::kNoLogin);
    if (QVCCHECKCHARS(author.c_str(), 4) != 0 || author.find_first_of("'\"") != std::string::npos)
        return refuse(dialog, 52, kInfo, kAuthor, State::kNoLogin);
    // An empty password passes both tests below. Otherwise 5 characters are refused, 6 and 40
    // pass, and 41 are refused. The refusals give no state, so the controls stay enabled as they
    // are.
    const Password password(dialog, kPassword);
    if (password.size() != 0 &&
        (password.size() < kShortestPassword || password.size() > kLongestPassword))
        return refuse(dialog, 10, kInfo, kPassword, std::nullopt);
    if (password.size() != 0 && QVCCHECKCHARS(password.c_str(), 3) != 0)
        return refuse(dialog, 53, kInfo, kPassword, std::nullopt, {}, true);
    const std::string title = item_text(dialog, kTitle, kLongestTitle);
    if (!title.empty() && !acceptable_text(title))
        return refuse(dialog, 54, kInfo, kTitle, State::kNamed, {}, true);
    // An empty company needs no test of its own, because acceptable_text() finds nothing to object
    // to in an empty text.
    const std::string company = item_text(dialog, kCompany, kLongestCompany);
    if (!acceptable_text(company))
        return refuse(dialog, 55, kInfo, kCompany, State::kAll, {}, true);

    // The engine is asked for only now, after the field checks, and a busy engine leaves the
    // dialog open with everything typed still in it.
    if (!engine_free(dialog)) return;
    Busy busy(dialog);
    // Must be read before set_application(name) below, since undo() needs it to go back.
    const std::string previous = CMGETCURRENTAPPID().value_or(std::string());
    const std::string inherited = inheritance(dialog);

    // The repository row. Without it there is nothing to clone for.
    if (!run("RUN ADD_REPOS_APP " + quoted(name) + ", " +
             quoted(app_record(name, title, inherited, company, author)) + ", 1")) {
        busy.end();
        show_command_error(dialog);
        return;
    }
    set_application(name);

    // Takes the row back and makes the previous application current again.
    auto undo = [&] {
        // Deletes the row whatever stage was reached after it was written, then restores the
        // application id read at the start. It captures by reference, so it is usable only inside
        // this call.
        run("RUN DELETE_ROW 'SYSAPPS', " + quoted(name) + ", 0");
        set_application(previous);
    };

    // The database.
    const std::string source = source_database(inherited);
    // The prepared form goes into the clone command and the login check; opening the session
    // further down takes the password as typed.
    const Text prepared(QVCPREPAREPASSWORD(author.c_str(), password.c_str()));
    const std::string clone = "RUN CREATESWAP_NEWDB " + quoted(source) + ", " + quoted(author) +
                              ", " + quoted(text_of(prepared.get())) + ", " + quoted(name);
    char* error = nullptr;
    if (!QVCRUNCOMMANDCHECKED(dialog, clone.c_str(), &error)) {
        // Takes ownership of the engine's message so that it is freed on return. The box is shown
        // only when there is a text in it.
        const Text error_text(error);
        undo();
        busy.end();
        if (error_text && *error_text)
            win::MessageBox(dialog, error_text.get(), kCaption, win::MB_OK);
        return;
    }

    // The session on the new database as the author. The login is checked
    // while the old session still runs, so a refusal can still be undone.
    if (!check_legal_user(name, author, text_of(prepared.get()), 0)) {
        undo();
        busy.end();
        CMSHOWLOGINERROR(dialog, name, author, password.c_str());
        return;
    }
    HSHELLCLOSESESSION();
    // Zero means the session was opened, the reverse of the checks above, where zero or false
    // means failure.
    if (HSHELLOPENSESSION("", name.c_str(), "", author.c_str(), password.c_str()) != 0) {
        busy.end();
        CMSHOWLOGINERROR(dialog, name, author, password.c_str());
        return;
    }
    // The first call set the application while the previous session was open; this one sets it for
    // the session just opened.
    set_application(name);
    // Nothing after this point can turn the attempt into a failure, so the caller's texts change
    // only together with a result of 1.
    replace_text(g_state.application, name);
    replace_text(g_state.user, author);
    replace_text(g_state.password, password.c_str());
    g_state.abstract.reset();
    g_state.applications.clear();
    busy.end();
    win::EndDialog(dialog, 1);
}

}  // namespace

int new_application_dialog(win::HWND owner, char** application, char** user, char** password) {
    g_state = NewAppState{};
    g_state.application = application;
    g_state.user = user;
    g_state.password = password;
    const int result = run_dialog(owner, "NEWAPP", NEWAPPPROC, 0);
    // Drops the pointers into the caller's variables, which must not be used once this function
    // has returned.
    g_state = NewAppState{};
    // Only the 1 from a finished ok() counts as success; any other value run_dialog returns
    // becomes 0.
    return result == 1 ? 1 : 0;
}

win::BOOL new_application_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!init(dialog)) win::EndDialog(dialog, 0);
        // FALSE tells the dialog manager to leave the focus where init() put it; TRUE would move
        // it to the default control.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // Commands come in the 16-bit layout: wParam is the control id alone, and the notification
    // code is the high word of lParam.
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case kName:
            if (code == win::EN_CHANGE) {
                // A length of 1 to 8 opens the fields that depend on the name; 0 or 9 closes them
                // again.
                const std::size_t n = item_text(dialog, kName, kLongestName + 1).size();
                if (n >= 1 && n <= kLongestName) {
                    apply(dialog, State::kNamed);
                } else {
                    apply(dialog, State::kNone);
                    focus(dialog, kName);
                }
            }
            return win::TRUE;
        case kAuthor:
            if (code == win::EN_CHANGE) {
                if (!item_text(dialog, kAuthor, kLongestAuthor).empty()) {
                    apply(dialog, State::kAuthored);
                } else {
                    apply(dialog, State::kNoLogin);
                    focus(dialog, kAuthor);
                }
            }
            return win::TRUE;
        case kAbstractButton:
            if (code == win::BN_CLICKED) abstract(dialog);
            return win::TRUE;
        case win::IDOK:
            if (code == win::BN_CLICKED) ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            g_state.abstract.reset();
            g_state.applications.clear();
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(kHelpContext);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

// Has to run before the dialog is first opened, because run_dialog finds the template by the same
// name, "NEWAPP".
void register_new_application_template(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "NEWAPP",
                                      new_application_template());
}

}  // namespace entboxes
