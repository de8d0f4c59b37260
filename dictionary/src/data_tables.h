// The data tables of an open dictionary: the table's rows and its temporary
// copy (kind 16 and 32).
#pragma once

#include "dictkit/dictkit.h"

namespace dictkit {

win::WORD create_data_table(HDICT dict, win::DWORD kind);
win::WORD close_data_table(HDICT dict, win::DWORD kind);
win::WORD transfer_temp_data(HDICT dict, win::WORD replace);
win::WORD destroy_data_table(HDICT dict, win::DWORD kind);
win::WORD data_table_exists(HDICT dict, win::DWORD kind);
win::WORD alias_temp_table(HDICT dict);
win::WORD unalias_temp_table(HDICT dict);

}  // namespace dictkit
