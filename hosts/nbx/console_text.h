// Texts of the system (Windows-1252) written to the Linux console (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace nbx {

std::string to_utf8(std::string_view ansi);

}  // namespace nbx
