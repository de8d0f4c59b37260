// QVCNEWUSERDLG: the dialog that adds a user to a database. The user name,
// the password twice and the level are asked; the engine stores the user
// (ADD_DB_USER), with the password prepared as for every login command.
#include <cstring>
#include <string>

#include "common/divirude.h"
#include "common/engine_text.h"
#include "engine/dynamic_array.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/user.h"

using namespace win;

namespace {

// Runs a modal dialog built from a template in memory and turns its fields into one engine
// command. OK leads to add_user, which reads and checks the fields, prepares the password, builds
// the command text and runs it on the shell's session. The dialog closes with 1 only if the engine
// accepted the command; after a bad field or an engine error it stays open with the entries in
// place. The database name lives on the entry function's stack and reaches the dialog procedure
// through lParam.
constexpr WORD kUserEdit = 101, kPasswordEdit = 102, kConfirmEdit = 103, kLevelEdit = 104;
constexpr const char* kCaption = "New User";

// The 64 bytes exceed the input limits of 49 and 40 characters set at the start of the dialog, so
// typed names and passwords are not cut.
std::string item_text(HWND dlg, int id) {
    char buf[64] = {};
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

// Checks the fields and asks the engine; false keeps the dialog open.
bool add_user(HWND dlg, const std::string& database) {
    std::string user = item_text(dlg, kUserEdit);
    const std::string password = item_text(dlg, kPasswordEdit);
    const char* problem = nullptr;
    // Done before the check and before the password is prepared, so both use the same form of the
    // name that goes into the command. The length does not change.
    QVCUPPERCASE(user.data());
    // Emptiness needs its own test, since QVCCHECKCHARS returns 0 for an empty text. The tests
    // form a chain, so only the first problem is shown.
    if (user.empty() || QVCCHECKCHARS(user.c_str(), 4))
        problem = "The user name is empty or contains invalid character(s).";
    else if (!password.empty() &&
             (password.size() < 6 || password.size() > 40 || QVCCHECKCHARS(password.c_str(), 3)))
        problem = "The password must be empty or 6 to 40 characters without blanks.";
    else if (password != item_text(dlg, kConfirmEdit))
        problem = "The two passwords differ.";
    if (problem) {
        MessageBox(dlg, problem, kCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    BOOL ok = FALSE;
    // Read as an unsigned number. If the field is empty or not a number, ok becomes FALSE and the
    // command gets level 1.
    const UINT level = GetDlgItemInt(dlg, kLevelEdit, &ok, FALSE);
    char* login = QVCPREPAREPASSWORD(user.c_str(), password.c_str());
    // Each text stands between single quotes in the command, so it goes through quote_argument
    // first; the level is a number and needs no quotes.
    const std::string command = "RUN ADD_DB_USER '" + engine::quote_argument(database) + "', '" +
                                engine::quote_argument(user) + "', '" +
                                engine::quote_argument(login ? login : "") + "', " +
                                std::to_string(ok ? level : 1);
    // The command holds its own copy by now. QVCFREE accepts null, so a failed preparation needs
    // no test here.
    QVCFREE(login);
    char* error = nullptr;
    if (!QVCRUNCOMMANDCHECKED(dlg, command.c_str(), &error)) {
        // The engine's text is preferred; the fixed one serves when no block came back or it is
        // empty.
        MessageBox(dlg, error && *error ? error : "The user could not be added.", kCaption,
                   MB_OK | MB_ICONSTOP);
        QVCFREE(error);
        return false;
    }
    return true;
}

// The static pointer carries the database name from WM_INITDIALOG to the later commands. It points
// into the stack frame of QVCNEWUSERDLG and is valid only while that modal call runs, and one
// dialog at a time can use it.
BOOL new_user_proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    static std::string* database = nullptr;
    switch (msg) {
        case WM_INITDIALOG:
            database = reinterpret_cast<std::string*>(lParam);
            // The password limit of 40 matches the longest password that add_user accepts.
            SendDlgItemMessage(dlg, kUserEdit, EM_LIMITTEXT, 49, 0);
            SendDlgItemMessage(dlg, kPasswordEdit, EM_LIMITTEXT, 40, 0);
            SendDlgItemMessage(dlg, kConfirmEdit, EM_LIMITTEXT, 40, 0);
            SetDlgItemInt(dlg, kLevelEdit, 1, FALSE);
            QVCCENTERDIALOG(dlg, 0);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                // TRUE is returned either way, as the command was handled; only EndDialog closes
                // the dialog.
                if (database && add_user(dlg, *database)) EndDialog(dlg, 1);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(dlg, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

extern "C" {

BOOL QVCNEWUSERDLG(HWND owner, const char* database) {
    try {
        using win::dialogs::Item;
        win::dialogs::Template t{
            DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
            0,
            0,
            200,
            100,
            kCaption,
            {
                Item{"Static", "&User name:", 0xFFFF, 0, 8, 8, 60, 10},
                Item{"Edit", "", kUserEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 72, 6, 120,
                     12},
                Item{"Static", "&Password:", 0xFFFF, 0, 8, 24, 60, 10},
                Item{"Edit", "", kPasswordEdit,
                     WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 72, 22, 120, 12},
                Item{"Static", "&Confirm:", 0xFFFF, 0, 8, 40, 60, 10},
                Item{"Edit", "", kConfirmEdit,
                     WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 72, 38, 120, 12},
                Item{"Static", "&Level:", 0xFFFF, 0, 8, 56, 60, 10},
                Item{"Edit", "", kLevelEdit, WS_BORDER | WS_TABSTOP, 72, 54, 30, 12},
                Item{"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 78, 50, 14},
                Item{"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 110, 78, 50, 14},
            },
        };
        const auto bytes = win::dialogs::dialog_template_bytes(t);
        const HGLOBAL block = win::new_bytes_block(bytes);
        if (!block) return FALSE;
        // A copy that outlives the dialog call below, with a null name taken as empty.
        std::string db = database ? database : "";
        const int result =
            DialogBoxIndirectParam(0, block, owner, new_user_proc, reinterpret_cast<LPARAM>(&db));
        GlobalFree(block);
        // Cancel gives 0 and a dialog that could not be created gives -1; both become FALSE.
        return result == 1;
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"
