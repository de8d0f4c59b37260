/*
 * Decides whether a session may change table rows or use repository entities, and throws a
 * ProcError when it may not. Row checks compare the session's level with the one the table name
 * calls for. Entity checks go through check_entity, which reads the SYSREPOS record under the
 * given key and tries level, author and permit lists in that order. A normal return means
 * permission, so callers must check before they write.
 */
#include "rights.h"

#include <optional>
#include <string>

#include "engine/dynamic_array.h"

namespace engine::rights {
namespace {

// Upper-cases a to z in the text but not in the prefix, so the prefix must be given in capitals:
// "sysrepos" matches "SYS".
bool starts_with(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

// Whether the VALUE_MARK list names the user or everybody; a missing list
// names everybody.
bool permits(std::string_view list, bool present, std::string_view user) {
    if (!present) return true;
    for (auto name : engine::split(list, engine::VALUE_MARK))
        if (name == "$PUBLIC" || name == user) return true;
    return false;
}

enum class Need { Access, Update };

void check_entity(Store& store, const Session& session, std::string_view key, Need need) {
    if (session.level >= kAdministratorLevel) return;
    const std::optional<std::string> record = store.read_row("SYSREPOS", key);
    if (!record) {
        if (need == Need::Access || session.level >= kDeveloperLevel) return;
        throw ProcError{"REP131 User " + session.user + " may not create entity " +
                        std::string(key)};
    }
    // The count tells a missing permit field from an empty one: a record of two fields has no
    // update list and so lets everybody update.
    const std::size_t values = engine::count_parts(*record, engine::FIELD_MARK);
    if (engine::field(*record, engine::FIELD_MARK, 1) == session.user) return;
    // Update permission is tried first because it also grants access; the access list matters only
    // for readers whom the update list leaves out.
    const bool update = permits(engine::field(*record, engine::FIELD_MARK, 3), values >= 3, session.user);
    if (update) return;
    if (need == Need::Access &&
        permits(engine::field(*record, engine::FIELD_MARK, 2), values >= 2, session.user))
        return;
    throw ProcError{"REP130 User " + session.user + " has no " +
                    (need == Need::Access ? "access" : "update") + " rights to entity " +
                    std::string(key)};
}

}  // namespace

void check_row_change(const Session& session, std::string_view table, bool every_row) {
    // SYS is tested first, so deleting every row of a SYS table still takes an administrator, not
    // just a developer.
    const int needed = starts_with(table, "SYS")                  ? kAdministratorLevel
                       : starts_with(table, "DICT.") || every_row ? kDeveloperLevel
                                                                  : 0;
    if (session.level >= needed) return;
    throw ProcError{"SSP340 User " + session.user + " may not change " +
                    (every_row ? "every row of " : "rows of ") + std::string(table)};
}

void check_entity_update(Store& store, const Session& session, std::string_view key) {
    check_entity(store, session, key, Need::Update);
}

void check_entity_access(Store& store, const Session& session, std::string_view key) {
    check_entity(store, session, key, Need::Access);
}

}  // namespace engine::rights
