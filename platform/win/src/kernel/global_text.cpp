// Texts into and out of movable global blocks.
#include <cstring>

#include "win/global_lock.h"

namespace win {

// Copies text or bytes into new global blocks and back out into strings. The writers return 0 on
// failure or for a size of zero; otherwise the block belongs to the caller. GlobalLocked gives
// access to the memory while a copy is made.
HGLOBAL new_text_block(std::string_view text, DWORD zeros, UINT flags) {
    // Testing the text's size first keeps the subtraction from wrapping, so the sum below stays
    // within kGlobalMaxBlock.
    if (text.size() >= kGlobalMaxBlock || kGlobalMaxBlock - text.size() < zeros) return 0;
    const DWORD size = static_cast<DWORD>(text.size()) + zeros;
    if (size == 0) return 0;
    HGLOBAL block = GlobalAlloc(flags | GMEM_ZEROINIT, size);
    if (block == 0) return 0;
    if (!text.empty()) {
        GlobalLocked<char> p(block);
        if (!p) {
            GlobalFree(block);
            return 0;
        }
        std::memcpy(p.get(), text.data(), text.size());
    }
    return block;
}

HGLOBAL new_bytes_block(std::span<const BYTE> bytes, UINT flags) {
    if (bytes.empty()) return 0;
    return new_text_block(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0, flags);
}

std::string block_text(HGLOBAL block) {
    GlobalLocked<char> p(block);
    if (!p) return {};
    // The search for the 0 byte stops at the block's size, so a block without one gives its whole
    // content.
    return std::string(p.get(), strnlen(p.get(), p.size()));
}

std::string block_bytes(HGLOBAL block) {
    GlobalLocked<char> p(block);
    if (!p) return {};
    return std::string(p.get(), p.size());
}

}  // namespace win
