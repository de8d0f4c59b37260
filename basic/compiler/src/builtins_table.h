// The compiler's own BUILTINS table, in the BUILTINS table format.
#pragma once

#include <cstdint>
#include <vector>

namespace vekcom {

std::vector<uint8_t> own_builtins_table();

}  // namespace vekcom
