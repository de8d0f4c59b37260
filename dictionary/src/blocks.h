// Movable global blocks as the library hands them out and keeps its texts in.
#pragma once

#include "win/global_lock.h"
#include "win/kernel.h"

namespace dictkit {

// Frees the block, if any, and zeroes the handle.
void free_block(win::HGLOBAL& block);

}  // namespace dictkit
