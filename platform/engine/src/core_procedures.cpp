// The native procedures over the store that the client's commands call.
#include <cstdlib>
#include <random>

#include "engine/engine.h"
#include "engine/password.h"
#include "engine/dynamic_array.h"
#include "rights.h"

namespace engine {

namespace {

// Changes only the ASCII letters a to z, so "sales_1" becomes "SALES_1" and other bytes stay as
// they are.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Counts the arguments passed, not their content: an empty string still counts, so a procedure
// that can't take an empty value tests for that itself.
void need_args(const NativeCall& c, std::size_t n, const char* name) {
    if (c.args.size() < n)
        throw ProcError{std::string(name) + " needs " + std::to_string(n) + " argument(s)"};
}

}  // namespace

// Keeps the password under a token of 12 random bytes in hex, so later calls can carry the token
// as login text and password_of can turn it back.
std::string Engine::prepare_password(std::string_view user, std::string_view password) {
    std::random_device rd;
    std::string bytes;
    for (int i = 0; i < 12; ++i) bytes.push_back(static_cast<char>(rd() & 0xFF));
    const std::string token = "#PW#" + to_hex(bytes);
    login_tokens_[token] = {upper(user), std::string(password)};
    return token;
}

// Text that matches no token is taken as the password itself. User names are compared in upper
// case, so a token made for "jane" also answers for "JANE".
std::string Engine::password_of(std::string_view user, std::string_view login_text) const {
    auto it = login_tokens_.find(std::string(login_text));
    if (it == login_tokens_.end()) return std::string(login_text);
    // A token answers only for the user it was made for.
    return it->second.first == upper(user) ? it->second.second : std::string("\x01");
}

// Procedures report failure by throwing ProcError and success through c.results.
// Engine::call_by_name hands back only the first result, so LIST_KEYS called that way yields one
// key.
void register_core_procedures(Engine& e) {
    e.register_native("READ_ROW", [](NativeCall& c) {
        need_args(c, 2, "READ_ROW");
        // The table name is put in upper case but the key is used as given. A missing row doesn't
        // throw: it sets the last error text and leaves the results empty.
        if (auto rec = c.engine.store().read_row(upper(c.arg(1)), c.arg(2)))
            c.results.push_back(*rec);
        else
            c.engine.set_last_error_text("REP110 Row " + c.arg(2) + " not found in " +
                                         upper(c.arg(1)));
    });
    e.register_native("WRITE_ROW", [](NativeCall& c) {
        need_args(c, 3, "WRITE_ROW");
        // The return value isn't used, so only an exception can refuse the change; the check must
        // therefore stay ahead of the write.
        rights::check_row_change(c.session, upper(c.arg(1)), false);
        c.engine.store().write_row(upper(c.arg(1)), c.arg(2), c.arg(3));
        c.results.push_back("1");
    });
    e.register_native("DELETE_ROW", [](NativeCall& c) {
        need_args(c, 2, "DELETE_ROW");
        // A key of "*" means the whole table, and the last argument tells the rights check so.
        rights::check_row_change(c.session, upper(c.arg(1)), c.arg(2) == "*");
        if (c.arg(2) == "*")
            c.engine.store().delete_all(upper(c.arg(1)));
        else
            c.engine.store().delete_row(upper(c.arg(1)), c.arg(2));
        c.results.push_back("1");
    });
    e.register_native("LIST_KEYS", [](NativeCall& c) {
        need_args(c, 1, "LIST_KEYS");
        c.results = c.engine.store().keys(upper(c.arg(1)));
    });
    e.register_native("START_QVWIN", [](NativeCall& c) {
        need_args(c, 1, "START_QVWIN");
        auto defs = c.engine.store().read_row("QVWINDOWS", upper(c.arg(1)));
        if (!defs) throw ProcError{"Window " + upper(c.arg(1)) + " not found"};
        c.results.push_back(*defs);
    });
    e.register_native("SWAP_DATABASE", [](NativeCall& c) {
        need_args(c, 1, "SWAP_DATABASE");
        const std::string db = upper(c.arg(1));
        // SYSPROG is accepted even when the store doesn't list it.
        bool known = db == "SYSPROG";
        for (const auto& d : c.engine.store().databases()) known = known || d == db;
        if (!known) throw ProcError{"SSP322 Database " + db + " not found"};
        c.session.database = db;
        c.results.push_back("1");
    });
    e.register_native("GETAPPID",
                      [](NativeCall& c) { c.results.push_back(c.session.application); });
    e.register_native("SETAPPID", [](NativeCall& c) {
        c.session.application = upper(c.arg(1));
        // The debugger's GET_REPOS_ENTITIES looks for the application in engine memory before the
        // session, so both are set together.
        c.engine.memory().set_application(c.session.application);
        c.results.push_back("1");
    });
    e.register_native("LIST_USERS", [](NativeCall& c) {
        for (const auto& u : c.engine.store().users(c.session.database))
            c.results.push_back(u.name + engine::FIELD_MARK + std::to_string(u.level));
    });
    // ADD_DB_USER database, user, login text, level: a SYSPROG user, or a user
    // of level 2 or more of that database, adds a new user.
    e.register_native("ADD_DB_USER", [](NativeCall& c) {
        need_args(c, 3, "ADD_DB_USER");
        Store& s = c.engine.store();
        const std::string db = upper(c.arg(1)), user = upper(c.arg(2));
        // The level is looked up in the target database: level 2 in SALES allows adding users to
        // SALES, not to HR. A SYSPROG user passes at any level.
        const auto me = s.user(db, c.session.user);
        if (!s.user("SYSPROG", c.session.user) && !(me && me->level >= 2))
            throw ProcError{"SSP331 " + c.session.user + " may not add users to " + db};
        if (user.empty()) throw ProcError{"SSP332 A user needs a name"};
        if (s.user(db, user)) throw ProcError{"SSP330 User " + user + " exists in " + db};
        const int level = c.arg(4).empty() ? 1 : std::atoi(c.arg(4).c_str());
        // The login text is resolved for the new user, so a token must have been prepared under
        // that name, not the caller's.
        c.engine.add_user(db, user, c.engine.password_of(user, c.arg(3)), level);
        c.results.push_back("1");
    });
    e.register_native("LIST_DATABASES",
                      [](NativeCall& c) { c.results = c.engine.store().databases(); });
    // Takes the database from its argument and gives names alone, where LIST_USERS uses the
    // session's database and adds levels.
    e.register_native("GET_DB_USERS", [](NativeCall& c) {
        for (const auto& u : c.engine.store().users(upper(c.arg(1)))) c.results.push_back(u.name);
    });
}

}  // namespace engine
