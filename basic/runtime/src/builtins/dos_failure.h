// Failed DOS calls as run-time errors.
#pragma once

#include "run.h"

namespace vekrun::builtins {

// Raises the error of a failed DOS call: the given code, or 349 "Unable to
// complete operation" when none is given. (The platform reports no DOS
// extended error, so the disk errors 19 to 34 that become 329 cannot occur.)
[[noreturn]] inline void raise_dos_error(tagRUNCONTEXT& ctx, WORD code) {
    raise_error(ctx, code == 0 ? WORD{349} : code);
}

}  // namespace vekrun::builtins
