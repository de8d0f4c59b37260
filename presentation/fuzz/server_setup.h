// What the Quorvue fuzz targets run on: the engine stand-in with a session,
// the presentation server's classes and its System Monitor, a clock that only
// moves when told, and a person who takes every box's default button.
#pragma once

namespace quorvue::fuzzing {

// Sets everything up on the first call and answers true then, so that the
// target adds what it needs; later calls do nothing and answer false.
bool start_presentation_server();

}  // namespace quorvue::fuzzing
