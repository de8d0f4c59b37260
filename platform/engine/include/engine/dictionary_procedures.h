// The engine procedures of the table dictionary: the session's database, the
// table types, the table list and the definition of a database's tables.
#pragma once

namespace engine {

class Engine;

// Table types are rows of SYSTABLETYPES keyed by their name (description FM
// location-as-list flag FM attached-change flag); tables are rows of SYSTABLES
// keyed "DICT." and the table name.
void register_dictionary_procedures(Engine& engine);

}  // namespace engine
