// The library's string table: messages 1 to 83 and texts 101 to 171.
#pragma once

#include "win/types.h"

namespace entboxes {

void register_string_table(win::HINSTANCE instance);

}  // namespace entboxes
