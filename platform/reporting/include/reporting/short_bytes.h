// Short byte runs compared a word at a time: the names, formulas and field
// values of a report are mostly a few bytes long, for which a call into the C
// library costs more than the work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "reporting/far_pointer.h"

namespace rpt {

// Whether n bytes at a and at b are the same. Up to 32 bytes are compared as
// overlapping words.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    using Word = std::uint64_t;
    using Half = std::uint32_t;
    if (n >= 8 && n <= 32) {
        // Words from the front and from the back, overlapping in the middle.
        Word d =
            (peek<Word>(a, 0) ^ peek<Word>(b, 0)) | (peek<Word>(a, n - 8) ^ peek<Word>(b, n - 8));
        if (n > 16)
            d |= (peek<Word>(a, 8) ^ peek<Word>(b, 8)) |
                 (peek<Word>(a, n - 16) ^ peek<Word>(b, n - 16));
        return d == 0;
    }
    if (n >= 4 && n < 8)
        return ((peek<Half>(a, 0) ^ peek<Half>(b, 0)) |
                (peek<Half>(a, n - 4) ^ peek<Half>(b, n - 4))) == 0;
    if (n > 32) return std::memcmp(a, b, n) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Whether the text held in a block, up to its zero or the block's end, is as
// long as `text`, a text with no zero byte in it: the bytes are then compared.
[[gnu::always_inline]] inline bool text_size_is(const char* block, std::size_t room,
                                                std::string_view text) {
    const std::size_t n = text.size();
    return n == room || (n < room && block[n] == 0);
}

// Whether the text held in a block, as far_text reads it, is `text`, a text
// with no zero byte in it.
[[gnu::always_inline]] inline bool block_holds(FARPTR block, std::string_view text) {
    const auto* s = static_cast<const char*>(far_resolve(block));
    const std::size_t room = s ? far_size(block) : 0;
    return text_size_is(s, room, text) && same_bytes(s, text.data(), text.size());
}

}  // namespace rpt
