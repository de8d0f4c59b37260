// The New Table dialog: the file dialog with the library's template NEWNEWTBL
// and its hook, which ask for a new table's type, location (a directory, or a
// server and one of its databases), name and native name and answer a
// new-table request; and the server login it opens when a server does not
// list its databases.
#pragma once

#include <string>
#include <string_view>

#include "dictionary.h"

namespace dictkit {

win::HGLOBAL run_new_table(win::HWND owner, HDB db, const char* app_user, const char* type,
                           const char* location, const char* name, win::DWORD caller_value);
win::UINT new_table_hook(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL server_login_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                            win::LPARAM lParam);

// Writes a zero byte over every occurrence of the character up to the text's
// end; answers the number of replacements less one (-1 for none).
int ReplaceCharWithNull(char* text, int character);

// The dialog state, one New Table dialog at a time for the whole module.
struct NewTableState {
    tagTBLTYPEREC type{};  // the current table type; its texts stay the HDB's
    const char* app_user = nullptr;
    // The server user of the last successful database listing (a password
    // is never kept: it goes to the login's session call only).
    std::string server_user;
    bool first_attempt = true;
    HSESSION session = 0;
    tagNEWTBLREC* request = nullptr;
    win::HWND dialog = 0;
    bool ok_guard = false;
    bool check_guard = false;
    bool ending = false;  // OK or Cancel has ended the dialog
    bool native_name = false;
};
NewTableState& new_table_state();

// The name of the current table type (empty when there is none).
std::string current_type_name();
// The server user in a GET_BOND_USER answer: the third of its non-empty
// FIELD_MARK items (the password the answer once carried is never read).
std::string bonded_user_in(std::string_view answer);
// Lists the databases of the server in 1202, with the login dialog until a
// listing succeeds or the person gives up; true when it succeeded.
bool ListServerDatabases(win::HWND dialog, std::string_view type, std::string_view server);
// The location of a server type: server:database, the server user and an
// empty password place, as three items of a quoted list.
std::string server_location(win::HWND dialog);

}  // namespace dictkit
