// The checks every dialog makes on what the user typed for an entity before
// it goes into a record or a command.
#pragma once

#include <string>
#include <string_view>

#include "common/divirude.h"

namespace entboxes {

// The longest entity key (built in a 256-byte area).
inline constexpr std::size_t kLongestKey = 255;

// A title or sub-key may hold only the printable characters 32 to 126 and no
// quote of either kind.
inline bool plain_text(std::string_view text) {
    for (unsigned char c : text)
        if (c < 32 || c > 126 || c == '"' || c == '\'') return false;
    return true;
}

// Whether the text holds one of the engine's marks (bytes 0xFC to 0xFF),
// which would split the record it goes into.
inline bool holds_marks(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0xFC) return true;
    return false;
}

// An entity (or type) name: the characters of class 8, and no quote of either
// kind, which would have to be doubled in every command and key that names it.
inline bool acceptable_name(const std::string& name) {
    return QVCCHECKCHARS(name.c_str(), 8) == 0 && name.find_first_of("'\"") == std::string::npos;
}

}  // namespace entboxes
