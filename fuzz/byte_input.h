// The fuzz input as a stream of bytes and little-endian words, which reads as
// zeros once it has run out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace fuzzing {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool done() const { return at >= size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    win::WORD word() { return static_cast<win::WORD>(next() | (next() << 8)); }
};

}  // namespace fuzzing
