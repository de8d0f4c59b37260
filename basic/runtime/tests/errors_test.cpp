// ON ERROR levels, RESUME, untrappable errors and the exact error reports.
#include "run.h"
#include "run_fixture.h"
#include "string_values.h"

namespace vekrun::testing {
namespace {

// Records the run's state at every probe, before that probe may raise an error. The three vectors
// therefore grow in step with numbers: the failing probe has its own entry, and the entry after it
// shows what error handling left behind. Programs use probe 302 to fail like a built-in, and the
// other probe numbers mark which path was taken.
class Errors : public RunTest {
  protected:
    std::vector<int> err_values;
    std::vector<std::size_t> live;
    std::vector<WORD> frame;
    WORD raise = 0;       // probe 302 raises this number
    WORD raise_code = 0;  // with this code (0: the number)
    void SetUp() override {
        RunTest::SetUp();
        // A test that assigns on_probe itself replaces this hook, so nothing is recorded there and
        // probe 302 does not raise unless the new hook does it.
        on_probe = [this](tagRUNCONTEXT& ctx) {
            err_values.push_back(ctx.wErrValue);
            live.push_back(run_of(ctx).heap->live_blocks());
            // The stack grows downward, so this is the number of bytes between the frame pointer
            // and the top of the stack. With ALLOC 2 and nothing pushed it is 2.
            frame.push_back(static_cast<WORD>(run_of(ctx).fp() - run_of(ctx).sp()));
            if (numbers.back() == 302) raise_error(ctx, raise, raise_code ? raise_code : raise);
        };
    }
};

TEST_F(Errors, OnErrorGotoAndResumeNext) {
    EXPECT_EQ(run(R"(main:
        .line 1
            SAVE FP; ALLOC 2; ENTER; ONERROR handler
        .line 2
            LDI R0, 1; LDI R1, 0; IDIV R0, R1
        .line 3
            CALLB 300
        .line 4
            LEAVE; RESTORE FP; RET
        .line 10
        handler: CALLB 301; RESUME 1)"),
              0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(numbers, (std::vector<WORD>{301, 300}));
    EXPECT_EQ(err_values, (std::vector<int>{200, 0}));  // RESUME clears the error
}

TEST_F(Errors, ResumeRetriesTheFailingLine) {
    EXPECT_EQ(run(R"(main:
        .line 1
            SAVE FP; ALLOC 2; ENTER; ONERROR handler
        .line 2
            LDI R0, 8; LDL R1, -2; IDIV R0, R1
        .line 3
            CALLB 300; END
        .line 9
        handler: STLI -2, 4; RESUME 0)"),
              0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 2);
}

TEST_F(Errors, ResumeToALabelAndOnErrorGotoZero) {
    EXPECT_EQ(run(R"(main:
        .line 1
            SAVE FP; ALLOC 2; ENTER; ONERROR handler
        .line 2
            LDI32 R0, 2147483647; LDI32 R1, 1; LADD R0, R1
        .line 3
        again: CALLB 300; ONERROR 0
        .line 4
            LDI R0, 0; LDI R1, 0; IMOD R0, R1
        .line 8
        handler: RESUME again)"),
              4);
    EXPECT_EQ(numbers, (std::vector<WORD>{300}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Error 200 in line 4: Divide by zero");
    EXPECT_EQ(errors[0].line, 4);
}

TEST_F(Errors, ResumeNextAfterAFailedBuiltinCleansUpTheCall) {
    // ON ERROR RESUME NEXT; a built-in in line 5 fails with a temporary string
    // in its argument area; the run goes on at line 7, the next line with code.
    raise = 310;
    // Probe 302 fails before SFREEG and RESTORE GP are reached. The error path itself must
    // therefore free the duplicated string and take back the saved GP, the reserved slot and the
    // pushed arguments.
    EXPECT_EQ(run(R"(.string s "temp"
        main:
        .line 1
            SAVE FP; ALLOC 2; ENTER; ONERROR 2
        .line 5
            SAVE GP; SUBI SP, 2; LDI R0, s; SDUP R0; STG -2, R0
            LEAG R0, -2; PUSH R0; PUSHI 1; CALLB 302
            SFREEG -2; RESTORE GP
        .line 7
            CALLB 300
            LEAVE; RESTORE FP; RET)"),
              0);
    EXPECT_TRUE(errors.empty());
    // Stops the test on a mismatch, because the checks below index the second probe's entries.
    ASSERT_EQ(numbers, (std::vector<WORD>{302, 300}));
    EXPECT_EQ(live[1], 0u);         // the temporary string was freed
    EXPECT_EQ(frame[1], 2u);        // the stack is back at the procedure's locals
    EXPECT_EQ(err_values[1], 310);  // Err keeps the number under RESUME NEXT
}

TEST_F(Errors, ReportsThatNoHandlerCatches) {
    struct Case {
        const char* name;
        const char* text;
        int line;
        const char* report;
    };
    const Case cases[] = {
        {"error in the handler", R"(main:
            .line 1
                SAVE FP; ALLOC 2; ENTER; ONERROR handler
            .line 2
                LDI R0, 1; LDI R1, 0; IDIV R0, R1
            .line 11
            handler: IDIV R0, R1)",
         11, "Error 200 in line 11: Divide by zero"},
        {"error in a sub without a handler", R"(main:
            .line 1
                SAVE FP; ALLOC 2; ENTER; ONERROR handler; CALL sub
            .line 3
            handler: RESUME 1
            .line 6
            sub: SAVE FP; ALLOC 2; ENTER
            .line 7
                LDI R0, 32767; IADD R0, R0)",
         7, "Error 201 in line 7: Overflow"},
        {"resume outside a handler", R"(main:
            .line 1
                SAVE FP; ALLOC 2; ENTER; ONERROR handler
            .line 4
                RESUME 1
            .line 5
            handler: END)",
         4, "Error 4 in line 4: Resume with no error"},
        {"resume next without a next line", R"(main:
            .line 1
                SAVE FP; ALLOC 2; ENTER; ONERROR handler
            .line 2
                LDI R0, 1; LDI R1, 0; IDIV R0, R1
                handler: RESUME 1)",
         2, "Error 4 in line 2: Resume with no error"},
        {"unknown number", R"(main:
            .line 3
                CALLB 302)",
         3, "Error 999 in line 3: Unknown or user error code"},
        {"error without line table", ".nodebug\nmain: LDI R0, 1; LDI R1, 0; IDIV R0, R1", 0,
         "Error 200 in line 0: Divide by zero"},
        {"resume next without line table", ".nodebug\nmain: ONERROR 2; LDI R0, 0; IDIV R0, R0", 0,
         "Error 200 in line 0: Divide by zero"},
    };
    // Used only by the "unknown number" case, the one program here that calls probe 302.
    raise = 999;
    for (const Case& c : cases) {
        errors.clear();
        // For the two cases without a line table the expected result is 0, the same as for a
        // successful run, so only the error count below tells them apart.
        EXPECT_EQ(run(c.text), c.line) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0].text, c.report) << c.name;
        EXPECT_EQ(errors[0].line, c.line) << c.name;
    }
    EXPECT_TRUE(desk.boxes.empty());
}

TEST_F(Errors, UntrappableAndTrappableHostErrors) {
    const char* program = R"(main:
        .line 1
            SAVE FP; ALLOC 2; ENTER; ONERROR handler
        .line 2
            SAVE GP; PUSHI 0; CALLB 302; RESTORE GP
        .line 3
            END
        .line 5
        handler: CALLB 300; RESUME 1)";
    raise = 320;
    // The code decides whether the error can be trapped, while the report still takes its number
    // and text from 320. With raise_code back at 0 the code is 320 too, and the same program
    // reaches its handler.
    raise_code = 1;  // raised as untrappable
    EXPECT_EQ(run(program), 2);
    EXPECT_EQ(errors.at(0).text, "Error 320 in line 2: Can't find control");
    EXPECT_EQ(numbers, (std::vector<WORD>{302}));
    errors.clear();
    numbers.clear();
    raise_code = 0;
    EXPECT_EQ(run(program), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(numbers, (std::vector<WORD>{302, 300}));
}

TEST_F(Errors, ExtensionTextIsBoundedInTheReport) {
    // Static, so that the pointer stored in the context stays valid after the probe returns, and
    // the lambda can use the text without a capture.
    static const std::string long_text(400, 'x');
    on_probe = [](tagRUNCONTEXT& ctx) {
        ctx.lpErrText = long_text.c_str();
        raise_error(ctx, 0, 10);
    };
    EXPECT_EQ(run("main:\n.line 12\nCALLB 300"), 12);
    ASSERT_EQ(errors.size(), 1u);
    const std::string head = "Error 0 in line 12: ";
    // The whole report is cut at 256 characters, not the text alone: the head takes 20, which
    // leaves 236 of the 400.
    EXPECT_EQ(errors[0].text, head + std::string(256 - head.size(), 'x'));
}

TEST_F(Errors, StopFlagErrorIsRaisedAtTheNextInstruction) {
    on_probe = [this](tagRUNCONTEXT& ctx) {
        err_values.push_back(ctx.wErrValue);
        // Set only at probe 300. Doing it at the handler's probe 301 as well would raise a second
        // error inside the handler, which nothing would catch.
        if (numbers.back() == 300) ctx.wStopFlag = 343;
    };
    EXPECT_EQ(run(R"(main:
        .line 1
            SAVE FP; ALLOC 2; ENTER; ONERROR handler; SAVE GP; PUSHI 0; CALLB 300; RESTORE GP
        .line 2
            LEAVE; RESTORE FP; RET
        .line 3
        handler: CALLB 301; RESUME 1)"),
              0);
    EXPECT_EQ(err_values, (std::vector<int>{0, 343}));
    errors.clear();
    EXPECT_EQ(run("main:\n.line 6\nCALLB 300; END"), 6);
    EXPECT_EQ(errors.at(0).text, "Error 343 in line 6: Message box cancelled");
}

TEST_F(Errors, WithoutACallbackTheReportGoesToTheErrorBox) {
    // 999 * 999 is 998001, far beyond an integer's 32767.
    tagRUNREQUEST r = request(module("main:\n.line 3\nLDI R0, 999; LDI R1, 999; IMUL R0, R1"));
    r.lpfnError = nullptr;
    EXPECT_EQ(execute(r), 3);
    EXPECT_EQ(desk.boxes, (std::vector<std::string>{"Error 201 in line 3: Overflow"}));
}

TEST_F(Errors, LevelsBelongToProcedureActivations) {
    // The sub's own handler catches its error; after it returns, main's
    // handler is in force again.
    EXPECT_EQ(run(R"(main:
        .line 1
            SAVE FP; ALLOC 2; ENTER; ONERROR mainhandler; CALL sub
        .line 2
            LDI R0, 0; IDIV R0, R0
        .line 3
            CALLB 300; END
        .line 4
        mainhandler: CALLB 301; RESUME 1
        .line 6
        sub: SAVE FP; ALLOC 2; ENTER; ONERROR subhandler
        .line 7
            SAVE GP; PUSHI 0; CALLB 302; RESTORE GP
        .line 8
            LEAVE; RESTORE FP; RET
        .line 9
        subhandler: CALLB 303; RESUME 1)"),
              0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(numbers, (std::vector<WORD>{302, 303, 301, 300}));
}

}  // namespace
}  // namespace vekrun::testing
