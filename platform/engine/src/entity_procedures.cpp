// The repository requests that create and change entities. Entity records are
// rows of SYSREPOS (values numbered from 1: 1 author, 2 access permits,
// 3 update permits, 4 sub-key, 13 and 14 the applications and names of the
// pointer entities that point here, 15 documents, 18 evaluate, 19 notes,
// 20 shareable, 21 publishable, 22 checked out, 23 state, 25 last-update time,
// 26 last-update user, 27 title, 28 description, 29 recompile); their history
// is a row of SYSREPOSHIST, one line per change (time and date, operation,
// user and description separated by tabs, lines separated by FIELD_MARK); a
// pointer entity's row of SYSPTRS names the entity it points at.
#include "entity_procedures.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/dynamic_array.h"
#include "entity_key.h"
#include "rights.h"
#include "win/timers.h"

namespace engine {

namespace {

constexpr std::size_t kAuthor = 1, kAccess = 2, kUpdate = 3, kSubKey = 4, kPointerApps = 13,
                      kPointerNames = 14, kShareable = 20, kPublishable = 21, kCheckedOut = 22,
                      kState = 23, kUpdateTime = 25, kUpdateUser = 26, kTitle = 27,
                      kDescription = 28, kRecompile = 29, kValues = 29;

// The time of day the desktop shows, as an internal date-time ("days.seconds":
// days after 31 Dec 1967, seconds of the day) and as the history shows it.
struct Stamp {
    std::string internal, shown;
};
Stamp now() {
    using namespace std::chrono;
    const win::clock::DateTime t = win::clock::local_time();
    const sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} /
                       std::chrono::day{static_cast<unsigned>(t.day)}};
    const long days = (day - sys_days{year{1967} / December / 31}).count();
    const long seconds = t.hour * 3600L + t.minute * 60L + t.second;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%02d/%02d/%02d %02d:%02d:%02d", t.month, t.day,
                  t.year % 100, t.hour, t.minute, t.second);
    return {std::to_string(days) + "." + std::to_string(seconds), shown};
}

std::string set_value(std::string record, std::size_t position, std::string_view value) {
    return replace_field(record, FIELD_MARK, position, value);
}

// A record of kValues values, every one empty.
std::string empty_record() {
    return std::string(kValues - 1, FIELD_MARK);
}

std::string flag(std::string_view value) {
    return value == "1" ? "1" : "0";
}

EntityKey need_key(std::string_view key) {
    auto id = parse_key(key);
    if (!id || id->application.empty() || id->type.empty() || id->name.empty())
        throw ProcError{"REP122 " + std::string(key) + " is no entity key"};
    return *id;
}

std::string need_record(Store& store, std::string_view key) {
    auto record = store.read_row("SYSREPOS", key);
    if (!record) throw ProcError{"REP120 Entity " + std::string(key) + " not found"};
    return *record;
}

void add_history(Store& store, const Session& session, std::string_view key,
                 std::string_view operation, std::string_view description) {
    const std::string line = now().shown + "\t" + std::string(operation) + "\t" + session.user +
                             "\t" + std::string(description);
    const auto old = store.read_row("SYSREPOSHIST", key);
    store.write_row("SYSREPOSHIST", key, old && !old->empty() ? *old + FIELD_MARK + line : line);
}

// The record stamped with the session's user and the time.
std::string stamped(std::string record, const Session& session) {
    record = set_value(std::move(record), kUpdateTime, now().internal);
    return set_value(std::move(record), kUpdateUser, session.user);
}

// REPOSITORY 'NEW', key, '0', publishable, shareable, '', '', '', access
// permits, update permits, title, sub-key.
void create(NativeCall& c) {
    Store& s = c.engine.store();
    const std::string& key = c.arg(2);
    need_key(key);
    if (s.read_row("SYSREPOS", key)) throw ProcError{"REP121 Entity " + key + " already exists"};
    rights::check_entity_update(s, c.session, key);
    std::string record = empty_record();
    record = set_value(record, kAuthor, c.session.user);
    record = set_value(record, kAccess, c.arg(9));
    record = set_value(record, kUpdate, c.arg(10));
    record = set_value(record, kSubKey, c.arg(12));
    record = set_value(record, kShareable, flag(c.arg(5)));
    record = set_value(record, kPublishable, flag(c.arg(4)));
    record = set_value(record, kCheckedOut, "0");
    record = set_value(record, kState, "Not Locked");
    record = set_value(record, kTitle, c.arg(11));
    record = set_value(record, kRecompile, "0");
    Store::Transaction t(s);
    s.write_row("SYSREPOS", key, stamped(record, c.session));
    add_history(s, c.session, key, "Create", c.arg(11));
    t.commit();
    c.results.push_back("1");
}

void set_description(NativeCall& c) {
    Store& s = c.engine.store();
    const std::string& key = c.arg(2);
    const std::string record = need_record(s, key);
    rights::check_entity_update(s, c.session, key);
    s.write_row("SYSREPOS", key, set_value(record, kDescription, c.arg(3)));
    c.results.push_back("1");
}

// One entity copied under a new key: its record (now the session user's,
// pointed at by nobody, not checked out), documents and uses, and a stored
// procedure's source under the new name.
void copy_one(NativeCall& c, const std::string& target, const std::string& source,
              const std::string& uses) {
    Store& s = c.engine.store();
    const EntityKey to = need_key(target), from = need_key(source);
    std::string record = need_record(s, source);
    rights::check_entity_access(s, c.session, source);
    rights::check_entity_update(s, c.session, target);
    if (s.read_row("SYSREPOSCHECKOUTS", target))
        throw ProcError{"REP132 Entity " + target + " is checked out"};
    record = set_value(record, kAuthor, c.session.user);
    record = set_value(record, kPointerApps, "");
    record = set_value(record, kPointerNames, "");
    record = set_value(record, kCheckedOut, "0");
    record = set_value(record, kState, "Not Locked");
    s.write_row("SYSREPOS", target, stamped(record, c.session));
    s.write_row("SYSREPOSUSES", target, uses);
    if (auto docs = s.read_row("SYSREPOSDOCS", source))
        s.write_row("SYSREPOSDOCS", target, *docs);
    else
        s.delete_row("SYSREPOSDOCS", target);
    if (from.type == "STPROC" || from.type == "STPROCINS")
        if (auto text = s.procedure_source(from.name); text && to.name != from.name)
            s.put_procedure(to.name, *text);
    add_history(s, c.session, target, "Copy", "Copied from " + source);
}

// REPOSITORY 'COPY' or 'TCOPY', new key, source key. TCOPY also copies the
// entities the source uses (of its own application) into the new key's
// application under their own names, unless they are there already, and the
// copy uses those.
void copy(NativeCall& c, bool with_uses) {
    Store& s = c.engine.store();
    const std::string& target = c.arg(2);
    const std::string& source = c.arg(3);
    const EntityKey to = need_key(target), from = need_key(source);
    need_record(s, source);
    const std::string uses = s.read_row("SYSREPOSUSES", source).value_or("");
    Store::Transaction t(s);
    if (!with_uses) {
        copy_one(c, target, source, uses);
    } else {
        std::vector<std::string> copied_uses;
        for (auto used : split(uses, FIELD_MARK)) {
            if (used.empty()) continue;
            auto u = parse_key(used);
            if (!u || u->application != from.application || !s.read_row("SYSREPOS", used)) {
                copied_uses.emplace_back(used);
                continue;
            }
            EntityKey moved = *u;
            moved.application = to.application;
            const std::string there = moved.text();
            if (!s.read_row("SYSREPOS", there))
                copy_one(c, there, std::string(used),
                         s.read_row("SYSREPOSUSES", used).value_or(""));
            copied_uses.push_back(there);
        }
        copy_one(c, target, source, join(copied_uses, FIELD_MARK));
    }
    t.commit();
    c.results.push_back("1");
}

// GET_ALL_CLASSES type, application: the classes of the type's entities in the
// application (every application when empty), with the classes the type
// keeps in SYSREPOSCLASSES; images are bitmaps or icons. One empty value when
// the type has no classes.
void all_classes(NativeCall& c) {
    Store& s = c.engine.store();
    std::string type = c.arg(1), app = c.arg(2);
    for (std::string* t : {&type, &app})
        for (char& ch : *t)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    std::set<std::string> classes;
    if (type == "IMAGE") classes = {"BMP", "ICO"};
    if (auto row = s.read_row("SYSREPOSCLASSES", type))
        for (auto k : split(*row, FIELD_MARK))
            if (!k.empty()) classes.emplace(k);
    for (const auto& key : s.keys("SYSREPOS")) {
        const auto id = parse_key(key);
        if (id && id->type == type && !id->klass.empty() && (app.empty() || id->application == app))
            classes.insert(id->klass);
    }
    if (classes.empty()) return c.results.push_back("");
    c.results.assign(classes.begin(), classes.end());
}

// BCREATE_POINTER_ENTITY new key, source key, source database: "0" when the
// session's user is no user of the source database; otherwise a new entity
// whose record is the source's, marked as pointing there, and the source
// lists the pointer among the entities that point at it.
void create_pointer(NativeCall& c) {
    Store& s = c.engine.store();
    const std::string& target = c.arg(1);
    const std::string& source = c.arg(2);
    std::string database = c.arg(3);
    for (char& ch : database)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    const EntityKey to = need_key(target);
    need_key(source);
    std::string original = need_record(s, source);
    if (c.session.level < rights::kAdministratorLevel && !s.user(database, c.session.user))
        return c.results.push_back("0");
    if (field(original, FIELD_MARK, kShareable) != "1")
        throw ProcError{"REP123 Entity " + source + " is not shareable"};
    if (s.read_row("SYSREPOS", target)) throw ProcError{"REP121 Entity " + target + " exists"};
    rights::check_entity_update(s, c.session, target);
    std::string record = set_value(original, kAuthor, c.session.user);
    record = set_value(record, kPointerApps, "");
    record = set_value(record, kPointerNames, "");
    record = set_value(record, kShareable, "0");
    const auto append = [](std::string_view list, std::string_view value) {
        return list.empty() ? std::string(value)
                            : std::string(list) + VALUE_MARK + std::string(value);
    };
    original = set_value(original, kPointerApps,
                         append(field(original, FIELD_MARK, kPointerApps), to.application));
    original = set_value(original, kPointerNames,
                         append(field(original, FIELD_MARK, kPointerNames), to.name));
    Store::Transaction t(s);
    s.write_row("SYSREPOS", target, stamped(record, c.session));
    s.write_row("SYSPTRS", target, source + FIELD_MARK + database);
    s.write_row("SYSREPOS", source, original);
    add_history(s, c.session, target, "Pointer", "Points at " + source);
    t.commit();
    c.results.push_back("1");
}

}  // namespace

bool serve_entity_request(NativeCall& c, const std::string& verb) {
    if (verb == "NEW") {
        create(c);
    } else if (verb == "SETDESCRIPTION") {
        set_description(c);
    } else if (verb == "COPY" || verb == "TCOPY") {
        copy(c, verb == "TCOPY");
    } else {
        return false;
    }
    return true;
}

void note_entity_update(NativeCall& c, std::string_view key) {
    Store& s = c.engine.store();
    const auto record = s.read_row("SYSREPOS", key);
    if (!record) return;
    s.write_row("SYSREPOS", key, stamped(*record, c.session));
    add_history(s, c.session, key, "Update", field(*record, FIELD_MARK, kTitle));
}

void register_entity_procedures(Engine& e) {
    e.register_native("GET_ALL_CLASSES", all_classes);
    e.register_native("BCREATE_POINTER_ENTITY", create_pointer);
}

}  // namespace engine
