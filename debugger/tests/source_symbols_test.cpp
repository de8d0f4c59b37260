// Object record sections, the source's line index, the symbol table's order
// and the way values are shown in variable rows.
#include <gtest/gtest.h>

#include "debugger_fixture.h"

namespace {

using namespace hlv;

// Builds an object record: three 16-bit offsets, low byte first, then the body. The header takes 6
// bytes, so the body starts at offset 6.
std::string record(std::uint16_t o1, std::uint16_t o2, std::uint16_t o3, std::string body) {
    std::string r;
    for (std::uint16_t o : {o1, o2, o3}) {
        r.push_back(static_cast<char>(o & 0xFF));
        r.push_back(static_cast<char>(o >> 8));
    }
    return r + body;
}

// Offsets count from the start of the record. With 9, 13 and 15, section 1 is bytes 6 to 8, SYM;
// section 2 is bytes 9 to 12, mmmm; and section 4 runs from 15 to the end, LL.
TEST(ObjectRecord, SectionsAreCutAtTheirOffsetsAndMalformedRecordsGiveNone) {
    const std::string good = record(9, 13, 15, "SYMmmmm33LL");
    std::string_view part;
    ASSERT_TRUE(ParseObjectSection(good, 1, part));
    EXPECT_EQ(part, "SYM");
    ASSERT_TRUE(ParseObjectSection(good, 2, part));
    EXPECT_EQ(part, "mmmm");
    ASSERT_TRUE(ParseObjectSection(good, 4, part));
    EXPECT_EQ(part, "LL");
    // In turn: a record shorter than its header, a second offset that does not lie beyond the
    // first, a third offset of 40 in a record of 17 bytes, and a first offset inside the header.
    // Section 1 is refused even where the bad offset belongs to a later section.
    for (const std::string& bad :
         {good.substr(0, 5), record(9, 9, 15, "SYMmmmm33LL"), record(9, 13, 40, "SYMmmmm33LL"),
          record(4, 13, 15, "SYMmmmm33LL")})
        EXPECT_FALSE(ParseObjectSection(bad, 1, part));
}

TEST(SymbolTable, LocalsAreSortedByteWiseAndCountedAgainstTheCode) {
    // Set by hand, as there is no engine stop here. g_dbg is shared between tests, so the table
    // and the flags are reset at the end.
    g_dbg.wStopFlags = STOPPED | HAVE_SYMBOLS;
    const std::string text = "*SYMBOLS P\nZ,-1,0\nAB,-1,1\na,-1,2\nA,-1,3\n";
    ASSERT_EQ(ParseSymbolTable(text, 4), 1);
    tagVARREFREC ref;
    // Names are told apart by case: a has index 2 and A has index 3. The index is the one from the
    // table's text, not the place after sorting.
    ASSERT_EQ(FindVariable("a", &ref), 1);
    EXPECT_EQ(ref.index, 2);
    EXPECT_EQ(FindVariable("b", &ref), 0);
    EXPECT_EQ(GetLocalRowCount(), 4);
    std::vector<std::string> names;
    for (win::WORD r = 0; r < 4; ++r) {
        int changed = 0;
        names.emplace_back(GetLocalRowText(r, &changed));  // no engine stop: no values
    }
    EXPECT_EQ(names, (std::vector<std::string>{"  A <error>", "  AB <error>", "  Z <error>",
                                               "  a <error>"}));
    EXPECT_EQ(GetGlobalRowCount(), 0);        // no globals: no headers
    EXPECT_EQ(ParseSymbolTable(text, 3), 0);  // the code declares another count
    EXPECT_EQ(GetLocalRowCount(), 1);
    // A refused table still takes one row, which carries the message.
    int changed = 0;
    EXPECT_STREQ(GetLocalRowText(0, &changed), "<Variables are not accessible>");
    EXPECT_EQ(ParseSymbolTable("*SYMBOLS P without a line feed", 0), 0);
    ASSERT_EQ(ParseSymbolTable("*SYMBOLS P\nT,1,1\n", 0), 1);
    EXPECT_EQ(GetGlobalRowCount(), 1);
    EXPECT_STREQ(GetGlobalRowText(0, &changed), "<Blank Common>");
    ResetSymbolTable();
    g_dbg.wStopFlags = 0;
}

class SourceView : public hlvtest::DebuggerTest {};

TEST_F(SourceView, TheLineIndexGivesEachLinesStartAndLength) {
    eng().row("SYSPROCS", "ABC",
              "A\xFE"
              "B\xFE"
              "CC");
    ReadStopState();
    ASSERT_EQ(LoadSource("ABC", 3), 1);
    EXPECT_EQ(SourceLineCount(), 3);
    EXPECT_EQ(std::string(LineText(1), LineLength(1)), "B");
    EXPECT_EQ(std::string(LineText(2), LineLength(2)), "CC");
    EXPECT_EQ(LineLength(9), 2);  // beyond the last: the last
    EXPECT_EQ(LineOfOffset(4), 3);
    char* history = GetHistory();
    EXPECT_STREQ(history, "ABC");
    // The caller owns the history text and has to free it.
    FreeLocked(history);
}

TEST_F(SourceView, AMissingSourceAtABreakIsRememberedAndShownUnavailable) {
    eng().row("SYSPROCS", "ABC", "X");
    ReadStopState();
    ASSERT_EQ(LoadSource("ABC", 3), 1);
    g_dbg.wStatus = STOP_BREAK;
    EXPECT_EQ(LoadSource("NONE", 4), 0);
    EXPECT_EQ(SourceLineCount(), 0);  // the old source is dropped at a break
    eng().row("SYSPROCS", "NONE", "now there");
    EXPECT_EQ(LoadSource("NONE", 4), 0);  // not asked again at the next break
    // Away from a break the remembered failure no longer counts, and the row added meanwhile is
    // found.
    g_dbg.wStatus = 0;
    EXPECT_EQ(LoadSource("NONE", 4), 1);
    EXPECT_EQ(LoadSource(std::string(256, 'N').c_str(), 256), 0);
}

TEST_F(SourceView, ValuesAreQuotedCutAndShowTheMarks) {
    const std::string long_value(200, 'v');
    eng().procedure("VALS", "PROCEDURE VALS\nLONGNAME10 = \"" + long_value +
                                "\"\nQ = \"it's\"\nE = \"\"\nM = \"a\" : FM : \"b\"\nRETURN 1");
    ReadStopState();
    ASSERT_EQ(SetLineBreakpoint("VALS", 4, 5, 1, 0), 1);
    std::vector<std::string> rows;
    on_stop([&] {
        hlvtest::decide();
        g_dbg.wStopFlags |= HAVE_SYMBOLS;
        // On failure rows stays empty, and the size check after the run reports it.
        if (!LoadSymbolTable()) return 0;
        for (win::WORD r = 0; r < GetLocalRowCount(); ++r) {
            int changed = 0;
            const char* t = GetLocalRowText(r, &changed);
            rows.emplace_back(t, GetRowTextLength());
        }
        return 0;
    });
    run("RUN VALS");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "  E ''");
    // The value is cut to its first 89 characters, and ...More follows inside the quotes.
    EXPECT_EQ(rows[1], "  LONGNAME10 '" + long_value.substr(0, 89) + "...More'");
    EXPECT_EQ(rows[2],
              "  M 'a\xB9"
              "b'");
    // A value that contains a single quote is put in double quotes.
    EXPECT_EQ(rows[3], "  Q \"it's\"");
}

}  // namespace
