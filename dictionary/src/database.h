// Database handles, the current database of each task, the table list and
// the primary table.
#pragma once

#include <string>
#include <vector>

#include "records.h"

namespace dictkit {

HDB load_database(const char* database, const char* user, const char* password, HSESSION* session);
void close_database(HDB db);
HDB current_database();
void set_current_database(HDB db);
void clear_current_database();
win::DWORD table_names(HDB db, char* buffer, win::DWORD size, const char* delimiter);
win::WORD set_primary_table(HDB db, HDICT dict);
win::DWORD primary_table(HDB db, char* buffer, win::DWORD size);
win::WORD update_database(HDICT dict);

// The filled entries of the database's table types, with their texts read.
struct TableType {
    std::string name;
    std::string description;
    tagTBLTYPEREC entry;  // its texts stay the database's
};
std::vector<TableType> table_types(HDB db);

// Takes the first item equal to `item` out of the list in place. With the
// zero byte as delimiter the list ends at two zero bytes, within `size`.
void RemoveListItem(char* list, win::DWORD size, const char* item, char delimiter);

// The directory of the boot file "HLVBOOT" in the current directory.
std::string FindBootDirectory();

}  // namespace dictkit
