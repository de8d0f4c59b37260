// The key of a dictionary: its data columns at position 0, numbered by key
// part.
#pragma once

#include "records.h"

namespace dictkit {

win::WORD key_defined(HDICT dict);
// The number of key columns, their names joined by "," in key-part order into
// a new block; -1 without columns.
int key_parts(HDICT dict, win::HGLOBAL* names);

// Renumbers the key before a save: a single key column becomes key part 0;
// of several, a key part 0 becomes 1 and the parts after it move up as far as
// they must to stay in order. Each renumbered column is written to the
// dictionary.
void NormaliseKeyParts(HDICT dict);

}  // namespace dictkit
