// Routines of outside libraries that a program declares (DECLARE SUB or
// FUNCTION ... LIB): the run-time side of OP_CALLDLL and OP_CALLDLLF, and the
// table of the routines runs have loaded.
#pragma once

#include "run.h"

namespace vekrun {

// The call at the current instruction (operands o: argument count, library
// name, routine name); a FUNCTION's result goes to its result slot. Errors 6
// (no such routine) and 7 (the library does not load) can be trapped.
void call_declared_routine(Run& run, const BYTE* o, bool function);

// The end of a run: the libraries its routines loaded are freed.
void release_declared_routines(const tagRUNCONTEXT& ctx);

// Entries of the loaded-routine table in use (for tests).
std::size_t loaded_routine_count();

}  // namespace vekrun
