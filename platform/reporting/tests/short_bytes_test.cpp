// Short byte runs compared a word at a time give what comparing them byte by
// byte gives, at every length the words split differently, and a block's
// text is the text far_text reads from it.
#include "reporting/short_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace rpt;

TEST(ShortBytes, SameBytesAgreesWithMemcmpAtEveryLength) {
    std::string a, b;
    for (std::size_t n = 0; n <= 40; ++n) {
        a.assign(n, 'x');
        for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<char>('a' + (i * 7) % 26);
        b = a;
        EXPECT_TRUE(same_bytes(a.data(), b.data(), n)) << n;
        // One byte differing anywhere, first and last included.
        for (std::size_t i = 0; i < n; ++i) {
            b[i] ^= 0x20;
            EXPECT_FALSE(same_bytes(a.data(), b.data(), n)) << n << " at " << i;
            b[i] = a[i];
        }
    }
}

TEST(ShortBytes, ABlockHoldsTheTextFarTextReadsFromIt) {
    struct Case {
        std::vector<char> block;  // the block's bytes
        std::string text;
        bool holds;
    };
    const auto bytes = [](const char* s, std::size_t n) { return std::vector<char>(s, s + n); };
    const Case cases[] = {
        {bytes("Customer 001\0\0\0", 15), "Customer 001", true},
        {bytes("Customer 001\0\0\0", 15), "Customer 00", false},    // the text is longer
        {bytes("Customer 001\0\0\0", 15), "Customer 0012", false},  // shorter
        {bytes("Customer 001\0\0\0", 15), "Customer 002", false},
        {bytes("Customer 001", 12), "Customer 001", true},  // the text runs to the block's end
        {bytes("Customer 001", 12), "Customer 0011", false},
        {bytes("ab\0cd", 5), "ab", true},  // bytes after the zero are no part of it
        {bytes("ab\0cd", 5), "abcd", false},
        {bytes("\0", 1), "", true},
        {bytes("a", 1), "", false},
        {bytes("Order 100000 by phone\0", 22), "Order 100000 by phone", true},
        {bytes("Order 100000 by phonE\0", 22), "Order 100000 by phone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FARPTR p = far_alloc(c.block.size());
        std::memcpy(far_resolve(p), c.block.data(), c.block.size());
        ASSERT_EQ(far_text(p) == std::string_view(c.text), c.holds);
        EXPECT_EQ(block_holds(p, c.text), c.holds);
        far_free(p);
    }
    // An address that names no block holds the empty text only.
    EXPECT_TRUE(block_holds(0, ""));
    EXPECT_FALSE(block_holds(0, "a"));
}

}  // namespace
