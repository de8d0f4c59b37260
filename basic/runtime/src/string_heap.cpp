// The run's string heap: a first-fit allocator over one segment.
#include "string_heap.h"

#include <algorithm>
#include <cstring>

namespace vekrun {

std::unique_ptr<StringHeap> StringHeap::create(std::span<const BYTE> data) {
    const DWORD data_size = data.empty() ? 16 : static_cast<DWORD>(data.size());
    if (data_size + kInitialRoom > kSegmentSize) return nullptr;
    auto heap = std::make_unique<StringHeap>(Key{});
    heap->base_ = heap->segment_.data();
    if (heap->base_ == nullptr) return nullptr;
    if (!data.empty()) std::memcpy(heap->base_, data.data(), data.size());
    heap->const_limit_ = static_cast<WORD>(data_size);
    heap->first_block_ = (data_size + 1) & ~1u;
    heap->size_ = data_size + kInitialRoom;
    heap->live_.assign(kSegmentSize / 2, 0);
    heap->owns_strings_.assign(kSegmentSize / 2, false);
    heap->free_[heap->first_block_] = kSegmentSize - heap->first_block_;
    return heap;
}

WORD StringHeap::alloc(DWORD bytes) {
    const DWORD need = std::max<DWORD>(2, (bytes + 1) & ~1u);
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->second < need) continue;
        const DWORD offset = it->first;
        const DWORD rest = it->second - need;
        // What is left of the run keeps its place in the map (and its node).
        auto run = free_.extract(it++);
        if (rest > 0) {
            run.key() = offset + need;
            run.mapped() = rest;
            free_.insert(it, std::move(run));
        }
        // Handles are words: a block may not begin at 64 KB.
        live_[offset / 2] = need;
        ++live_count_;
        std::memset(base_ + offset, 0, need);
        size_ = std::max(size_, offset + need);
        return static_cast<WORD>(offset);
    }
    return 0;
}

void StringHeap::release(DWORD offset, DWORD size) {
    auto next = free_.lower_bound(offset);
    const bool joins_next = next != free_.end() && offset + size == next->first;
    if (joins_next) size += next->second;
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            prev->second += size;
            if (joins_next) free_.erase(next);
            return;
        }
    }
    if (joins_next) {
        // The run after the block now starts at the block (and keeps its node).
        auto run = free_.extract(next++);
        run.key() = offset;
        run.mapped() = size;
        free_.insert(next, std::move(run));
        return;
    }
    free_.emplace_hint(next, offset, size);
}

bool StringHeap::free(WORD handle) {
    if (handle == 0) return true;
    if (!is_block(handle)) return false;
    const DWORD size = live_[handle / 2];
    live_[handle / 2] = 0;
    owns_strings_[handle / 2] = false;
    --live_count_;
    release(handle, size);
    return true;
}

WORD StringHeap::realloc(WORD handle, DWORD bytes) {
    if (!is_block(handle)) return 0;
    const DWORD old_size = live_[handle / 2];
    const DWORD need = std::max<DWORD>(2, (bytes + 1) & ~1u);
    if (need <= old_size) {
        if (need < old_size) {
            live_[handle / 2] = need;
            release(handle + need, old_size - need);
        }
        return handle;
    }
    // Grow in place when the run after the block is free and large enough.
    auto next = free_.find(handle + old_size);
    if (next != free_.end() && old_size + next->second >= need) {
        const DWORD rest = old_size + next->second - need;
        free_.erase(next);
        if (rest > 0) free_[handle + need] = rest;
        std::memset(base_ + handle + old_size, 0, need - old_size);
        live_[handle / 2] = need;
        size_ = std::max(size_, handle + need);
        return handle;
    }
    const WORD moved = alloc(need);
    if (moved == 0) return 0;
    std::memcpy(base_ + moved, base_ + handle, old_size);
    owns_strings_[moved / 2] = owns_strings_[handle / 2];
    free(handle);
    return moved;
}

}  // namespace vekrun
