/*
 * Takes delimited text apart one piece at a time and checks how a piece is stored, as text or as a
 * number of a given width. Each call answers where the rest begins, and that pointer is the input
 * of the next call.
 */
#include "next_part.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvue {
namespace {

TEST(NextPart, SplitsAtTheDelimiterAndAnswersTheRest) {
    // The literals are split because a hexadecimal escape swallows every hex digit after it, and
    // the c of cd would become part of it.
    char text[] =
        "ab\x04"
        "cd\x04"
        "ef";
    char* part = nullptr;
    char* rest = PM_NEXTPART(text, '\x04', &part, NP_TEXT);
    EXPECT_STREQ(part, "ab");
    EXPECT_STREQ(rest,
                 "cd\x04"
                 "ef");
    rest = PM_NEXTPART(rest, '\x04', &part, NP_TEXT);
    EXPECT_STREQ(part, "cd");
    rest = PM_NEXTPART(rest, '\x04', &part, NP_TEXT);
    EXPECT_STREQ(part, "ef");
    // At the end the rest is the terminating zero of the text.
    EXPECT_EQ(rest, text + sizeof text - 1);
}

TEST(NextPart, DelimiterZeroTakesTheWholeRest) {
    char text[] =
        "a\x04"
        "b";
    char* part = nullptr;
    char* rest = PM_NEXTPART(text, '\0', &part, NP_TEXT);
    EXPECT_STREQ(part,
                 "a\x04"
                 "b");
    EXPECT_EQ(*rest, '\0');
}

// Leading zeros do not mean octal, and reading stops at the first character that does not fit. A
// sign rules out hexadecimal, so "-0x10" ends after its 0.
TEST(NextPart, ReadsNumbers) {
    struct Case {
        const char* text;
        long value;
    };
    const Case cases[] = {
        {"  007", 7},     {"0x10", 16},
        {"x1F", 31},      {"0X1f", 31},
        {"-3", -3},       {"", 0},
        {"\t 42abc", 42}, {"abc", 0},
        {"0", 0},         {"00000000000000000000000012", 12},
        {"4096", 4096},   {"0x1000", 4096},
        {"  -0x10", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(part_number(c.text), c.value) << c.text;
    }
}

// The last argument decides how many bytes are written and must match the variable. In a word -1
// becomes 0xFFFF, and in a byte 300 becomes 44.
TEST(NextPart, StoresTheNumberInTheWidthAsked) {
    char text[] = "0x1ABCD,-1,300";
    win::WORD word = 0;
    win::DWORD dword = 0;
    win::BYTE byte = 0;
    char* rest = PM_NEXTPART(text, ',', &dword, NP_DWORD);
    EXPECT_EQ(dword, 0x1ABCDu);
    rest = PM_NEXTPART(rest, ',', &word, NP_WORD);
    EXPECT_EQ(word, 0xFFFF);
    PM_NEXTPART(rest, ',', &byte, NP_BYTE);
    EXPECT_EQ(byte, 300 & 0xFF);
}

}  // namespace
}  // namespace quorvue
