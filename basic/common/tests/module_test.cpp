/*
 * Tests the builders and readers of a module's blocks: layout of the data block, layout of the
 * debug block, the search from code offset to source line, and a trip of all three blocks through
 * global memory. Expected offsets are written out as numbers, so a change of format fails here.
 */
#include "basic/module.h"

#include <gtest/gtest.h>

#include "basic/assembler.h"
#include "win/kernel.h"

namespace basic {
namespace {

// Content starts at 18, after a head whose word at 16 locates the entry table. Items are padded to
// even length, so "ab" takes 6 bytes and the dialog lands on 30; its three words end at 36, where
// the table of 20 entries of 2 bytes follows.
TEST(ModuleBlocks, DataBlockLayout) {
    DataBlockBuilder b;
    const WORD s = b.add_string("abc");  // 2 + 3 + 1 = 6 bytes
    const WORD t = b.add_string("ab");   // 5 bytes, one padding byte
    const WORD d = b.add_dialog(std::vector<WORD>{s, 7});
    b.set_entry(0, 4);
    b.set_entry(19, 8);
    auto data = b.finish();
    EXPECT_EQ(s, 18);
    EXPECT_EQ(t, 24);
    EXPECT_EQ(d, 30);
    EXPECT_EQ(get_word(&data[d]), 6);
    EXPECT_EQ(get_word(&data[16]), 36);
    EXPECT_EQ(data.size(), 36u + 40u);
    EXPECT_EQ(data[18 + 2 + 3], 0);
    EXPECT_EQ(entry_code_offset(data, 0), 4);
    EXPECT_EQ(entry_code_offset(data, 19), 8);
    // Entries run from 0 to 19; outside that range there is no value, which differs from an unset
    // entry's 0.
    EXPECT_FALSE(entry_code_offset(data, 20));
    EXPECT_FALSE(entry_code_offset(data, -1));

    DataBlockBuilder empty;
    EXPECT_EQ(empty.finish().size(), kMinDataBlockSize);
}

TEST(ModuleBlocks, DebugBlockWithoutProceduresIsHeadThenLineTable) {
    const WORD lines[] = {4, 0, 10};
    auto debug = build_debug_block({}, lines);
    ASSERT_EQ(debug.size(), 6u + 8u);
    EXPECT_EQ(get_dword(debug.data()), 6u);
    EXPECT_EQ(get_word(&debug[4]), 0);
    // The line table's size word counts itself: 2 + 3 * 2 = 8.
    EXPECT_EQ(get_word(&debug[6]), 8);
    EXPECT_EQ(line_table(debug), (std::vector<WORD>{4, 0, 10}));

    ProcDebug proc{4, 20, {{-2, 1, "i%"}, {4, 3, "s$"}}};
    auto with_proc = build_debug_block(std::span<const ProcDebug>(&proc, 1), lines);
    EXPECT_EQ(get_word(&with_proc[4]), 1);
    // The procedure record starts at 6 and keeps its own size at + 4: 8 bytes of head and 7 for
    // each of the two variables. The line table moves behind it.
    EXPECT_EQ(get_word(&with_proc[6 + 4]), 8 + 7 + 7);
    EXPECT_EQ(line_table(with_proc), (std::vector<WORD>{4, 0, 10}));
}

TEST(ModuleBlocks, LineOfOffsetSkipsEmptyLines) {
    const std::vector<WORD> lines = {0, 4, 0, 0, 20, 30};
    EXPECT_EQ(line_of_offset(lines, 2), 0);
    EXPECT_EQ(line_of_offset(lines, 4), 2);
    EXPECT_EQ(line_of_offset(lines, 19), 2);
    EXPECT_EQ(line_of_offset(lines, 20), 5);
    EXPECT_EQ(line_of_offset(lines, 100), 6);
    EXPECT_EQ(line_of_offset({}, 100), 0);
}

TEST(ModuleBlocks, WriteAndReadBackThroughGlobalMemory) {
    auto a = assemble("main: SAVE FP; ALLOC 2; ENTER; LEAVE; RESTORE FP; RET");
    ASSERT_TRUE(a.ok) << a.error;
    // The count is taken before writing and compared after free_module, so a block left allocated
    // by write_module or read_module fails the test.
    const auto before = win::diag::live_global_blocks().size();
    tagMODULEREC m = write_module(a.image);
    ASSERT_NE(m.hCode, 0);
    ASSERT_NE(m.hData, 0);
    ASSERT_NE(m.hDebug, 0);
    auto back = read_module(m);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->code, a.image.code);
    EXPECT_EQ(back->data, a.image.data);
    EXPECT_EQ(back->debug, a.image.debug);
    free_module(m);
    EXPECT_EQ(win::diag::live_global_blocks().size(), before);
    EXPECT_FALSE(read_module(tagMODULEREC{}));
}

}  // namespace
}  // namespace basic
