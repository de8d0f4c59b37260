// The native procedures of the repository: entity types, classes and entities,
// their related records, and entity locks. Entities are rows of SYSREPOS keyed
// by their entity key (application*type*class*name); types are rows of
// SYSREPOSTYPES (title FM description FM operations, a VALUE_MARK list).
#include <optional>
#include <set>

#include "applications_in_view.h"
#include "checkout.h"
#include "engine/dynamic_array.h"
#include "engine/engine.h"
#include "entity_flags.h"
#include "entity_key.h"
#include "entity_procedures.h"
#include "rights.h"

namespace engine {

namespace {

// Changes ASCII letters only; other bytes, including field and value marks, pass through whatever
// the locale.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// The entities of an application and type ("" = every type) in the store; the
// empty application id stands for the session's current application with
// those it inherits from.
std::vector<EntityKey> entities(Store& store, const Session& session, const std::string& app,
                                std::string_view type) {
    const std::set<std::string> apps = applications_named(store, session, app);
    std::vector<EntityKey> out;
    // Walks the whole table, skipping keys that do not parse, so the cost grows with the
    // repository and not with the application asked for.
    for (const auto& key : store.keys("SYSREPOS")) {
        auto id = parse_key(key);
        if (!id) continue;
        if (!apps.contains(id->application)) continue;
        if (!type.empty() && id->type != type) continue;
        out.push_back(std::move(*id));
    }
    return out;
}

// The related-record table of each repository request operation.
const char* request_table(int op) {
    switch (op) {
        case 0:
        case 1:
            return "SYSREPOSUSEDBY";
        case 2:
        case 3:
            return "SYSREPOSUSES";
        case 8:
        case 9:
            return "SYSREPOSDOCS";
        case 20:
            return "SYSREPOSHIST";
        case 21:
            return "SYSREPOSBORROWED";
        case 22:
            return "SYSREPOSINHERITED";
        case 23:
        case 24:
        case 25:
            return "SYSREPOS";
        default:
            return nullptr;
    }
}

// The other side of a relation: an entity that key now uses (or is used by)
// lists key among those that use it (or that it uses); one no longer related
// drops it.
void mirror_relation(Store& store, const std::string& key, std::string_view before,
                     std::string_view after, const char* other_table) {
    // Sets collapse duplicates, so each related entity is rewritten at most once however often the
    // list names it.
    std::set<std::string> old_set, new_set;
    if (!before.empty())
        for (auto k : engine::split(before, engine::FIELD_MARK)) old_set.emplace(k);
    if (!after.empty())
        for (auto k : engine::split(after, engine::FIELD_MARK)) new_set.emplace(k);
    auto update = [&](const std::string& other, bool add) {
        // An entity related to itself gets no mirrored entry.
        if (other.empty() || other == key) return;
        const std::string list = store.read_row(other_table, other).value_or("");
        // Leaving key out while copying serves both cases: a removal is then finished, and an
        // addition appends it once without a duplicate.
        std::vector<std::string> keys;
        if (!list.empty())
            for (auto k : engine::split(list, engine::FIELD_MARK))
                if (k != key) keys.emplace_back(k);
        if (add) keys.push_back(key);
        store.write_row(other_table, other, engine::join(keys, engine::FIELD_MARK));
    };
    // For key K going from A, B to B, C, A's row loses K, C's row gains it and B's is not touched.
    // Rows are written directly, so the change does not bounce back to K.
    for (const auto& k : old_set)
        if (!new_set.count(k)) update(k, false);
    for (const auto& k : new_set)
        if (!old_set.count(k)) update(k, true);
}

// Decides both which rights check applies and whether the third argument is stored. 0/1, 2/3 and
// 8/9 are read/write pairs on one table; 20, 21, 22, 23 and 25 only read.
bool is_set(int op) {
    return op == 1 || op == 3 || op == 9 || op == 24;
}

}  // namespace

void register_repository_procedures(Engine& e) {
    e.register_native("GET_REPOS_CLASSES", [](NativeCall& c) {
        // The set yields each class once, in sorted order, though many entities share it.
        std::set<std::string> classes;
        for (const auto& id :
             entities(c.engine.store(), c.session, upper(c.arg(1)), upper(c.arg(2))))
            classes.insert(id.klass);
        c.results.assign(classes.begin(), classes.end());
    });
    e.register_native("R_GET_REPOS_ENTITIES", [](NativeCall& c) {
        const bool flags = c.arg(4) == "1";
        const std::string klass = upper(c.arg(3));
        // Mode 1: the entities of the remote repository attached for a check-out.
        std::unique_ptr<Store> remote;
        // The remote store is owned by this call, and the reference below stays valid only while
        // it lives. Application names are then resolved against that store too.
        if (c.arg(6) == "1") remote = open_attached_repository(c.engine);
        Store& store = remote ? *remote : c.engine.store();
        for (const auto& id : entities(store, c.session, upper(c.arg(1)), upper(c.arg(2)))) {
            if (!klass.empty() && id.klass != klass) continue;
            // Only the name is returned, so entities that differ in application, type or class can
            // give equal entries when those arguments are left empty.
            std::string entry = id.name;
            if (flags)
                entry += engine::VALUE_MARK +
                         entity_flag_letters(store, id.application + "*" + id.type + "*" +
                                                        id.klass + "*" + id.name);
            c.results.push_back(entry);
        }
    });
    e.register_native("REPOS_REQUEST", [](NativeCall& c) {
        const int op = std::atoi(c.arg(1).c_str());
        const char* table = request_table(op);
        if (!table) throw ProcError{"REP100 Unknown repository request " + c.arg(1)};
        // Used exactly as passed, without the upper-casing the listing procedures apply to their
        // arguments.
        const std::string& key = c.arg(2);
        if (is_set(op))
            rights::check_entity_update(c.engine.store(), c.session, key);
        else
            rights::check_entity_access(c.engine.store(), c.session, key);
        if (is_set(op)) {
            // Operation 24 only replaces an existing entity; the other writes may create the
            // related row.
            if (op == 24 && !c.engine.store().read_row("SYSREPOS", key))
                throw ProcError{"REP120 Entity " + key + " not found"};
            // Must be read before the write, since mirror_relation compares the old list with the
            // new one.
            const std::string before = c.engine.store().read_row(table, key).value_or("");
            c.engine.store().write_row(table, key, c.arg(3));
            if (op == 24) note_entity_update(c, key);
            // Writing K's used-by list as A, B puts K into the uses lists of A and B; operation 3
            // does the reverse. Documentation lists have no other side to update.
            if (op == 1 || op == 3)
                mirror_relation(c.engine.store(), key, before, c.arg(3),
                                op == 1 ? "SYSREPOSUSES" : "SYSREPOSUSEDBY");
            c.results.push_back("1");
        } else if (auto rec = c.engine.store().read_row(table, key)) {
            // A missing row leaves the results empty, which a caller can tell from a row that
            // exists but holds an empty string.
            c.results.push_back(*rec);
        }
    });
    // Locks: SYSREPOSLOCKS rows hold the user who locked; SYSREPOSCHECKOUTS
    // rows mark entities checked out.
    e.register_native("REPOS_LOCK", [](NativeCall& c) {
        // Answers "0" when the lock is taken now, "1" when the entity is checked out, "2" when
        // another user holds it and "3" when the caller already does. A check-out is tested first
        // and so hides any lock.
        Store& s = c.engine.store();
        const std::string& key = c.arg(1);
        if (!s.read_row("SYSREPOS", key)) throw ProcError{"REP120 Entity " + key + " not found"};
        if (s.read_row("SYSREPOSCHECKOUTS", key)) return c.results.push_back("1");
        if (auto holder = s.read_row("SYSREPOSLOCKS", key))
            return c.results.push_back(*holder == c.session.user ? "3" : "2");
        s.write_row("SYSREPOSLOCKS", key, c.session.user);
        c.results.push_back("0");
    });
    e.register_native("REPOS_UNLOCK", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string& key = c.arg(1);
        // Only the holder can release a lock. Unlocking something that is not locked also answers
        // "0", so a repeated call does no harm.
        if (auto holder = s.read_row("SYSREPOSLOCKS", key)) {
            if (*holder != c.session.user) return c.results.push_back("2");
            s.delete_row("SYSREPOSLOCKS", key);
        }
        c.results.push_back("0");
    });
    // Changes nothing, and its codes differ from REPOS_LOCK: here "0" means another user holds the
    // lock and "10" that nobody does.
    e.register_native("REPOS_QUERY_LOCK", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string& key = c.arg(1);
        if (s.read_row("SYSREPOSCHECKOUTS", key)) return c.results.push_back("1");
        if (auto holder = s.read_row("SYSREPOSLOCKS", key))
            return c.results.push_back(*holder == c.session.user ? "3" : "0");
        c.results.push_back("10");
    });
    e.register_native("GET_USER_LEVEL", [](NativeCall& c) {
        Store& s = c.engine.store();
        const auto app = s.read_row("SYSAPPS", upper(c.arg(1)));
        const std::string db = app ? std::string(engine::field(*app, engine::FIELD_MARK, 2)) : "";
        // The application's own database wins over SYSPROG: a user with level 1 there and 2 in
        // SYSPROG gets "1". An unknown application leaves db empty, so only SYSPROG is asked, and
        // "-1" means the user was found in neither.
        for (const std::string& d : {db, std::string("SYSPROG")}) {
            if (d.empty()) continue;
            if (auto u = s.user(d, upper(c.arg(2))))
                return c.results.push_back(std::to_string(u->level));
        }
        c.results.push_back("-1");
    });
}

}  // namespace engine
