// The text that carries one event to the engine: the GET_EVENT record when the
// engine waits for the next event, otherwise the RUN_EVENT command, which the
// request layer completes with the quoted parameters.
#pragma once

#include <string>
#include <string_view>

namespace quorvue {

struct EventNames {
    std::string_view rpst;     // the form's RPST text
    std::string_view object;   // the object's name
    std::string_view type;     // its PSOBJTYPE name
    std::string_view event;    // the event's name
    std::string_view handler;  // the handler's name, empty when none is named
};

// Without parameters the final FIELD_MARK or comma is left off.
std::string event_record(const EventNames& names, bool withParameters);
std::string run_event_command(const EventNames& names, bool withParameters);

}  // namespace quorvue
