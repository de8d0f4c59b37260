#include "string_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "win/kernel.h"

namespace vekrun {
namespace {

TEST(StringHeap, BlocksLieAboveTheDataCopy) {
    std::vector<BYTE> data(59, 0xAB);
    auto heap = StringHeap::create(data);
    ASSERT_TRUE(heap);
    EXPECT_EQ(heap->const_limit(), 59);
    EXPECT_EQ(heap->size(), 59u + 1024u);
    EXPECT_EQ(*heap->at(58), 0xAB);
    const WORD a = heap->alloc(5);
    EXPECT_EQ(a, 60);  // the first block right after the copy, at an even offset
    EXPECT_EQ(heap->block_size(a), 6u);
    EXPECT_FALSE(heap->is_block(0));
    EXPECT_FALSE(heap->is_block(20));  // a constant's offset
    EXPECT_FALSE(heap->is_block(a + 2));
    EXPECT_TRUE(heap->free(0));
    EXPECT_FALSE(heap->free(a + 2));
    EXPECT_TRUE(heap->free(a));
    EXPECT_FALSE(heap->free(a));  // a second free is refused
    EXPECT_EQ(heap->live_blocks(), 0u);
}

TEST(StringHeap, FreedRunsJoinAndReallocKeepsTheBytes) {
    auto heap = StringHeap::create(std::vector<BYTE>(58, 0));
    const WORD a = heap->alloc(10), b = heap->alloc(10), c = heap->alloc(10);
    heap->free(a);
    heap->free(c);
    heap->free(b);  // a, b and c join again into one free run
    EXPECT_EQ(heap->alloc(30), a);

    const WORD x = heap->alloc(4);
    heap->at(x)[0] = 'q';
    const WORD y = heap->alloc(4);
    const WORD grown = heap->realloc(x, 100);  // y is in the way: the block moves
    ASSERT_NE(grown, 0);
    EXPECT_NE(grown, x);
    EXPECT_EQ(heap->at(grown)[0], 'q');
    EXPECT_EQ(heap->at(grown)[99], 0);
    EXPECT_FALSE(heap->is_block(x));
    heap->free(y);
    EXPECT_EQ(heap->realloc(grown, 8), grown);  // shrinking stays in place
    EXPECT_EQ(heap->block_size(grown), 8u);
    EXPECT_EQ(heap->realloc(0x1234, 8), 0);
}

TEST(StringHeap, TheStringArrayMarkMovesWithItsBlockAndGoesWithIt) {
    auto heap = StringHeap::create(std::vector<BYTE>(58, 0));
    const WORD array = heap->alloc(8);
    const WORD in_the_way = heap->alloc(4);
    heap->set_owns_strings(array);
    EXPECT_TRUE(heap->owns_strings(array));
    EXPECT_FALSE(heap->owns_strings(in_the_way));
    const WORD moved = heap->realloc(array, 40);
    ASSERT_NE(moved, array);
    EXPECT_TRUE(heap->owns_strings(moved));
    heap->free(moved);
    EXPECT_FALSE(heap->owns_strings(moved));
    EXPECT_FALSE(heap->owns_strings(heap->alloc(40)));  // a new block there is unmarked
}

TEST(StringHeap, RunsOutAtOneSegment) {
    auto heap = StringHeap::create(std::vector<BYTE>(58, 0));
    std::vector<WORD> blocks;
    for (;;) {
        const WORD h = heap->alloc(1000);
        if (h == 0) break;
        blocks.push_back(h);
    }
    EXPECT_EQ(blocks.size(), (0x10000u - 58) / 1000);
    EXPECT_EQ(heap->alloc(70000), 0);
    EXPECT_LE(heap->size(), 0x10000u);
    // A data block that leaves no room for the heap cannot make one.
    EXPECT_FALSE(StringHeap::create(std::vector<BYTE>(0x10000 - 1000, 0)));
    const auto live = win::diag::live_global_blocks().size();
    heap.reset();
    EXPECT_EQ(win::diag::live_global_blocks().size(), live - 1);
}

TEST(StringHeap, RequestsNoSegmentCouldHoldFail) {
    auto heap = StringHeap::create(std::vector<BYTE>(58, 0));
    // A size that would wrap around when rounded up must not give a small block.
    for (DWORD bytes : {0x10000u, 0x10001u, 0xFFFFFFFFu, 0xFFFFFFFEu}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(heap->alloc(bytes), 0);
        const WORD h = heap->alloc(10);
        heap->at(h)[9] = 7;
        EXPECT_EQ(heap->realloc(h, bytes), 0);
        EXPECT_EQ(heap->block_size(h), 10u);  // the block is left as it was
        EXPECT_EQ(heap->at(h)[9], 7);
        heap->free(h);
    }
    EXPECT_EQ(heap->live_blocks(), 0u);
}

// The heap's rules in their plainest form, one flag per word of the segment:
// a block goes to the lowest offset where it fits, zero-filled; a block grows
// in place when the bytes after it are free, else it moves to where a new
// block would go, made while it still stands.
class PlainHeap {
  public:
    explicit PlainHeap(DWORD data_size)
        : first_((data_size + 1) & ~1u), size_(data_size + 1024), bytes_(0x10000, 0) {}

    static DWORD rounded(DWORD bytes) {
        return bytes >= 0x10000 ? 0 : std::max<DWORD>(2, (bytes + 1) & ~1u);
    }
    WORD alloc(DWORD bytes) {
        const DWORD need = rounded(bytes);
        if (need == 0) return 0;
        for (DWORD o = first_; o + need <= 0x10000; o += 2) {
            if (!is_free(o, need)) continue;
            take(o, need);
            live_[static_cast<WORD>(o)] = need;
            std::fill_n(bytes_.begin() + o, need, BYTE{0});
            return static_cast<WORD>(o);
        }
        return 0;
    }
    void free(WORD h) {
        for (DWORD k = 0; k < live_[h]; k += 2) used_[(h + k) / 2] = false;
        live_.erase(h);
    }
    WORD realloc(WORD h, DWORD bytes) {
        const DWORD need = rounded(bytes);
        const DWORD old = live_[h];
        if (need == 0) return 0;
        if (need <= old) {
            for (DWORD k = need; k < old; k += 2) used_[(h + k) / 2] = false;
            live_[h] = need;
            return h;
        }
        if (h + need <= 0x10000 && is_free(h + old, need - old)) {
            take(h + old, need - old);
            std::fill_n(bytes_.begin() + h + old, need - old, BYTE{0});
            live_[h] = need;
            return h;
        }
        const WORD moved = alloc(need);
        if (moved == 0) return 0;
        std::copy_n(bytes_.begin() + h, old, bytes_.begin() + moved);
        free(h);
        return moved;
    }

    std::map<WORD, DWORD> live_;
    DWORD first_;
    DWORD size_;
    std::vector<BYTE> bytes_;

  private:
    bool is_free(DWORD o, DWORD n) const {
        for (DWORD k = 0; k < n; k += 2)
            if (used_[(o + k) / 2]) return false;
        return true;
    }
    void take(DWORD o, DWORD n) {
        for (DWORD k = 0; k < n; k += 2) used_[(o + k) / 2] = true;
        size_ = std::max(size_, o + n);
    }

    std::vector<bool> used_ = std::vector<bool>(0x8000, false);
};

TEST(StringHeap, FollowsThePlainRulesByteForByte) {
    // Long runs of mixed requests, freeing and resizing, filling the segment
    // now and then: every handle, size and byte of the segment as the plain
    // rules give them.
    constexpr DWORD kData = 75;
    std::vector<BYTE> data(kData);
    for (DWORD k = 0; k < kData; ++k) data[k] = static_cast<BYTE>(k * 7 + 1);
    auto heap = StringHeap::create(data);
    ASSERT_TRUE(heap);
    PlainHeap plain(kData);
    std::copy(data.begin(), data.end(), plain.bytes_.begin());
    std::mt19937 random(20261227);
    const auto pick = [&](DWORD n) { return static_cast<DWORD>(random() % n); };
    const auto size_for = [&]() -> DWORD {
        switch (pick(8)) {
            case 0:
                return pick(4);
            case 1:
                return 2000 + pick(20000);
            case 2:
                return pick(8) == 0 ? 0xFFFFFFFF - pick(3) : 0xFFF0 + pick(32);
            default:
                return pick(600);
        }
    };
    // How often the segment was too full, and how blocks grew: the run must see each.
    int full = 0, moved = 0, in_place = 0;
    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE(step);
        const int what = static_cast<int>(pick(10));
        if (what < 5 || plain.live_.empty()) {
            const DWORD bytes = size_for();
            const WORD h = heap->alloc(bytes);
            ASSERT_EQ(h, plain.alloc(bytes)) << bytes;
            if (h == 0 && bytes < 0x10000) ++full;
            if (h != 0) {
                // Something of the owner's in the block, to be kept or left behind.
                const BYTE mark = static_cast<BYTE>(step);
                heap->at(h)[0] = mark;
                plain.bytes_[h] = mark;
            }
        } else {
            auto it = plain.live_.begin();
            std::advance(it, pick(static_cast<DWORD>(plain.live_.size())));
            const WORD h = it->first;
            if (what < 8) {
                ASSERT_TRUE(heap->free(h));
                plain.free(h);
            } else {
                const DWORD bytes = size_for();
                const DWORD before = plain.live_[h];
                const WORD after = heap->realloc(h, bytes);
                ASSERT_EQ(after, plain.realloc(h, bytes)) << bytes;
                if (after != 0 && after != h) ++moved;
                if (after == h && plain.live_[h] > before) ++in_place;
            }
        }
        ASSERT_EQ(heap->live_blocks(), plain.live_.size());
        ASSERT_EQ(heap->size(), plain.size_);
        for (const auto& [h, size] : plain.live_) ASSERT_EQ(heap->block_size(h), size) << h;
        ASSERT_EQ(std::memcmp(heap->at(0), plain.bytes_.data(), 0x10000), 0);
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(moved, 0);
    EXPECT_GT(in_place, 0);
}

}  // namespace
}  // namespace vekrun
