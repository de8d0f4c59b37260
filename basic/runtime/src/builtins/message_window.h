// The run's message window, which the end of the run closes.
#pragma once

#include <span>

#include "run_resources.h"

namespace vekrun::builtins {

// Destroys the run's message window when it has one.
void destroy_message_window(tagRUNRES& res);

}  // namespace vekrun::builtins
