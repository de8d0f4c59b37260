// The numeric built-ins, val, random numbers, array bounds and the error
// values, run from compiled scripts.
#include "builtins/tables.h"
#include "script_fixture.h"

namespace vekrun::testing {
namespace {

TEST(NumericBuiltins, ConversionsRoundToEvenAndTestTheirRange) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding, so 32767.4 fits while 32767.5 becomes 32768 and overflows. int goes down (-2.5 to
    // -3) and fix towards zero (-2). A value too small for a SINGLE quietly becomes 0, but one too
    // large is an error.
    check_cases({
        {"probe cint(2.5)\nprobe cint(3.5)\nprobe cint(-2.5)\nprobe cint(32767.4)\nprobe "
         "cint(-32768.4)",
         {"2", "4", "-2", "32767", "-32768"}},
        {"probe cint(32767.5)", {}, "Error 201 in line 2: Overflow"},
        {"probe clng(2147483647.4)", {"2147483647"}},
        {"probe clng(2147483648#)", {}, "Error 201 in line 2: Overflow"},
        {"probe clng(-2147483649#)", {}, "Error 201 in line 2: Overflow"},
        {"probed int(-2.5)\nprobed fix(-2.5)\nprobed int(2.5)\nprobed fix(2.5)",
         {"-3", "-2", "2", "2"}},
        {"probed csng(1E-50)\nprobed cdbl(1.25)", {"0", "1.25"}},
        {"probed csng(1E+39)", {}, "Error 201 in line 2: Overflow"},
    });
}

TEST(NumericBuiltins, MathFunctionsRaiseRangeAndDomainErrors) {
    // An argument outside the domain gives 354, a result too large gives 201. In the trapped case
    // the failing probed records nothing, so the handler's 201 is the one value.
    check_cases({
        {"probed sqr(16)\nprobed exp(0)\nprobed log(1)\nprobed atn(0)\nprobed cos(0)\nprobed "
         "sin(0)\nprobed tan(0)",
         {"4", "1", "0", "0", "1", "0", "0"}},
        {"probed sqr(-1)", {}, "Error 354 in line 2: Math error"},
        {"probed log(-1)", {}, "Error 354 in line 2: Math error"},
        {"probed exp(1000)", {}, "Error 201 in line 2: Overflow"},
        {"ON ERROR GOTO h\nprobed exp(1000)\nEXIT SUB\nh:\nprobe ERR\nRESUME NEXT", {"201"}},
    });
}

TEST(NumericBuiltins, AbsoluteValueAndSign) {
    // 1.5 is exact in a SINGLE, so printing it with 15 digits shows no conversion tail.
    check_cases({
        {"DIM l AS LONG\nl = -5\nprobe abs(l)\nprobe sgn(-2.5)\nprobe sgn(0)\nprobe sgn(l)\nprobe "
         "sgn(7)",
         {"5", "-1", "0", "-1", "1"}},
        {"DIM s AS SINGLE\ns = -1.5\nprobed abs(s)\nprobe sgn(s)", {"1.5", "-1"}},
    });
}

TEST(NumericBuiltins, ValReadsDecimalHexadecimalAndOctal) {
    // &HFFFF is read as a signed 16-bit value, -1, while &HFFFFF is 1048575. Octal has no such
    // step: &O177777 is 65535. Both wrap at 32 bits, so &O37777777777 is -1, and one more
    // overflows. The limit is on the value and not the digit count, as ten-digit &H0000000012
    // gives 18. Blanks between digits are skipped, and decimal text is read up to the first
    // character that does not fit.
    check_cases({
        {"probed val(\"&HFFFF\")\nprobed val(\"&HFFFFF\")\nprobed val(\"&H7FFF\")\nprobed "
         "val(\"&O177777\")\n"
         "probed val(\"&HA B\")\nprobed val(\"&hffffffff\")\nprobed val(\"&H0000000012\")",
         {"-1", "1048575", "32767", "65535", "171", "-1", "18"}},
        {"probed val(\"&H123456789\")", {}, "Error 201 in line 2: Overflow"},
        {"probed val(\"1E999\")", {}, "Error 201 in line 2: Overflow"},
        {"probed val(\"&O40000000000\")", {}, "Error 201 in line 2: Overflow"},
        {"probed val(\"&O37777777777\")", {"-1"}},
        {"probed val(\"1 2 3\")\nprobed val(\"12abc\")\nprobed val(\"abc\")\nprobed val(\"1E3\")\n"
         "probed val(\"  -2.5\")\nprobed val(\"\")\nprobed val(\"1.5.5\")",
         {"123", "12", "0", "1000", "-2.5", "0", "1.5"}},
    });
}

TEST(NumericBuiltins, RandomNumbers) {
    // The generator's state outlives a run, so it is reset to make the result independent of
    // earlier tests.
    builtins::reset_random_state();
    // rnd(-1) must give the same value before and after a plain rnd, and rnd(0) must repeat the
    // value just drawn. The two draws after randomize 7 are compared with each other, not with a
    // fixed number.
    ScriptRun r = run_main(
        "DIM a AS SINGLE, b AS SINGLE, c AS SINGLE, d AS SINGLE\n"
        "a = rnd(-1)\nb = rnd\nc = rnd(-1)\nd = rnd(0)\n"
        "IF a = c THEN probe 1 ELSE probe 0\n"
        "IF d = c THEN probe 1 ELSE probe 0\n"
        "IF a >= 0 AND a < 1 AND b >= 0 AND b < 1 THEN probe 1 ELSE probe 0\n"
        "probe random(5, 5)\n"
        "randomize 7\nprobe random(1, 1000)\nrandomize 7\nprobe random(1, 1000)");
    // The indexes below need all six probes; the assertion ends the test before a missing one is
    // read.
    ASSERT_EQ(r.probes.size(), 6u);
    EXPECT_EQ(r.probes[0], "1");
    EXPECT_EQ(r.probes[1], "1");
    EXPECT_EQ(r.probes[2], "1");
    EXPECT_EQ(r.probes[3], "5");
    EXPECT_EQ(r.probes[4], r.probes[5]);
    // rnd(-1) does not disturb the sequence: the first plain rnd after load
    // is the generator's first value from seed 1; rnd(0) repeats the last.
    builtins::reset_random_state();
    // cint accepts at most 32767, so this scaling works because the first value is small, 41. A
    // later value above about one half would overflow.
    ScriptRun plain = run_main("probe cint(rnd * 65535)");
    builtins::reset_random_state();
    ScriptRun after = run_main("DIM x AS SINGLE\nx = rnd(-1)\nprobe cint(rnd * 65535)");
    EXPECT_EQ(plain.probes, after.probes);
    EXPECT_EQ(plain.probes, std::vector<std::string>{"41"});
    // Reversed bounds are refused, not swapped.
    check_cases({{"probe random(6, 5)", {}, "Error 310 in line 2: Invalid parameter"}});
}

TEST(ValueBuiltins, ArrayBounds) {
    // Without a dimension ubound takes the first one. Dimensions count from 1, so both 0 and 3 are
    // refused for these arrays.
    check_cases({
        {"DIM a(1 TO 10, 0 TO 3) AS INTEGER\nprobe ubound(a)\nprobe ubound(a, 2)\nprobe lbound(a, "
         "1)\n"
         "probe lbound(a, 2)\nprobe ArrayDims(a)",
         {"10", "3", "1", "0", "2"}},
        {"DIM a(1 TO 10, 0 TO 3) AS INTEGER\nprobe ubound(a, 3)",
         {},
         "Error 308 in line 3: Subscript out of bounds"},
        {"DIM a(5) AS STRING\nprobe ubound(a, 0)",
         {},
         "Error 308 in line 3: Subscript out of bounds"},
    });
}

TEST(ValueBuiltins, ErrorValues) {
    // Assigning ERR stores a number without raising anything, while ERROR 330 raises it. A number
    // without a text of its own gets the general one, and 0 gives an empty text, made visible by
    // the brackets. Error$ without an argument describes the current error.
    check_cases({
        {"probes Error$(330)\nprobes Error$(335)\nprobes \"[\" + Error$(0) + \"]\"",
         {"Bad file number", "Unknown or user error code", "[]"}},
        {"ERR = 5\nprobe ERR", {"5"}},
        {"ON ERROR GOTO h\nERROR 330\nEXIT SUB\nh:\nprobe ERR\nprobes Error$\nRESUME NEXT",
         {"330", "Bad file number"}},
        {"ERROR 330", {}, "Error 330 in line 2: Bad file number"},
        {"DOEVENTS\nprobe DOEVENTS", {"0"}},
    });
}

}  // namespace
}  // namespace vekrun::testing
