// The table of running programs: every run from just before its first
// instruction to just after its last, keyed by the host's task key, so that
// ABORTTASK can reach it.
#pragma once

#include <cstdint>

#include "vekrun/run_context.h"

namespace vekrun {

void register_run(WORD key, tagRUNCONTEXT* context);
// Frees the first in-use entry (lowest index) with the key.
void unregister_run(WORD key);
// Sets the stop flag of the first run with the key, or of every run for -1
// (0xFFFF); then sends "NBABORT" (wParam = key, lParam = 0) to every top-level
// window. Answers the enumeration's result.
int abort_task(WORD key);
// The number of runs registered now, and the slot of a run's entry (-1 when
// it has none); for tests.
int running_count();
int run_slot(const tagRUNCONTEXT* context);

}  // namespace vekrun
