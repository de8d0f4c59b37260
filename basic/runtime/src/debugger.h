// The debugger interface of a run: the host's hook at the start, at every
// stop and at the end, and the services it calls during a stop (breakpoints
// by source line, stepping over or into calls, the current procedure and its
// variables, moving the next statement). Traps are the instruction word 0
// written over the first instruction of a line; every word is put back when
// the run ends.
#pragma once

#include "run.h"

namespace vekrun {

// With a hook: makes the breakpoint block and calls the hook with line 0;
// false when the hook refuses the run.
bool debugger_start(Run& run);
// The interpreter met the word 0 at the offset: handles the traps there and
// calls the hook when the program stops. run.next is where the run goes on
// (the hook may have moved it); false ends the run.
bool debugger_break(Run& run, WORD offset);
// Calls the hook with line -1, puts every replaced word back and frees the block.
void debugger_end(Run& run);

// The services of a stop. Each answers as the exported function does; without
// a breakpoint block they find nothing to act on.
WORD set_breakpoint(Run& run, int line);
WORD clear_breakpoint(Run& run, int line);
void clear_breakpoints(Run& run);
WORD step_line(Run& run, bool into_calls);
// first line, last line, variable count and the current line of the current
// procedure; answers the variable count.
WORD debug_info(Run& run, WORD out[4]);
std::int16_t var_info(Run& run, int index, WORD* type, char* name, int size);
std::int16_t get_var_value(Run& run, int index, void* buffer);
std::int16_t set_var_value(Run& run, int index, const void* buffer);
WORD set_next_line(Run& run, int line);

}  // namespace vekrun
