// doevents through hand-assembled modules: the waiting messages are
// dispatched, a stop request ends the pumping, WM_QUIT stops the run.
#include "run_fixture.h"
#include "running_programs.h"

namespace vekrun::testing {
namespace {

using DoEvents = RunTest;

TEST_F(DoEvents, DispatchesEveryWaitingMessage) {
    std::vector<UINT> seen;
    desk.on_dispatch = [&](const PumpMessage& m) { seen.push_back(m.message); };
    // The pump runs after the first instruction; the messages are queued
    // by the probe later, so only doevents can take them.
    on_probe = [&](tagRUNCONTEXT&) {
        for (UINT m : {0x401u, 0x402u, 0x403u}) desk.queue.push_back({0x20, m, 0, 0});
    };
    EXPECT_EQ(run("main: LDI R0, 0; PUSHI 0; CALLB 300; PUSHI 0; CALLB 182; END"), 0);
    EXPECT_EQ(seen, (std::vector<UINT>{0x401, 0x402, 0x403}));
    EXPECT_TRUE(desk.queue.empty());
}

TEST_F(DoEvents, AStopRequestEndsThePumping) {
    std::vector<UINT> seen;
    desk.on_dispatch = [&](const PumpMessage& m) {
        seen.push_back(m.message);
        if (m.message == 0x402) abort_task(7);
    };
    on_probe = [&](tagRUNCONTEXT&) {
        for (UINT m : {0x401u, 0x402u, 0x403u}) desk.queue.push_back({0x20, m, 0, 0});
    };
    EXPECT_EQ(run("main: PUSHI 0; CALLB 300; PUSHI 0; CALLB 182; PUSHI 0; CALLB 301; END"), 0);
    EXPECT_EQ(seen, (std::vector<UINT>{0x401, 0x402}));
    EXPECT_EQ(numbers, (std::vector<WORD>{300}));  // the run stopped after doevents
}

TEST_F(DoEvents, WmQuitStopsTheRunAndReachesTheHost) {
    on_probe = [&](tagRUNCONTEXT&) { desk.queue.push_back({0, kWM_QUIT, 3, 0}); };
    EXPECT_EQ(run("main: PUSHI 0; CALLB 300; PUSHI 0; CALLB 182; PUSHI 0; CALLB 301; END"), 0);
    EXPECT_EQ(numbers, (std::vector<WORD>{300}));
    EXPECT_EQ(desk.quits, (std::vector<int>{3}));
}

}  // namespace
}  // namespace vekrun::testing
