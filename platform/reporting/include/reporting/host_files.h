// The machine's file that a name in a report stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rpt {

// A name with a drive letter ("C:\PICS\LOGO.BMP") names a file through the
// desktop's drive map, and nothing when its drive is not mapped; any other
// name is the machine's own path.
std::optional<std::string> host_file(std::string_view name);

}  // namespace rpt
