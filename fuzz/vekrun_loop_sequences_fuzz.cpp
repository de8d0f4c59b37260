// Code blocks of any bytes, their instruction starts found by walking the
// instruction lengths as the loader does (and, as a second reading, every even
// offset a start): the search for the sequences the instruction cycle runs as
// one operation reads nothing outside the block, and answers a sequence only
// where its first instruction is a start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "loop_sequences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that a read past the block is seen.
    const std::vector<std::uint8_t> block(data, data + size);
    const std::span<const basic::BYTE> code(block.data(), block.size());
    std::vector<bool> walked(size, false);
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::size_t length =
            2 + 2 * static_cast<std::size_t>(basic::get_word(&block[at]) & 7);
        if (at + length > size) break;
        walked[at] = true;
        at += length;
    }
    std::vector<bool> even(size, false);
    for (std::size_t at = 0; at < size; at += 2) even[at] = true;
    for (const std::vector<bool>* starts : {&walked, &even}) {
        for (std::size_t at = 0; at < size; ++at) {
            const vekrun::LoopSequence found = vekrun::loop_sequence_at(code, *starts, at);
            if (found != vekrun::LoopSequence::kNone && !(*starts)[at]) std::abort();
        }
    }
    return 0;
}
