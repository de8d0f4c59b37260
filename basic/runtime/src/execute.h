// Running one entry of a compiled module for a host.
#pragma once

#include <string>

#include "vekrun/run_request.h"

namespace vekrun {

constexpr WORD kRuntimeVersion = 262;

// EXECUTE: 0 when the module has no code or data block, after a normal end
// and after a stop; -1 when the entry has no code, the module is refused or a
// resource of the run cannot be made; else the line of the error that ended
// the run.
std::int16_t execute(const tagRUNREQUEST& request);
// ISHANDLER: 1 when the module's entry table holds code for the entry.
WORD is_handler(const basic::tagMODULEREC& module, int entry);
// Why the last refused module was refused (empty when none was).
const std::string& last_refusal();

}  // namespace vekrun
