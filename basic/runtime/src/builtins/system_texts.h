// Texts of the system settings that the system built-ins take apart: a colour
// scheme of CONTROL.INI and the default printer's entry of WIN.INI.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace vekrun::builtins {

// The comma-separated items of a scheme in order, at most `limit`: in each,
// leading zeros are skipped, then at most nine hexadecimal digits (either
// case) make the value, which stops at any other character.
std::vector<win::COLORREF> scheme_colors(std::string_view scheme, int limit);

// "device,driver,port": the three entries, each up to the next comma and
// empty when missing.
std::array<std::string, 3> device_entries(std::string_view entry);

}  // namespace vekrun::builtins
