// Breakpoints patched into the engine's loaded code, the table, and the stop
// decision for Go, Trace Into and Step Over over real runs of the engine.
#include <gtest/gtest.h>

#include "debugger_fixture.h"

namespace {

using namespace hlv;
using hlvtest::decide;
using hlvtest::stopped_at;

// Checks breakpoints at three levels: the bytes patched into loaded code, the records in the
// table, and the stops a user would see during a run. Tests of the first two set and clear
// breakpoints without running anything. The others install a stop callback before the run; it
// calls decide(), which reads the stop and answers whether to show it, and notes the place as
// NAME:line. The stepping tests also choose the next run mode inside that callback, so each
// visible stop determines where the following one falls.
constexpr char kLoop[] =
    "PROCEDURE LOOP\n"  // 0
    "X = 0\n"           // 1
    "FOR I = 1 TO 5\n"  // 2
    "X = X + I\n"       // 3
    "NEXT I\n"          // 4
    "RETURN X";         // 5

constexpr char kSub[] =
    "PROCEDURE SUB(A)\n"  // 0
    "B = A + 1\n"         // 1
    "RETURN B";           // 2
constexpr char kMain[] =
    "PROCEDURE MAIN\n"  // 0
    "X = 1\n"           // 1
    "Y = SUB(X)\n"      // 2
    "Z = Y + 1\n"       // 3
    "RETURN Z";         // 4

// Lines count from 0 at the PROCEDURE line, and names go with an explicit length. Both helpers
// read the engine's state before they touch the table; set() gives 1 when the breakpoint is
// accepted and 0 when it is refused.
class Breakpoints : public hlvtest::DebuggerTest {
  protected:
    // Sets a breakpoint outside a stop, as the frame does while the engine runs.
    int set(const char* name, win::WORD line, win::WORD enabled = 1, win::WORD pass = 0) {
        ReadStopState();
        return SetLineBreakpoint(name, static_cast<win::WORD>(std::strlen(name)), line, enabled,
                                 pass);
    }
    int clear(const char* name, win::WORD line) {
        ReadStopState();
        return ClearLineBreakpoint(name, static_cast<win::WORD>(std::strlen(name)), line);
    }
};

TEST_F(Breakpoints, PatchTheLineOpcodeAndMarkTheProgramUntilTheLastIsCleared) {
    eng().procedure("LOOP", kLoop);
    ASSERT_EQ(set("LOOP", 3), 1);
    ASSERT_EQ(set("LOOP", 1), 1);
    std::size_t length = 0;
    // Points into the engine's own code rather than a copy, so the checks after each clear() see
    // the restored bytes without fetching the code again.
    std::uint8_t* code = code_of("LOOP", length);
    const auto map = line_map("LOOP");
    EXPECT_EQ(code[map[3]], OP_BREAKPOINT);
    EXPECT_EQ(code[map[1]], OP_BREAKPOINT);
    EXPECT_EQ(code[map[2]], OP_LINE);
    // The high bit of the first code byte is the program's mark; the line map turns a line into
    // the offset of its opcode.
    EXPECT_TRUE(code[0] & 0x80);
    EXPECT_EQ(BreakpointCount(), 2);

    // Clearing one of two keeps the mark; clearing the last frees the slot.
    EXPECT_EQ(clear("LOOP", 3), 1);
    EXPECT_EQ(code[map[3]], OP_LINE);
    EXPECT_TRUE(code[0] & 0x80);
    EXPECT_EQ(clear("LOOP", 1), 1);
    EXPECT_EQ(code[map[1]], OP_LINE);
    EXPECT_FALSE(code[0] & 0x80);
    EXPECT_EQ(BreakpointSlot(0).name, nullptr);
    EXPECT_EQ(BreakpointCount(), 0);
}

TEST_F(Breakpoints, LinesWithoutCodeAndBeyondTheMapAreRefused) {
    eng().procedure("LOOP", kLoop);
    std::size_t length = 0;
    const std::uint8_t* code = code_of("LOOP", length);
    // A copy of the bytes, since the live code would compare equal to itself even if a refused
    // breakpoint had patched it.
    const std::vector<std::uint8_t> before(code, code + length);
    EXPECT_EQ(set("LOOP", 0), 0);    // PROCEDURE has no code (entry 0xFFFF)
    EXPECT_EQ(set("LOOP", 6), 0);    // beyond the map
    EXPECT_EQ(set("NOSUCH", 1), 0);  // no line map
    EXPECT_EQ(std::vector<std::uint8_t>(code, code + length), before);
    EXPECT_EQ(BreakpointCount(), 0);
}

TEST_F(Breakpoints, AnEleventhProcedureIsRefusedAndItsPatchUndone) {
    for (int i = 1; i <= 11; ++i) eng().procedure("P" + std::to_string(i), "X = 1\nRETURN X");
    // Ten procedures fill the table. The eleventh must leave neither a breakpoint opcode nor the
    // mark in its code, as no record would exist to clear them by.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(set(("P" + std::to_string(i)).c_str(), 1), 1);
    EXPECT_EQ(set("P11", 1), 0);
    std::size_t length = 0;
    const std::uint8_t* code = code_of("P11", length);
    EXPECT_EQ(code[line_map("P11")[1]], OP_LINE);
    EXPECT_FALSE(code[0] & 0x80);
    // The table lists in slot order.
    EXPECT_EQ(std::string(BreakpointSlot(NthBreakpoint(10)->slot).name), "P10");
    EXPECT_EQ(NthBreakpoint(11), nullptr);
}

TEST_F(Breakpoints, SettingAgainChangesOnlyTheFlagAndPassCount) {
    eng().procedure("LOOP", kLoop);
    ASSERT_EQ(set("LOOP", 3, 1, 0), 1);
    ASSERT_EQ(set("LOOP", 3, 0, 7), 1);
    EXPECT_EQ(BreakpointCount(), 1);
    const tagBPNODEREC* n = NthBreakpoint(1);
    EXPECT_EQ(n->enabled, 0);
    EXPECT_EQ(n->pass, 7);
}

TEST_F(Breakpoints, PassCountLetsHitsThroughThenStopsAtEveryLaterHit) {
    eng().procedure("LOOP", kLoop);
    ASSERT_EQ(set("LOOP", 3, 1, 3), 1);
    std::vector<std::string> stops;
    on_stop([&] {
        if (decide()) stops.push_back(stopped_at());
        return 0;
    });
    EXPECT_EQ(run("RUN LOOP"), std::vector<std::string>{"15"});
    EXPECT_EQ(stops, (std::vector<std::string>{"LOOP:3", "LOOP:3"}));
}

TEST_F(Breakpoints, ADisabledBreakpointNeverStopsAndKeepsItsPassCount) {
    eng().procedure("LOOP", kLoop);
    ASSERT_EQ(set("LOOP", 3, 0, 2), 1);
    int stops = 0;
    on_stop([&] {
        // All five hits come through here, yet none may stop or use up the count, which is still 2
        // afterwards.
        stops += decide();
        return 0;
    });
    EXPECT_EQ(run("RUN LOOP"), std::vector<std::string>{"15"});
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(NthBreakpoint(1)->pass, 2);
}

// At each stop the user sees, the test picks the next run command as the
// frame would carry it out.
class Stepping : public Breakpoints {
  protected:
    std::vector<std::string> stops;
    // Runs only after a visible stop. The depth and level remembered here are what the next
    // decision is measured against, so stops that decide() turns down must not reach it.
    void step(win::WORD mode) {
        g_dbg.nRunMode = mode;
        if (mode == RUN_STEP) ControlStepOver();
        if (mode == RUN_TRACE) ControlTrace();
        RememberStepDepth();
        RememberStepLevel();
    }
    void run_with(win::WORD mode) {
        on_stop([this, mode] {
            if (decide()) {
                stops.push_back(stopped_at());
                step(mode);
            }
            return 0;
        });
        // SUB(1) gives 2 and Z is 3, so stepping must not alter the result.
        EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    }
};

TEST_F(Stepping, StepOverStaysInTheProcedureAndPassesBreakpointsInTheCallee) {
    eng().procedure("SUB", kSub).procedure("MAIN", kMain);
    ASSERT_EQ(set("MAIN", 2), 1);
    // This breakpoint is hit while MAIN steps over its call, and must not appear among the stops.
    ASSERT_EQ(set("SUB", 1), 1);
    run_with(RUN_STEP);
    EXPECT_EQ(stops, (std::vector<std::string>{"MAIN:2", "MAIN:3", "MAIN:4"}));
}

TEST_F(Stepping, TraceIntoFollowsTheCallAndComesBack) {
    eng().procedure("SUB", kSub).procedure("MAIN", kMain);
    ASSERT_EQ(set("MAIN", 2), 1);
    run_with(RUN_TRACE);
    EXPECT_EQ(stops, (std::vector<std::string>{"MAIN:2", "SUB:1", "SUB:2", "MAIN:3", "MAIN:4"}));
}

TEST_F(Stepping, StepOverInTheCalleeStopsInTheCallerAfterTheReturn) {
    eng().procedure("SUB", kSub).procedure("MAIN", kMain);
    // The run starts in Go mode, so the first stop is this breakpoint; stepping past RETURN B then
    // lands on MAIN:3, the line after the call.
    ASSERT_EQ(set("SUB", 1), 1);
    run_with(RUN_STEP);
    EXPECT_EQ(stops, (std::vector<std::string>{"SUB:1", "SUB:2", "MAIN:3", "MAIN:4"}));
}

TEST_F(Stepping, GoStopsOnlyAtBreakpointsAndErrorsAlwaysStop) {
    eng().procedure("SUB", kSub).procedure("MAIN", kMain);
    ASSERT_EQ(set("SUB", 2), 1);
    run_with(RUN_GO);
    EXPECT_EQ(stops, std::vector<std::string>{"SUB:2"});
    // A runtime error stop is shown whatever the mode.
    g_dbg.nRunMode = RUN_STEP;
    g_dbg.wStatus = STOP_ERROR;
    EXPECT_EQ(ShouldStop(), 1);
}

}  // namespace
