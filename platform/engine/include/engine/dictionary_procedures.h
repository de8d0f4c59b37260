// The engine procedures of the table dictionary: the session's database, the
// table types and the table list, the definition of a database's tables, the
// tables with their dictionaries and columns, the servers of server table
// types with their logins, table names and formulas.
#pragma once

namespace engine {

class Engine;

// Table types are rows of SYSTABLETYPES keyed by their name (description FM
// location-as-list flag FM attached-change flag); tables are rows of SYSTABLES
// keyed "DICT." and the table name; servers are rows of SYSSERVERS keyed
// "TYPE*SERVER" (its databases, FIELD_MARK-separated), bonds of application
// users to server users rows of SYSBONDUSERS keyed "TYPE*SERVER*APPUSER".
void register_dictionary_procedures(Engine& engine);

}  // namespace engine
