// Movable global blocks of the library.
#include "blocks.h"

#include <cstring>

namespace dictkit {

win::HGLOBAL new_block(std::string_view bytes, win::DWORD zeros) {
    const win::DWORD size = static_cast<win::DWORD>(bytes.size()) + zeros;
    if (bytes.size() >= win::kGlobalMaxBlock || size == 0) return 0;
    win::HGLOBAL h = win::GlobalAlloc(win::GHND, size);
    if (!h) return 0;
    if (!bytes.empty()) {
        void* p = win::GlobalLock(h);
        if (!p) {
            win::GlobalFree(h);
            return 0;
        }
        std::memcpy(p, bytes.data(), bytes.size());
        win::GlobalUnlock(h);
    }
    return h;
}

std::string block_text(win::HGLOBAL block) {
    if (!block) return {};
    const win::DWORD size = win::GlobalSize(block);
    const char* p = static_cast<const char*>(win::GlobalLock(block));
    if (!p) return {};
    std::string out(p, strnlen(p, size));
    win::GlobalUnlock(block);
    return out;
}

void free_block(win::HGLOBAL& block) {
    if (block) win::GlobalFree(block);
    block = 0;
}

}  // namespace dictkit
