/*
 * Checks global memory blocks, which are named by handles and reached through a pointer only while
 * locked. The tests follow a block through allocation, nested locks, resizing and freeing, and
 * then try the handle after it has gone stale. The last test covers the scoped lock and the text
 * helpers built on the same calls. Each test frees the blocks it allocates.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "win/global_lock.h"
#include "win/kernel.h"

using namespace win;

TEST(GlobalMemory, BlocksKeepTheirBytesAcrossReAllocAndLocks) {
    HGLOBAL h = GlobalAlloc(GHND, 4);
    ASSERT_NE(h, 0);
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "\0\0\0\0", 4), 0);
    std::memcpy(p, "abcd", 4);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2);
    // GlobalUnlock tells whether the block is still locked: going from 2 to 1 gives true, from 1
    // to 0 false, and a further call stays at 0.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));  // not locked any more

    EXPECT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 8u);
    // Resizing may move the bytes, so the earlier pointer is dropped and the block locked again.
    p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcd\0\0\0\0", 8), 0);
    EXPECT_EQ(GlobalHandle(p), h);
    GlobalUnlock(h);

    EXPECT_EQ(GlobalReAlloc(h, 2, GMEM_MOVEABLE), h);
    p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "ab", 2), 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, StaleAndZeroHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_EQ(GlobalFree(h), 0);
    // GlobalFree answers 0 on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalReAlloc(h, 4, 0), 0);
    EXPECT_EQ(GlobalLock(0), nullptr);
    // A freed handle is not handed out again at once.
    HGLOBAL next = GlobalAlloc(GMEM_MOVEABLE, 16);
    // If the value were reused at once, a stale handle would silently reach the new block.
    EXPECT_NE(next, h);
    GlobalFree(next);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, kGlobalMaxBlock + 1), 0);
}

TEST(GlobalMemory, FlagsTellBlocksSharedForDde) {
    HGLOBAL shared = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
    HGLOBAL own = GlobalAlloc(GHND, 4);
    EXPECT_EQ(GlobalFlags(shared) & GMEM_DDESHARE, GMEM_DDESHARE);
    EXPECT_EQ(GlobalFlags(own) & GMEM_DDESHARE, 0);
    GlobalFree(shared);
    GlobalFree(own);
}

TEST(GlobalMemory, EmptyBlockIsDiscarded) {
    HGLOBAL h = GlobalAlloc(GHND, 0);
    ASSERT_NE(h, 0);
    // A block of zero bytes has a valid handle but no memory to point to.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    GlobalFree(h);
    EXPECT_TRUE(diag::live_global_blocks().empty());
}

TEST(GlobalMemory, ALockHoldsTheBlockForItsScopeAndTextsRoundTrip) {
    HGLOBAL h = new_text_block("abc");
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), 4u);
    {
        GlobalLocked<char> p(h);
        ASSERT_TRUE(p);
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1);
        EXPECT_STREQ(p.get(), "abc");
        // The move hands over the one lock, so the count stays at 1 and only the new owner
        // unlocks.
        GlobalLocked<char> moved(std::move(p));
        EXPECT_FALSE(p);
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1);
    }
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);
    EXPECT_EQ(block_text(h), "abc");
    // The explicit length keeps the closing zero, which block_bytes returns and block_text leaves
    // out.
    EXPECT_EQ(block_bytes(h), std::string("abc\0", 4));
    GlobalFree(h);

    // A text without its zero stops at the block's end.
    HGLOBAL raw = new_text_block("xyz", 0);
    EXPECT_EQ(block_text(raw), "xyz");
    GlobalFree(raw);

    // A block too small for the record, and a freed handle, give no lock.
    HGLOBAL small = GlobalAlloc(GHND, 2);
    // A DWORD needs four bytes and the block has two.
    EXPECT_FALSE(GlobalLocked<DWORD>(small));
    GlobalFree(small);
    EXPECT_FALSE(GlobalLocked<char>(small));
    EXPECT_EQ(block_text(small), "");
    EXPECT_EQ(block_text(0), "");
}
