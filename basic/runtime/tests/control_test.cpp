// Jumps, calls with arguments by reference, GOSUB and RETURN, the stack guard.
#include "run_fixture.h"

namespace vekrun::testing {
namespace {

class Control : public RunTest {};

TEST_F(Control, LoopSumsWithComparisonsAndJumps) {
    // s = 0: FOR i = 1 TO 10: s = s + i: NEXT
    EXPECT_EQ(run(R"(main: SAVE FP; ALLOC 6; ENTER
            STLI -4, 0; STLI -6, 1
        top: LDL R0, -6; LDI R1, 10; IGT R0, R1; JNZ R0, done
            LDL R0, -4; LDL R1, -6; IADD R0, R1; STL -4, R0
            LDL R0, -6; LDI R1, 1; IADD R0, R1; STL -6, R0
            JMP top
        done: LDL R0, -4; CALLB 300
            LEAVE; RESTORE FP; RET)"),
              0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 55);
}

TEST_F(Control, CallPassesArgumentsByReference) {
    // SUB bump (n%): n = n * 2: END SUB, called with a local of main; then a
    // FUNCTION twice (x%) whose result slot is at +4.
    EXPECT_EQ(run(R"(main: SAVE FP; ALLOC 6; ENTER
            STLI -4, 21
            SAVE GP; LEAL R0, -4; PUSH R0; CALL bump; RESTORE GP
            SAVE GP; LEAL R0, -4; PUSH R0; LEAL R0, -6; PUSH R0; CALL twice; RESTORE GP
            LDL R0, -4; LDL R1, -6; CALLB 300
            LEAVE; RESTORE FP; RET
        bump: SAVE FP; ALLOC 2; ENTER
            LDL R2, 4; LDIND R0, R2; LDI R1, 2; IMUL R0, R1; STIND R2, R0
            LEAVE; RESTORE FP; RET
        twice: SAVE FP; ALLOC 2; ENTER
            LDL R2, 6; LDIND R0, R2; IADD R0, R0; LDL R2, 4; STIND R2, R0
            LEAVE; RESTORE FP; RET)"),
              0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 42);
    EXPECT_EQ(snapshots[0].i(basic::REG_T1), 84);
    // Every frame was taken down again: back at the start of the stack.
    EXPECT_EQ(static_cast<WORD>(snapshots[0].i(basic::REG_SP)), 2046 - 2 - 2 - 6);
}

TEST_F(Control, GosubAndReturn) {
    EXPECT_EQ(run(R"(main:
        .line 1
            SAVE FP; ALLOC 2; ENTER
            LDI R0, 1; GOSUB sub; GOSUB sub; CALLB 300
        .line 2
            RETSUB
            LEAVE; RESTORE FP; RET
        sub: IADD R0, R0; RETSUB)"),
              2);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 4);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Error 9 in line 2: Return without gosub");
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[0].owner, 0x55);
}

TEST_F(Control, DeepRecursionMeetsTheStackGuard) {
    EXPECT_EQ(run(R"(main:
        .line 1
            SAVE FP; ALLOC 2; ENTER
        .line 4
            CALL main)"),
              1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Error 11 in line 1: Stack overflow");  // in the prologue
    errors.clear();
    EXPECT_EQ(run("main:\n.line 3\nALLOC 1920; ALLOC 2"), 3);
    EXPECT_EQ(errors.at(0).text, "Error 11 in line 3: Stack overflow");
}

TEST_F(Control, EndHaltAndStop) {
    EXPECT_EQ(run("main: END; CALLB 300"), 0);
    EXPECT_EQ(run("main: HALT; CALLB 300"), 0);
    EXPECT_TRUE(snapshots.empty());
    EXPECT_EQ(run("main:\n.line 1\nLDI R0, 1\n.line 4\nSTOP; CALLB 300"), 0);
    EXPECT_TRUE(snapshots.empty());
    EXPECT_TRUE(errors.empty());  // STOP does not reach SCRIPTERRORPROC
    EXPECT_EQ(desk.boxes, (std::vector<std::string>{"Stopped at line 4"}));
}

TEST_F(Control, StackAddressesOutsideTheStackAreFatal) {
    EXPECT_EQ(run("main:\n.line 2\nLDI R0, 2047; LDIND R1, R0; CALLB 300"), 2);
    EXPECT_TRUE(snapshots.empty());
    EXPECT_EQ(errors.at(0).text, "Error 1 in line 2: A FATAL internal error has occurred");
    errors.clear();
    // A return address that is no instruction start.
    EXPECT_EQ(run("main:\n.line 1\nPUSHI 5; RET"), 1);
    EXPECT_EQ(errors.at(0).text, "Error 1 in line 1: A FATAL internal error has occurred");
    errors.clear();
    // Running off the end of the code.
    EXPECT_EQ(run("main:\n.line 1\nLDI R0, 1"), 1);
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace vekrun::testing
