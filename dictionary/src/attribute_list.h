// The free attribute text of a new table as the list argument of the command
// that creates the table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dictkit {

// The text is the list itself when it begins with "[", else the list's items.
// The answer is that list written again: items in single quotes with their
// embedded quotes doubled, bare words as they stand, nested lists alike, no
// blanks. Nothing when the text is no single list of such items (an open
// quote, a bracket out of place, text after the list, a placeholder), since
// it could not go into the command as one argument.
std::optional<std::string> attribute_argument(std::string_view text);

}  // namespace dictkit
