// A debugger host on the exported interface: breakpoints, stepping into and
// out of procedures, variables read and written, the next line moved, and
// the code block as it was compiled once the run has ended.
#include <cstring>

#include "host_fixture.h"

namespace vekrun::testing {
namespace {

using Debugger = HostTest;

const char* const kProgram =
    "SUB addone(n%)\n"          // 1
    " n% = n% + 1\n"            // 2
    "END SUB\n"                 // 3
    "' the program\n"           // 4
    "SUB main\n"                // 5
    " total% = 0\n"             // 6
    " FOR i% = 1 TO 3\n"        // 7
    "  total% = total% + i%\n"  // 8
    " NEXT i%\n"                // 9
    " addone total%\n"          // 10
    " probe total%\n"           // 11
    "END SUB\n";                // 12

// The index of a variable of the current procedure by name; -1 for none.
int variable(tagRUNCONTEXT* ctx, const char* name) {
    // A name that does not fit comes back as an empty string while the call still succeeds, so a
    // variable whose name needs more than 48 bytes would never match here.
    char buffer[48];
    win::WORD type = 0;
    // VARINFO gives 0 for each valid index and -1 past the last one, which is what ends the loop.
    for (std::int16_t i = 0; VARINFO(ctx, i, &type, buffer, sizeof buffer) == 0; ++i)
        if (std::strcmp(buffer, name) == 0) return i;
    return -1;
}

// The value is written through an untyped pointer, so this suits 16-bit variables only; a long
// such as total& needs a 32-bit target. A failed lookup passes index -1 on, and the expectation
// then reports the name without stopping the test.
std::int16_t integer(tagRUNCONTEXT* ctx, const char* name) {
    std::int16_t v = -1;
    EXPECT_EQ(GETVARVALUE(ctx, static_cast<std::int16_t>(variable(ctx, name)), &v), 0) << name;
    return v;
}

TEST_F(Debugger, BreaksStepsReadsWritesAndMovesTheNextLine) {
    std::vector<int> stops;
    std::vector<int> totals;
    int passes_at_4 = 0;
    const HostRun r = run(kProgram, {}, [&](tagRUNCONTEXT* ctx, std::int16_t line) -> std::int16_t {
        if (line == 0) {
            EXPECT_EQ(SETBREAKPOINT(ctx, 8), 1);
            EXPECT_EQ(SETBREAKPOINT(ctx, 8), 0);  // set already
            EXPECT_EQ(SETBREAKPOINT(ctx, 4), 0);  // a comment has no code
            EXPECT_EQ(SETBREAKPOINT(ctx, 99), 0);
            return 1;
        }
        // No statement is left to step to after the run, and the negative number must stay out of
        // stops.
        if (line < 0) return 0;
        stops.push_back(line);
        if (line == 8) {
            // A stop comes before its line runs, so the total lacks the current i%: 0, then 1,
            // then 3.
            totals.push_back(integer(ctx, "total%"));
            // With the breakpoint gone on the third pass, the step asked for here is all that
            // brings about another stop.
            if (++passes_at_4 == 3) {
                EXPECT_EQ(CLEARBREAKPOINT(ctx, 8), 1);
                EXPECT_EQ(CLEARBREAKPOINT(ctx, 8), 0);
                EXPECT_EQ(STEPLINE(ctx), 1);
            }
        } else if (line == 10 && stops.size() < 9) {
            EXPECT_EQ(integer(ctx, "total%"), 6);
            EXPECT_EQ(TRACELINE(ctx), 1);
        } else if (line == 1 || line == 2) {
            win::WORD info[4] = {};
            // The result is the number of variables. On the SUB line it is still 0, and n% counts
            // only once the body is reached, whereas info[3] holds the current line in both
            // places.
            EXPECT_EQ(DEBUGINFO(ctx, info, 0), line == 2 ? 1 : 0);
            if (line == 2) {
                EXPECT_EQ(info[0], 1);
                EXPECT_EQ(info[1], 3);
                EXPECT_EQ(info[2], 1);
                EXPECT_EQ(integer(ctx, "n%"), 6);  // the caller's variable, by reference
            }
            EXPECT_EQ(info[3], line);
            EXPECT_EQ(STEPLINE(ctx), 1);
        } else if (line == 11) {
            // total% = 100, then line 10 runs again: addone makes it 101.
            const std::int16_t hundred = 100;
            EXPECT_EQ(
                SETVARVALUE(ctx, static_cast<std::int16_t>(variable(ctx, "total%")), &hundred), 0);
            EXPECT_EQ(SETNEXTLINE(ctx, 2), 0);  // another procedure
            EXPECT_EQ(SETNEXTLINE(ctx, 4), 0);  // no code
            EXPECT_EQ(SETNEXTLINE(ctx, 10), 1);
        } else {
            EXPECT_EQ(STEPLINE(ctx), 1);
        }
        return 1;
    });
    EXPECT_EQ(totals, (std::vector<int>{0, 1, 3}));
    // From the third pass: line 9, the loop's test on line 7, out of the loop
    // to 10, into addone, back to the caller's line 10 and on to 11.
    EXPECT_EQ(stops, (std::vector<int>{8, 8, 8, 9, 7, 10, 1, 2, 3, 10, 11}));
    EXPECT_EQ(r.probes, std::vector<std::string>{"101"});
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.code_after, r.code_before);
}

TEST_F(Debugger, StepOverACallStopsOnTheCallersNextLine) {
    std::vector<int> stops;
    const HostRun r = run(kProgram, {}, [&](tagRUNCONTEXT* ctx, std::int16_t line) -> std::int16_t {
        // The result doubles as the hook's answer: 1 lets the run start, while a refused
        // breakpoint would give 0 and end it there.
        if (line == 0) return SETBREAKPOINT(ctx, 10);
        if (line > 0) {
            stops.push_back(line);
            // Where TRACELINE enters addone from this line, STEPLINE lets it run to its end. No
            // step is asked for at 11, so the rest runs freely.
            if (line == 10) {
                EXPECT_EQ(STEPLINE(ctx), 1);
            }
        }
        return 1;
    });
    EXPECT_EQ(stops, (std::vector<int>{10, 11}));
    EXPECT_EQ(r.probes, std::vector<std::string>{"7"});
    EXPECT_EQ(r.code_after, r.code_before);
}

TEST_F(Debugger, TrapsLeftWhenTheRunEndsAreTakenOut) {
    // Breakpoints still set, a pending step and a re-arm trap: the run ends
    // (the hook says so at a stop) with the code block as compiled.
    const HostRun r = run(kProgram, {}, [&](tagRUNCONTEXT* ctx, std::int16_t line) -> std::int16_t {
        if (line == 0) {
            for (int l : {2, 6, 8, 10, 11})
                EXPECT_EQ(SETBREAKPOINT(ctx, static_cast<std::int16_t>(l)), 1);
            return 1;
        }
        if (line == 8) {
            // The step has to be asked for before the refusal, so that its trap is pending when
            // the run ends.
            EXPECT_EQ(STEPLINE(ctx), 1);
            return 0;
        }
        return 1;
    });
    EXPECT_TRUE(r.probes.empty());
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.code_after, r.code_before);
}

TEST_F(Debugger, StepsFromTheEntryProceduresEndRunToTheEnd) {
    std::vector<int> stops;
    const HostRun r = run("SUB main\n probe 7\nEND SUB\nSUB other\n probe 1\nEND SUB\n", {},
                          [&](tagRUNCONTEXT* ctx, std::int16_t line) -> std::int16_t {
                              if (line == 0) return SETBREAKPOINT(ctx, 3);
                              if (line > 0) {
                                  stops.push_back(line);
                                  EXPECT_EQ(STEPLINE(ctx), 1);
                              }
                              return 1;
                          });
    EXPECT_EQ(stops, std::vector<int>{3});
    EXPECT_EQ(r.probes, std::vector<std::string>{"7"});
    EXPECT_EQ(r.code_after, r.code_before);
    // On the last line that has code there is no next line to step to.
    run("SUB main\n probe 7\nEND SUB\n", {},
        [&](tagRUNCONTEXT* ctx, std::int16_t line) -> std::int16_t {
            if (line == 0) return SETBREAKPOINT(ctx, 3);
            if (line > 0) {
                EXPECT_EQ(STEPLINE(ctx), 0);
            }
            return 1;
        });
}

TEST_F(Debugger, AHookThatRefusesTheRunRunsNothing) {
    int calls = 0;
    const HostRun r = run(kProgram, {}, [&](tagRUNCONTEXT*, std::int16_t line) -> std::int16_t {
        ++calls;
        EXPECT_TRUE(line == 0 || line == -1);
        return 0;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(r.probes.empty());
    EXPECT_EQ(r.result, 0);
}

TEST_F(Debugger, VariableNamesAndOutOfRangeIndexes) {
    const HostRun r = run(
        "SUB main\n count% = 5\n total& = 2\n probe count%\nEND SUB\n", {},
        [&](tagRUNCONTEXT* ctx, std::int16_t line) -> std::int16_t {
            if (line == 0) {
                // Filled with 9 so that the 0 in info[0] proves it was written.
                win::WORD info[4] = {9, 9, 9, 9};
                EXPECT_EQ(DEBUGINFO(ctx, info, 0), 0);  // not inside a procedure's body yet
                EXPECT_EQ(info[0], 0);
                EXPECT_EQ(VARINFO(ctx, 0, nullptr, nullptr, 0), -1);
                // GETVARVALUE answers an index out of range with the number of variables. There
                // are none yet, so this 0 is that count and not a success.
                EXPECT_EQ(GETVARVALUE(ctx, 0, nullptr), 0);
                return SETBREAKPOINT(ctx, 4);
            }
            if (line == 4) {
                const int count = variable(ctx, "count%");
                EXPECT_GE(count, 0);
                char small[6] = "xxxxx";
                win::WORD type = 0;
                // A buffer one byte short is no failure: the type is still filled in and only the
                // name is left empty.
                EXPECT_EQ(VARINFO(ctx, static_cast<std::int16_t>(count), &type, small, 6), 0);
                EXPECT_STREQ(small, "");  // "count%" needs 7 bytes
                EXPECT_EQ(type, basic::BT_INTEGER);
                char name[7];
                EXPECT_EQ(VARINFO(ctx, static_cast<std::int16_t>(count), &type, name, 7), 0);
                EXPECT_STREQ(name, "count%");
                std::int32_t total = 0;
                EXPECT_EQ(
                    GETVARVALUE(ctx, static_cast<std::int16_t>(variable(ctx, "total&")), &total),
                    0);
                EXPECT_EQ(total, 2);
                win::WORD info[4] = {};
                const win::WORD vars = DEBUGINFO(ctx, info, 0);
                // The count is also the first invalid index: VARINFO gives -1 for it, GETVARVALUE
                // the count itself.
                EXPECT_EQ(VARINFO(ctx, static_cast<std::int16_t>(vars), &type, name, 7), -1);
                EXPECT_EQ(GETVARVALUE(ctx, static_cast<std::int16_t>(vars), &total), vars);
                const std::int16_t seven = 7;
                EXPECT_EQ(SETVARVALUE(ctx, static_cast<std::int16_t>(count), &seven), 0);
            }
            return 1;
        });
    EXPECT_EQ(r.probes, std::vector<std::string>{"7"});
}

TEST_F(Debugger, WithoutAStopTheServicesFindNothing) {
    EXPECT_EQ(SETBREAKPOINT(nullptr, 1), 0);
    EXPECT_EQ(STEPLINE(nullptr), 0);
    // VARINFO answers -1 here because its 0 means success; for the other three, 0 already means
    // nothing was done.
    EXPECT_EQ(VARINFO(nullptr, 0, nullptr, nullptr, 0), -1);
    EXPECT_EQ(SETNEXTLINE(nullptr, 1), 0);
}

}  // namespace
}  // namespace vekrun::testing
