// The command that makes a new application's database, cloned from the
// database of the application it inherits from (its repository row is
// ADD_REPOS_APP's, with the application records).
#include "engine/engine.h"
#include "rights.h"
#include "win/text.h"

namespace engine {

namespace {

using win::text::upper;

bool database_known(Store& store, const std::string& name) {
    if (name == "SYSPROG") return true;
    for (const auto& d : store.databases())
        if (d == name) return true;
    return false;
}

}  // namespace

void register_new_application_procedures(Engine& e) {
    // CREATESWAP_NEWDB source, author, login text, new database: the new
    // database gets the users of the source and the author as its owner
    // (level 2) with the password of the login text, and the session moves
    // to it. Every check comes before the first write, so a refusal leaves
    // nothing behind.
    e.register_native("CREATESWAP_NEWDB", [](NativeCall& c) {
        if (c.args.size() < 4) throw ProcError{"CREATESWAP_NEWDB needs 4 argument(s)"};
        Store& s = c.engine.store();
        const std::string source = upper(c.arg(1)), author = upper(c.arg(2)),
                          target = upper(c.arg(4));
        if (!s.user("SYSPROG", c.session.user)) {
            const auto me = s.user(source, c.session.user);
            if (!me || me->level < 2)
                throw ProcError{"SSP331 " + c.session.user + " may not create databases"};
        }
        if (!database_known(s, source)) throw ProcError{"SSP322 Database " + source + " not found"};
        if (target.empty()) throw ProcError{"SSP333 A database needs a name"};
        if (database_known(s, target))
            throw ProcError{"SSP334 Database " + target + " already exists"};
        if (author.empty()) throw ProcError{"SSP332 A user needs a name"};
        const std::string password = c.engine.password_of(author, c.arg(3));
        Store::Transaction t(s);
        s.add_database(target);
        for (UserRecord u : s.users(source)) {
            if (u.name == author) continue;
            u.database = target;
            s.put_user(u);
        }
        c.engine.add_user(target, author, password, 2);
        t.commit();
        c.session.database = target;
        c.results.push_back("1");
    });
}

}  // namespace engine
