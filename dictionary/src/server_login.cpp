// The databases of a server for the New Table dialog, and the server login
// that a server asks for before it lists them. A login is a session of its
// own opened on the server with the user ID and password: the password goes
// to that session call only and is never put into a command, shown, logged
// or kept. On that session the engine bonds the application user to the
// server user; later listings name the server user alone.
#include <string.h>

#include <array>

#include "common/divirude.h"
#include "dialog_items.h"
#include "dialog_templates.h"
#include "engine/hlvshell.h"
#include "engine_calls.h"
#include "module_state.h"
#include "new_table.h"
#include "qv/marks.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace dictkit {

namespace {

constexpr int kLongestLogin = 255;
constexpr const char* kInvalidLogin = "Invalid User ID and Password.";

// A text typed in a password field, wiped when it goes.
class Password {
  public:
    Password(win::HWND dialog, int id) {
        win::GetDlgItemText(dialog, id, text_.data(), static_cast<int>(text_.size()));
    }
    ~Password() { explicit_bzero(text_.data(), text_.size()); }
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    const char* c_str() const { return text_.data(); }

  private:
    std::array<char, kLongestLogin + 1> text_{};
};

// A session opened on a server for one login; the shell's session before it
// is attached again when it goes.
class LoginSession {
  public:
    LoginSession(const std::string& server, const std::string& user, const Password& password) {
        HSHELLGETSESSION(&saved_);
        const win::WORD status =
            HSHELLOPENSESSION("", server.c_str(), "", user.c_str(), password.c_str());
        module().last_status = static_cast<std::int16_t>(status);
        open_ = status == 0;
    }
    ~LoginSession() {
        if (open_) HSHELLCLOSESESSION();
        if (saved_)
            HSHELLATTACHSESSION(saved_);
        else
            HSHELLDETACHSESSION();
    }
    LoginSession(const LoginSession&) = delete;
    LoginSession& operator=(const LoginSession&) = delete;
    bool open() const { return open_; }

  private:
    HSESSION saved_ = 0;
    bool open_ = false;
};

std::string server_dbs_command(std::string_view type, std::string_view server,
                               std::string_view user) {
    // The fourth place once carried the password; it stays empty.
    return "RUN GET_SERVER_DBS '" + quoted(type) + "','" + quoted(server) + "','" + quoted(user) +
           "',''";
}

// The server user bonded to the application user.
std::string bonded_user(std::string_view type, std::string_view server) {
    const auto answer =
        exec_command("RUN GET_BOND_USER '" + quoted(type) + "', '" + quoted(server) + "'", nullptr,
                     qv::kFieldMarkText);
    if (!answer || module().last_status != 0) return {};
    return bonded_user_in(*answer);
}

bool databases_listed(win::HWND dialog) {
    return win::SendDlgItemMessage(dialog, kDatabaseList, win::LB_GETCOUNT, 0, 0) > 0;
}

// The login of the dialog: a session on the server as the user ID, and the
// bond of the application user made on it. The server user is kept on
// success.
bool ServerLogin(win::HWND login) {
    NewTableState& s = new_table_state();
    const std::string user = item_text(login, kLoginUser, kLongestLogin);
    const Password password(login, kLoginPassword);
    const std::string type = current_type_name();
    const std::string server = current_item(s.dialog, kServerList, true).substr(0, kLongestLogin);
    const std::string app_user = s.app_user ? s.app_user : "";
    if (type.empty() || server.empty() || app_user.empty() || user.empty()) return false;
    if (refused_marks(login, kLoginUser, user)) return false;
    LoginSession session(server, user, password);
    if (!session.open()) return false;
    exec_command("RUN SET_BOND_USER '" + quoted(type) + "', '" + quoted(server) + "','MASTER','" +
                 quoted(app_user) + "','" + quoted(user) + "'");
    if (module().last_status != 0) return false;
    s.server_user = user;
    return true;
}

}  // namespace

std::string bonded_user_in(std::string_view answer) {
    int n = 0;
    for (std::string_view item : qv::split(answer, qv::FIELD_MARK)) {
        if (item.empty()) continue;
        if (++n == 3) return std::string(item.substr(0, kLongestLogin));
    }
    return {};
}

bool ListServerDatabases(win::HWND dialog, std::string_view type, std::string_view server) {
    NewTableState& s = new_table_state();
    if (type.empty() || server.empty()) return false;
    s.server_user = bonded_user(type, server);
    const std::string command = server_dbs_command(type, server, s.server_user);
    win::SendDlgItemMessage(dialog, kDatabaseList, win::LB_RESETCONTENT, 0, 0);
    QVCBEGINWAIT(dialog);
    char* answer = nullptr;
    char* error = nullptr;
    const win::WORD status = QVCSESSIONCOMMANDEX(s.session, command.c_str(), qv::kFieldMarkText,
                                                 qv::kValueMarkText, &answer, &error);
    QVCENDWAIT();
    bool listed = false;
    if (status == 3) {
        QVCFILLLIST(dialog, kDatabaseList, answer ? answer : "", qv::FIELD_MARK, 0);
        listed = databases_listed(dialog);
    } else {
        win::MessageBox(dialog, error && *error ? error : "Error retrieving databases", nullptr,
                        win::MB_ICONINFORMATION);
    }
    if (answer) QVCFREE(answer);
    if (error) QVCFREE(error);

    s.first_attempt = true;
    while (!listed) {
        const int login =
            win::DialogBoxParam(instance(), "ISSERVERLOGIN", dialog, server_login_proc,
                                reinterpret_cast<win::LPARAM>(&s.app_user));
        s.first_attempt = false;
        if (login <= 0) break;
        // The listing names the server user just bonded.
        QVCBEGINWAIT(dialog);
        win::WORD ignored = 0;
        char* again = QVCRUNCOMMAND(server_dbs_command(type, server, s.server_user).c_str(),
                                    qv::kFieldMarkText, qv::kValueMarkText, &ignored);
        QVCENDWAIT();
        win::SendDlgItemMessage(dialog, kDatabaseList, win::LB_RESETCONTENT, 0, 0);
        QVCFILLLIST(dialog, kDatabaseList, again ? again : "", qv::FIELD_MARK, 0);
        if (again) QVCFREE(again);
        listed = databases_listed(dialog);
    }
    if (!listed) s.server_user.clear();
    return listed;
}

std::string server_location(win::HWND dialog) {
    const std::string where =
        current_item(dialog, kServerList, true) + ":" + current_item(dialog, kDatabaseList, false);
    return quoted(where) + "','" + quoted(new_table_state().server_user) + "','";
}

win::BOOL server_login_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                            win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG: {
            const auto* app_user = reinterpret_cast<const char* const*>(lParam);
            if (!app_user) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            if (!*app_user || !**app_user) {
                win::MessageBox(dialog, "Error no Quorvex User specified", nullptr,
                                win::MB_ICONSTOP);
                win::EndDialog(dialog, 0);
                return 1;
            }
            for (int id : {kLoginUser, kLoginPassword})
                win::SendDlgItemMessage(dialog, id, win::EM_LIMITTEXT, kLongestLogin, 0);
            if (!new_table_state().first_attempt)
                win::SetDlgItemText(dialog, kLoginText, kInvalidLogin);
            QVCCENTERDIALOG(dialog, 0);
            return 1;
        }
        case win::WM_COMMAND:
            if (wParam == win::IDOK) {
                if (ServerLogin(dialog)) {
                    win::EndDialog(dialog, 1);
                } else {
                    // The refusal is said where the later logins say it, and
                    // the password typed is not kept in the field.
                    win::SetDlgItemText(dialog, kLoginText, kInvalidLogin);
                    win::SetDlgItemText(dialog, kLoginPassword, "");
                }
                return 1;
            }
            if (wParam == win::IDCANCEL) {
                win::EndDialog(dialog, 0);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace dictkit
