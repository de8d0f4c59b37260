// nbx's debugger host: the break hook of a run with --debug, which takes the
// commands of its script at the start and at every stop and writes what it
// finds to standard error, one line each ("stop at line N", "NAME = value").
#pragma once

#include <vector>

#include "debug_script.h"
#include "vekrun/run_request.h"

namespace nbx {

// The commands the hook takes from now on.
void set_debug_commands(std::vector<DebugCommand> commands);
std::int16_t debug_hook(tagRUNCONTEXT* context, std::int16_t line);

}  // namespace nbx
