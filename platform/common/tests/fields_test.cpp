/*
 * Checks the common library's helpers for delimited text, tokens, letter case, character classes
 * and memory blocks, with no engine or desktop needed. Most of the text tests run a table of cases
 * through one function, and results that come back as blocks pass through a helper that copies and
 * frees them. Field positions count from 1, and a text with n marks has n + 1 fields. The
 * tokenizers keep their position between calls, so the order of the calls matters in their test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/divirude.h"
#include "win/kernel.h"

namespace {

// A library block as a std::string (null as "<null>"), freed.
std::string take(char* block) {
    if (!block) return "<null>";
    std::string s(block);
    QVCFREE(block);
    return s;
}

constexpr char FM = '\xFE';

// An empty array still has one field, the empty one, so field 1 of "" is "" while field 2 is null.
// In the same way "a" with a closing mark has an empty second field. Position 0 names no field and
// gives null.
TEST(CommonFields, ExtractGivesFieldsAndNullPastTheEnd) {
    struct Case {
        const char* array;
        char sep;
        win::WORD n;
        const char* want;
    } cases[] = {
        {"a\xFE"
         "b\xFE"
         "c",
         FM, 1, "a"},
        {"a\xFE"
         "b\xFE"
         "c",
         FM, 3, "c"},
        {"a\xFE"
         "b\xFE"
         "c",
         FM, 4, "<null>"},
        {"a\xFE\xFE"
         "c",
         FM, 2, ""},
        {"a\xFE", FM, 2, ""},
        {"", FM, 1, ""},
        {"", FM, 2, "<null>"},
        {"x,y", ',', 2, "y"},
        {"a\xFE"
         "b",
         FM, 0, "<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(take(QVCEXTRACTFIELD(c.array, c.sep, c.n)), c.want) << c.array << " " << c.n;
    // A null array has no field 1, unlike an empty one.
    EXPECT_EQ(take(QVCEXTRACTFIELD(nullptr, FM, 1)), "<null>");
}

// Marks are added until the wanted position exists: "a" has one field, so writing field 3 adds two
// marks and leaves field 2 empty. Position 0 returns the array unchanged.
TEST(CommonFields, ReplaceAddsEmptyFieldsAsNeeded) {
    struct Case {
        const char* array;
        win::WORD n;
        const char* value;
        const char* want;
    } cases[] = {
        {"a\xFE"
         "b",
         1, "x",
         "x\xFE"
         "b"},
        {"a\xFE"
         "b",
         2, "", "a\xFE"},
        {"a", 3, "c",
         "a\xFE\xFE"
         "c"},
        {"", 1, "v", "v"},
        {"", 2, "v", "\xFEv"},
        {"a\xFE"
         "b",
         0, "x",
         "a\xFE"
         "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(take(QVCREPLACEFIELD(c.array, FM, c.n, c.value)), c.want);
    // A null array and a null value both count as empty text; reaching field 2 takes one mark, and
    // that mark is the whole result.
    EXPECT_EQ(take(QVCREPLACEFIELD(nullptr, FM, 2, nullptr)), "\xFE");
}

TEST(CommonFields, LocateCountAndLengths) {
    // Starts at a value no case expects, so a position that was not written would show.
    win::WORD pos = 99;
    EXPECT_TRUE(
        QVCLOCATEFIELD("ANN\xFE"
                       "BOB\xFE"
                       "CY",
                       "BOB", FM, 0, &pos));
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(
        QVCLOCATEFIELD("ANN\xFE"
                       "BOB",
                       "bob", FM, 0, &pos));
    // A miss sets the position to 0, which is free for this because real positions start at 1.
    EXPECT_EQ(pos, 0);
    // Flag 1 ignores case, so the same lower-case "bob" that was missed above is now found.
    EXPECT_TRUE(
        QVCLOCATEFIELD("ANN\xFD"
                       "BOB",
                       "bob", '\xFD', 1, &pos));
    EXPECT_EQ(pos, 2);
    EXPECT_TRUE(
        QVCLOCATEFIELD("a\xFE\xFE"
                       "c",
                       "", FM, 0, &pos));  // an empty field is an item
    EXPECT_EQ(pos, 2);
    EXPECT_TRUE(QVCLOCATEFIELD("DOC,IMAGE", "IMAGE", ',', 0, &pos));
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(QVCLOCATEFIELD(nullptr, "x", FM, 0, &pos));

    EXPECT_EQ(QVCCOUNTDELIMITERS("a\xFE"
                                 "b\xFE",
                                 FM),
              2);
    EXPECT_EQ(QVCCOUNTDELIMITERS("", FM), 0);
    EXPECT_EQ(QVCCOUNTDELIMITERS(nullptr, FM), 0);
    const std::string big(70000, FM);
    EXPECT_EQ(QVCCOUNTLONGDELIMITERS(big.c_str(), FM), 70000u);
    // The result is 16 bits wide. The count stops at 65535 instead of wrapping round, which would
    // turn 70000 into 4464.
    EXPECT_EQ(QVCCOUNTDELIMITERS(big.c_str(), FM), 0xFFFF);
    EXPECT_EQ(QVCLONGSTRINGLENGTH(big.c_str()), 70000u);
    EXPECT_EQ(QVCSTRINGLENGTH(nullptr), 0u);
}

TEST(CommonFields, NextTokenKeepsItsOwnPosition) {
    std::string text =
        "a\xFE\xFE"
        "c";
    std::vector<std::string> got;
    // A call with a text starts a new run, and a null text continues it. Null as the result ends
    // the loop, whereas the empty token between the two marks comes back as "" and does not.
    for (char* t = QVCNEXTTOKEN(text.c_str(), FM); t; t = QVCNEXTTOKEN(nullptr, FM)) {
        text = "overwritten";  // the caller's text may change meanwhile
        got.push_back(take(t));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(take(QVCNEXTTOKEN(nullptr, FM)), "<null>");
    // Starting on an empty text gives one empty token, in line with the single empty field of an
    // empty array.
    EXPECT_EQ(take(QVCNEXTTOKEN("", FM)), "");
    // The two tokenizers do not disturb each other; the short one stops at 64 KB.
    const std::string big = std::string(70000, 'x') + FM + "tail";
    EXPECT_EQ(take(QVCNEXTTOKENCHAR(big.c_str(), FM)).size(), 70000u);
    EXPECT_EQ(take(QVCNEXTTOKEN(big.c_str(), FM)).size(), 65535u);
    // The long tokenizer goes on from its own place, although the short one was started on the
    // same text in between.
    EXPECT_EQ(take(QVCNEXTTOKENCHAR(nullptr, FM)), "tail");
}

// \xE9 becomes \xC9 like any accented letter, but \xFC stays as it is: in the Latin code page it
// is a letter too, and turning it into \xDC would destroy a delimiter.
TEST(CommonFields, UpperCaseLeavesTheMarksAlone) {
    char text[] = "abc \xE9\xFC\xFD\xFE\xFF xyz";
    QVCUPPERCASE(text);
    EXPECT_STREQ(text, "ABC \xC9\xFC\xFD\xFE\xFF XYZ");
    QVCUPPERCASE(nullptr);
}

// The result is the position, from 1, of the first character the class does not allow, or 0 if
// there is none. In "sec ret" the space is the fourth character, so class 3 gives 4. An empty text
// has nothing to object to and gives 0.
TEST(CommonFields, CharacterClasses) {
    struct Case {
        const char* text;
        win::WORD klass;
        win::WORD invalid_at;
    } cases[] = {
        {"secret1", 3, 0}, {"sec ret", 3, 4}, {"ANN_2", 4, 0}, {"ann smith", 4, 4},
        {"DEMO1", 6, 0},   {"1DEMO", 6, 1},   {"demo", 6, 1},  {"MY FORM", 8, 0},
        {"A*B", 8, 2},     {"A\xFE", 8, 2},   {"", 8, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(QVCCHECKCHARS(c.text, c.klass), c.invalid_at) << c.text;
}

TEST(CommonMemory, BlocksAreZeroFilledGrowAndFree) {
    // The number of live blocks is compared again at the end, so a block that QVCFREE failed to
    // release would be noticed.
    const auto before = win::diag::live_global_blocks().size();
    auto* p = static_cast<unsigned char*>(QVCALLOC(16));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    p[0] = 7;
    // Growing may move the block, so the old pointer must be replaced by the result. The content
    // is kept, and the added part is zero-filled up to its last byte.
    p = static_cast<unsigned char*>(QVCREALLOC(p, 100000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[99999], 0);
    char* s = QVCDUPSTRING("text");
    EXPECT_STREQ(s, "text");
    EXPECT_EQ(QVCDUPSTRING(nullptr), nullptr);
    QVCFREE(s);
    QVCFREE(p);
    QVCFREE(nullptr);
    int not_a_block = 0;
    QVCFREE(&not_a_block);  // ignored
    EXPECT_EQ(win::diag::live_global_blocks().size(), before);
}

}  // namespace
