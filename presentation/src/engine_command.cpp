/*
 * Makes the engine's command line in one pass over the split list; each part is quoted on its own,
 * so a comma or quote inside an argument cannot end it.
 */
#include "engine_command.h"

#include "qv/marks.h"

namespace quorvue {

std::string build_engine_command(std::string_view command, const char* argument_list) {
    std::string text(command);
    if (!argument_list) return text;
    text.push_back(' ');
    bool first = true;
    for (std::string_view part : qv::split(argument_list, qv::FIELD_MARK)) {
        if (!first) text.push_back(',');
        first = false;
        text.push_back('\'');
        text += qv::quote_argument(part);
        text.push_back('\'');
    }
    return text;
}

}  // namespace quorvue
