// The flag letters of an entity as the repository's lists give them: "E" the
// entity needs evaluation (value 18 of its record is "1"), "C" it is checked
// out (a SYSREPOSCHECKOUTS row, or value 22 "1"), "D" it has related
// documents (a SYSREPOSDOCS list, or value 15).
#pragma once

#include <string>
#include <string_view>

#include "engine/store.h"

namespace engine {

std::string entity_flag_letters(Store& store, std::string_view key);

}  // namespace engine
