// The engine command text: the command, one blank, then each argument of a
// FIELD_MARK list in single quotes with embedded quotes doubled, joined by commas.
#pragma once

#include <string>
#include <string_view>

namespace quorvue {

// "RUN X" with the list "a<FM>it's" gives "RUN X 'a','it''s'"; an empty part
// gives ''. Without a list the command stands unchanged.
std::string build_engine_command(std::string_view command, const char* argument_list);

}  // namespace quorvue
