// The message pump of a run: when it runs, stop requests, WM_QUIT, ABORTTASK,
// nested runs from a window procedure, and built-in numbers nobody serves.
#include <array>

#include "interpreter.h"
#include "run_fixture.h"
#include "running_programs.h"

namespace vekrun::testing {
namespace {

class Pump : public RunTest {
  protected:
    void TearDown() override {
        set_instruction_budget(0);
        RunTest::TearDown();
    }
    tagRUNCONTEXT* running = nullptr;
};

TEST_F(Pump, RunsAfterTheFirstInstructionAndEveryTwentieth) {
    // CALLB 300 notes the context; then 99 counted instructions adding 1 to R1.
    std::string text = "main: CALLB 300\n";
    for (int i = 0; i < 99; ++i) text += "ADDI R1, 1\n";
    text += "END";
    on_probe = [this](tagRUNCONTEXT& ctx) { running = &ctx; };
    std::vector<int> at;
    desk.on_peek = [&] {
        at.push_back(running ? static_cast<std::int16_t>(run_of(*running).reg16(basic::REG_T1))
                             : -1);
    };
    EXPECT_EQ(run(text), 0);
    EXPECT_EQ(at, (std::vector<int>{0, 20, 40, 60, 80, 99}));
}

TEST_F(Pump, TakenForwardTransfersDoNotCount) {
    // Ten counted instructions, with a taken forward jump between each.
    std::string text = "main:\n";
    for (int i = 0; i < 21; ++i)
        text += "ADDI R1, 1; JMP l" + std::to_string(i) + "\nl" + std::to_string(i) + ":\n";
    text += "END";
    EXPECT_EQ(run(text), 0);
    EXPECT_EQ(desk.peeks, 2);  // after instruction 1 and after the 21st counted one
}

TEST_F(Pump, CallsAndReturnsDoNotCount) {
    // 20 counted additions around calls of a procedure placed before main:
    // its return goes back up the code, and still does not count.
    std::string text = "sub: ADDI R1, 1; RET\nmain: CALLB 300\n";
    for (int i = 0; i < 10; ++i) text += "CALL sub; ADDI R1, 1\n";
    on_probe = [this](tagRUNCONTEXT& ctx) { running = &ctx; };
    std::vector<int> at;
    desk.on_peek = [&] {
        at.push_back(static_cast<std::int16_t>(run_of(*running).reg16(basic::REG_T1)));
    };
    EXPECT_EQ(run(text + "END"), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(at, (std::vector<int>{0, 20}));  // after the CALLB and after the 20th addition
}

TEST_F(Pump, AnErrorLoopThroughResumeStillPumps) {
    set_instruction_budget(1000000);
    int peeks = 0;
    desk.on_peek = [&] {
        if (++peeks == 3) abort_task(7);
    };
    EXPECT_EQ(run("main:\n.line 1\nONERROR h\n.line 2\nfail: IDIV R0, R0\n.line 3\nh: RESUME fail"),
              0);
    EXPECT_EQ(peeks, 3);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Pump, WmQuitStopsTheRunQuietlyAndReachesTheHost) {
    desk.queue.push_back({0x10, 0x0111, 1, 0});
    desk.queue.push_back({0, kWM_QUIT, 3, 0});
    desk.queue.push_back({0x10, 0x0111, 2, 0});
    std::vector<WORD> dispatched;
    desk.on_dispatch = [&](const PumpMessage& m) { dispatched.push_back(m.wParam); };
    EXPECT_EQ(run("main:\n.line 1\nLDI R0, 1; CALLB 300; END"), 0);
    EXPECT_TRUE(snapshots.empty());  // stopped after the first instruction
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(dispatched, (std::vector<WORD>{1}));
    EXPECT_EQ(desk.quits, (std::vector<int>{3}));  // posted again for the host's loop
    EXPECT_EQ(desk.queue.size(), 1u);              // the message after the quit stays
}

TEST_F(Pump, AbortTaskStopsALoopMadeOnlyOfJumps) {
    set_instruction_budget(1000000);  // the test cannot hang if stopping fails
    int peeks = 0;
    desk.on_peek = [&] {
        if (++peeks == 3) abort_task(7);
    };
    EXPECT_EQ(run("main:\n.line 1\nLDI R0, 1\nloop: JMP loop"), 0);
    EXPECT_EQ(peeks, 3);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(desk.broadcasts.size(), 1u);
    EXPECT_EQ(desk.broadcasts[0].message, 0xC123u);  // "NBABORT" to the top-level windows
    EXPECT_EQ(desk.broadcasts[0].wParam, 7);
    EXPECT_EQ(desk.broadcasts[0].lParam, 0);
    EXPECT_EQ(running_count(), 0);
}

TEST_F(Pump, NestedRunFromAWindowProcedure) {
    // The outer run's pump dispatches a message whose window procedure runs
    // another module to its end; the outer run then goes on.
    auto inner = module("main: LDI R0, 2; CALLB 300; END");
    std::vector<int> inner_results;
    desk.queue.push_back({0x20, 0x0400, 0, 0});
    desk.on_dispatch = [&](const PumpMessage&) {
        EXPECT_EQ(running_count(), 1);
        inner_results.push_back(execute(request(inner)));
    };
    EXPECT_EQ(run("main: LDI R0, 1; LDI R0, 3; CALLB 300; END"), 0);
    EXPECT_EQ(inner_results, (std::vector<int>{0}));
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 2);  // the inner run, during the outer pump
    EXPECT_EQ(snapshots[1].i(basic::REG_T0), 3);  // the outer one, its registers untouched
    EXPECT_EQ(running_count(), 0);
}

TEST_F(Pump, AbortTaskWithASharedKeyStopsTheLowerSlot) {
    // Inner and outer run share key 7: ABORTTASK(7) marks only the run in the
    // lower slot of the table; the other runs on to its end.
    auto inner = module("main: CALLB 301; LDI R0, 1; CALLB 300; END");
    tagRUNCONTEXT* outer_ctx = nullptr;
    int outer_slot = -1, inner_slot = -1;
    on_probe = [&](tagRUNCONTEXT& ctx) {
        if (numbers.back() == 303) outer_ctx = &ctx;
        if (numbers.back() == 301) {
            outer_slot = run_slot(outer_ctx);
            inner_slot = run_slot(&ctx);
            abort_task(7);
        }
    };
    desk.queue.push_back({0x20, 0x0400, 0, 0});
    desk.on_dispatch = [&](const PumpMessage&) { EXPECT_EQ(execute(request(inner)), 0); };
    EXPECT_EQ(run("main: CALLB 303; LDI R0, 1; LDI R0, 5; CALLB 302; END"), 0);
    ASSERT_GE(outer_slot, 0);
    ASSERT_GE(inner_slot, 0);
    if (outer_slot < inner_slot) {
        EXPECT_EQ(numbers, (std::vector<WORD>{303, 301, 300}));  // the outer run stopped
    } else {
        EXPECT_EQ(numbers, (std::vector<WORD>{303, 301, 302}));  // the inner run stopped
    }

    // Key -1 stops every run.
    numbers.clear();
    on_probe = [](tagRUNCONTEXT& ctx) { abort_task(0xFFFF); };
    desk.queue.push_back({0x20, 0x0400, 0, 0});
    EXPECT_EQ(run("main: LDI R0, 1; CALLB 302; END"), 0);
    EXPECT_EQ(numbers, (std::vector<WORD>{301}));
    EXPECT_EQ(desk.broadcasts.back().wParam, 0xFFFF);
}

TEST_F(Pump, BuiltinNumbersNobodyServes) {
    // Without a host, a number from 290 up shows the box and the program goes
    // on.
    tagRUNREQUEST r =
        request(module("main:\n.line 1\nCALLB 310; CALLB 295\n.line 2\nLDI R0, 0; IDIV R0, R0"));
    r.lpfnBuiltinExt = nullptr;
    EXPECT_EQ(execute(r), 2);  // it went on to line 2
    EXPECT_EQ(desk.boxes, (std::vector<std::string>(2, "Built in command/function out of range")));
    EXPECT_EQ(errors.at(0).text, "Error 200 in line 2: Divide by zero");
}

TEST_F(Pump, ExclusiveSwitchesThePumpOff) {
    on_probe = [](tagRUNCONTEXT& ctx) { ctx.wPumpCount = 0; };
    std::string text = "main: LDI R0, 1; CALLB 300\n";
    for (int i = 0; i < 50; ++i) text += "ADDI R1, 1\n";
    EXPECT_EQ(run(text + "END"), 0);
    EXPECT_EQ(desk.peeks, 1);
}

TEST_F(Pump, AForLoopPumpsAndFailsAsInstructionByInstruction) {
    // The test and the step of FOR loops over a long and an integer, the
    // integer's last step overflowing. The cycle runs such sequences as one
    // operation when the pump cannot fall due among them; a run with an
    // instruction budget goes instruction by instruction. Both must pump at
    // the same registers and fail at the same line.
    const std::string text = R"(main: SAVE FP; ALLOC 8; ENTER; CALLB 300
        STLI32 -4, 0
    top: LDL32 R0, -4; LDI32 R1, 45; LGT R0, R1; NOT R0; JZ R0, ints
        LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP top
    ints: STLI -6, 32750
    itop: LDL R0, -6; LDL R1, -8; IGT R0, R1; NOT R0; JZ R0, done
        .line 2
        LDL R0, -6; LDI R1, 1; IADD R0, R1; STL -6, R0; JMP itop
    done: END)";
    on_probe = [this](tagRUNCONTEXT& ctx) {
        running = &ctx;
        run_of(ctx).set_stack_word(static_cast<WORD>(run_of(ctx).fp() - 8), 32767);
    };
    std::vector<std::array<int, 2>> at;
    desk.on_peek = [&] {
        if (running == nullptr) return;  // the first pump, before the probe
        const vekrun::Run& r = run_of(*running);
        at.push_back({r.reg32(basic::REG_T0), r.reg32(basic::REG_T1)});
    };
    EXPECT_EQ(run(text), 2);
    const std::vector<std::array<int, 2>> plain = at;
    const std::vector<ErrorReport> plain_errors = errors;
    ASSERT_EQ(plain_errors.size(), 1u);
    EXPECT_EQ(plain_errors[0].text, "Error 201 in line 2: Overflow");

    at.clear();
    errors.clear();
    running = nullptr;
    set_instruction_budget(1000000);
    EXPECT_EQ(run(text), 2);
    EXPECT_EQ(at, plain);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, plain_errors[0].text);
}

TEST_F(Pump, AStopRequestLeftByAFailedBuiltInTakesEffectAfterTheHandlersFirstInstruction) {
    // The built-in asks for error 343 at the next boundary and then fails
    // itself; its error goes to the handler, whose first instruction runs
    // before 343 is raised there (and reported: a handler is running).
    on_probe = [](tagRUNCONTEXT& ctx) {
        ctx.wStopFlag = 343;
        raise_error(ctx, 5);
    };
    EXPECT_EQ(run("main:\n.line 1\nONERROR h\nCALLB 300\n.line 2\nh: LDI R1, 7\n.line 3\n"
                  "LDI R1, 8; END"),
              2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Error 343 in line 2: Message box cancelled");
}

TEST_F(Pump, InstructionBudgetEndsARun) {
    set_instruction_budget(100);
    EXPECT_EQ(run("main: loop: ADDI R0, 1; JMP loop"), 0);
    EXPECT_EQ(running_count(), 0);
}

}  // namespace
}  // namespace vekrun::testing
