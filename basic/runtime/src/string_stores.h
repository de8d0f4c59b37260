// The fast form of the instruction cycle's most common string statement: a
// concatenation stored into a local string variable, its operands loaded just
// before it, the left from a local and the right a constant or from a local:
//   LDL a, x; LDI b, k; SCAT d, a, b; SFREE b; SFREEL z; STL z, d
//   LDL a, x; LDL b, y; SCAT d, a, b; SFREEL z; STL z, d
#pragma once

#include "run.h"

namespace vekrun {

// Where the instructions of the two forms begin, from the first LDL.
constexpr WORD kAppendScat = 12;
constexpr WORD kAppendFreeRight = 20;  // the constant's form only
constexpr WORD appended_free_old(bool constant_right) {
    return constant_right ? 24 : 20;
}
constexpr WORD appended_store(bool constant_right) {
    return constant_right ? 28 : 24;
}

// Runs the instructions of a form from the LDL at `p` up to the STL (which is
// the caller's) as the cycle would run them one by one, with the operands the
// caller has checked: lpIP at each, and the run context's pump count lowered
// after each (the caller makes sure that it does not reach 0 here).
void run_string_append(Run& run, const BYTE* p, bool constant_right);

}  // namespace vekrun
