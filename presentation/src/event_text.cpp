/*
 * Puts the names of one event into the text for the engine, either as a marked record or as a
 * quoted command. Both take the event through one helper, which adds an asterisk and the handler's
 * name when there is one.
 */
#include "event_text.h"

#include "qv/marks.h"

namespace quorvue {

namespace {

std::string event_and_handler(const EventNames& names) {
    std::string text(names.event);
    if (!names.handler.empty()) {
        text += '*';
        text += names.handler;
    }
    return text;
}

}  // namespace

std::string event_record(const EventNames& names, bool withParameters) {
    const std::string event = event_and_handler(names);
    std::string text;
    for (const std::string_view part :
         {names.rpst, names.object, names.type, std::string_view(event)}) {
        text += part;
        text += qv::FIELD_MARK;
    }
    // The loop ends each part with a mark, so one is left over when no parameters follow.
    if (!withParameters) text.pop_back();
    return text;
}

std::string run_event_command(const EventNames& names, bool withParameters) {
    // The values stand between quotes: their own quotes are doubled.
    std::string text = "RUN RUN_EVENT '" + qv::quote_argument(names.rpst) + "', '" +
                       qv::quote_argument(names.object) + "', '" + qv::quote_argument(names.type) +
                       "', '" + qv::quote_argument(event_and_handler(names)) + "',";
    if (!withParameters) text.pop_back();
    return text;
}

}  // namespace quorvue
