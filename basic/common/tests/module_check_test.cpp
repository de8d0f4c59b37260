/*
 * Tests check_module, which decides whether a module's code, data and debug blocks are consistent.
 * Modules are assembled from short sources; one well-formed module must pass, and a table of
 * faulty ones must each be refused with a reason. Some faults are written in the source, others
 * are patched into the finished blocks.
 */
#include <gtest/gtest.h>

#include "basic/assembler.h"
#include "basic/module.h"

namespace basic {
namespace {

ModuleImage image_of(const char* text) {
    auto a = assemble(text);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void; after a failure
    // the image is still handed back and the test goes on.
    EXPECT_TRUE(a.ok) << a.error;
    return a.image;
}

ModuleCheck check(const ModuleImage& m) {
    return check_module(m.code, m.data, m.debug);
}

TEST(ModuleCheck, AcceptsAWellFormedModule) {
    // The numbers given to ONERROR and RESUME here are accepted although they are below 4, where
    // no instruction can start; other numbers have to name an instruction.
    auto m = image_of(R"(.string s "x"
        main: .line 1
        SAVE FP; ALLOC 2; ENTER; LDI R0, s; CALLDLL 0, s, s; ONERROR 0; ONERROR 2
        LDI64 SP, 1.0; ALOAD R1, R2, 8; ASTORE R1, R2, R3, 0x8002
        RESUME 0; RESUME 1; JMP main; LEAVE; RESTORE FP; RET)");
    auto c = check(m);
    EXPECT_TRUE(c.ok) << c.problem;
    // starts is indexed by byte offset: 4 is the first instruction, 5 lies inside its word.
    EXPECT_TRUE(c.starts[4]);
    EXPECT_FALSE(c.starts[5]);
    EXPECT_EQ(c.code_end, m.code.size());
}

TEST(ModuleCheck, RefusesDamagedModules) {
    struct Case {
        const char* name;
        // The source must assemble even when it holds the fault, since image_of expects success;
        // the fault is left for check_module to find.
        const char* text;
        // Changes the finished blocks in place; null when the source alone is faulty. The lambdas
        // capture nothing, so they convert to a plain function pointer.
        void (*damage)(ModuleImage&);
    };
    // An instruction word is operation * 8 + operand words: 0x03C8 = 121 * 8 + 0 and 0x001A = 3 *
    // 8 + 2. LDI R0, 1 fills bytes 4 to 9, so JMP 6 lands on an operand. With no strings the data
    // block has 58 bytes (18 of head, 40 of entry table), so a word at 57 would run one byte past
    // its end.
    const Case cases[] = {
        {"code size beyond block", "main: END",
         [](ModuleImage& m) { put_dword(m.code.data(), 100); }},
        {"code size below header", "main: END",
         [](ModuleImage& m) { put_dword(m.code.data(), 2); }},
        {"code block cut", "main: END", [](ModuleImage& m) { m.code.resize(3); }},
        {"operands cut off", "main: LDI R0, 1",
         [](ModuleImage& m) {
             m.code.resize(m.code.size() - 2);
             // The size field is lowered with the block; otherwise the size mismatch would be a
             // fault of its own and the missing operand might go untested.
             put_dword(m.code.data(), static_cast<DWORD>(m.code.size()));
         }},
        {"breakpoint word", ".word 0", nullptr},
        {"unknown operation", ".word 0x03C8", nullptr},       // operation 121
        {"wrong operand count", ".word 0x001A, 0", nullptr},  // LDI with one operand
        {"bad register", "LDI 3, 1", nullptr},
        {"register too narrow", "LDI64 GP, 1.0", nullptr},
        {"long in GP", "LADD GP, R0", nullptr},
        {"element wider than a register", "ALOAD R0, R1, 16", nullptr},
        {"jump into an operand", "main: LDI R0, 1; JMP 6", nullptr},
        {"call past the end", "main: CALL 400", nullptr},
        {"handler not an instruction", "main: ONERROR 5; END", nullptr},
        {"resume label not an instruction", "main: RESUME 3; END", nullptr},
        {"string operand outside data", "main: CALLDLL 0, 2000, 2000", nullptr},
        {"dialog template bad size", ".words w 3\nmain: NEWDLG -2, w", nullptr},
        {"data word outside block", "main: LDD R0, 57", nullptr},
        {"entry not an instruction", ".entry 1 7\nmain: LDI R0, 1", nullptr},
        {"entry table outside data", "main: END",
         [](ModuleImage& m) { put_word(&m.data[16], 30); }},
        {"entry table odd", "main: END", [](ModuleImage& m) { put_word(&m.data[16], 17); }},
        {"data block short", "main: END", [](ModuleImage& m) { m.data.resize(40); }},
        {"line table offset outside", "main: END",
         [](ModuleImage& m) { put_dword(m.debug.data(), 90); }},
        {"line table size", "main: END", [](ModuleImage& m) { put_word(&m.debug[6], 40); }},
        {"line start not an instruction", ".line 1\nmain: LDI R0, 1",
         [](ModuleImage& m) { put_word(&m.debug[8], 6); }},
        {"debug block short", "main: END", [](ModuleImage& m) { m.debug.resize(4); }},
        {"procedure record into line table", "main: END",
         [](ModuleImage& m) { put_word(&m.debug[4], 1); }},
    };
    for (const Case& c : cases) {
        // Assembled afresh for each case, so one case's damage does not reach the next.
        ModuleImage m = image_of(c.text);
        if (c.damage) c.damage(m);
        auto result = check(m);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.problem.empty()) << c.name;
    }
}

}  // namespace
}  // namespace basic
