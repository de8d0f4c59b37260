/*
 * Pins the instruction set. One test ties each mnemonic to its numeric word, one checks that
 * operand kinds agree with the operand word counts, and one covers how find_op matches names.
 * Compiled modules contain these numbers, so changing one alters what existing code blocks mean.
 */
#include "basic/opcodes.h"

#include <gtest/gtest.h>

#include <set>

namespace basic {
namespace {

// Every instruction word as the compiler writes it.
TEST(Opcodes, InstructionWordsMatchTheInstructionSet) {
    // Each word is operation * 8 + the number of operand words that follow. RET is 1 * 8 + 0 = 8,
    // CALLB 8 * 8 + 1 = 65, LDI32 56 * 8 + 3 = 451. The low three bits thus give the length
    // without a table, and limit an instruction to seven operand words.
    const std::pair<const char*, int> words[] = {
        {"BREAK", 0},     {"RET", 8},        {"JMP", 17},       {"CALLB", 65},     {"CALL", 73},
        {"JZ", 162},      {"CALLDLL", 595},  {"CALLDLLF", 603}, {"END", 608},      {"STOP", 616},
        {"JNZ", 658},     {"GOSUB", 665},    {"RETSUB", 672},   {"HALT", 720},     {"LDI", 26},
        {"LDL", 34},      {"STL", 42},       {"STLI", 50},      {"PUSH", 81},      {"PUSHI", 89},
        {"POP", 97},      {"ADDI", 170},     {"MOV", 178},      {"LDIND", 186},    {"STIND", 194},
        {"LEAL", 218},    {"ALLOC", 225},    {"LEAG", 234},     {"STG", 242},      {"LDG", 266},
        {"SAVE", 273},    {"RESTORE", 281},  {"SUBI", 290},     {"STGI", 330},     {"LDI32", 451},
        {"LDL32", 458},   {"STL32", 466},    {"STLI32", 475},   {"LDIND32", 538},  {"STIND32", 546},
        {"STG32", 554},   {"STGI32", 563},   {"LDG32", 570},    {"LDI64", 741},    {"LDIND64", 747},
        {"STIND64", 755}, {"STINDI64", 766}, {"NOT", 105},      {"IMUL", 114},     {"IDIV", 122},
        {"IADD", 130},    {"ISUB", 138},     {"IEQ", 154},      {"IGT", 298},      {"IGE", 306},
        {"IXOR", 426},    {"IMOD", 626},     {"IPOW", 634},     {"IAND", 682},     {"IOR", 690},
        {"LXOR", 434},    {"LMUL", 482},     {"LDIV", 490},     {"LADD", 498},     {"LSUB", 506},
        {"LEQ", 514},     {"LGT", 522},      {"LGE", 530},      {"CVTIL", 577},    {"CVTLI", 585},
        {"LMOD", 642},    {"LPOW", 650},     {"LAND", 698},     {"LOR", 706},      {"LNOT", 713},
        {"CVTIS", 769},   {"CVTLD", 777},    {"CVTLS", 785},    {"CVTSL", 793},    {"CVTSD", 801},
        {"CVTDL", 809},   {"CVTDS", 817},    {"FADD", 826},     {"FSUB", 834},     {"FMUL", 842},
        {"FDIV", 850},    {"FPOW", 858},     {"FEQ", 866},      {"FGT", 874},      {"FGE", 882},
        {"DADD", 890},    {"DSUB", 898},     {"DMUL", 906},     {"DDIV", 914},     {"DPOW", 922},
        {"DEQ", 930},     {"DGT", 938},      {"DGE", 946},      {"FIDIV", 954},    {"DIDIV", 962},
        {"SCAT", 59},     {"SEQ", 147},      {"SFREE", 201},    {"SFREEL", 209},   {"SDUP", 249},
        {"SFREEG", 257},  {"SGT", 315},      {"SGE", 323},      {"NEWARRAY", 338}, {"ALOAD", 347},
        {"ASTORE", 356},  {"NEWDLG", 362},   {"STD", 370},      {"LDD", 378},      {"LDBLK", 386},
        {"STBLK", 443},   {"AINDEX", 731},   {"ONERROR", 393},  {"ENTER", 400},    {"LEAVE", 408},
        {"RESUME", 417},
    };
    // Collects the operations found, to prove below that the list covers them all.
    std::set<int> seen;
    for (auto [name, word] : words) {
        auto op = find_op(name);
        // ASSERT stops the test here, since the next line reads through op, which must hold a
        // value.
        ASSERT_TRUE(op) << name;
        EXPECT_EQ(op_word(*op), word) << name;
        seen.insert(*op);
    }
    // A set ignores repeats, so this fails both when an operation is missing from the list and
    // when two mnemonics lead to the same one.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kOpCount));
}

TEST(Opcodes, OperandKindsFillTheOperandWords) {
    int not_emitted = 0;
    for (int op = 0; op < kOpCount; ++op) {
        const OpInfo& info = op_info(op);
        int words = 0;
        // An operand may take more than one word: LDI32 has a register and a 32-bit value, 1 + 2 =
        // 3. Summing the kinds catches an entry whose count no longer fits its operands, which
        // would make a reader of the code lose its place.
        for (Operand kind : info.operands) words += operand_words(kind);
        EXPECT_EQ(words, info.words) << info.mnemonic;
        // Operations that are defined but not emitted are counted too, so adding or reviving one
        // means updating the number below.
        if (!info.emitted) ++not_emitted;
    }
    EXPECT_EQ(not_emitted, 6);  // the breakpoint and the five never compiled
}

TEST(Opcodes, MnemonicsIgnoreCaseAndPrefix) {
    EXPECT_EQ(find_op("op_callb"), OP_CALLB);
    // Without the prefix and in mixed case the name is still found.
    EXPECT_EQ(find_op("Restore"), OP_RESTORE);
    EXPECT_FALSE(find_op("CALLX"));
    // The prefix alone leaves no name to look up, and must give no operation instead of matching
    // something by accident.
    EXPECT_FALSE(find_op("OP_"));
}

}  // namespace
}  // namespace basic
