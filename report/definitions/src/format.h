// Value formatting by data type code and picture.
#pragma once

#include <string>
#include <string_view>

namespace tpl {

struct Formatted {
    int result = 0;        // 0, -1 (date cannot be shown), -3 (no date or time letter)
    bool written = false;  // false: the output is left as it was
    std::string text;
};

// Formats a value given as text; `picture` may be empty.
Formatted format_value(std::string_view value, std::string_view picture, int type);

}  // namespace tpl
