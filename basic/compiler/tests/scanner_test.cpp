// Literals, names and line counting of the scanner, seen through what the
// compiled program hands the test extension.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace vekcom::testing {
namespace {

using Probes = std::vector<std::string>;

// Wraps the body between SUB main and END SUB, so every body line, the last included, must end in
// a newline. The checks are EXPECTs: after a failed compile or run the probes gathered so far are
// still returned and compared.
Probes probes_of(const std::string& body) {
    RunResult r = run_script("SUB main\n" + body + "END SUB\n");
    EXPECT_EQ(r.compile_result, 0) << r.compile_message;
    EXPECT_EQ(r.result, 0);
    return r.probes;
}

TEST(VekcomScanner, NumberLiterals) {
    // Hex literals wrap by width: &HFFFF fills 16 bits and reads as -1, while &H10000 needs more
    // and stays 65536. Ten octal sevens are 30 one-bits, 1073741823. Decimal 32768 widens instead
    // of turning negative.
    EXPECT_EQ(
        probes_of(
            " probe &HFFFF\n probe &H10000\n probe &HFFFFFFFF\n probe &O0017\n probe &O7777777777\n"
            " probe 32767\n probe 32768\n probed 1D2\n probed 3000000000\n probed .5e1\n probed "
            "2#\n"
            " probed 1.5!\n"),
        (Probes{"-1", "65536", "-1", "15", "1073741823", "32767", "32768", "100", "3e+09", "5", "2",
                "1.5"}));
}

TEST(VekcomScanner, TypeCharacterAfterANumberIsACharacter) {
    // 12& is the number 12 followed by the character &, which no rule takes.
    Compiled c = compile_text("SUB main\n x = 12&\nEND SUB\n");
    EXPECT_EQ(c.result, 2);
    EXPECT_NE(c.message().find("encountered: '&'"), std::string::npos) << c.message();
}

TEST(VekcomScanner, StringsAndComments) {
    // The newline inside the block comment does not end the statement, so probe still receives the
    // 5 on the next line.
    EXPECT_EQ(probes_of(" a$ = \"he\"\"llo\" ' a comment\n probes a$\nREM all of this is skipped\n"
                        " probe /* joined\n */ 5\n probe 6 /* */\n"),
              (Probes{"he\"llo", "5", "6"}));
}

TEST(VekcomScanner, BlockCommentCountsItsLines) {
    Compiled c = compile_text("SUB main\n /*\n\n */ x = \nEND SUB\n");
    EXPECT_EQ(c.result, 4);
}

TEST(VekcomScanner, LengthLimits) {
    // Both names fill 40 characters, the second with its $ counted.
    std::string name40(40, 'n'), name39(39, 'm');
    EXPECT_EQ(
        compile_text("SUB main\n " + name40 + " = 1\n " + name39 + "$ = \"\"\nEND SUB\n").result,
        0);
    // Doubled quotes break a long literal into runs below the limit.
    std::string run(100, 'q'), text;
    for (int i = 0; i < 10; ++i) text += run + "\"\"";
    EXPECT_EQ(compile_text("SUB main\n a$ = \"" + text + "\"\nEND SUB\n").result, 0);
    std::string too_long;
    // Eleven runs are refused where ten pass: 1111 characters of text against 1010, each doubled
    // quote counted once.
    for (int i = 0; i < 11; ++i) too_long += run + "\"\"";
    EXPECT_EQ(compile_text("SUB main\n a$ = \"" + too_long + "\"\nEND SUB\n").message(),
              "line 2 : Maximum string length exceeded\r\n");
    // Trailing blanks count: 6 characters and 127 blanks make 133.
    EXPECT_EQ(compile_text("SUB main\n x = 1" + std::string(127, ' ') + "\nEND SUB\n").message(),
              "line 2 : Maximum line length exceeded\r\n");
}

TEST(VekcomScanner, NamesKeywordsAndEightBitLetters) {
    EXPECT_EQ(probes_of(" \xE9t\xE9 = 3\n probe \xE9t\xE9\n MsgBox$ = \"m\"\n probes msgbox$\n"),
              (Probes{"3", "m"}));
}

TEST(VekcomScanner, BareEndIsRegisteredOnItsOwnLine) {
    Compiled c = compile_text("SUB main\n x = 1\n END\n x = 2\nEND SUB\n");
    ASSERT_EQ(c.result, 0);
    // The first debug word, low byte first, locates a table of code offsets indexed by source
    // line.
    size_t at = c.debug[0] | c.debug[1] << 8;
    auto entry = [&](int line) { return c.debug[at + 2 * line] | c.debug[at + 2 * line + 1] << 8; };
    // Offset 0 means a line without code, so this must hold before the code is read there.
    ASSERT_NE(entry(3), 0);
    EXPECT_EQ(c.code[size_t(entry(3))] | c.code[size_t(entry(3)) + 1] << 8, 608);  // OP_END
    EXPECT_GT(entry(4), entry(3));
}

}  // namespace
}  // namespace vekcom::testing
