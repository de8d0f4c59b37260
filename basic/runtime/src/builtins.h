// The run time's routine table: one routine per built-in number 0 to 289.
// Each receives the run context and works on the call frame at REG_SP.
#pragma once

#include "vekrun/run_context.h"

namespace vekrun {

constexpr int kBuiltinCount = 290;

using BuiltinRoutine = void (*)(tagRUNCONTEXT* context);

// The routine of a number below 290, or nullptr while none is provided.
BuiltinRoutine builtin_routine(int number);

}  // namespace vekrun
