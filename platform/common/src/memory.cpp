// Blocks of the common library: movable global blocks kept locked, so a block
// is known by its address and freed by it.
#include <cstring>

#include "common/divirude.h"
#include "win/kernel.h"

using namespace win;

extern "C" {

void* QVCALLOC(DWORD size) {
    const HGLOBAL h = GlobalAlloc(GHND, size ? size : 1);
    return h ? GlobalLock(h) : nullptr;
}

void* QVCREALLOC(void* block, DWORD size) {
    if (!block) return QVCALLOC(size);
    const HGLOBAL h = GlobalHandle(block);
    if (!h) return nullptr;
    GlobalUnlock(h);
    const HGLOBAL moved = GlobalReAlloc(h, size ? size : 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!moved) {
        // The old block stays as it was, still locked for its owner.
        GlobalLock(h);
        return nullptr;
    }
    return GlobalLock(moved);
}

void QVCFREE(void* block) {
    if (!block) return;
    const HGLOBAL h = GlobalHandle(block);
    if (!h) return;
    GlobalUnlock(h);
    GlobalFree(h);
}

char* QVCDUPSTRING(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    char* copy = static_cast<char*>(QVCALLOC(static_cast<DWORD>(n + 1)));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

}  // extern "C"
