// Scripts compiled and run end to end.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace vekcom::testing {
namespace {

using Probes = std::vector<std::string>;

// Runs a script that must compile and finish without an error, and returns what it probed. EXPECT
// is used because the ASSERT macros cannot return from a function that has a result.
Probes run_ok(const std::string& source) {
    RunResult r = run_script(source);
    EXPECT_EQ(r.compile_result, 0) << r.compile_message;
    EXPECT_EQ(r.result, 0) << (r.errors.empty() ? "" : r.errors.front());
    return r.probes;
}

TEST(VekcomRun, ArithmeticAndVariables) {
    // These values fix the precedence rules. `-2 ^ 2` is -4 because the power binds tighter than
    // the sign, and `2 ^ 3 ^ 2` is 64 because powers group from the left: 8 ^ 2, not 2 ^ 9. MOD
    // keeps the sign of its left operand, and 300 * 200 must not be cut to 16 bits.
    EXPECT_EQ(
        run_ok("SUB main\n x = 1 + 2 * 3\n probe x\n y& = 300 * 200\n probe y&\n probe 7 \\ 2\n"
               " probe -7 MOD 2\n probe -2 ^ 2\n probe 2 ^ 3 ^ 2\nEND SUB\n"),
        (Probes{"7", "60000", "3", "-1", "-4", "64"}));
}

TEST(VekcomRun, RealsAndConversions) {
    // Halves go to the even neighbour: 2.5 stored in a long gives 2, and 3.5 passed to the long
    // parameter of probe gives 4. `i% = 7 / 2` is expected to give 3, although the same division
    // gives 3.5 when stored in a double.
    EXPECT_EQ(
        run_ok(
            "SUB main\n d# = 7 / 2\n probed d#\n i% = 7 / 2\n probe i%\n s! = 1.5\n probed s! * 2\n"
            " n& = 2.5\n probe n&\n probe 3.5\nEND SUB\n"),
        (Probes{"3.5", "3", "3", "2", "4"}));
}

TEST(VekcomRun, Strings) {
    // A doubled quote inside a literal stands for one quote. Assigning a$ to itself must leave its
    // text intact, so the old value may not be released before the new one is taken.
    EXPECT_EQ(run_ok("SUB main\n a$ = \"he\"\"llo\"\n b$ = a$ + \" \" + \"world\"\n probes b$\n a$ "
                     "= a$\n probes a$\n"
                     " IF a$ < \"z\" THEN probe 1\n probes chr$(65) + \"b\"\nEND SUB\n"),
              (Probes{"he\"llo world", "he\"llo", "1", "Ab"}));
}

TEST(VekcomRun, IfWhileDoFor) {
    // A step held in a variable has a sign known only at run time, so the direction of the end
    // test cannot be fixed when compiling: with s = -1 the loop from 3 to 1 must run three times.
    // With STEP 4 the values are 1, 5 and 9, as 13 is past the end.
    EXPECT_EQ(run_ok("SUB main\n i = 0\n WHILE i < 3\n  i = i + 1\n WEND\n probe i\n"
                     " DO\n  i = i - 1\n LOOP UNTIL i = 0\n probe i\n"
                     " FOR k = 1 TO 10 STEP 4\n  probe k\n NEXT k\n"
                     " s = -1\n FOR k = 3 TO 1 STEP s\n  probe k\n NEXT\n"
                     " IF i = 0 THEN\n  probe 100\n ELSEIF i = 1 THEN\n  probe 101\n ELSE\n  probe "
                     "102\n END IF\n"
                     " IF 0 THEN probe 5 ELSE probe 6\nEND SUB\n"),
              (Probes{"3", "0", "1", "5", "9", "3", "2", "1", "100", "6"}));
}

TEST(VekcomRun, NestedNextClosesBothLoops) {
    // `NEXT j, i` closes the inner loop first. Each probe carries both counters, so 21 stands for
    // i = 2 and j = 1.
    EXPECT_EQ(run_ok("SUB main\n FOR i = 1 TO 2\n FOR j = 1 TO 2\n  probe i * 10 + j\n NEXT j, i\n "
                     "probe 0\nEND SUB\n"),
              (Probes{"11", "12", "21", "22", "0"}));
}

TEST(VekcomRun, SelectCase) {
    // The first CASE combines a value, a range and a comparison. 8 does not satisfy `IS > 8` and,
    // like 0, 6 and 7, ends in the empty CASE ELSE without a probe.
    EXPECT_EQ(
        run_ok("SUB main\n FOR n = 0 TO 9\n  SELECT CASE n\n  CASE 1, 3 TO 5, IS > 8\n   probe n\n"
               "  CASE 2\n   probe 200\n  CASE ELSE\n  END SELECT\n NEXT\nEND SUB\n"),
        (Probes{"1", "200", "3", "4", "5", "9"}));
}

TEST(VekcomRun, SubsFunctionsAndRecursion) {
    // Parameters are passed by reference unless the SUB says BYVAL or the caller puts the argument
    // in parentheses. `twice v` therefore changes 21 to 42, while `keep v` and `twice (v)` work on
    // copies and leave 42. Inside fact the bare name is the result to assign, and the name with an
    // argument is a recursive call.
    EXPECT_EQ(
        run_ok(
            "FUNCTION fact(n)\n IF n <= 1 THEN fact = 1 ELSE fact = n * fact(n - 1)\nEND FUNCTION\n"
            "SUB twice(x)\n x = x * 2\nEND SUB\n"
            "SUB keep(BYVAL x)\n x = 0\nEND SUB\n"
            "SUB main\n probe fact(7)\n v = 21\n twice v\n probe v\n keep v\n probe v\n"
            " twice (v)\n probe v\n probe 1 + fact(3) * 3\nEND SUB\n"),
        (Probes{"5040", "42", "42", "42", "19"}));
}

TEST(VekcomRun, StringParameters) {
    // The same rule for strings: `setit (a$)` changes only a temporary copy, and `setit a$`
    // replaces the caller's text.
    EXPECT_EQ(
        run_ok(
            "SUB setit(s$)\n s$ = \"new\"\nEND SUB\n"
            "SUB main\n a$ = \"old\"\n setit (a$)\n probes a$\n setit a$\n probes a$\nEND SUB\n"),
        (Probes{"old", "new"}));
}

TEST(VekcomRun, Arrays) {
    // A single element can be passed by reference: bump turns a%(2) from 4 into 5. s$(1) was never
    // assigned and must read as an empty string. The REDIM runs three times with a growing bound,
    // so it must replace an array that already exists.
    EXPECT_EQ(
        run_ok("SUB bump(x%)\n x% = x% + 1\nEND SUB\n"
               "SUB main\n DIM a%(3)\n FOR i = 0 TO 3\n  a%(i) = i * i\n NEXT\n probe a%(3)\n"
               " bump a%(2)\n probe a%(2)\n DIM s$(1 TO 2)\n s$(2) = \"x\"\n probes s$(2) + s$(1)\n"
               " FOR k = 1 TO 3\n  REDIM b(k)\n  b(k) = k\n NEXT\n probe b(3)\nEND SUB\n"),
        (Probes{"9", "5", "x", "3"}));
}

TEST(VekcomRun, GotoAndGosub) {
    // The GOTO jumps over both the probe of 99 and the body of sub1, which would otherwise run a
    // second time.
    EXPECT_EQ(run_ok("SUB main\n GOSUB sub1\n GOTO done\n probe 99\nsub1:\n probe 1\n "
                     "RETURN\ndone:\n probe 2\nEND SUB\n"),
              (Probes{"1", "2"}));
}

TEST(VekcomRun, OnErrorResumeNextAndHandler) {
    // Covers both error modes in one procedure. Under RESUME NEXT the division by zero is skipped
    // and 1 is probed. With the handler set, 32767 + 1 overflows, the handler probes 201, and its
    // RESUME NEXT goes on with the statement after the failed one. The EXIT SUB keeps the normal
    // path from running into the handler.
    EXPECT_EQ(run_ok("SUB main\n ON ERROR RESUME NEXT\n z = 0\n x = 1 \\ z\n probe 1\n"
                     " ON ERROR GOTO handler\n y = 32767\n y = y + 1\n probe 2\n EXIT SUB\n"
                     "handler:\n probe 201\n RESUME NEXT\nEND SUB\n"),
              (Probes{"1", "201", "2"}));
}

TEST(VekcomRun, RunTimeErrorReportsItsLine) {
    RunResult r = run_script("SUB main\n y = 32767\n y = y + 1\nEND SUB\n");
    ASSERT_EQ(r.compile_result, 0) << r.compile_message;
    EXPECT_EQ(r.result, 3);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].rfind("Error 201 in line 3: ", 0), 0u) << r.errors[0];
}

TEST(VekcomRun, ErrorStatementAndConstants) {
    RunResult r = run_script(
        "CONST limit = 5, greeting = \"hi\"\nDEFLNG l\nSUB main\n lv = 70000\n probe lv\n"
        " probes greeting\n probe limit * 2\n probe TRUE\n z = 0\n probe 1 / z\nEND SUB\n");
    ASSERT_EQ(r.compile_result, 0) << r.compile_message;
    EXPECT_EQ(r.probes, (Probes{"70000", "hi", "10", "-1"}));
    EXPECT_EQ(r.result, 10);
}

TEST(VekcomRun, DeclarationsAndDefaults) {
    // DEFSTR and DEFDBL give the plain names their types, so s1 and s1$ are one variable, as are d
    // and d#. The constant tag is defined inside SUB first but is also known in main, which
    // follows it in the source.
    EXPECT_EQ(
        run_ok(
            "DECLARE FUNCTION half (x AS INTEGER) AS INTEGER\nDEFSTR s\nDEFDBL d-e\nOPTION BASE 1\n"
            "FUNCTION half (x AS INTEGER) AS INTEGER\n half = x \\ 2\nEND FUNCTION\n"
            "SUB first\n CONST tag = \"T\"\n probes tag\nEND SUB\n"
            "SUB main\n probe half(9)\n s1 = \"str\"\n probes s1$\n d = 1.25\n probed d#\n"
            " DIM a(3)\n a(1) = 5\n probe a(1)\n first\n probes tag\nEND SUB\n"),
        (Probes{"4", "str", "1.25", "5", "T", "T"}));
}

TEST(VekcomRun, LoopExitsAndConditions) {
    // The FOR from 5 to 1 must not run its body even once. In `IF n = 1 THEN IF i = 0 THEN probe 1
    // ELSE probe 2` the ELSE belongs to the inner IF: n is 1 and i is not 0, so 2 is probed.
    // Leaving the earlier loop with EXIT FOR keeps i at 3.
    EXPECT_EQ(run_ok("SUB main\n n = 0\n DO WHILE n < 10\n  n = n + 1\n  IF n = 4 THEN EXIT DO\n "
                     "LOOP\n probe n\n"
                     " DO\n  n = n - 1\n LOOP WHILE n > 1\n probe n\n"
                     " FOR i = 1 TO 100\n  IF i = 3 THEN EXIT FOR\n NEXT\n probe i\n"
                     " FOR i = 5 TO 1\n  probe 99\n NEXT\n"
                     " IF n = 1 THEN IF i = 0 THEN probe 1 ELSE probe 2\n"
                     " IF n = 2 THEN probe 3 ELSEIF n = 1 THEN probe 4 ELSE probe 5\nEND SUB\n"),
              (Probes{"4", "1", "3", "2", "4"}));
}

TEST(VekcomRun, ComputedStepIsTheOneTheTestSaw) {
    // The body computes an unrelated expression between the end test and the NEXT. The step must
    // survive that: if it were overwritten, the values after the first 1 would no longer be 3, 5
    // and 7.
    EXPECT_EQ(run_ok("FUNCTION stepper()\n stepper = 2\nEND FUNCTION\n"
                     "SUB main\n FOR i = 1 TO 7 STEP stepper()\n  x = 1 + 2 * 3\n  probe i\n NEXT\n"
                     " s = 1\n FOR i = 1 TO 3 STEP s\n  probe i\n NEXT\nEND SUB\n"),
              (Probes{"1", "3", "5", "7", "1", "2", "3"}));
}

TEST(VekcomRun, ExitSubFreesAndReturns) {
    // early is left from inside a loop while a local string and a string array are in use. 200
    // calls make any block that is not released add up. The loop variable ends one step past its
    // limit, hence 201.
    EXPECT_EQ(run_ok("SUB early(n)\n s$ = \"temp\"\n DIM a$(2)\n a$(1) = s$\n WHILE 1\n  IF n > 0 "
                     "THEN EXIT SUB\n WEND\nEND SUB\n"
                     "SUB main\n FOR k = 1 TO 200\n  early 1\n NEXT\n probe k\nEND SUB\n"),
              (Probes{"201"}));
}

TEST(VekcomRun, ArrayParametersAndElementsByValue) {
    // A REDIM inside grow acts on the caller's array: b starts with an upper bound of 1, and b(5)
    // can be read afterwards. The second call resizes an array that already has the new size. The
    // string element goes to a BYVAL parameter, so clearing it there leaves "keep" in place.
    EXPECT_EQ(run_ok("SUB grow(a())\n REDIM a(5)\n a(5) = 7\nEND SUB\n"
                     "SUB clear(BYVAL s$)\n s$ = \"\"\nEND SUB\n"
                     "SUB main\n DIM b(1)\n grow b\n probe b(5)\n grow b\n probe b(5)\n"
                     " DIM t$(1)\n t$(1) = \"keep\"\n clear t$(1)\n probes t$(1)\nEND SUB\n"),
              (Probes{"7", "7", "keep"}));
}

TEST(VekcomRun, SelectOnStringsAndResumeAtALabel) {
    // The SELECT value is a temporary string, which must stay valid through all the comparisons
    // and be built anew in each round. RESUME with a label continues at `back`, not after the
    // failed division, so 98 is never probed.
    EXPECT_EQ(run_ok("SUB main\n DIM l$(3)\n l$(1) = \"A\" : l$(2) = \"B\" : l$(3) = \"C\"\n FOR i "
                     "= 1 TO 3\n  SELECT CASE l$(i) + \"x\"\n  CASE \"Ax\"\n   probe 1\n"
                     "  CASE \"Bx\", \"Cx\"\n   probe 2\n  END SELECT\n NEXT\n"
                     " ON ERROR GOTO trap\n z = 0\n y = 1 \\ z\n probe 98\nback:\n probe 3\n ON "
                     "ERROR GOTO 0\n EXIT SUB\n"
                     "trap:\n RESUME back\nEND SUB\n"),
              (Probes{"1", "2", "2", "3"}));
}

TEST(VekcomRun, TwoDimensionalArrays) {
    // Each element holds its own subscripts, 31 for g(3, 1), so swapped indexes or a wrong lower
    // bound would show in the result.
    EXPECT_EQ(run_ok("SUB main\n DIM g(1 TO 3, 1 TO 2)\n FOR i = 1 TO 3\n  FOR j = 1 TO 2\n   g(i, "
                     "j) = i * 10 + j\n"
                     "  NEXT j, i\n probe g(3, 1)\n probe g(1, 2)\n probe g(2, 2)\nEND SUB\n"),
              (Probes{"31", "12", "22"}));
}

// The result slot of an overloaded built-in is laid out before the arguments
// pick the signature, so it must hold the result of whichever one they pick,
// and the argument slots after it must stay clear of that result.
struct OverloadResultCase {
    const char* statement;
    const char* probe;
};

TEST(VekcomRun, OverloadedBuiltInsReturnTheChosenSignaturesResult) {
    // The sums keep one result waiting while the next call is set up: abs(n& - 1) + abs(n&) is
    // 70001 + 70000, or 140001. In the mixed sum, 2.25 + 1.5 + 70000 makes 70003.75, which the
    // probe prints with six digits as 70003.8. In hex$(abs(i%) + 10) one built-in call feeds
    // another: 3 + 10 is 13, or D.
    const OverloadResultCase cases[] = {
        {"probe sgn(d#)", "-1"},
        {"probe sgn(n&)", "-1"},
        {"probe instr(3, \"abab\", \"b\")", "4"},
        {"probe abs(i%)", "3"},
        {"probe abs(n&)", "70000"},
        {"probe abs(n& - 1) + abs(n&)", "140001"},
        {"probed abs(f!)", "1.5"},
        {"probed abs(d#)", "2.25"},
        {"probed abs(d# * 2)", "4.5"},
        {"probed abs(d#) + abs(f!) + abs(n&)", "70003.8"},
        {"x# = 1 + twice(abs(d#)) : probed x#", "5.5"},
        {"probes str$(d#)", "-2.25"},
        {"probes str$(n& + 1)", "-69999"},
        {"probes hex$(abs(i%) + 10)", "D"},
    };
    for (const OverloadResultCase& k : cases) {
        // The probe of 99 after each statement shows that the program went on normally once the
        // call had been cleaned up.
        RunResult r = run_script(
            "FUNCTION twice#(v#)\n twice = v# * 2\nEND FUNCTION\n"
            "SUB main\n i% = -3 : n& = -70000 : f! = -1.5 : d# = -2.25\n " +
            std::string(k.statement) + "\n probe 99\nEND SUB\n");
        ASSERT_EQ(r.compile_result, 0) << k.statement << ": " << r.compile_message;
        EXPECT_EQ(r.result, 0) << k.statement << ": " << (r.errors.empty() ? "" : r.errors.front());
        EXPECT_EQ(r.probes, (Probes{k.probe, "99"})) << k.statement;
    }
}

}  // namespace
}  // namespace vekcom::testing
