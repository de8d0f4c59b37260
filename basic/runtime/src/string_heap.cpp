// The run's string heap: a first-fit allocator over one segment.
#include "string_heap.h"

#include <algorithm>

namespace vekrun {

// Sets up the segment and keeps its free runs sorted, merged and disjoint while blocks are freed
// and resized. The constant boundary is the exact data size, but blocks start at the next even
// offset: 101 data bytes give the boundary 101 and one free run of 65434 bytes at 102. Empty data
// still reserves 16 bytes, which keeps offset 0 from becoming a handle. Freed bytes come back
// through release, and realloc shrinks in place, grows into the run behind, or moves the block.
std::unique_ptr<StringHeap> StringHeap::create(std::span<const BYTE> data) {
    const DWORD data_size = data.empty() ? 16 : static_cast<DWORD>(data.size());
    if (data_size + kInitialRoom > kSegmentSize) return nullptr;
    auto heap = std::make_unique<StringHeap>(Key{});
    heap->base_ = heap->segment_.data();
    if (heap->base_ == nullptr) return nullptr;
    if (!data.empty()) std::memcpy(heap->base_, data.data(), data.size());
    heap->const_limit_ = static_cast<WORD>(data_size);
    heap->size_ = data_size + kInitialRoom;
    heap->blocks_.assign(kSegmentSize / 2, 0);
    const DWORD first_block = (data_size + 1) & ~1u;
    heap->free_.push_back({first_block, kSegmentSize - first_block});
    return heap;
}

// With runs {100, 20} and {140, 10}, releasing 20 bytes at 120 extends the first run to 40 and
// then joins the second, leaving {100, 50}.
void StringHeap::release(DWORD offset, DWORD size) {
    // The first run after the block, and whether the block touches it or the
    // run before it. There are few runs as a rule, and most blocks freed join one.
    FreeRun* const first = free_.data();
    FreeRun* const end = first + free_.size();
    FreeRun* next = first;
    while (next != end && next->offset < offset) ++next;
    const bool joins_next = next != end && offset + size == next->offset;
    FreeRun* const prev = next == first ? nullptr : next - 1;
    if (prev != nullptr && prev->offset + prev->size == offset) {
        prev->size += size;
        if (joins_next) join_next(prev);
    } else if (joins_next) {
        next->offset = offset;
        next->size += size;
    } else {
        insert_run(next, offset, size);
    }
}

void StringHeap::join_next(FreeRun* run) {
    run->size += run[1].size;
    free_.erase(free_.begin() + (run + 1 - free_.data()));
}

void StringHeap::insert_run(FreeRun* before, DWORD offset, DWORD size) {
    // The pointer becomes an index because the insertion may move the vector's storage; a position
    // at the end appends.
    free_.insert(free_.begin() + (before - free_.data()), {offset, size});
}

WORD StringHeap::realloc(WORD handle, DWORD bytes) {
    const DWORD old_size = block_size(handle);
    if (old_size == 0) return 0;
    const DWORD need = rounded_size(bytes);
    if (need == 0) return 0;
    const DWORD marks = blocks_[handle / 2] & ~kSizeMask;
    if (need <= old_size) {
        if (need < old_size) {
            blocks_[handle / 2] = need | marks;
            // Both sizes are even, so the tail starts at an even offset and holds at least one
            // word.
            release(handle + need, old_size - need);
        }
        return handle;
    }
    // Grow in place when the run after the block is free and large enough.
    const DWORD end = handle + old_size;
    const auto next = std::lower_bound(free_.begin(), free_.end(), end,
                                       [](const FreeRun& r, DWORD o) { return r.offset < o; });
    if (next != free_.end() && next->offset == end && old_size + next->size >= need) {
        const DWORD taken = need - old_size;
        if (next->size == taken) {
            free_.erase(next);
        } else {
            next->offset += taken;
            next->size -= taken;
        }
        // Free runs keep the bytes of earlier blocks, so the added part must be cleared.
        std::memset(base_ + end, 0, taken);
        blocks_[handle / 2] = need | marks;
        size_ = std::max(size_, handle + need);
        return handle;
    }
    // The old block is freed only after the copy, so a failed allocation leaves it whole. Its
    // marks go along, and its element strings are not freed here.
    const WORD moved = alloc(need);
    if (moved == 0) return 0;
    std::memcpy(base_ + moved, base_ + handle, old_size);
    blocks_[moved / 2] |= marks;
    free(handle);
    return moved;
}

}  // namespace vekrun
