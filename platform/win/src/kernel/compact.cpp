// Compacting the heaps: the free sizes a program sees.
#include "win/kernel.h"

namespace win {
namespace {

UINT& local_free() {
    static UINT bytes = 32768;
    return bytes;
}

}  // namespace

UINT LocalCompact(UINT) {
    return local_free();
}

DWORD GlobalCompact(DWORD) {
    return kGlobalMaxBlock;
}

namespace memory {
void set_local_heap_free(UINT bytes) {
    local_free() = bytes;
}
}  // namespace memory

}  // namespace win
