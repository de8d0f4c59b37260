// The interpreter loop of a run: the instruction cycle with its message pump
// and stop requests, the catch point with ON ERROR levels, the error and stop
// reports, and the built-in dispatch.
#pragma once

#include "run.h"

namespace vekrun {

// Runs from the instruction at the given code offset until the run ends;
// answers wResult (0, or the line of the error that ended the run).
std::int16_t run_program(Run& run, WORD first_instruction);

// The line of the instruction being executed by the line table; 0 when none.
int line_of_instruction(const Run& run);
// The error report that ends a run: "Error n in line l: text" to the host's
// SCRIPTERRORPROC, else to the run time's error box.
void report_error(Run& run, WORD number);
// The STOP report "Stopped at line l" in the run time's box.
void report_stop(Run& run);
// Built-in call: the routine table below 290, the host's BUILTINEXTPROC from
// 290 up, else the "out of range" box.
void call_builtin(Run& run, WORD number);
// The message pump of the instruction cycle; sets wPumpCount to 20 again.
void pump_messages(Run& run);

// A limit on the instructions of every run started from now on (0 = none):
// a run that reaches it stops as if asked to. For tests and the fuzz target.
void set_instruction_budget(unsigned long long instructions);
unsigned long long instruction_budget();

}  // namespace vekrun
