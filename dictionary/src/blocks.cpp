// Movable global blocks of the library.
#include "blocks.h"

namespace dictkit {

void free_block(win::HGLOBAL& block) {
    if (block) win::GlobalFree(block);
    block = 0;
}

}  // namespace dictkit
