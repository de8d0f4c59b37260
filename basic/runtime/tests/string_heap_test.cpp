#include "string_heap.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vekrun
