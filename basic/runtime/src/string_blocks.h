// The work on string blocks that the string services and the instruction
// cycle's string stores share, inline so that each can keep the heap at hand:
// a text looked up by handle, a concatenation made, a string freed.
#pragma once

#include <cstring>
#include <string_view>

#include "run.h"
#include "string_arrays.h"

namespace vekrun::blocks {

// The text of a handle other than 0: a constant's record must lie inside the
// data-block copy, a block's string inside the block.
[[gnu::always_inline]] inline std::string_view text_of(tagRUNCONTEXT& ctx, const StringHeap& heap,
                                                       WORD handle) {
    const DWORD room =
        handle < ctx.wConstLimit ? DWORD{ctx.wConstLimit} - handle : heap.block_size(handle);
    if (room < 3) [[unlikely]]
        raise_fatal(ctx);
    const BYTE* const record = heap.at(handle);
    const WORD length = basic::get_word(record);
    if (DWORD{length} + 3 > room) [[unlikely]]
        raise_fatal(ctx);
    return {reinterpret_cast<const char*>(record) + 2, length};
}

// Copies a text; most texts a program adds on are short, and a call costs more
// than their bytes.
inline void copy_text(BYTE* to, std::string_view text) {
    if (text.size() <= 8) {
        for (std::size_t k = 0; k < text.size(); ++k) to[k] = static_cast<BYTE>(text[k]);
    } else {
        std::memcpy(to, text.data(), text.size());
    }
}

// a & b as a new block (0 when both are 0); 301 (not trappable) when the
// text would be too long for a string or the heap has no room for it.
[[gnu::always_inline]] inline WORD concatenate(tagRUNCONTEXT& ctx, StringHeap& heap, WORD a,
                                               WORD b) {
    if (a == 0 && b == 0) return 0;
    const std::string_view ta = a == 0 ? std::string_view{} : text_of(ctx, heap, a);
    const std::string_view tb = b == 0 ? std::string_view{} : text_of(ctx, heap, b);
    const std::size_t length = ta.size() + tb.size();
    if (length > 0xFFFF) raise_error(ctx, 301, 1);
    // Both texts lie in the segment, which never moves, and the new block is
    // none of theirs: the pointers stay valid and nothing overlaps.
    const WORD h = heap.alloc_unfilled(static_cast<DWORD>(length) + 3);
    if (h == 0) raise_error(ctx, 301, 1);
    BYTE* const block = heap.at(h);
    basic::put_word(block, static_cast<WORD>(length));
    copy_text(block + 2, ta);
    copy_text(block + 2 + ta.size(), tb);
    // The terminating zero, and the byte that pads the block to an even size
    // (there is one when the length is even).
    block[2 + length] = 0;
    if ((length & 1) == 0) block[3 + length] = 0;
    return h;
}

// Frees a heap string; 0 and constants are left alone. A string array's block
// takes the strings of its elements with it; a handle that names no block is fatal.
[[gnu::always_inline]] inline void free_value(tagRUNCONTEXT& ctx, StringHeap& heap, WORD handle) {
    if (handle < ctx.wConstLimit || heap.free_plain(handle)) return;
    if (heap.owns_strings(handle)) free_array_strings(ctx, handle);
    if (!heap.free(handle)) raise_fatal(ctx);
}

}  // namespace vekrun::blocks
