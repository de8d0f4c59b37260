// Who may change what in the engine: the checks every procedure that writes
// rows or repository records makes for the session's user before it writes.
// A refusal is a ProcError with the engine's error text.
#pragma once

#include <string_view>

#include "engine/engine.h"

namespace engine::rights {

// User levels: 0 runs applications, 1 develops them, 2 and more administer
// the database (the boot user has 9).
constexpr int kDeveloperLevel = 1;
constexpr int kAdministratorLevel = 2;

// Rows of application tables may be written by every user; the dictionaries
// (DICT.*) only by developers; the engine's own tables (SYS*), which the
// repository procedures keep, only by administrators. Deleting every row of a
// table ("*") takes a developer.
void check_row_change(const Session& session, std::string_view table, bool every_row);

// An entity may be changed by its author, by the users of its update permits
// ("$PUBLIC" is everybody) and by administrators; it may be read also by the
// users of its access permits. An entity record without a permit list is
// open to everybody. Records of entities that do not exist may be read by
// everybody and written by developers.
void check_entity_update(Store& store, const Session& session, std::string_view key);
void check_entity_access(Store& store, const Session& session, std::string_view key);

}  // namespace engine::rights
