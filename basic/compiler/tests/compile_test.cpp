// Compiled bytes of small programs, as bytes and as listings.
#include <gtest/gtest.h>

#include "basic/opcodes.h"
#include "compile_fixture.h"
#include "opcodes.h"

namespace vekcom::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// The smallest module: the code block is nothing but its own four-byte size, which counts itself,
// and there is no debug block at all.
TEST(VekcomGolden, EmptySource) {
    Compiled c = compile_text("");
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.code, (Bytes{4, 0, 0, 0}));
    ASSERT_EQ(c.data.size(), 58u);
    // The word at 16 is the offset of the entry table. String records would sit between 18 and
    // that table, so with no strings it is 18, and the table's 40 bytes bring the block to 58.
    // They stay zero because no procedure is defined.
    EXPECT_EQ(c.data[16], 18);
    EXPECT_EQ(c.data[17], 0);
    for (size_t i = 18; i < 58; ++i) EXPECT_EQ(c.data[i], 0);
    EXPECT_TRUE(c.debug.empty());
}

TEST(VekcomGolden, OneAssignment) {
    Compiled c = compile_text("SUB main\n x = 1\nEND SUB\n");
    ASSERT_EQ(c.result, 0);
    // ALLOC 4 is the two bytes every frame here starts with plus two for x, which therefore sits
    // at -4. The SAVE and RESTORE of the frame pointer enclose the ENTER and LEAVE pair.
    EXPECT_EQ(c.code, (Bytes{28,   0,    0,    0,           // size
                             0x11, 0x01, 44,   0,           // SAVE FP
                             0xE1, 0,    4,    0,           // ALLOC 4
                             0x90, 0x01,                    // ENTER
                             50,   0,    0xFC, 0xFF, 1, 0,  // STLI -4, 1
                             0x98, 0x01,                    // LEAVE
                             0x19, 0x01, 44,   0,           // RESTORE FP
                             8,    0}));                    // RET
    // The 1 travels inside the STLI instruction, so the data block is no larger than that of an
    // empty script.
    ASSERT_EQ(c.data.size(), 58u);
    EXPECT_EQ(c.data[18], 4);  // entry 0, main
    EXPECT_EQ(c.debug,
              (Bytes{21,   0,    0,  0, 1,   0,              // line table at 21, one procedure
                     4,    0,    27, 0, 15,  0,   1,  0,     // first, last byte, size, variables
                     0xFC, 0xFF, 1,  0, 'x', '%', 0,         // x% at -4
                     8,    0,    4,  0, 14,  0,   20, 0}));  // lines 1 to 3
}

TEST(VekcomGolden, StringConstantRecords) {
    Compiled one = compile_text("SUB main\n a$ = \"x\"\nEND SUB\n");
    ASSERT_EQ(one.result, 0);
    EXPECT_EQ(one.data.size(), 62u);
    // A string record is a length word, the text and a zero byte, padded to an even size. For "x"
    // that is 2 + 1 + 1 = 4 bytes, so the entry table moves from 18 to 22 and the block grows from
    // 58 to 62.
    EXPECT_EQ(Bytes(one.data.begin() + 16, one.data.begin() + 22), (Bytes{22, 0, 1, 0, 'x', 0}));
    Compiled two = compile_text("SUB main\n a$ = \"xy\"\nEND SUB\n");
    // Two characters need 2 + 2 + 1 = 5 bytes, padded to 6, hence 18 + 6 = 24.
    EXPECT_EQ(two.data[16], 24);
    Compiled twice =
        compile_text("CONST c = \"k\"\nSUB main\n a$ = c\n b$ = c\n a$ = c\nEND SUB\n");
    EXPECT_EQ(twice.data.size(), 62u);  // one record, its offset reused
    Compiled literals = compile_text("SUB main\n a$ = \"k\"\n b$ = \"k\"\nEND SUB\n");
    EXPECT_EQ(literals.data.size(), 66u);  // two literals, two records
    // Joined at compile time, "abcd" takes 7 bytes padded to 8, giving 58 + 8 = 66. Separate
    // records for "ab" and "cd" would take 6 bytes each and give 70.
    Compiled folded = compile_text("SUB main\n a$ = \"ab\" + \"cd\"\nEND SUB\n");
    EXPECT_EQ(folded.data.size(), 66u);  // one record "abcd"
}

// Pins down the calling convention. The caller reserves 8 bytes for temporaries, 4 for the
// argument and 4 for the result, and passes both by address. The result's address is pushed last,
// so the function finds it at 4 and the address of n at 6. The result must be loaded before
// RESTORE GP, because the temporaries are addressed relative to GP.
TEST(VekcomGolden, FunctionCallListing) {
    Compiled c = compile_text(
        "FUNCTION twice&(n AS LONG)\n twice& = n * 2\nEND FUNCTION\n"
        "SUB main\n y& = 1 + twice(20)\nEND SUB\n");
    ASSERT_EQ(c.result, 0) << c.message();
    EXPECT_EQ(c.listing(),
              ".entry 0 L003C\n"
              ".line 1\n"
              "L0004:  SAVE FP\n"
              "        ALLOC 2\n"
              "        ENTER\n"
              ".line 2\n"
              "        LDL R0, 6\n"
              "        LDIND32 R1, R0\n"
              "        LDI32 R0, 2\n"
              "        LMUL R1, R0\n"
              "        LDL R0, 4\n"
              "        STIND32 R0, R1\n"
              ".line 3\n"
              "        LEAVE\n"
              "        RESTORE FP\n"
              "        RET\n"
              ".line 4\n"
              "L003C:  SAVE FP\n"
              "        ALLOC 6\n"
              "        ENTER\n"
              ".line 5\n"
              "        SAVE GP\n"
              "        SUBI SP, 8\n"
              "        STGI32 -8, 20\n"
              "        LEAG R0, -8\n"
              "        PUSH R0\n"
              "        LDI32 R0, 0\n"
              "        STG32 -4, R0\n"
              "        LEAG R0, -4\n"
              "        PUSH R0\n"
              "        CALL L0004\n"
              "        LDG32 R0, -4\n"
              "        RESTORE GP\n"
              "        LDI32 R1, 1\n"
              "        LADD R1, R0\n"
              "        STL32 -6, R1\n"
              ".line 6\n"
              "        LEAVE\n"
              "        RESTORE FP\n"
              "        RET\n");
}

// Neither jump knows its target when it is emitted, and two of them to one label show that the
// whole list of pending jumps is filled in, not just the latest.
TEST(VekcomGolden, ForwardJumpsArePatched) {
    Compiled c = compile_text("SUB main\n GOTO a\n GOTO a\na:\nEND SUB\n");
    ASSERT_EQ(c.result, 0);
    // JMP at 14 and 18, the label at 22.
    EXPECT_EQ(c.code[14], 17);
    // Operands follow their opcode words, at 16 and 20. Both hold 22, so a target is an offset in
    // the code block and not a distance from the jump.
    EXPECT_EQ(c.code[16], 22);
    EXPECT_EQ(c.code[20], 22);
}

TEST(VekcomGolden, LineTableSkipsBlankAndCommentLines) {
    Compiled c = compile_text("SUB main\n x = 1 : y = 2\n\n ' note\n x = 3\nEND SUB\n");
    ASSERT_EQ(c.result, 0);
    // The first debug word gives the position of the line table, and the loop starts two bytes
    // further on to step over the table's size word.
    size_t at = c.debug[0] | c.debug[1] << 8;
    std::vector<int> lines;
    for (size_t i = at + 2; i + 1 < c.debug.size(); i += 2)
        lines.push_back(c.debug[i] | c.debug[i + 1] << 8);
    // The table is indexed by source line, counted from 0 here, so lines without code still hold a
    // place: entries 2 and 3 are the blank line and the comment. Two statements on one line share
    // a single entry.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], 0);
    EXPECT_EQ(lines[3], 0);
    EXPECT_GT(lines[4], lines[1]);
}

TEST(VekcomGolden, SecondProcedureVariablesInSlotOrder) {
    // Slots freed at the end of a procedure are reused from the free list's
    // head, so the second procedure's records come in reverse order.
    Compiled c = compile_text("SUB a\n p = 1 : q = 2\nEND SUB\nSUB b\n r = 1 : s = 2\nEND SUB\n");
    ASSERT_EQ(c.result, 0);
    std::string listing = c.listing();
    std::string debug(c.debug.begin(), c.debug.end());
    // In the first procedure p takes slot 0 and q slot 1. Freeing them in that order leaves 1 at
    // the head of the list, so r gets slot 1 and s slot 0, and the records are written by slot
    // number.
    EXPECT_LT(debug.find("s%"), debug.find("r%"));
    EXPECT_LT(debug.find("p%"), debug.find("q%"));
}

// Compares the compiler's own instruction words with the table shared through basic/opcodes.h, so
// that listings and compiled code mean the same thing. The check runs one way: an operation
// missing from this list goes unnoticed, so a new one has to be added here by hand. The order of
// the rows does not matter.
TEST(VekcomGolden, InstructionWordsAgreeWithTheSharedTable) {
    struct Word {
        const char* mnemonic;
        uint16_t word;
    };
    const Word words[] = {
        {"RET", op::OP_RET},         {"JMP", op::OP_JMP},           {"LDI", op::OP_LDI},
        {"LDL", op::OP_LDL},         {"STL", op::OP_STL},           {"STLI", op::OP_STLI},
        {"SCAT", op::OP_SCAT},       {"CALLB", op::OP_CALLB},       {"CALL", op::OP_CALL},
        {"PUSH", op::OP_PUSH},       {"PUSHI", op::OP_PUSHI},       {"NOT", op::OP_NOT},
        {"IMUL", op::OP_IMUL},       {"IDIV", op::OP_IDIV},         {"IADD", op::OP_IADD},
        {"ISUB", op::OP_ISUB},       {"SEQ", op::OP_SEQ},           {"IEQ", op::OP_IEQ},
        {"JZ", op::OP_JZ},           {"LDIND", op::OP_LDIND},       {"STIND", op::OP_STIND},
        {"SFREE", op::OP_SFREE},     {"SFREEL", op::OP_SFREEL},     {"LEAL", op::OP_LEAL},
        {"ALLOC", op::OP_ALLOC},     {"LEAG", op::OP_LEAG},         {"STG", op::OP_STG},
        {"SDUP", op::OP_SDUP},       {"SFREEG", op::OP_SFREEG},     {"LDG", op::OP_LDG},
        {"SAVE", op::OP_SAVE},       {"RESTORE", op::OP_RESTORE},   {"SUBI", op::OP_SUBI},
        {"IGT", op::OP_IGT},         {"IGE", op::OP_IGE},           {"SGT", op::OP_SGT},
        {"SGE", op::OP_SGE},         {"STGI", op::OP_STGI},         {"NEWARRAY", op::OP_NEWARRAY},
        {"ALOAD", op::OP_ALOAD},     {"ASTORE", op::OP_ASTORE},     {"NEWDLG", op::OP_NEWDLG},
        {"STD", op::OP_STD},         {"LDD", op::OP_LDD},           {"ONERROR", op::OP_ONERROR},
        {"ENTER", op::OP_ENTER},     {"LEAVE", op::OP_LEAVE},       {"RESUME", op::OP_RESUME},
        {"IXOR", op::OP_IXOR},       {"LXOR", op::OP_LXOR},         {"STBLK", op::OP_STBLK},
        {"LDI32", op::OP_LDI32},     {"LDL32", op::OP_LDL32},       {"STL32", op::OP_STL32},
        {"STLI32", op::OP_STLI32},   {"LMUL", op::OP_LMUL},         {"LDIV", op::OP_LDIV},
        {"LADD", op::OP_LADD},       {"LSUB", op::OP_LSUB},         {"LEQ", op::OP_LEQ},
        {"LGT", op::OP_LGT},         {"LGE", op::OP_LGE},           {"LDIND32", op::OP_LDIND32},
        {"STIND32", op::OP_STIND32}, {"STG32", op::OP_STG32},       {"STGI32", op::OP_STGI32},
        {"LDG32", op::OP_LDG32},     {"CVTIL", op::OP_CVTIL},       {"CVTLI", op::OP_CVTLI},
        {"CALLDLL", op::OP_CALLDLL}, {"CALLDLLF", op::OP_CALLDLLF}, {"END", op::OP_END},
        {"STOP", op::OP_STOP},       {"IMOD", op::OP_IMOD},         {"IPOW", op::OP_IPOW},
        {"LMOD", op::OP_LMOD},       {"LPOW", op::OP_LPOW},         {"JNZ", op::OP_JNZ},
        {"GOSUB", op::OP_GOSUB},     {"RETSUB", op::OP_RETSUB},     {"IAND", op::OP_IAND},
        {"IOR", op::OP_IOR},         {"LAND", op::OP_LAND},         {"LOR", op::OP_LOR},
        {"LNOT", op::OP_LNOT},       {"AINDEX", op::OP_AINDEX},     {"LDI64", op::OP_LDI64},
        {"LDIND64", op::OP_LDIND64}, {"STIND64", op::OP_STIND64},   {"STINDI64", op::OP_STINDI64},
        {"CVTIS", op::OP_CVTIS},     {"CVTLD", op::OP_CVTLD},       {"CVTLS", op::OP_CVTLS},
        {"CVTSL", op::OP_CVTSL},     {"CVTSD", op::OP_CVTSD},       {"CVTDL", op::OP_CVTDL},
        {"CVTDS", op::OP_CVTDS},     {"FADD", op::OP_FADD},         {"FSUB", op::OP_FSUB},
        {"FMUL", op::OP_FMUL},       {"FDIV", op::OP_FDIV},         {"FPOW", op::OP_FPOW},
        {"FEQ", op::OP_FEQ},         {"FGT", op::OP_FGT},           {"FGE", op::OP_FGE},
        {"DADD", op::OP_DADD},       {"DSUB", op::OP_DSUB},         {"DMUL", op::OP_DMUL},
        {"DDIV", op::OP_DDIV},       {"DPOW", op::OP_DPOW},         {"DEQ", op::OP_DEQ},
        {"DGT", op::OP_DGT},         {"DGE", op::OP_DGE},           {"FIDIV", op::OP_FIDIV},
        {"DIDIV", op::OP_DIDIV}};
    for (const Word& w : words) {
        const basic::OpInfo& info = basic::op_info(basic::opword_op(w.word));
        EXPECT_STREQ(info.mnemonic, w.mnemonic);
        // The operand count is part of the instruction word itself and must equal the table's
        // number of operand words. STLI, for example, is followed by two, the offset and the
        // value.
        EXPECT_EQ(basic::opword_operands(w.word), info.words) << w.mnemonic;
        EXPECT_TRUE(info.emitted) << w.mnemonic;
    }
}

}  // namespace
}  // namespace vekcom::testing
