// The string heap of one run: one 64 KB segment that starts with the copy of
// the module's data block and holds every string, array and dialog block of
// the run. Blocks are reached by 16-bit handles at or above the constant
// boundary (the size of the data-block copy); a handle is the block's offset
// in the segment, so blocks never move while they live.
#pragma once

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "locked_segment.h"
#include "win/types.h"

namespace vekrun {

using win::BYTE;
using win::DWORD;
using win::HGLOBAL;
using win::WORD;

class StringHeap {
    // Only create makes heaps.
    struct Key {
        explicit Key() = default;
    };

  public:
    static constexpr DWORD kSegmentSize = 0x10000;
    static constexpr DWORD kInitialRoom = 1024;

    // A heap holding a copy of the data block; nullptr when it cannot be made
    // (no memory, or a data block too large for one segment with room).
    static std::unique_ptr<StringHeap> create(std::span<const BYTE> data);
    explicit StringHeap(Key) {}
    StringHeap(const StringHeap&) = delete;
    StringHeap& operator=(const StringHeap&) = delete;

    HGLOBAL selector() const { return segment_.handle(); }
    WORD const_limit() const { return const_limit_; }
    // The heap's size as the platform's local heap would report it: the data
    // block plus 1024 bytes at first, growing toward 64 KB as blocks need room.
    DWORD size() const { return size_; }

    // A zero-filled block of the given size, or 0 when there is no room.
    WORD alloc(DWORD bytes) {
        const WORD h = alloc_unfilled(bytes);
        if (h != 0) std::memset(base_ + h, 0, block_size(h));
        return h;
    }
    // The block alloc would make, its bytes left as they were: the caller
    // writes every byte of block_size before anything else can read them.
    WORD alloc_unfilled(DWORD bytes) {
        const DWORD need = rounded_size(bytes);
        if (need == 0) return 0;
        // The first run, in offset order, that is large enough.
        for (FreeRun& run : free_) {
            if (run.size < need) continue;
            const DWORD offset = run.offset;
            if (run.size == need) {
                free_.erase(free_.begin() + (&run - free_.data()));
            } else {
                run.offset += need;
                run.size -= need;
            }
            // Handles are words: a block may not begin at 64 KB.
            blocks_[offset / 2] = need;
            ++live_count_;
            if (offset + need > size_) size_ = offset + need;
            return static_cast<WORD>(offset);
        }
        return 0;
    }
    // Frees a block; 0 does nothing. Answers false for a handle that names no block.
    bool free(WORD handle) {
        if (handle == 0) return true;
        const DWORD size = block_size(handle);
        if (size != 0) drop(handle, size);
        return size != 0;
    }
    // Frees a block that owns no strings; answers false, freeing nothing, for
    // a handle that names no block or a string array's block.
    bool free_plain(WORD handle) {
        const DWORD e = entry(handle);
        const bool plain = e != 0 && (e & kOwnsStrings) == 0;
        if (plain) drop(handle, e);
        return plain;
    }
    // Resizes a block keeping its bytes (new bytes zero); the handle may change.
    // Answers 0 when there is no room (the block is left as it was).
    WORD realloc(WORD handle, DWORD bytes);
    bool is_block(WORD handle) const { return block_size(handle) != 0; }
    // Marks an array block whose elements are strings: it owns them, and they
    // are freed with it (the mark moves with the block and goes when it is freed).
    void set_owns_strings(WORD handle) {
        if (is_block(handle)) blocks_[handle / 2] |= kOwnsStrings;
    }
    bool owns_strings(WORD handle) const { return (entry(handle) & kOwnsStrings) != 0; }
    // The usable size of a block (0 for a handle that names none).
    DWORD block_size(WORD handle) const { return entry(handle) & kSizeMask; }
    BYTE* at(WORD offset) { return base_ + offset; }
    const BYTE* at(WORD offset) const { return base_ + offset; }
    // The number of blocks alive (for tests).
    std::size_t live_blocks() const { return live_count_; }

  private:
    // A run of free bytes between blocks; the runs are kept in offset order,
    // never touch each other, and fill everything that no block holds.
    struct FreeRun {
        DWORD offset;
        DWORD size;
    };
    // A block's entry: its size, and whether it owns the strings of its elements.
    static constexpr DWORD kSizeMask = 0x1FFFF;
    static constexpr DWORD kOwnsStrings = 0x80000000;

    // A request's size in the heap: even, and at least one word; 0 for a
    // request that no segment could hold.
    static DWORD rounded_size(DWORD bytes) {
        if (bytes >= kSegmentSize) return 0;
        return bytes < 2 ? 2 : (bytes + 1) & ~1u;
    }
    DWORD entry(WORD handle) const {
        return handle >= const_limit_ && (handle & 1) == 0 ? blocks_[handle / 2] : 0;
    }
    void drop(WORD handle, DWORD size) {
        blocks_[handle / 2] = 0;
        --live_count_;
        release(handle, size);
    }
    void release(DWORD offset, DWORD size);
    // The rarer ends of release, kept apart so that its common paths stay short.
    [[gnu::noinline]] void join_next(FreeRun* run);
    [[gnu::noinline]] void insert_run(FreeRun* before, DWORD offset, DWORD size);

    LockedSegment segment_{kSegmentSize};
    BYTE* base_ = nullptr;
    WORD const_limit_ = 0;
    DWORD size_ = 0;
    std::vector<DWORD> blocks_;  // by offset / 2: the entry of the block there; 0 = none
    std::vector<FreeRun> free_;  // in offset order
    std::size_t live_count_ = 0;
};

}  // namespace vekrun
