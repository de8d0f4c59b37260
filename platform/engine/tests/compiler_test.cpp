/*
 * Checks what compile makes of a procedure's source: the code bytes, the line map that leads from
 * source lines to them, the object record, and the line and text of each CompileError. Multi-byte
 * numbers are read low byte first throughout. The last test makes sure that extreme nesting ends
 * in an ordinary compile error.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/program.h"
#include "engine/dynamic_array.h"

namespace {

using engine::compile;
using engine::CompileError;

// The casts to unsigned char keep bytes from 0x80 up from being sign-extended. Bytes 0x34 0x12
// give 0x1234.
std::uint16_t u16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      (static_cast<unsigned char>(s[at + 1]) << 8));
}

TEST(EngineCompiler, LineInstructionsSitWhereTheLineMapSays) {
    const char* source =
        "PROCEDURE TOTAL(A, B)\n"
        "* adds two numbers\n"
        "S = A + B\n"
        "\n"
        "IF S > 10 THEN\n"
        "  S = 10\n"
        "ELSE\n"
        "  S = S * 2\n"
        "END IF\n"
        "FOR I = 1 TO 3\n"
        "  S = S + I\n"
        "NEXT I\n"
        "RETURN S";
    const auto p = compile("total", source);
    EXPECT_EQ(p.name, "TOTAL");
    ASSERT_EQ(p.line_map.size(), 13u);
    // Lines without code: header, comment, blank, ELSE, END IF.
    for (int line : {0, 1, 3, 6, 8}) EXPECT_EQ(p.line_map[line], engine::kNoCode) << line;
    // The map is indexed from 0 but the instruction holds the line number counted from 1: index 2
    // is "S = A + B", whose OP_LINE carries 3.
    for (int line : {2, 4, 5, 7, 9, 10, 11, 12}) {
        const auto off = p.line_map[line];
        // Must hold before the code is indexed below.
        ASSERT_LT(off, p.code.size()) << line;
        EXPECT_EQ(p.code[off], engine::OP_LINE) << line;
        EXPECT_EQ(p.code[off + 1] | (p.code[off + 2] << 8), line + 1) << line;
    }
    // Header: flags, number of locals (A, B, S, I and the loop's two), parameters.
    EXPECT_EQ(p.code[0], 0);
    EXPECT_EQ(p.code[1] | (p.code[2] << 8), 6);
    EXPECT_EQ(p.code[3] | (p.code[4] << 8), 2);
    // The source is kept with lines at FIELD_MARK.
    EXPECT_EQ(engine::count_parts(p.source, engine::FIELD_MARK), 13u);
}

TEST(EngineCompiler, ObjectRecordCarriesSymbolsAndLineMap) {
    const auto p =
        compile("P", "PROCEDURE P(X)\nCOMMON TOTAL\nCOMMON /APP/ USER, WHEN\nY = X\nRETURN Y");
    const std::string rec = p.object_record();
    const auto off1 = u16(rec, 0), off2 = u16(rec, 2), off3 = u16(rec, 4);
    // The record opens with three two-byte offsets, so the first section cannot start before byte
    // 6. The order is asserted first because the lengths below come from subtracting these
    // offsets.
    ASSERT_TRUE(6 <= off1 && off1 < off2 && off2 < off3 && off3 <= rec.size());
    // The parameter X and the local Y carry -1 and positions from 0. Variables in a COMMON count
    // from 1, so USER is 2,1 and WHEN is 2,2, and the block name APP has an entry of its own.
    EXPECT_EQ(rec.substr(6, off1 - 6),
              "*SYMBOLS P\nX,-1,0\nY,-1,1\nTOTAL,1,1\nAPP,3,1\nUSER,2,1\nWHEN,2,2\n");
    // Two bytes for each of the five source lines, those without code included.
    ASSERT_EQ(off2 - off1, 2 * 5);
    for (std::size_t line = 0; line < 5; ++line)
        EXPECT_EQ(u16(rec, off1 + 2 * line), p.line_map[line]);
}

TEST(EngineCompiler, ErrorsNameTheLine) {
    struct Case {
        const char* source;
        int line;
        const char* text;
    } cases[] = {
        {"X = 1\nIF X THEN\nY = 2", 2, "IF without END IF"},
        {"X = (1 + 2", 1, "Expected )"},
        {"X = 1\nEND IF", 2, "END without a block"},
        {"NEXT I", 1, "NEXT without FOR"},
        {"X = \"open", 1, "Unterminated string"},
        {"X = 1\nPROCEDURE P", 2, "PROCEDURE must be the first statement"},
        {"X = LEN(1, 2)", 1, "LEN takes 1 argument(s)"},
        {"X = 1 +", 1, "Expression expected"},
        {"X = Y[1,2,3,4]", 1, "At most three positions"},
        {"X = $Q(1)", 1, "Unknown callback $Q"},
        {"FOR I = 1 TO 2\nNEXT J", 2, "NEXT names another variable than its FOR"},
        {"X = 1 ; Y = 2", 1, "Unexpected character ';'"},
    };
    for (const auto& c : cases) {
        try {
            compile("P", c.source);
            // Reached only when compile accepts a source it should refuse.
            ADD_FAILURE() << "compiled: " << c.source;
        } catch (const CompileError& e) {
            EXPECT_EQ(e.line, c.line) << c.source;
            EXPECT_EQ(e.text, c.text) << c.source;
        }
    }
}

TEST(EngineCompiler, DeepNestingIsACompileErrorNotACrash) {
    auto repeat = [](const char* s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Each source nests in a different way: brackets, NOT, minus and calls. The brackets balance,
    // with 5001 LEN calls closed by 5001 brackets, so depth is the only thing to refuse.
    const std::string deep[] = {
        "X = " + repeat("(", 5000) + "1" + repeat(")", 5000),
        "X = " + repeat("NOT ", 5000) + "1",
        "X = " + repeat("- ", 5000) + "1",
        "X = LEN(" + repeat("LEN(", 5000) + "1" + repeat(")", 5001),
    };
    for (const auto& source : deep) {
        try {
            compile("P", source);
            ADD_FAILURE() << "compiled " << source.substr(0, 20);
        } catch (const CompileError& e) {
            EXPECT_EQ(e.line, 1);
            EXPECT_EQ(e.text, "Expression nested too deeply");
        }
    }
    // Nesting a person writes still compiles.
    EXPECT_NO_THROW(compile("P", "X = " + repeat("(", 150) + "1" + repeat(")", 150)));
}

}  // namespace
