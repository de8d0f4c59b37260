// The native procedures the application manager and its dialogs call on the
// repository: type names and families, storages, classes with display texts,
// entity flags, the REPOSITORY verbs (GETAPPID, DESTROY, TDESTROY, COMPILE,
// TCOMPILE, EXECUTE, DESIGN, GETDOCUMENT), deleting an application, and the
// login check with the engine's reasons for a refusal.
//
// Storages are rows of SYSREPOSSTORAGE (description); type families rows of
// SYSREPOSTYPEFAMILIES (description FM storage FM types as a VALUE_MARK list).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <set>

#include "applications_in_view.h"
#include "checkout.h"
#include "engine/dynamic_array.h"
#include "engine/engine.h"
#include "engine/password.h"
#include "entity_flags.h"
#include "entity_procedures.h"
#include "rights.h"

namespace engine {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

struct Key {
    std::string application, type, klass, name;
};

std::optional<Key> parse_key(std::string_view key) {
    Key id;
    for (std::string* part : {&id.application, &id.type, &id.klass}) {
        const std::size_t star = key.find('*');
        if (star == std::string_view::npos) return std::nullopt;
        part->assign(key.substr(0, star));
        key.remove_prefix(star + 1);
    }
    if (key.empty()) return std::nullopt;
    id.name.assign(key);
    return id;
}

std::vector<Key> entities_of(Store& store, std::string_view app) {
    std::vector<Key> out;
    for (const auto& k : store.keys("SYSREPOS"))
        if (auto id = parse_key(k); id && (app.empty() || id->application == app))
            out.push_back(std::move(*id));
    return out;
}

// Pairs of zero-terminated texts, ended by an empty text.
std::string pairs(const std::vector<std::pair<std::string, std::string>>& list) {
    std::string out;
    for (const auto& [a, b] : list) {
        out += a;
        out += '\0';
        out += b;
        out += '\0';
    }
    out += '\0';
    return out;
}

// The operations of a type (field 3 of its SYSREPOSTYPES row).
std::vector<std::string> operations(Store& store, std::string_view type) {
    std::vector<std::string> out;
    if (auto row = store.read_row("SYSREPOSTYPES", type))
        for (auto op : split(field(*row, FIELD_MARK, 3), VALUE_MARK)) out.emplace_back(op);
    return out;
}

bool has_operation(Store& store, std::string_view type, std::string_view op) {
    const auto ops = operations(store, type);
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

Key need_entity(Store& store, const std::string& key) {
    auto id = parse_key(key);
    if (!id || !store.read_row("SYSREPOS", key))
        throw ProcError{"REP120 Entity " + key + " not found"};
    return *id;
}

void need_unlocked(Store& store, const Session& session, const std::string& key) {
    if (store.read_row("SYSREPOSCHECKOUTS", key))
        throw ProcError{"REP132 Entity " + key + " is checked out"};
    if (auto holder = store.read_row("SYSREPOSLOCKS", key); holder && *holder != session.user)
        throw ProcError{"REP133 Entity " + key + " is locked by " + *holder};
}

// The entities the key uses, of the same application, the key itself first.
std::vector<std::string> tree(Store& store, const std::string& key) {
    std::vector<std::string> out{key};
    const auto id = parse_key(key);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto uses = store.read_row("SYSREPOSUSES", out[i]);
        if (!uses) continue;
        for (auto used : split(*uses, FIELD_MARK)) {
            const auto u = parse_key(used);
            if (!u || !id || u->application != id->application) continue;
            if (std::find(out.begin(), out.end(), used) == out.end() &&
                store.read_row("SYSREPOS", used))
                out.emplace_back(used);
        }
    }
    return out;
}

void destroy(Engine& e, Session& s, const std::string& key) {
    Store& store = e.store();
    rights::check_entity_update(store, s, key);
    need_unlocked(store, s, key);
    for (const char* table : {"SYSREPOS", "SYSREPOSUSES", "SYSREPOSUSEDBY", "SYSREPOSDOCS",
                              "SYSREPOSHIST", "SYSREPOSLOCKS"})
        store.delete_row(table, key);
}

// Compiling a stored procedure entity compiles the procedure of its name;
// other compilable types have nothing to compile. The error text is the
// engine's code, the entity and the compiler's line, separated by tabs.
void compile_entity(Engine& e, const std::string& key) {
    const Key id = need_entity(e.store(), key);
    if (!has_operation(e.store(), id.type, "COMPILE"))
        throw ProcError{"REP150 Entities of type " + id.type + " are not compiled"};
    if (id.type != "STPROC" && id.type != "STPROCINS") return;
    const auto source = e.store().procedure_source(id.name);
    if (!source) throw ProcError{"REP151 No source for " + key};
    e.put_procedure(id.name, *source);
    try {
        e.program(id.name);
    } catch (const CompileError& err) {
        throw ProcError{"REP152 Compilation of " + key + " failed\tLine " +
                        std::to_string(err.line) + ": " + err.text};
    }
}

// Why a login is refused, as the engine's error text; empty when it is not.
std::string login_refusal(Engine& e, std::string_view database, std::string_view user,
                          std::string_view password) {
    const std::string db = database.empty() ? "SYSPROG" : upper(database);
    const std::string name = upper(user);
    Store& store = e.store();
    bool known = db == "SYSPROG";
    for (const auto& d : store.databases()) known = known || d == db;
    if (!known) return "SSP314 Database template " + db + " is missing in SYSENV table";
    for (const std::string& d : {db, std::string("SYSPROG")}) {
        auto u = store.user(d, name);
        if (!u) continue;
        if (!check_password(password, {u->salt, u->hash}))
            return "SSP322 The password for user " + name + " is not valid";
        if (u->level < 0)
            return "SSP327 " + name + " does not have access rights to database " + db;
        return {};
    }
    return "SSP320 " + name + " is not a valid user in database " + db;
}

// An internal date-time ("days.seconds": days after 31 Dec 1967, seconds of
// the day) in the conversion DT2/^H: "MM/DD/YY HH:MM:SS"; other conversions
// leave the value as it is. Then the justification: "L" and a width pads on
// the right, "R" on the left.
std::string format_value(const std::string& value, std::string_view justification,
                         std::string_view conversion) {
    std::string out = value;
    if (upper(conversion) == "DT2/^H") {
        const std::size_t dot = value.find('.');
        const std::string day_text = value.substr(0, dot);
        const std::string second_text = dot == std::string::npos ? "" : value.substr(dot + 1);
        if (day_text.empty() || day_text.find_first_not_of("0123456789") != std::string::npos ||
            day_text.size() > 6 ||
            second_text.find_first_not_of("0123456789") != std::string::npos ||
            second_text.size() > 5)
            throw ProcError{"FMT101 " + value + " is no date and time"};
        const long seconds = second_text.empty() ? 0 : std::stol(second_text);
        if (seconds >= 86400) throw ProcError{"FMT101 " + value + " is no date and time"};
        using namespace std::chrono;
        const year_month_day date{sys_days{year{1967} / December / 31} + days{std::stol(day_text)}};
        char text[64];
        std::snprintf(text, sizeof text, "%02u/%02u/%02d %02ld:%02ld:%02ld",
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(date.year()) % 100, seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        out = text;
    }
    const std::string j = upper(justification);
    if (j.size() > 1 && (j[0] == 'L' || j[0] == 'R') &&
        j.find_first_not_of("0123456789", 1) == std::string::npos && j.size() <= 4) {
        const std::size_t width = std::stoul(j.substr(1));
        if (out.size() < width)
            out = j[0] == 'L' ? out + std::string(width - out.size(), ' ')
                              : std::string(width - out.size(), ' ') + out;
    }
    return out;
}

}  // namespace

std::string entity_flag_letters(Store& store, std::string_view key) {
    const auto record = store.read_row("SYSREPOS", key);
    const auto value = [&](std::size_t n) {
        return record ? field(*record, FIELD_MARK, n) : std::string_view();
    };
    std::string letters;
    if (value(18) == "1") letters += 'E';
    if (store.read_row("SYSREPOSCHECKOUTS", key) || value(22) == "1") letters += 'C';
    const auto docs = store.read_row("SYSREPOSDOCS", key);
    if ((docs && !docs->empty()) || !value(15).empty()) letters += 'D';
    return letters;
}

void register_manager_procedures(Engine& e) {
    // Native name VM display name of every type.
    e.register_native("GET_ALL_TYPES", [](NativeCall& c) {
        Store& s = c.engine.store();
        for (const auto& type : s.keys("SYSREPOSTYPES")) {
            const auto row = s.read_row("SYSREPOSTYPES", type);
            c.results.push_back(type + VALUE_MARK + std::string(field(*row, FIELD_MARK, 1)));
        }
    });
    // The types of an application's entities; the empty id stands for the
    // session's current application with those it inherits from.
    e.register_native("GET_REPOS_TYPES", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string app = upper(c.arg(1));
        const std::set<std::string> apps = applications_named(s, c.session, app);
        std::set<std::string> types;
        for (const auto& id : entities_of(s, ""))
            if (apps.contains(id.application)) types.insert(id.type);
        c.results.assign(types.begin(), types.end());
    });
    e.register_native("GET_REPOS_STORAGE_NAMES", [](NativeCall& c) {
        Store& s = c.engine.store();
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& k : s.keys("SYSREPOSSTORAGE"))
            list.emplace_back(k,
                              std::string(field(*s.read_row("SYSREPOSSTORAGE", k), FIELD_MARK, 1)));
        c.results.push_back(pairs(list));
    });
    e.register_native("GET_REPOS_TYPE_FAMILIES", [](NativeCall& c) {
        Store& s = c.engine.store();
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& k : s.keys("SYSREPOSTYPEFAMILIES"))
            list.emplace_back(
                k, std::string(field(*s.read_row("SYSREPOSTYPEFAMILIES", k), FIELD_MARK, 1)));
        c.results.push_back(pairs(list));
    });
    // The families of a storage, each with its types joined by ",".
    e.register_native("QVNOTES_GET_REPOS_TYPES", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string storage = upper(c.arg(1));
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& k : s.keys("SYSREPOSTYPEFAMILIES")) {
            const auto row = s.read_row("SYSREPOSTYPEFAMILIES", k);
            if (field(*row, FIELD_MARK, 2) != storage) continue;
            std::string types(field(*row, FIELD_MARK, 3));
            std::replace(types.begin(), types.end(), VALUE_MARK, ',');
            list.emplace_back(k, types);
        }
        c.results.push_back(pairs(list));
    });
    // The classes of a type (for the empty id, of the applications in view),
    // each with its display text; the empty answer when the type has no class.
    e.register_native("QVNOTES_GET_REPOS_CLASSES", [](NativeCall& c) {
        const std::string type = upper(c.arg(2));
        const std::set<std::string> apps =
            applications_named(c.engine.store(), c.session, upper(c.arg(1)));
        std::set<std::string> classes;
        for (const auto& id : entities_of(c.engine.store(), ""))
            if (apps.contains(id.application) && id.type == type && !id.klass.empty())
                classes.insert(id.klass);
        if (classes.empty()) return c.results.push_back("");
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& k : classes) list.emplace_back(k, k);
        c.results.push_back(pairs(list));
    });
    // Entity keys of an application ("" = those in view) and type ("" = every
    // one), each with VALUE_MARK and its flag letters; with a list of letters
    // only the entities that have one of them.
    e.register_native("R_GET_REPOS_ENTITY_FLAGS", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string type = upper(c.arg(2));
        const std::set<std::string> apps = applications_named(s, c.session, upper(c.arg(1)));
        std::string wanted;
        for (auto letter : split(c.arg(3), VALUE_MARK)) wanted += upper(letter);
        for (const auto& key : s.keys("SYSREPOS")) {
            const auto id = parse_key(key);
            if (!id || !apps.contains(id->application) || (!type.empty() && id->type != type))
                continue;
            const std::string letters = entity_flag_letters(s, key);
            if (!wanted.empty() && letters.find_first_of(wanted) == std::string::npos) continue;
            c.results.push_back(key + VALUE_MARK + letters);
        }
    });
    e.register_native("REPOSITORY", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string verb = upper(c.arg(1));
        const std::string& key = c.arg(2);
        if (verb == "GETAPPID") {
            // The application that holds the entity: this key's, or another
            // application's entity of the same type, class and name.
            const auto id = parse_key(key);
            if (!id) return;
            if (s.read_row("SYSREPOS", key)) return c.results.push_back(id->application);
            for (const auto& other : entities_of(s, ""))
                if (other.type == id->type && other.klass == id->klass && other.name == id->name)
                    return c.results.push_back(other.application);
            return;
        }
        if (verb == "GETSUB_TRANS") return remote_uses(c);
        if (verb == "DESTROY" || verb == "TDESTROY") {
            need_entity(s, key);
            const auto keys = verb == "TDESTROY" ? tree(s, key) : std::vector<std::string>{key};
            for (const auto& k : keys) destroy(c.engine, c.session, k);
            return c.results.push_back("1");
        }
        if (verb == "COMPILE" || verb == "TCOMPILE") {
            need_entity(s, key);
            const auto keys = verb == "TCOMPILE" ? tree(s, key) : std::vector<std::string>{key};
            for (const auto& k : keys)
                if (verb == "COMPILE" || has_operation(s, parse_key(k)->type, "COMPILE"))
                    compile_entity(c.engine, k);
            return c.results.push_back("1");
        }
        if (verb == "EXECUTE" || verb == "DESIGN" || verb == "GETDOCUMENT") {
            const Key id = need_entity(s, key);
            rights::check_entity_access(s, c.session, key);
            if (verb == "EXECUTE" && !has_operation(s, id.type, "EXECUTE"))
                throw ProcError{"REP140 Entities of type " + id.type + " are not executed"};
            if (verb == "EXECUTE" && id.type == "QVWINEXE") return run_window_entity(c, id.name);
            if (verb == "GETDOCUMENT") {
                const auto docs = s.read_row("SYSREPOSDOCS", key);
                if (!docs || docs->empty()) throw ProcError{"REP141 No document for " + key};
                return c.results.push_back(*docs);
            }
            return c.results.push_back("1");
        }
        if (serve_entity_request(c, verb)) return;
        throw ProcError{"REP100 Unknown repository request " + verb};
    });
    // Deletes an application: its row and its entities. Only its author or an
    // administrator may.
    e.register_native("DEL_APP", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string app = upper(c.arg(1));
        const auto row = s.read_row("SYSAPPS", app);
        if (!row) throw ProcError{"REP160 Application " + app + " not found"};
        if (field(*row, FIELD_MARK, 6) != c.session.user &&
            c.session.level < rights::kAdministratorLevel)
            throw ProcError{"REP161 User " + c.session.user + " may not delete " + app};
        for (const auto& id : entities_of(s, app)) {
            const std::string key = id.application + "*" + id.type + "*" + id.klass + "*" + id.name;
            for (const char* table : {"SYSREPOS", "SYSREPOSUSES", "SYSREPOSUSEDBY", "SYSREPOSDOCS",
                                      "SYSREPOSHIST", "SYSREPOSLOCKS"})
                s.delete_row(table, key);
        }
        s.delete_row("SYSAPPS", app);
        c.results.push_back("1");
    });
    e.register_native("FORMAT", [](NativeCall& c) {
        c.results.push_back(format_value(c.arg(1), c.arg(2), c.arg(3)));
    });
    // "1" when the user may log in to the database, else "0" with the reason
    // as the engine's error text.
    e.register_native("BCHECKLEGALUSER", [](NativeCall& c) {
        const std::string password = c.engine.password_of(c.arg(2), c.arg(3));
        const std::string refusal = login_refusal(c.engine, c.arg(1), c.arg(2), password);
        if (!refusal.empty()) c.engine.set_last_error_text(refusal);
        c.results.push_back(refusal.empty() ? "1" : "0");
    });
}

}  // namespace engine
