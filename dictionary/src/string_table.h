// The library's string table.
#pragma once

#include "win/types.h"

namespace dictkit {

void register_string_table(win::HINSTANCE instance);

}  // namespace dictkit
