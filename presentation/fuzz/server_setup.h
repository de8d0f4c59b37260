// What the Quorvue fuzz targets run on: the engine stand-in with a session,
// the presentation server's classes and its System Monitor, a clock that only
// moves when told, and a person who takes every box's default button.
#pragma once

#include <string>

namespace quorvue::fuzzing {

// Sets everything up on the first call and answers true then, so that the
// target adds what it needs; later calls do nothing and answer false.
bool start_presentation_server();

// The definition of a visible form of that name, 300 by 200 pixels, to which
// definitions of its controls are joined at FIELD_MARK.
std::string form_definition(const std::string& name);

}  // namespace quorvue::fuzzing
