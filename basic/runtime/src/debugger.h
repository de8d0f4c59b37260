// Where a run meets a debugger host: the start routine before the first
// instruction, the break routine of the breakpoint instruction and the end
// routine after the last. Breakpoints, stepping and variable access belong to
// the debugger interface, which takes these over.
#pragma once

#include "run.h"

namespace vekrun {

// Calls BREAKHOOKPROC with line 0; false when the debugger refuses the run.
bool debugger_start(Run& run);
// The breakpoint instruction at the offset; false ends the run.
bool debugger_break(Run& run, WORD offset);
// Calls BREAKHOOKPROC with line -1 (the result is ignored).
void debugger_end(Run& run);

}  // namespace vekrun
