// Open, run and log in to an application: the chooser OPENAPP over every
// application of the repository (open, delete, run, select) and the login box
// RUNTIME_RUNAPP of a named one. A successful login switches the session to
// the application's database, makes the application current and hands the
// caller its id, database, user, password and entry-point window.
//
// The password goes only to the session call and, prepared by the common
// library, to the login check; it is never shown, logged or kept by the
// library, and the dialog's copy is wiped when it goes.
#include "login_dialogs.h"

#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include "common/divirude.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "engine/hlvshell.h"
#include "entboxes/entboxes.h"
#include "messages.h"
#include "module_state.h"
#include "qv/marks.h"
#include "repository_layer.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

// Both dialogs take the same path: an optional quiet try, then the box, the checks on user and
// password, the session call, and last the results written through the caller's pointers. The
// entry functions store those pointers in g_open or g_run before anything else, because the dialog
// procedures reach the caller only through these globals. Each kind of dialog therefore supports
// one run at a time. A refused login keeps the box open for another attempt, and the caller's
// user, password and database are replaced only after a login succeeded.
constexpr std::size_t kLongestUser = 49;
constexpr std::size_t kShortestPassword = 6, kLongestPassword = 40;

// The texts of an application record (FIELD_MARK list) this Part reads.
struct AppRecord {
    // Tells a missing record from one whose texts are empty.
    bool found = false;
    std::string title, database, author, abstract, entry_point;
};

// Fields count from 1. With "|" as the mark, field 2 of "A|B|C" starts at offset 2 and ends before
// offset 3, giving "B". For the last field the search finds no mark, and the huge length that
// results is clamped by substr to the rest of the text. A field past the end is empty.
std::string field(const std::string& record, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) {
        at = record.find(static_cast<char>(qv::FIELD_MARK), at);
        if (at == std::string::npos) return {};
        ++at;
    }
    return record.substr(at, record.find(static_cast<char>(qv::FIELD_MARK), at) - at);
}

AppRecord read_app(const std::string& application) {
    AppRecord r;
    const Text record(QVCGETAPPRECORD(application.c_str()));
    // Must come before the string is built, since a std::string cannot be made from a null
    // pointer.
    if (!record) return r;
    const std::string text(record.get());
    r.found = true;
    r.title = field(text, 1);
    r.database = field(text, 2);
    r.author = field(text, 6);
    r.abstract = field(text, 8);
    r.entry_point = field(text, 13);
    return r;
}

std::string upper(std::string s) {
    QVCUPPERCASE(s.data());
    return s;
}

// The caller's texts of one open or run.
struct Caller {
    // 0, 2 and 5 open or run, 1 deletes, and 3 only chooses an application without switching the
    // session.
    win::WORD mode = 0;
    // The pointers refer to the caller's own variables and must stay valid until the dialog has
    // ended.
    char** application = nullptr;
    std::string named_application;  // RUNENTBOXES
    char** database = nullptr;
    char** user = nullptr;
    char** password = nullptr;
    char** entry_point = nullptr;
};

Caller g_open, g_run;

// OPENAPP's own state: the title of each application of the list, in list
// order, fetched on demand ("^": none).
struct OpenAppState {
    std::vector<std::optional<std::string>> titles;
    // The last item chosen from the list, which open_app_selchange puts back when a change arrives
    // during another.
    int index = -1;
    // Set while open_app_selchange is working, to catch a nested call.
    bool changing = false;
};
OpenAppState g_open_app;

// The password rules of both dialogs: empty, or 6 to 40 characters of the
// password class. False after the message, with the focus on the password.
bool password_acceptable(win::HWND dialog, const Password& password) {
    const std::size_t n = password.size();
    if (n == 0) return true;
    if (n < kShortestPassword || n > kLongestPassword) {
        show_message(dialog, 10, win::MB_ICONINFORMATION);
    } else if (QVCCHECKCHARS(password.c_str(), 3) != 0) {
        show_message(dialog, 53, win::MB_ICONINFORMATION);
        // Only a password with a wrong character is cleared from the box; one of the wrong length
        // stays there for correction.
        win::SetDlgItemText(dialog, kPasswordEdit, "");
    } else {
        return true;
    }
    win::SetFocus(win::GetDlgItem(dialog, kPasswordEdit));
    return false;
}

// After a refused login: the focus to the password for a wrong password,
// else to the user name.
void focus_after_refusal(win::HWND dialog) {
    const bool password = last_error(200).find("SSP322") != std::string::npos;
    win::SetFocus(win::GetDlgItem(dialog, password ? kPasswordEdit : kUserNameEdit));
}

// The quiet try: the caller's user and password on the application's
// database, without a dialog.
bool quiet_login(const std::string& application, Caller& c) {
    Busy busy(0);
    // The caller's password does not go through password_acceptable; it is merely cut to the
    // longest length.
    std::string password = text_of(c.password ? *c.password : nullptr);
    if (password.size() > kLongestPassword) password.resize(kLongestPassword);
    const std::string user = text_of(c.user ? *c.user : nullptr);
    const AppRecord app = read_app(application);
    // The order of the tests keeps the session call from being made for an unknown application or
    // one without a database.
    const bool done =
        app.found && !app.database.empty() && CMSWAPDATABASE(0, app.database, user, password, 0, 0);
    // Runs before the result is looked at, so the copy is wiped after a failure as well.
    explicit_bzero(password.data(), password.size());
    if (!done) return false;
    // Reached only after success. A failed try leaves the caller's texts as they were, and the
    // dialog that follows can still offer the user name.
    set_application(application);
    set_application_owner(app.author);
    replace_text(c.entry_point, app.entry_point);
    replace_text(c.database, app.database);
    return true;
}

// ---- OPENAPP

win::UINT caption_of(win::WORD mode) {
    // Modes 2 and 5 share a caption here and a help topic in help_of; mode 0 falls to the default
    // in both.
    switch (mode) {
        case 1:
            return 130;
        case 2:
        case 5:
            return 129;
        case 3:
            return 131;
        default:
            return 132;
    }
}

win::DWORD help_of(win::WORD mode) {
    switch (mode) {
        case 1:
            return 8013;
        case 2:
        case 5:
            return 8015;
        case 3:
            return 8014;
        default:
            return 8012;
    }
}

std::string combo_item(win::HWND dialog, int index) {
    char buffer[256] = {};
    if (win::SendDlgItemMessage(dialog, kApplicationCombo, win::CB_GETLBTEXT,
                                static_cast<win::WPARAM>(index),
                                reinterpret_cast<win::LPARAM>(buffer)) < 0)
        return {};
    return buffer;
}

// Compares whole names, case included, which is why the handlers upper-case typed text before
// calling. An error from the count is negative, so the loop does not run and the answer is -1.
int find_application(win::HWND dialog, const std::string& application) {
    const int n = static_cast<int>(
        win::SendDlgItemMessage(dialog, kApplicationCombo, win::CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (combo_item(dialog, i) == application) return i;
    return -1;
}

// Shows the title of the item, fetching it into the cache first.
void show_title(win::HWND dialog, int index) {
    OpenAppState& s = g_open_app;
    if (index < 0 || static_cast<std::size_t>(index) >= s.titles.size()) {
        win::SetDlgItemText(dialog, kApplicationTitle, "");
        return;
    }
    auto& title = s.titles[static_cast<std::size_t>(index)];
    // Each title is read from the repository once per list entry. An application without a title
    // is stored as "^", so that it is not read again on every visit.
    if (!title) {
        const AppRecord app = read_app(combo_item(dialog, index));
        title = app.title.empty() ? std::string("^") : app.title;
    }
    win::SetDlgItemText(dialog, kApplicationTitle, *title == "^" ? "" : title->c_str());
}

// Setting the selection by message sends no CBN_SELCHANGE, so the index and the title have to be
// updated here.
void select_application(win::HWND dialog, int index) {
    g_open_app.index = index;
    win::SendDlgItemMessage(dialog, kApplicationCombo, win::CB_SETCURSEL,
                            static_cast<win::WPARAM>(index), 0);
    show_title(dialog, index);
}

bool open_app_init(win::HWND dialog) {
    Caller& c = g_open;
    // A false result makes open_app_proc close the box with 0.
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    // The old entry point is released at the start, so a cancelled box leaves the caller with null
    // and not with the window of an earlier application.
    if (c.entry_point) {
        QVCFREE(*c.entry_point);
        *c.entry_point = nullptr;
    }
    win::SetWindowText(dialog, load_text(caption_of(c.mode)).c_str());
    if (c.mode == 3) win::ShowWindow(win::GetDlgItem(dialog, kAbstractButton), win::SW_HIDE);
    g_open_app = OpenAppState{};
    if (const auto apps = run("RUN LIST_KEYS 'SYSAPPS'", qv::kFieldMarkText)) {
        const int n = QVCFILLCOMBO(dialog, kApplicationCombo, apps->c_str(), qv::FIELD_MARK, 1);
        // One empty slot for each item put in the combo box; show_title relies on both using the
        // same index. If the command fails, both stay empty.
        g_open_app.titles.assign(static_cast<std::size_t>(n > 0 ? n : 0), std::nullopt);
    }
    const std::string application = text_of(c.application ? *c.application : nullptr);
    const int given = application.empty() ? -1 : find_application(dialog, application);
    if (given >= 0) {
        select_application(dialog, given);
        // When the caller names the application to delete, the user cannot switch to another one.
        if (c.mode == 1) win::EnableWindow(win::GetDlgItem(dialog, kApplicationCombo), win::FALSE);
    } else if (!g_open_app.titles.empty()) {
        select_application(dialog, 0);
    }
    const std::string user = text_of(c.user ? *c.user : nullptr);
    if (!user.empty()) win::SetDlgItemText(dialog, kUserNameEdit, user.c_str());
    win::SetFocus(win::GetDlgItem(dialog, user.empty() ? kUserNameEdit : kPasswordEdit));
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

void open_app_selchange(win::HWND dialog) {
    OpenAppState& s = g_open_app;
    // A change that arrives while one is being handled is undone by selecting the stored item
    // again.
    if (s.changing) {
        win::SendDlgItemMessage(dialog, kApplicationCombo, win::CB_SETCURSEL,
                                static_cast<win::WPARAM>(s.index), 0);
        return;
    }
    s.changing = true;
    Busy busy(dialog);
    // A user and password typed for the previous application are not carried over to the new one.
    win::SetDlgItemText(dialog, kUserNameEdit, "");
    win::SetDlgItemText(dialog, kPasswordEdit, "");
    const int index = static_cast<int>(
        win::SendDlgItemMessage(dialog, kApplicationCombo, win::CB_GETCURSEL, 0, 0));
    // With no current selection the stored index and the shown title stay as they are.
    if (index >= 0) {
        s.index = index;
        show_title(dialog, index);
    }
    s.changing = false;
}

void open_app_editchange(win::HWND dialog) {
    Busy busy(dialog);
    const std::string text = upper(item_text(dialog, kApplicationCombo));
    const int index = text.empty() ? -1 : find_application(dialog, text);
    // A complete name selects its list entry; a partial or unknown one only clears the title, and
    // the stored index keeps its last value.
    if (index >= 0)
        select_application(dialog, index);
    else
        win::SetDlgItemText(dialog, kApplicationTitle, "");
}

void open_app_abstract(win::HWND dialog) {
    const std::string application = upper(item_text(dialog, kApplicationCombo));
    if (!engine_free(dialog)) return;
    if (application.empty() || find_application(dialog, application) < 0) {
        show_message(dialog, 8, win::MB_ICONINFORMATION);
        return;
    }
    const AppRecord app = read_app(application);
    // APPABSDLG takes the address of the pointer, so the text that is freed is whichever one the
    // pointer holds after the call. Nothing is written back to the application record here.
    char* abstract = new_text(app.abstract);
    APPABSDLG(dialog, 2, 1, application.c_str(), app.title.c_str(), &abstract);
    QVCFREE(abstract);
}

void open_app_ok(win::HWND dialog) {
    Caller& c = g_open;
    if (!engine_free(dialog)) return;
    // Takes the focus off the controls during the checks; each refusal that keeps the box open
    // sets it again.
    win::SetFocus(0);
    Busy busy(dialog);
    const std::string user = upper(item_text(dialog, kUserNameEdit, kLongestUser));
    if (user.empty()) {
        show_message(dialog, 9, win::MB_ICONINFORMATION);
        win::SetFocus(win::GetDlgItem(dialog, kUserNameEdit));
        return;
    }
    const Password password(dialog, kPasswordEdit);
    if (!password_acceptable(dialog, password)) return;
    const std::string application = upper(item_text(dialog, kApplicationCombo));
    // The combo box accepts typed text, so the name must be matched against the list before its
    // record is read.
    if (find_application(dialog, application) < 0) {
        show_message(dialog, 12, win::MB_ICONINFORMATION, {application});
        win::SetFocus(win::GetDlgItem(dialog, kApplicationCombo));
        return;
    }
    const AppRecord app = read_app(application);
    // Only the author recorded for the application may delete it. This is decided before any
    // login, and a mismatch closes the box at once.
    if (c.mode == 1 && app.author != user) {
        show_message(dialog, 11, win::MB_ICONINFORMATION);
        win::EndDialog(dialog, 0);
        return;
    }
    bool logged_in = false;
    // Choosing only verifies the user against the application's database; the session and the
    // current application stay unchanged. The check takes the prepared password, the other calls
    // the plain one.
    if (c.mode == 3) {
        const Text prepared(QVCPREPAREPASSWORD(user.c_str(), password.c_str()));
        logged_in = check_legal_user(app.database, user, text_of(prepared.get()), 0);
        if (!logged_in) CMSHOWLOGINERROR(dialog, app.database, user, password.c_str());
    } else {
        logged_in = CMSWAPDATABASE(dialog, app.database, user, password.c_str(), 0, 1);
        if (logged_in) set_application(application);
    }
    if (!logged_in) {
        busy.end();
        focus_after_refusal(dialog);
        return;
    }
    replace_text(c.database, app.database);
    replace_text(c.application, application);
    replace_text(c.user, user);
    replace_text(c.password, password.c_str());
    int result = 1;
    // Mode 3 gets no entry point, and the one cleared in open_app_init stays null.
    if (c.mode == 0 || c.mode == 2 || c.mode == 5) {
        replace_text(c.entry_point, app.entry_point);
        set_application_owner(app.author);
    } else if (c.mode == 1 && !run("RUN DEL_APP " + quoted(application))) {
        // By now the session has switched and the caller's texts are replaced, so after a failed
        // deletion only the result 0 tells the caller.
        show_message(dialog, 13, win::MB_ICONINFORMATION);
        result = 0;
    }
    g_open_app = OpenAppState{};
    busy.end();
    win::EndDialog(dialog, result);
}

// ---- RUNTIME_RUNAPP

std::string g_run_database;

bool run_app_init(win::HWND dialog) {
    Caller& c = g_run;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    if (c.entry_point) {
        QVCFREE(*c.entry_point);
        *c.entry_point = nullptr;
    }
    const AppRecord app = read_app(c.named_application);
    // The name comes from the caller and not from a list, so it may have no record; the message is
    // shown and run_app_proc closes the box.
    if (!app.found) {
        show_message(dialog, 66, win::MB_ICONINFORMATION, {c.named_application});
        return false;
    }
    win::SetWindowText(dialog, format_text("%s - Login", {c.named_application}).c_str());
    const std::string user = text_of(c.user ? *c.user : nullptr);
    if (!user.empty()) win::SetDlgItemText(dialog, kUserNameEdit, user.c_str());
    win::SetFocus(win::GetDlgItem(dialog, user.empty() ? kUserNameEdit : kPasswordEdit));
    // Kept for run_app_ok, which needs the database for the login before it reads the record
    // again.
    g_run_database = app.database;
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

void run_app_ok(win::HWND dialog) {
    Caller& c = g_run;
    // The name is passed on as typed, whereas open_app_ok upper-cases it.
    const std::string user = item_text(dialog, kUserNameEdit, kLongestUser);
    if (user.empty()) {
        show_message(dialog, 9, win::MB_ICONINFORMATION);
        win::SetFocus(win::GetDlgItem(dialog, kUserNameEdit));
        return;
    }
    const Password password(dialog, kPasswordEdit);
    if (!password_acceptable(dialog, password)) return;
    if (!engine_free(dialog)) return;
    Busy busy(dialog);
    if (!CMSWAPDATABASE(dialog, g_run_database, user, password.c_str(), 0, 1)) {
        busy.end();
        focus_after_refusal(dialog);
        return;
    }
    set_application(c.named_application);
    // Read again once the session has switched; the database, entry point and author handed out
    // come from this second reading.
    const AppRecord app = read_app(c.named_application);
    replace_text(c.user, user);
    replace_text(c.password, password.c_str());
    replace_text(c.database, app.database);
    replace_text(c.entry_point, app.entry_point);
    set_application_owner(app.author);
    busy.end();
    win::EndDialog(dialog, 1);
}

}  // namespace

int open_app_dialog(win::HWND owner, win::WORD mode, char** application, char** database,
                    char** user, char** password, char** entry_point, win::WORD quiet_try) {
    // Must precede both the quiet try and the dialog, which read the caller's pointers from here.
    g_open = Caller{mode, application, {}, database, user, password, entry_point};
    // The quiet try opens or runs the caller's application; deleting and
    // choosing always ask.
    if (quiet_try == 0 && (mode == 0 || mode == 2 || mode == 5)) {
        const std::string app = text_of(application ? *application : nullptr);
        if (!app.empty() && quiet_login(app, g_open)) return 1;
    }
    const int result = run_dialog(owner, "OPENAPP", OPENAPPPROC, 0);
    g_open_app = OpenAppState{};
    // A negative result, such as a dialog that could not be created, is reported as 0, the same as
    // a cancel.
    return result > 0 ? result : 0;
}

win::BOOL open_app_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!open_app_init(dialog)) win::EndDialog(dialog, 0);
        // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
        // first control.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // The notification code sits in the high word of lParam, and wParam holds the control's id
    // alone. For a button, code 0 is a click.
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case kApplicationCombo:
            if (code == win::CBN_SELCHANGE) open_app_selchange(dialog);
            if (code == win::CBN_EDITCHANGE) open_app_editchange(dialog);
            return win::TRUE;
        case kAbstractButton:
            if (code == 0) open_app_abstract(dialog);
            return win::TRUE;
        case win::IDOK:
            if (code == 0) open_app_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            g_open_app = OpenAppState{};
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(help_of(g_open.mode));
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

int run_app_dialog(win::HWND owner, const char* application, char** database, char** user,
                   char** password, char** entry_point, win::WORD quiet_try) {
    // The application name is copied and its pointer left null, since this dialog cannot change
    // the application.
    g_run = Caller{0, nullptr, text_of(application), database, user, password, entry_point};
    if (quiet_try == 0 && !g_run.named_application.empty() &&
        quiet_login(g_run.named_application, g_run))
        return 1;
    const int result = run_dialog(owner, "RUNTIME_RUNAPP", RUNAPPPROC, 0);
    // Repeats the clearing done on cancel, so that the database name is also dropped after a login
    // or a failed start.
    g_run_database.clear();
    return result == 1 ? 1 : 0;
}

win::BOOL run_app_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!run_app_init(dialog)) win::EndDialog(dialog, 0);
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case win::IDOK:
            if (code == 0) run_app_ok(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            g_run_database.clear();
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(8046);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

}  // namespace entboxes
