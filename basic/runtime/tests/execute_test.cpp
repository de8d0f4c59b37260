// The run entry: results, entries, arguments, refused modules.
#include "run_fixture.h"
#include "run_resources.h"
#include "running_programs.h"
#include "string_values.h"

namespace vekrun::testing {
namespace {

// The smallest main that sets up and takes down its frame. Nothing in it can fail by itself, so a
// result of -1 must come from the request.
constexpr const char* kEmptyMain = "main: SAVE FP; ALLOC 2; ENTER; LEAVE; RESTORE FP; RET";

class Execute : public RunTest {};

TEST_F(Execute, ResultsOfTheEntry) {
    EXPECT_EQ(run(kEmptyMain), 0);
    EXPECT_TRUE(errors.empty());

    // No data block: 0 and nothing runs; an entry without code: -1.
    auto m = module(".entry 2 sub\nsub: CALLB 300; END");
    tagRUNREQUEST r = request(m);
    r.module.hData = 0;
    EXPECT_EQ(execute(r), 0);
    // Builds the request afresh, which also brings back the data block handle cleared above.
    r = request(m);
    EXPECT_EQ(execute(r), -1);  // entry 0 has no code
    r.iEntry = 20;
    EXPECT_EQ(execute(r), -1);  // past the table
    // As a signed 16-bit number this is -1, so a bounds check on a signed index could let it
    // through.
    r.iEntry = 0xFFFF;
    EXPECT_EQ(execute(r), -1);
    EXPECT_TRUE(snapshots.empty());
    r.iEntry = 2;
    // The same module runs once its entry has code, which shows that the refusals above were due
    // to the entry alone.
    EXPECT_EQ(execute(r), 0);
    EXPECT_EQ(snapshots.size(), 1u);

    EXPECT_EQ(is_handler(m, 2), 1);
    EXPECT_EQ(is_handler(m, 0), 0);
    EXPECT_EQ(is_handler(m, 20), 0);
    EXPECT_EQ(is_handler(m, -1), 0);
    EXPECT_EQ(is_handler(basic::tagMODULEREC{}, 2), 0);
    EXPECT_EQ(running_count(), 0);
}

TEST_F(Execute, TheFirstParameterReceivesTheLastArgument) {
    HGLOBAL text = win::GlobalAlloc(win::GHND, 16);
    std::memcpy(win::GlobalLock(text), "hello", 6);
    win::GlobalUnlock(text);
    // GHND clears the memory, so the block already holds an empty string.
    HGLOBAL empty = win::GlobalAlloc(win::GHND, 4);

    std::string seen_first, seen_second;
    on_probe = [&](tagRUNCONTEXT& ctx) {
        // The register holds only a handle into the run's own string heap, so the text has to be
        // fetched while the run is alive.
        seen_first = std::string(string_text(ctx, run_of(ctx).reg16(basic::REG_T1)));
    };
    RunArgs args;
    // The last argument lies nearest to the frame, at FP + 4, and earlier ones follow at + 6 and +
    // 8. Each slot is a 2-byte reference, hence the LDL and LDIND pairs in the program. The
    // argument added by other takes no slot: the integer comes directly after the long.
    args.integer(-12).other(9).long_value(70000).string(text);
    EXPECT_EQ(run(R"(main: SAVE FP; ALLOC 2; ENTER
        LDL R0, 4; LDIND R1, R0      // parameter 1: the string (last argument)
        LDL R0, 6; LDIND32 R2, R0    // parameter 2: the long
        LDL R0, 8; LDIND R3, R0      // parameter 3: the integer
        CALLB 300
        LEAVE; RESTORE FP; RET)",
                  &args),
              0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(seen_first, "hello");
    EXPECT_GE(static_cast<WORD>(snapshots[0].i(basic::REG_T1)), 58);  // a heap block
    EXPECT_EQ(snapshots[0].l(basic::REG_T2), 70000);
    EXPECT_EQ(snapshots[0].i(basic::REG_T3), -12);

    // Handle 0 and an empty text arrive as handle 0.
    RunArgs two;
    two.string(0).string(empty);
    EXPECT_EQ(run(R"(main: SAVE FP; ALLOC 2; ENTER
        LDL R0, 4; LDIND R1, R0; LDL R0, 6; LDIND R2, R0; CALLB 300
        LEAVE; RESTORE FP; RET)",
                  &two),
              0);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[1].i(basic::REG_T1), 0);
    EXPECT_EQ(snapshots[1].i(basic::REG_T2), 0);

    // Arguments that do not fit the stack: -1, nothing runs.
    RunArgs many;
    // 250 doubles need 2000 bytes for their values and 500 more for the references, which is more
    // than the stack holds.
    for (int i = 0; i < 250; ++i) many.double_value(i);
    EXPECT_EQ(run(kEmptyMain, &many), -1);
    win::GlobalFree(text);
    win::GlobalFree(empty);
}

TEST_F(Execute, RefusesBadModulesBeforeTheyRun) {
    struct Case {
        const char* name;
        const char* text;
        // Applied to the assembled image, for faults that the assembler would not produce from
        // source text. Null means that the text alone is enough.
        void (*damage)(basic::ModuleImage&);
    };
    // Each program starts with a probe, so a module that was started before its fault was noticed
    // would leave a snapshot.
    const Case cases[] = {
        {"truncated code", "main: CALLB 300; LDI R0, 1; END",
         [](basic::ModuleImage& m) { m.code.resize(m.code.size() - 4); }},
        {"register out of range", "main: CALLB 300; LDI 50, 1; END", nullptr},
        {"jump past the code", "main: CALLB 300; JMP 2000", nullptr},
        {"entry into an operand", "main: CALLB 300; END",
         [](basic::ModuleImage& m) { basic::put_word(&m.data[basic::get_word(&m.data[16])], 6); }},
        {"line table cut", ".line 1\nmain: CALLB 300; END",
         [](basic::ModuleImage& m) { m.debug.resize(7); }},
    };
    for (const Case& c : cases) {
        auto a = basic::assemble(c.text);
        ASSERT_TRUE(a.ok) << a.error;
        if (c.damage) c.damage(a.image);
        errors.clear();
        EXPECT_EQ(execute(request(module(a.image))), -1) << c.name;
        EXPECT_TRUE(snapshots.empty()) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        // The line is 0 because the module is refused before any of its lines has run.
        EXPECT_EQ(errors[0].text, "Error 1 in line 0: A FATAL internal error has occurred");
        EXPECT_EQ(errors[0].owner, 0x55);
        EXPECT_FALSE(last_refusal().empty()) << c.name;
    }
}

TEST_F(Execute, CommandTextOnlyWithALongEnoughRequest) {
    static const char* command = "ARGS";
    std::vector<const char*> seen;
    on_probe = [&](tagRUNCONTEXT& ctx) {
        seen.push_back(ctx.pRunRes->dwUser1);
        EXPECT_EQ(ctx.pRunRes->wTaskKey, 7);
        EXPECT_EQ(ctx.pRunRes->dwDdeTimeout, 10000u);
    };
    tagRUNREQUEST r = request(module("main: CALLB 300; END"));
    r.dwUser1 = command;
    // The command text counts only if the stated size covers its field: with 40 the program sees
    // null, with 44 the pointer.
    r.cbSize = 40;
    EXPECT_EQ(execute(r), 0);
    r.cbSize = 44;
    EXPECT_EQ(execute(r), 0);
    // Compares pointers, not characters, so the run must hand on the caller's own pointer.
    EXPECT_EQ(seen, (std::vector<const char*>{nullptr, command}));
}

}  // namespace
}  // namespace vekrun::testing
