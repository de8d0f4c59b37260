// Check-out and check-in. A check-out record (state FM heading FM description
// FM keys FM per-entity states FM per-entity texts FM lock flag FM copy type FM
// location FM format; keys, states and texts VALUE_MARK lists) is a row of
// SYSCHECKOUTS keyed by its id (application*user*time stamp*number). A remote
// repository is the file QVREPOS.QVR in a directory named by a DOS path; a
// check-out copies its entities, with their related rows, to it (copy type 2)
// or from it (1), and the check-in copies them back.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "checkout.h"
#include "engine/dynamic_array.h"
#include "win/dos_paths.h"

namespace engine {

namespace {

constexpr char kFile[] = "QVREPOS.QVR";
constexpr char kCheckouts[] = "SYSCHECKOUTS";
constexpr char kFormatSetting[] = "repository_format";
constexpr char kAttachedSetting[] = "attached_repository";
// Record keeps field n of the record at fields[n - 1], so the indexes used below run from 0 to 9.
constexpr int kFields = 10;
// The rows that travel with an entity.
constexpr const char* kEntityTables[] = {"SYSREPOS", "SYSREPOSUSES", "SYSREPOSUSEDBY",
                                         "SYSREPOSDOCS", "SYSREPOSHIST"};

// Only a to z change, whatever the locale; every other byte stays as it is.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Parts count from 1: part("A*B", '*', 2) is "B". The answer is a copy, so a caller may pass a row
// that is only a temporary.
std::string part(std::string_view text, char mark, std::size_t n) {
    return std::string(field(text, mark, n));
}

// Empty text means no values, not one empty value; otherwise a record without keys would seem to
// hold one entity with an empty key.
std::vector<std::string> values(std::string_view text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    for (auto v : split(text, VALUE_MARK)) out.emplace_back(v);
    return out;
}

// The repository file of a location; a ProcError when the location is no
// directory path of a mapped drive.
std::filesystem::path repository_file(const std::string& location) {
    const std::string full = win::dos::full_path(location);
    const auto dir = full.empty() ? std::nullopt : win::dos::to_linux(full);
    if (!dir) throw ProcError{"REP201 " + location + " is not a valid location"};
    // Only the path is built here. Whether the file exists is left to the caller, as creating a
    // repository needs the path of a file that is not there yet.
    return *dir / kFile;
}

// The file is looked for before the store is opened, because opening a store on a missing file
// creates it, which is how REPOS_CREATE_REPOSITORY makes one.
std::unique_ptr<Store> open_repository(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw ProcError{"REP203 No remote repository at " + file.parent_path().string()};
    return std::make_unique<Store>(file.string());
}

std::unique_ptr<Store> open_location(const std::string& location) {
    return open_repository(repository_file(location));
}

// Now as an internal date-time: days after 31 Dec 1967, a dot, seconds of the day.
std::string time_stamp() {
    using namespace std::chrono;
    // Day and seconds come from one reading of the clock, so they agree at midnight. The clock
    // counts in UTC: one minute into 1 January 1968 gives "1.60".
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const long d = (day - sys_days{year{1967} / December / 31}).count();
    return std::to_string(d) + "." + std::to_string((now - day).count());
}

std::string read_record(Store& s, const std::string& id) {
    auto rec = s.read_row(kCheckouts, id);
    if (!rec) throw ProcError{"REP210 Check-out " + id + " does not exist"};
    return *rec;
}

// Copies the entity's rows (and its type) from one repository to another.
void copy_entity(Store& from, Store& to, const std::string& key) {
    for (const char* table : kEntityTables) {
        // A row the source lacks is deleted from the target too, so that the target ends up
        // mirroring the source and keeps no stale uses or history.
        if (auto row = from.read_row(table, key))
            to.write_row(table, key, *row);
        else
            to.delete_row(table, key);
    }
    // The type is the second part of the key. Its row is shared by the entities of that type, so
    // it is copied when present but not deleted when the source lacks it.
    const std::string type = part(key, '*', 2);
    if (auto row = from.read_row("SYSREPOSTYPES", type)) to.write_row("SYSREPOSTYPES", type, *row);
}

// With 3 of 3 gone the state is "1", with 0 of 3 "-1" and with 2 of 3 "-2". The test for all comes
// first, so a check-out without entities counts as complete.
std::string checkout_state(int done, int total) {
    if (done == total) return "1";
    return done == 0 ? "-1" : "-2";
}

// A record of ten fields, or a ProcError.
std::string checked_record(const std::string& record) {
    if (count_parts(record, FIELD_MARK) != kFields)
        throw ProcError{"REP211 A check-out record has " + std::to_string(kFields) + " fields"};
    const std::size_t keys = values(field(record, FIELD_MARK, 4)).size();
    for (std::size_t f : {5u, 6u}) {
        const auto v = field(record, FIELD_MARK, f);
        // Empty states or texts are accepted, because Record fills them up to the number of keys.
        // A list that is given must match: two keys with one state are refused, as is any state
        // without keys.
        if (!v.empty() && count_parts(v, VALUE_MARK) != keys)
            throw ProcError{"REP212 Entity states and texts must match the keys"};
    }
    return record;
}

// A check-out record taken apart. The three lists run in parallel, entry i of each belonging to
// the same entity, and whoever adds or drops a key must do the same in all of them.
struct Record {
    std::vector<std::string> fields;
    std::vector<std::string> keys, states, texts;

    explicit Record(const std::string& text) {
        for (auto f : split(text, FIELD_MARK)) fields.emplace_back(f);
        // Fills up or cuts to ten fields, so that the fixed indexes up to fields[9] exist whatever
        // the stored text holds.
        fields.resize(kFields);
        keys = values(fields[3]);
        states = values(fields[4]);
        texts = values(fields[5]);
        // Missing states and texts become empty ones, so the loops can index all three lists by
        // the key's position.
        states.resize(keys.size());
        texts.resize(keys.size());
    }
    // Changes to the lists reach the fields only here; until then fields 4 to 6 hold the text as
    // it was read.
    std::string text() {
        fields[3] = join(keys, VALUE_MARK);
        fields[4] = join(states, VALUE_MARK);
        fields[5] = join(texts, VALUE_MARK);
        return join(fields, FIELD_MARK);
    }
};

// The remote repository of a record's copy type, or none for No Copy.
std::unique_ptr<Store> remote_of(const Record& r) {
    // A null answer means that nothing is copied and only the local rows change. For types 1 and 2
    // a location that cannot be opened throws.
    if (r.fields[7] != "1" && r.fields[7] != "2") return nullptr;
    return open_location(r.fields[8]);
}

// Whether the entity can go out under this check-out: it stands in the
// source repository and no other check-out holds it.
bool can_go(Store& local, Store& source, const std::string& key, const std::string& id) {
    // A hold by this same check-out does not stand in the way, so it can be run again for an
    // entity it already has.
    const auto holder = local.read_row("SYSREPOSCHECKOUTS", key);
    return source.read_row("SYSREPOS", key) && (!holder || *holder == id);
}

// The record with the entities that cannot go marked "-2" and the check-out
// state set by them, as REPOS_SETCHECKINFO keeps it: a check-out that then
// fails changes nothing, so the states the error list shows are these.
std::string mark_refused(Store& local, const std::string& text, const std::string& id) {
    Record r(text);
    std::unique_ptr<Store> remote;
    // Only copy type 1 takes entities from the remote repository, so only there is it needed to
    // tell whether they exist; otherwise the local store is the source.
    if (r.fields[7] == "1") {
        try {
            remote = open_location(r.fields[8]);
        } catch (const ProcError&) {
            // A remote that cannot be opened leaves the record unmarked, so it can still be
            // stored; the check-out itself opens the location again and reports the error.
            return text;
        }
    }
    Store& source = remote ? *remote : local;
    int refused = 0;
    for (std::size_t i = 0; i < r.keys.size(); ++i) {
        // Entities marked for removal ("4") or already out ("2") are not judged again.
        if (r.states[i] == "4" || r.states[i] == "2") continue;
        if (can_go(local, source, r.keys[i], id)) {
            // An earlier refusal is taken back once the entity can go, and an empty state becomes
            // "0"; other states stay.
            if (r.states[i].empty() || r.states[i] == "-2") r.states[i] = "0";
            continue;
        }
        r.states[i] = "-2";
        ++refused;
    }
    // The check-out's state changes only when something was refused: 3 of 3 keys give "-1", 1 of 3
    // gives "-2".
    if (refused) r.fields[0] = refused == static_cast<int>(r.keys.size()) ? "-1" : "-2";
    return r.text();
}

// Works in two passes: the first only reads and settles each entity's state, the second writes
// inside transactions. A refusal therefore throws before any row has changed.
void checkout(NativeCall& c) {
    Store& local = c.engine.store();
    const std::string& id = c.arg(1);
    const bool go_on = c.arg(2) == "1";
    Record r(read_record(local, id));
    auto remote = remote_of(r);
    const bool from_remote = r.fields[7] == "1";
    Store& source = from_remote ? *remote : local;

    // Which entities can go: removed ones leave the record.
    Record kept = r;
    // The copy carries the other fields over; the lists are built again without the removed
    // entities.
    kept.keys.clear();
    kept.states.clear();
    kept.texts.clear();
    std::vector<std::string> removed;
    std::string failed;
    for (std::size_t i = 0; i < r.keys.size(); ++i) {
        const std::string& key = r.keys[i];
        if (r.states[i] == "4") {
            removed.push_back(key);
            continue;
        }
        // "1" marks an entity to be taken in the second pass, where it turns into "2". One already
        // out keeps "2" and is not copied again.
        std::string state = r.states[i] == "2" ? "2" : "1";
        if (state != "2" && !can_go(local, source, key, id)) {
            state = "-2";
            failed += "\t" + key;
        }
        kept.keys.push_back(key);
        kept.states.push_back(state);
        kept.texts.push_back(r.texts[i]);
    }
    int done = 0;
    for (const std::string& st : kept.states) done += st != "-2";
    kept.fields[0] = checkout_state(done, static_cast<int>(kept.keys.size()));
    // Without the go-on argument one refused entity stops the whole check-out. With it the others
    // go, and the refused ones stay in the record as "-2".
    if (!failed.empty() && !go_on)
        throw ProcError{"REP220 Check-out " + id + " failed for" + failed};

    // Both transactions are declared after the stores they refer to, so they end first. An
    // exception in the copying below ends them without a commit, and neither store keeps anything.
    Store::Transaction keep_local(local);
    std::optional<Store::Transaction> keep_remote;
    if (remote) keep_remote.emplace(*remote);
    // A removed entity is released only if this check-out holds it; a hold by another one, or
    // none, is left alone.
    for (const std::string& key : removed)
        if (local.read_row("SYSREPOSCHECKOUTS", key) == id)
            local.delete_row("SYSREPOSCHECKOUTS", key);
    for (std::size_t i = 0; i < kept.keys.size(); ++i) {
        if (kept.states[i] != "1") continue;
        const std::string& key = kept.keys[i];
        if (remote) copy_entity(from_remote ? *remote : local, from_remote ? local : *remote, key);
        // With the lock flag "0" no holder is written, so can_go will still let other check-outs
        // take the entity.
        if (kept.fields[6] != "0") local.write_row("SYSREPOSCHECKOUTS", key, id);
        kept.states[i] = "2";
    }
    const std::string text = kept.text();
    local.write_row(kCheckouts, id, text);
    // Format "2" puts the record into the remote repository as well, where
    // REPOS_GETCHECKINFO_TRANS can read it.
    if (remote && kept.fields[9] == "2") remote->write_row(kCheckouts, id, text);
    // The remote side commits first: if that throws, the local transaction ends without its commit
    // too.
    if (keep_remote) keep_remote->commit();
    keep_local.commit();
    c.results.push_back(kept.fields[0]);
}

// Follows the order of checkout: judge each entity, throw while nothing is written, then copy,
// stamp and release under the transactions.
void checkin(NativeCall& c) {
    Store& local = c.engine.store();
    const std::string& id = c.arg(1);
    const bool go_on = c.arg(2) == "1";
    Record r(read_record(local, id));
    auto remote = remote_of(r);
    const bool copy_back = r.fields[7] == "2";
    std::string failed;
    int done = 0, total = 0;
    for (std::size_t i = 0; i < r.keys.size(); ++i) {
        // Entities checked in earlier count neither as done nor in the total.
        if (r.states[i] == "3") continue;
        ++total;
        // Only an entity that is out can come in, and for copy type 2 it must still stand in the
        // remote repository it is copied back from.
        if (r.states[i] != "2" || (copy_back && !remote->read_row("SYSREPOS", r.keys[i]))) {
            r.states[i] = "-3";
            failed += "\t" + r.keys[i];
        } else {
            ++done;
        }
    }
    // With one of four keys already in, two that can come in and one that cannot, total is 3 and
    // done is 2, which gives "-4". All give "2", none gives "-3".
    r.fields[0] = done == total ? "2" : done == 0 ? "-3" : "-4";
    if (!failed.empty() && !go_on)
        throw ProcError{"REP230 Check-in " + id + " failed for" + failed};

    // One stamp serves all entities, so their rows and history lines carry the same time.
    const std::string stamp = time_stamp();
    Store::Transaction keep_local(local);
    std::optional<Store::Transaction> keep_remote;
    if (remote) keep_remote.emplace(*remote);
    for (std::size_t i = 0; i < r.keys.size(); ++i) {
        if (r.states[i] != "2") continue;
        const std::string& key = r.keys[i];
        // The copy must come before the stamp and the history line: for copy type 2 it replaces
        // the local SYSREPOS and SYSREPOSHIST rows and would wipe out what was written to them
        // earlier.
        if (remote) copy_entity(copy_back ? *remote : local, copy_back ? local : *remote, key);
        if (auto rec = local.read_row("SYSREPOS", key)) {
            const std::string updated = replace_field(*rec, FIELD_MARK, 25, stamp);
            local.write_row("SYSREPOS", key,
                            replace_field(updated, FIELD_MARK, 26, c.session.user));
        }
        std::string history = local.read_row("SYSREPOSHIST", key).value_or("");
        if (!history.empty()) history += FIELD_MARK;
        // Each event is one FIELD_MARK part of the history row, with tabs between stamp, action,
        // user and check-out id.
        history += stamp + "\tCheck In\t" + c.session.user + "\t" + id;
        local.write_row("SYSREPOSHIST", key, history);
        // Without the lock flag the entity may be held by another check-out, whose hold must
        // survive this check-in.
        if (local.read_row("SYSREPOSCHECKOUTS", key) == id)
            local.delete_row("SYSREPOSCHECKOUTS", key);
        r.states[i] = "3";
    }
    const std::string text = r.text();
    local.write_row(kCheckouts, id, text);
    // The remote copy of the record is brought up to date only where one exists; a check-in does
    // not create it.
    if (remote && remote->read_row(kCheckouts, id)) remote->write_row(kCheckouts, id, text);
    if (keep_remote) keep_remote->commit();
    keep_local.commit();
    c.results.push_back(r.fields[0]);
}

// A record answered as its fields, one result each, so that the shell joins
// them with its row separator (FIELD_MARK unless the caller sets another).
void answer_record(NativeCall& c, const std::string& record) {
    for (auto f : split(record, FIELD_MARK)) c.results.emplace_back(f);
}

void list_checkouts(NativeCall& c, Store& s) {
    const std::string app = upper(c.arg(1)), user = upper(c.arg(2));
    const auto states = split(c.arg(3), FIELD_MARK);
    for (const auto& id : s.keys(kCheckouts)) {
        // The id itself carries application and user as its first two parts, so check-outs of
        // others are passed over without reading their rows. Case does not matter on either side.
        if (upper(part(id, '*', 1)) != app || upper(part(id, '*', 2)) != user) continue;
        const std::string state = part(*s.read_row(kCheckouts, id), FIELD_MARK, 1);
        for (auto wanted : states)
            if (wanted == state) {
                c.results.push_back(id);
                // A state named twice in the argument still lists the check-out once.
                break;
            }
    }
}

void head_states(NativeCall& c, Store& s) {
    for (auto id : split(c.arg(1), FIELD_MARK)) {
        const auto rec = s.read_row(kCheckouts, id);
        // Each id gets exactly one result, heading then state, so the caller can match them by
        // position. An unknown id gives a lone VALUE_MARK, meaning both are empty.
        c.results.push_back(rec ? part(*rec, FIELD_MARK, 2) + VALUE_MARK + part(*rec, FIELD_MARK, 1)
                                : std::string(1, VALUE_MARK));
    }
}

}  // namespace

std::unique_ptr<Store> open_attached_repository(Engine& engine) {
    const auto path = engine.store().setting(kAttachedSetting);
    if (!path || path->empty()) throw ProcError{"REP204 No remote repository is attached"};
    // The setting holds the file's Linux path, not the DOS location, so it goes straight to
    // open_repository, which checks anew that the file is still there.
    return open_repository(*path);
}

void remote_uses(NativeCall& c) {
    auto remote = open_attached_repository(c.engine);
    // An entity without a uses row gives no results and no error.
    if (auto uses = remote->read_row("SYSREPOSUSES", c.arg(2)))
        for (auto key : split(*uses, FIELD_MARK)) c.results.emplace_back(key);
}

void register_checkout_procedures(Engine& e) {
    e.register_native("REPOS_CHECKFORMAT", [](NativeCall& c) {
        const auto file = repository_file(c.arg(1));
        std::error_code ec;
        // "0" means no repository file at the location; a file without a format setting counts as
        // format "1".
        std::string format = "0";
        if (std::filesystem::is_regular_file(file, ec))
            format = Store(file.string()).setting(kFormatSetting).value_or("1");
        c.results.push_back(upper(c.arg(1)) + "\t" + format);
    });
    e.register_native("REPOS_CREATE_REPOSITORY", [](NativeCall& c) {
        const auto file = repository_file(c.arg(1));
        std::error_code ec;
        if (!std::filesystem::is_directory(file.parent_path(), ec))
            throw ProcError{"REP202 Directory " + c.arg(1) + " does not exist"};
        // Anything of that name is in the way here, not just a regular file as in open_repository.
        if (std::filesystem::exists(file, ec))
            throw ProcError{"REP205 A repository exists at " + c.arg(1)};
        // Opening the store creates the file, and the temporary closes it again at the end of the
        // statement. An empty format argument means "2".
        Store(file.string()).set_setting(kFormatSetting, c.arg(2).empty() ? "2" : c.arg(2));
        c.results.push_back("1");
    });
    e.register_native("REPOS_ATTACH_TRANS", [](NativeCall& c) {
        const auto file = repository_file(c.arg(1));
        // Opened only as a test: a missing file throws here, before the setting changes, so the
        // earlier attachment stays.
        open_repository(file);
        c.engine.store().set_setting(kAttachedSetting, file.string());
        c.results.push_back("1");
    });
    // One flag per key: "1" for a pointer entity (borrowed) or one inherited
    // from another application, else "0".
    e.register_native("CHECKPOINTERENTITIES", [](NativeCall& c) {
        Store& s = c.engine.store();
        for (auto key : split(c.arg(1), FIELD_MARK)) {
            // An entity without a SYSREPOS row of its own is flagged "1" as well.
            const bool pointer = !s.read_row("SYSREPOS", key) ||
                                 !s.read_row("SYSREPOSBORROWED", key).value_or("").empty() ||
                                 !s.read_row("SYSREPOSINHERITED", key).value_or("").empty();
            c.results.push_back(pointer ? "1" : "0");
        }
    });
    e.register_native("REPOS_SETCHECKINFO", [](NativeCall& c) {
        Store& s = c.engine.store();
        std::string id = c.arg(1);
        const std::string record = checked_record(c.arg(2));
        if (id.empty()) {
            // Without a current application in the session, the application is taken from the
            // first part of the first key.
            const std::string first = part(part(record, FIELD_MARK, 4), VALUE_MARK, 1);
            std::string app =
                c.session.application.empty() ? part(first, '*', 1) : c.session.application;
            // Two check-outs made by one user in the same second share this stem; the number
            // behind it tells them apart, the first taking 1 and the next 2.
            const std::string stem = upper(app) + "*" + c.session.user + "*" + time_stamp() + "*";
            int n = 1;
            while (s.read_row(kCheckouts, stem + std::to_string(n))) ++n;
            id = stem + std::to_string(n);
            // A new check-out starts in state "0" whatever the caller's record says, unless
            // mark_refused then sets another.
            s.write_row(kCheckouts, id,
                        mark_refused(s, replace_field(record, FIELD_MARK, 1, "0"), id));
        } else {
            // The engine keeps the state of the check-out itself.
            const std::string old = read_record(s, id);
            s.write_row(
                kCheckouts, id,
                mark_refused(s, replace_field(record, FIELD_MARK, 1, field(old, FIELD_MARK, 1)),
                             id));
        }
        // The state is read back from the row, since mark_refused may have changed it from the one
        // passed in.
        c.results.push_back(id + "\t" + part(*s.read_row(kCheckouts, id), FIELD_MARK, 1));
    });
    e.register_native("REPOS_GETCHECKINFO", [](NativeCall& c) {
        answer_record(c, read_record(c.engine.store(), c.arg(1)));
    });
    e.register_native("REPOS_GETCHECKINFO_TRANS", [](NativeCall& c) {
        answer_record(c, read_record(*open_attached_repository(c.engine), c.arg(1)));
    });
    e.register_native("REPOS_GET_CHECKOUTS",
                      [](NativeCall& c) { list_checkouts(c, c.engine.store()); });
    e.register_native("REPOS_GET_CHECKOUTS_TRANS", [](NativeCall& c) {
        // The opened store is a temporary that lives to the end of this statement, long enough for
        // the whole listing.
        list_checkouts(c, *open_attached_repository(c.engine));
    });
    e.register_native("REPOS_GET_HEAD_STATE",
                      [](NativeCall& c) { head_states(c, c.engine.store()); });
    e.register_native("REPOS_GET_HEAD_STATE_TRANS",
                      [](NativeCall& c) { head_states(c, *open_attached_repository(c.engine)); });
    e.register_native("REPOS_CHECKOUT", checkout);
    e.register_native("REPOS_CHECKIN", checkin);
}

}  // namespace engine
