// The run's side of the debugger callback.
#include "debugger.h"

namespace vekrun {

bool debugger_start(Run& run) {
    if (run.ctx.lpfnBreakHook == nullptr) return true;
    return run.ctx.lpfnBreakHook(&run.ctx, 0) != 0;
}

bool debugger_break(Run& run, WORD offset) {
    // Without a breakpoint block no breakpoint was set: the word 0 cannot be
    // an instruction of the module.
    return false;
}

void debugger_end(Run& run) {
    if (run.ctx.lpfnBreakHook != nullptr) run.ctx.lpfnBreakHook(&run.ctx, -1);
}

}  // namespace vekrun
