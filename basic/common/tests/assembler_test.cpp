/*
 * Checks the assembler and disassembler against exact bytes. Small sources go through assemble,
 * and the tests read the resulting code, data and debug blocks word by word; the round trip feeds
 * the disassembler's text back in and compares the two images. Code offsets count from the start
 * of the code block, so the first instruction sits at 4, after the size field.
 */
#include "basic/assembler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "basic/opcodes.h"

namespace basic {
namespace {

// Skips the four bytes of the size field and reads the rest as 16-bit words. The bound i + 1 <
// size leaves out a lone last byte, and a block of four bytes or fewer gives an empty list.
std::vector<WORD> words_of(const std::vector<BYTE>& code) {
    std::vector<WORD> w;
    for (std::size_t i = 4; i + 1 < code.size(); i += 2) w.push_back(get_word(&code[i]));
    return w;
}

TEST(Assembler, ProcedureFrameAndOperands) {
    auto a = assemble(R"(
        .string hello "hi"
        main:               // entry 0 by default
        .line 1
            SAVE FP; ALLOC 2; ENTER
        .line 2
            LDI R0, -1
            LDI R1, hello
            LDI32 R2, 0x12345678
            LDI32 R3, 1.5f
            JNZ R0, done
        .line 4
            STL -2, R0
        done: LEAVE
            RESTORE FP
            RET
    )");
    ASSERT_TRUE(a.ok) << a.error_line << ": " << a.error;
    const std::vector<WORD> expected = {273, 44,     225,    2,      400,      //
                                        26,  0,      0xFFFF, 26,     8,   18,  //
                                        451, 16,     0x5678, 0x1234,           //
                                        451, 24,     0x0000, 0x3FC0,           //
                                        658, 0,      54,                       //
                                        42,  0xFFFE, 0,                        //
                                        408, 281,    44,     8};
    EXPECT_EQ(words_of(a.image.code), expected);
    EXPECT_EQ(get_dword(a.image.code.data()), a.image.code.size());
    EXPECT_EQ(a.labels["done"], 54);
    EXPECT_EQ(entry_code_offset(a.image.data, 0), 4);
    EXPECT_EQ(line_table(a.image.debug), (std::vector<WORD>{4, 14, 0, 48}));
    EXPECT_EQ(get_word(&a.image.data[18]), 2);
    EXPECT_TRUE(check_module(a.image.code, a.image.data, a.image.debug).ok);
}

TEST(Assembler, DoublesDialogsEntriesAndRawWords) {
    auto a = assemble(R"(
        .dialog dlg title 5
        .string title "T"
        .entry 3 other
        .nodebug
        other: LDI64 R1, 2.5; NEWDLG -4, dlg; .word 0x1234
    )");
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_TRUE(a.image.debug.empty());
    // The source has no label main, so entry 0 stays unset and reads as 0, which cannot be an
    // instruction offset.
    EXPECT_EQ(entry_code_offset(a.image.data, 0), 0);
    EXPECT_EQ(entry_code_offset(a.image.data, 3), 4);
    double d = 0;
    // The double follows the size field (4 bytes), the instruction word (2) and the register (2),
    // hence offset 8.
    std::memcpy(&d, &a.image.code[8], 8);
    EXPECT_EQ(d, 2.5);
    const WORD dlg = a.data["dlg"];
    // The size word counts itself: 2 + 2 * 2 = 6. The dialog names title before its .string line,
    // so data names may be used ahead of their definition.
    EXPECT_EQ(get_word(&a.image.data[dlg]), 6);
    EXPECT_EQ(get_word(&a.image.data[dlg + 2]), a.data["title"]);
    EXPECT_EQ(get_word(&a.image.data[dlg + 4]), 5);
    EXPECT_EQ(get_word(&a.image.code[a.image.code.size() - 2]), 0x1234);
}

TEST(Assembler, ErrorsNameTheLine) {
    // A label defined twice is charged to its second definition, an unknown one to the line that
    // uses it. 70000 exceeds 65535, the most a 16-bit operand can hold.
    const std::pair<const char*, int> cases[] = {
        {"main: LDI R0\n", 1},
        {"\nFROB R0\n", 2},
        {"JMP nowhere", 1},
        {"a: END\na: END", 2},
        {".string s \"open", 1},
        {"LDI R0, 1, 2", 1},
        {".line 5\nEND\n.line 3\nEND", 3},
        {".entry 20 main\nmain: END", 1},
        {"LDI R0, 70000", 1},
    };
    for (auto [text, line] : cases) {
        auto a = assemble(text);
        EXPECT_FALSE(a.ok) << text;
        EXPECT_EQ(a.error_line, line) << text << " -> " << a.error;
        EXPECT_FALSE(a.error.empty());
    }
}

TEST(Disassembler, RoundTripsThroughTheAssembler) {
    const char* text = R"(
        main:
        .line 1
            SAVE FP; ALLOC 4; ENTER; ONERROR handler
        .line 2
        top: LDI64 R1, -0.125; LDI32 R2, -5; CALLB 164; JZ R0, top
        .line 3
            ONERROR 2; RESUME 1
        handler: RESUME top
            LEAVE; RESTORE FP; RET
    )";
    auto a = assemble(text);
    ASSERT_TRUE(a.ok) << a.error;
    const std::string dis = disassemble(a.image.code, a.image.data, a.image.debug);
    EXPECT_NE(dis.find("ONERROR L"), std::string::npos) << dis;
    EXPECT_NE(dis.find("LDI64 R1, -0.125"), std::string::npos) << dis;
    auto b = assemble(dis);
    ASSERT_TRUE(b.ok) << b.error << "\n" << dis;
    // The disassembler makes up its own label names, so the code bytes are compared and not the
    // text. -0.125 is exact in binary, so printing it loses nothing.
    EXPECT_EQ(b.image.code, a.image.code);
    EXPECT_EQ(line_table(b.image.debug), line_table(a.image.debug));
    EXPECT_EQ(entry_code_offset(b.image.data, 0), 4);
}

TEST(Disassembler, DamagedCodeComesOutAsWords) {
    std::vector<BYTE> code = {10, 0, 0, 0, 0xF8, 0xFF, 8, 0, 17, 0};  // bad word, RET, JMP cut off
    const std::string dis = disassemble(code);
    EXPECT_NE(dis.find(".word 0xFFF8"), std::string::npos) << dis;
    EXPECT_NE(dis.find("RET"), std::string::npos) << dis;
    EXPECT_NE(dis.find(".word 0x0011"), std::string::npos) << dis;

    // A block of odd length whose size field is missing or too large.
    const std::vector<BYTE> odd = {0x89, 0x01, 0x00, 0x00, 0x2F};
    // The size field reads 0x189 = 393, beyond the five bytes given; the last byte 0x2F is still
    // shown, widened with a zero high byte.
    EXPECT_NE(disassemble(odd).find(".word 0x002F"), std::string::npos);
}

}  // namespace
}  // namespace basic
