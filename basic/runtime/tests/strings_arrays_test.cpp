// Strings through the heap, arrays, dialog blocks and the built-in call frame.
#include "run_fixture.h"
#include "string_values.h"

namespace vekrun::testing {
namespace {

class StringsAndArrays : public RunTest {
  protected:
    // The text of a register's string at the probe, and the heap's live blocks.
    std::vector<std::string> texts;
    std::vector<std::size_t> live;
    void SetUp() override {
        RunTest::SetUp();
        on_probe = [this](tagRUNCONTEXT& ctx) {
            texts.emplace_back(string_text(ctx, run_of(ctx).reg16(basic::REG_T0)));
            live.push_back(run_of(ctx).heap->live_blocks());
        };
    }
};

TEST_F(StringsAndArrays, ConcatenationAndComparison) {
    EXPECT_EQ(run(R"(.string a "ab"; .string b "abc"; .string big "B"; .string small "a"
        main: SAVE FP; ALLOC 4; ENTER
            LDI R1, a; LDI R2, b; SCAT R0, R1, R2; STL -4, R0; CALLB 300
            LDI R3, a; SGT R4, R2, R3; SEQ R1, R3, R3
            LDI R0, big; LDI R3, small; SGE R2, R3, R0
            LDI R0, 0; SDUP R0; CALLB 300
            SFREEL -4; LDI R0, 0; CALLB 300
            LEAVE; RESTORE FP; RET)"),
              0);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "ababc");
    EXPECT_EQ(live[0], 1u);
    EXPECT_EQ(texts[1], "");  // copying the empty string gives handle 0
    EXPECT_EQ(snapshots[1].i(basic::REG_T0), 0);
    EXPECT_EQ(snapshots[1].i(basic::REG_T4), -1);  // "abc" > "ab"
    EXPECT_EQ(snapshots[1].i(basic::REG_T1), -1);  // a = a without reading
    EXPECT_EQ(snapshots[1].i(basic::REG_T2), -1);  // "a" >= "B" by byte value
    EXPECT_EQ(live[2], 0u);                        // SFREEL freed the block
}

TEST_F(StringsAndArrays, StringServices) {
    on_probe = [this](tagRUNCONTEXT& ctx) {
        const WORD empty_block = new_string(ctx, "");
        EXPECT_GE(empty_block, ctx.wConstLimit);
        EXPECT_EQ(concat_strings(ctx, 0, 0), 0);
        const WORD c = concat_strings(ctx, empty_block, 0);
        EXPECT_NE(c, 0);
        EXPECT_NE(c, empty_block);
        EXPECT_EQ(string_text(ctx, c), "");
        const WORD k = concat_strings(ctx, 0, 18);  // a copy of the constant
        EXPECT_EQ(string_text(ctx, k), "xyz");
        EXPECT_EQ(compare_string_values(ctx, 1, k, k), 0);
        EXPECT_EQ(compare_string_values(ctx, 2, k, k), -1);
        EXPECT_EQ(compare_string_values(ctx, 0, 0, empty_block), -1);
        EXPECT_LT(compare_strings("", " "), 0);
        EXPECT_LT(compare_strings("B", "a"), 0);
        EXPECT_LT(compare_strings("ab", "abc"), 0);
        EXPECT_GT(compare_strings("\xE9", "z"), 0);  // unsigned bytes
        EXPECT_EQ(compare_strings("same", "same"), 0);
        free_string_value(ctx, 18);  // constants and 0 are left alone
        free_string_value(ctx, 0);
        for (WORD h : {empty_block, c, k}) free_string_value(ctx, h);
        EXPECT_EQ(run_of(ctx).heap->live_blocks(), 0u);
        // The heap starts 1024 bytes larger than the data block.
        EXPECT_EQ(run_of(ctx).heap->size(), ctx.wConstLimit + 1024u);
    };
    EXPECT_EQ(run(".string s \"xyz\"\nmain: CALLB 300; END"), 0);
    EXPECT_EQ(numbers.size(), 1u);
}

TEST_F(StringsAndArrays, ExhaustedHeapRaises301EvenUnderOnError) {
    // s = "x": DO: s = s & s: LOOP, with ON ERROR GOTO in force.
    EXPECT_EQ(run(R"(.string x "xxxxxxxxxxxxxxxx"
        main:
        .line 1
            SAVE FP; ALLOC 2; ENTER; ONERROR handler; LDI R1, x
        .line 2
        top: SCAT R0, R1, R1; SFREE R1; LDI R1, 0; IADD R1, R0; JMP top
        .line 3
        handler: CALLB 300; RESUME 1)"),
              2);
    EXPECT_TRUE(snapshots.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Error 301 in line 2: Out of memory");
}

TEST_F(StringsAndArrays, ArraysOfTwoDimensions) {
    // DIM a%(1 TO 3, 1 TO 2): the first pair on the stack is the dimension 1 to 3.
    std::vector<WORD> sizes;
    on_probe = [&](tagRUNCONTEXT& ctx) {
        sizes.push_back(
            static_cast<WORD>(run_of(ctx).heap->block_size(run_of(ctx).reg16(basic::REG_T2))));
    };
    EXPECT_EQ(run(R"(main:
        .line 1
            SAVE FP; ALLOC 4; ENTER
            PUSHI 1; PUSHI 2; PUSHI 1; PUSHI 3; NEWARRAY 2, 2; SUBI SP, -8; STL -4, R0
        .line 2
            PUSHI 1; PUSHI 3; LDL R2, -4; AINDEX R1, R2, 2
            LDI R3, 77; ASTORE R2, R1, R3, 2
            PUSHI 1; PUSHI 3; AINDEX R4, R2, 2; LDL R0, -4; ALOAD R0, R4, 2
            CALLB 300
        .line 3
            PUSHI 2; PUSHI 4; AINDEX R4, R2, 2
            END)"),
              3);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(sizes[0], 24);  // 12 header bytes and 12 element bytes
    EXPECT_EQ(snapshots[0].i(basic::REG_T1), 12 + 4);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 77);
    EXPECT_EQ(errors.at(0).text, "Error 2 in line 3: Subscript out of bounds");
    errors.clear();

    EXPECT_EQ(run(R"(main:
        .line 1
            PUSHI 1; PUSHI 5; NEWARRAY 4, 1
        .line 5
            PUSHI 1; PUSHI 1; LDI R1, 0; IADD R1, R0; AINDEX R2, R1, 2)"),
              5);
    EXPECT_EQ(errors.at(0).text,
              "Error 3 in line 5: Dimension mismatch: wrong number of dimensions");
    errors.clear();
    // Too many element bytes for 16-bit arithmetic: 5, trappable.
    EXPECT_EQ(run("main:\n.line 1\nPUSHI 20000; PUSHI 1; NEWARRAY 2, 1"), 1);
    EXPECT_EQ(errors.at(0).text, "Error 5 in line 1: Array too large: out of memory");
}

TEST_F(StringsAndArrays, StringArrayElementsOwnTheirStrings) {
    EXPECT_EQ(run(R"(.string s "text"
        main: SAVE FP; ALLOC 2; ENTER
            PUSHI 0; PUSHI 2; NEWARRAY 2, 1; SUBI SP, -4; LDI R2, 0; IADD R2, R0
            LDI R3, s; SDUP R3; LDI R1, 4; ASTORE R2, R1, R3, 0x8002
            LDI R0, s; CALLB 300
            LDI R3, s; SDUP R3; ASTORE R2, R1, R3, 0x8002
            LDI R0, 0; CALLB 300
            LEAVE; RESTORE FP; RET)"),
              0);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0], 2u);  // the array and one string
    EXPECT_EQ(live[1], 2u);  // storing again freed the string it held
}

TEST_F(StringsAndArrays, DialogBlocksAndTheDataBlock) {
    EXPECT_EQ(run(R"(.string title "Hi"; .dialog dlg title 9
        main: SAVE FP; ALLOC 4; ENTER
            NEWDLG -4, dlg; LDL R1, -4; LDI R3, 5; STBLK R1, 4, R3
            LDI R0, 0; LDBLK R1, 2; LDL R2, -4; LDBLK R2, 4
            LDD R3, dlg; LDI R4, 11; STD dlg, R4; LDD R4, dlg
            CALLB 300
            LEAVE; RESTORE FP; RET)"),
              0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].i(basic::REG_T1), 18);  // the title field: the constant's offset
    EXPECT_EQ(snapshots[0].i(basic::REG_T2), 5);
    EXPECT_EQ(snapshots[0].i(basic::REG_T3), 6);  // the template's size word
    EXPECT_EQ(snapshots[0].i(basic::REG_T4), 11);
}

TEST_F(StringsAndArrays, BuiltinCallFrame) {
    // A host routine reads its two arguments through the frame and writes the
    // first one back; the count word gives the number of arguments.
    std::vector<DWORD> seen;
    on_probe = [&](tagRUNCONTEXT& ctx) {
        if (numbers.back() != 300) return;
        seen.push_back(param_get_dword(ctx, -1));
        seen.push_back(param_get_word(ctx, 0));
        seen.push_back(param_get_dword(ctx, 1));
        param_set_word(ctx, 0, 99);
        param_set_word(ctx, -1, 5);  // changes nothing
    };
    EXPECT_EQ(run(R"(main: SAVE FP; ALLOC 2; ENTER
            SAVE GP; SUBI SP, 6; STGI -2, 11; STGI32 -6, 100000
            LEAG R0, -6; PUSH R0; LEAG R0, -2; PUSH R0; PUSHI 2; CALLB 300
            LDG R1, -2; RESTORE GP; CALLB 301
            LEAVE; RESTORE FP; RET)"),
              0);
    EXPECT_EQ(seen, (std::vector<DWORD>{2, 11, 100000}));
    EXPECT_EQ(numbers, (std::vector<WORD>{300, 301}));
    EXPECT_EQ(snapshots[1].i(basic::REG_T1), 99);
}

TEST_F(StringsAndArrays, StringParametersLockByIndex) {
    std::vector<std::string> seen;
    std::vector<WORD> lengths;
    on_probe = [&](tagRUNCONTEXT& ctx) {
        for (int i = 0; i < 2; ++i) {
            const char* text = lock_string_param(ctx, i);
            seen.emplace_back(text);
            lengths.push_back(string_length_of_text(text));
        }
        unlock_string_params({0, 1});
    };
    EXPECT_EQ(run(R"(.string s "abc"
        main: SAVE FP; ALLOC 2; ENTER
            SAVE GP; SUBI SP, 4; LDI R0, s; STG -2, R0; STGI -4, 0
            LEAG R0, -4; PUSH R0; LEAG R0, -2; PUSH R0; PUSHI 2; CALLB 300; RESTORE GP
            LEAVE; RESTORE FP; RET)"),
              0);
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", ""}));
    EXPECT_EQ(lengths, (std::vector<WORD>{3, 0}));
}

}  // namespace
}  // namespace vekrun::testing
