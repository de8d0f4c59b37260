// The end of a run's file channels: the file table (file_table.h) lives in the
// run's resource block and is closed when the run ends.
#pragma once

#include "file_table.h"
#include "run_resources.h"

namespace vekrun::builtins {

// Flushes and closes every channel of the run and frees its table.
void close_all_channels(tagRUNRES& res);

}  // namespace vekrun::builtins
