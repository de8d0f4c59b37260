// Integer, long and real instructions with their overflow, division and
// conversion rules.
#include <cmath>

#include "run_fixture.h"

namespace vekrun::testing {
namespace {

// Checks the arithmetic, comparison and conversion instructions by assembling tiny programs and
// reading the registers they leave. The helper builds and runs one program, checks that it either
// finished with one snapshot or stopped with an error, and answers the error number. The tests
// then read the result from the first snapshot, which is there only when the answer was 0.
// Snapshots and errors belong to the fixture and are replaced by the next run, so a result has to
// be read before the helper is called again.
class Arithmetic : public RunTest {
  protected:
    // Runs "load a; load b; op R0, R1" and answers the error reported (0 = none).
    int binary(const std::string& load, const std::string& op) {
        // One test calls this many times. Without the clearing, snapshots[0] and errors[0] would
        // still be those of an earlier program.
        snapshots.clear();
        errors.clear();
        const std::int16_t result =
            run("main:\n.line 1\n" + load + "\n.line 2\n" + op + "\nCALLB 300; END");
        if (errors.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(snapshots.size(), 1u);
            return 0;
        }
        // A program stopped by an error answers 2, and the missing snapshot proves that it never
        // got as far as CALLB 300.
        EXPECT_EQ(result, 2) << op;
        EXPECT_TRUE(snapshots.empty());
        return std::stoi(errors[0].text.substr(6));
    }
};

TEST_F(Arithmetic, Integers) {
    struct Case {
        const char* op;
        int a, b;
        int expected;  // the result, or the error when error is set
        int error;
    };
    // Quotients are cut toward zero and a remainder takes the sign of the dividend: -7 by 2 gives
    // -3 and -1. -32768 by -1 would be 32768, which overflows, yet its remainder is a valid 0. A
    // negative exponent overflows for base 2 but is accepted for bases 0, 1 and -1. Comparisons
    // answer -1 for true.
    const Case cases[] = {
        {"IADD", 32767, 1, 0, 201},  {"IADD", -32768, -1, 0, 201},   {"IADD", 32766, 1, 32767, 0},
        {"ISUB", -32768, 1, 0, 201}, {"ISUB", 5, 7, -2, 0},          {"IMUL", -32768, 1, -32768, 0},
        {"IMUL", 256, 128, 0, 201},  {"IMUL", -181, 181, -32761, 0}, {"IDIV", -7, 2, -3, 0},
        {"IDIV", 7, 0, 0, 200},      {"IDIV", -32768, -1, 0, 201},   {"IMOD", -7, 2, -1, 0},
        {"IMOD", 7, -2, 1, 0},       {"IMOD", 1, 0, 0, 200},         {"IMOD", -32768, -1, 0, 0},
        {"IPOW", 2, 15, 0, 201},     {"IPOW", 2, 14, 16384, 0},      {"IPOW", 2, -1, 0, 201},
        {"IPOW", -1, -3, -1, 0},     {"IPOW", -1, 32000, 1, 0},      {"IPOW", 0, 0, 1, 0},
        {"IPOW", 0, -5, 0, 0},       {"IPOW", 1, -32768, 1, 0},      {"IPOW", -2, 15, -32768, 0},
        {"IEQ", 3, 3, -1, 0},        {"IGT", -1, 0, 0, 0},           {"IGE", 4, 4, -1, 0},
        {"IAND", 12, 10, 8, 0},      {"IOR", 12, 10, 14, 0},         {"IXOR", 12, 10, 6, 0},
    };
    for (const Case& c : cases) {
        const std::string load =
            "LDI R0, " + std::to_string(c.a) + "; LDI R1, " + std::to_string(c.b);
        const int error = binary(load, std::string(c.op) + " R0, R1");
        EXPECT_EQ(error, c.error) << c.op << " " << c.a << " " << c.b;
        // The result is compared only when no error came and none was expected; after an error
        // there is no snapshot to index.
        if (error == 0 && c.error == 0) {
            EXPECT_EQ(snapshots[0].i(basic::REG_T0), c.expected) << c.op;
        }
    }
    // NOT takes one operand, so only R0 is loaded. It flips every bit: 5 becomes -6.
    EXPECT_EQ(binary("LDI R0, 5", "NOT R0"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), -6);
}

TEST_F(Arithmetic, Longs) {
    struct Case {
        const char* op;
        long long a, b;
        long long expected;
        int error;
    };
    // The edges of 32 bits: 46340 squared is 2147395600 and still fits, while 65536 * 32768 is
    // 2^31, one more than the largest long.
    const Case cases[] = {
        {"LADD", 2147483647, 1, 0, 201},
        {"LSUB", -2147483648LL, 1, 0, 201},
        {"LADD", 100000, 200000, 300000, 0},
        {"LMUL", -1073741824, 2, 0, 201},
        {"LMUL", 46340, 46340, 2147395600, 0},
        {"LMUL", 65536, 32768, 0, 201},
        {"LDIV", -7, 2, -3, 0},
        {"LDIV", 1, 0, 0, 200},
        {"LDIV", -2147483648LL, -1, 0, 201},
        {"LMOD", -7, 2, -1, 0},
        {"LMOD", 5, 0, 0, 200},
        {"LMOD", -2147483648LL, -1, 0, 0},
        {"LPOW", 2, 30, 1073741824, 0},
        {"LPOW", 2, 31, 0, 201},
        {"LPOW", -1, -7, -1, 0},
        {"LPOW", 3, -1, 0, 201},
        {"LAND", 0x0F0F0F0F, 0x00FF00FF, 0x000F000F, 0},
        {"LOR", 0x10000, 1, 0x10001, 0},
        {"LXOR", -1, 0x10000, ~0x10000LL, 0},
    };
    for (const Case& c : cases) {
        const std::string load =
            "LDI32 R0, " + std::to_string(c.a) + "; LDI32 R1, " + std::to_string(c.b);
        const int error = binary(load, std::string(c.op) + " R0, R1");
        EXPECT_EQ(error, c.error) << c.op << " " << c.a << " " << c.b;
        if (error == 0 && c.error == 0) {
            EXPECT_EQ(snapshots[0].l(basic::REG_T0), c.expected) << c.op;
        }
    }
    // Comparisons write the low word only.
    EXPECT_EQ(binary("LDI32 R0, 0x50000; LDI32 R1, 0x50000", "LEQ R0, R1"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), -1);
    // The operands were 0x50000, whose high word is 5. It is still there two bytes further on, so
    // a reader of a comparison must take the integer and not the long.
    EXPECT_EQ(snapshots[0].i(basic::REG_T0 + 2), 5);
    // 0x10000 has a low word of 0, so comparing low words alone would find 1 > 0 and wrongly
    // answer true.
    EXPECT_EQ(binary("LDI32 R0, 1; LDI32 R1, 0x10000", "LGT R0, R1"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 0);
    EXPECT_EQ(binary("LDI32 R0, -1; LDI32 R1, -1", "LGE R0, R1"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), -1);
    // Conversions between integers and longs.
    EXPECT_EQ(binary("LDI R0, -2", "CVTIL R0"), 0);
    // Read as a long, -2 shows that the sign was extended into the high word; filling it with
    // zeros would give 65534.
    EXPECT_EQ(snapshots[0].l(basic::REG_T0), -2);
    // 32768 is one more than an integer holds, while -32768 below is the smallest that fits.
    EXPECT_EQ(binary("LDI32 R0, 32768", "CVTLI R0"), 201);
    EXPECT_EQ(binary("LDI32 R0, -32768", "CVTLI R0"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), -32768);
    EXPECT_EQ(binary("LDI32 R0, 5", "LNOT R0"), 0);
    EXPECT_EQ(snapshots[0].l(basic::REG_T0), -6);
}

TEST_F(Arithmetic, Doubles) {
    struct Case {
        const char* op;
        const char* a;
        const char* b;
        double expected;
        int error;
    };
    // DIDIV rounds its operands before it divides: 7.5 becomes 8 and gives 4, and 0.4 becomes 0,
    // so 9 by 0.4 is a division by zero. Dividing by 0 is error 200 unless the dividend is 0 too,
    // which is 354, as is a fractional power of a negative number.
    const Case cases[] = {
        {"DADD", "1.5", "2.25", 3.75, 0},
        {"DSUB", "1", "3", -2, 0},
        {"DMUL", "1e200", "1e200", 0, 201},
        {"DDIV", "1", "0", 0, 200},
        {"DDIV", "0", "0", 0, 354},
        {"DDIV", "7", "2", 3.5, 0},
        {"DIDIV", "7.5", "2", 4, 0},
        {"DIDIV", "-7.5", "2", -4, 0},
        {"DIDIV", "9", "0.4", 0, 200},
        {"DPOW", "2", "0.5", std::sqrt(2.0), 0},
        {"DPOW", "-8", "0.3333333333333333", 0, 354},
        {"DPOW", "10", "400", 0, 201},
        {"DPOW", "2", "10", 1024, 0},
    };
    for (const Case& c : cases) {
        // The operands are kept as strings so that the assembler sees them exactly as written in
        // the table.
        const std::string load = std::string("LDI64 R0, ") + c.a + "; LDI64 R1, " + c.b;
        const int error = binary(load, std::string(c.op) + " R0, R1");
        EXPECT_EQ(error, c.error) << c.op << " " << c.a << " " << c.b;
        if (error == 0 && c.error == 0) {
            EXPECT_DOUBLE_EQ(snapshots[0].d(basic::REG_T0), c.expected) << c.op;
        }
    }
    EXPECT_EQ(binary("LDI64 R0, 2; LDI64 R1, 2", "DEQ R0, R1"), 0);
    // Comparing doubles also leaves an integer, so the result is read with i() and not d().
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), -1);
    EXPECT_EQ(binary("LDI64 R0, 1; LDI64 R1, 2", "DGT R0, R1"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 0);
    EXPECT_EQ(binary("LDI64 R0, 2; LDI64 R1, 2", "DGE R0, R1"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), -1);
}

TEST_F(Arithmetic, Singles) {
    EXPECT_EQ(binary("LDI32 R0, 1.5f; LDI32 R1, 2.25f", "FADD R0, R1"), 0);
    EXPECT_FLOAT_EQ(snapshots[0].f(basic::REG_T0), 3.75f);
    // The sum, 6e38, is beyond the largest single, about 3.4e38.
    EXPECT_EQ(binary("LDI32 R0, 3e38f; LDI32 R1, 3e38f", "FADD R0, R1"), 201);
    EXPECT_EQ(binary("LDI32 R0, 1f; LDI32 R1, 0f", "FDIV R0, R1"), 200);
    EXPECT_EQ(binary("LDI32 R0, 2f; LDI32 R1, 5f", "FSUB R0, R1"), 0);
    EXPECT_FLOAT_EQ(snapshots[0].f(basic::REG_T0), -3.0f);
    EXPECT_EQ(binary("LDI32 R0, 1e20f; LDI32 R1, 1e20f", "FMUL R0, R1"), 201);
    EXPECT_EQ(binary("LDI32 R0, 7.5f; LDI32 R1, 2f", "FIDIV R0, R1"), 0);
    EXPECT_FLOAT_EQ(snapshots[0].f(basic::REG_T0), 4.0f);
    EXPECT_EQ(binary("LDI32 R0, 2f; LDI32 R1, 0.5f", "FPOW R0, R1"), 0);
    EXPECT_FLOAT_EQ(snapshots[0].f(basic::REG_T0), std::sqrt(2.0f));
    // The power fits a double; its narrowing to a single overflows, and that
    // stays pending for the next check.
    EXPECT_EQ(binary("LDI32 R0, 1e30f; LDI32 R1, 2f", "FPOW R0, R1"), 0);
    // CVTSD R1 converts a plain 2 and cannot overflow itself, so the 201 comes from the FPOW
    // before it.
    EXPECT_EQ(binary("LDI32 R0, 1e30f; LDI32 R1, 2f", "FPOW R0, R1; CVTSD R1"), 201);
    EXPECT_EQ(binary("LDI32 R0, 2f; LDI32 R1, 2f", "FEQ R0, R1"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), -1);
    EXPECT_EQ(binary("LDI32 R0, 1f; LDI32 R1, 2f", "FGE R0, R1"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), 0);
    EXPECT_EQ(binary("LDI32 R0, 3f; LDI32 R1, 2f", "FGT R0, R1"), 0);
    EXPECT_EQ(snapshots[0].i(basic::REG_T0), -1);
}

TEST_F(Arithmetic, Conversions) {
    // Rounding to the nearest long goes to the even one on halves.
    const std::pair<const char*, int> to_long[] = {
        {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"-0.5", 0}, {"2147483647.4", 2147483647}};
    for (auto [v, expected] : to_long) {
        EXPECT_EQ(binary(std::string("LDI64 R0, ") + v, "CVTDL R0"), 0) << v;
        EXPECT_EQ(snapshots[0].l(basic::REG_T0), expected) << v;
    }
    // Halfway between an odd and an even number, this rounds to the even 2147483648, which no long
    // holds. The next case rounds to the even -2147483648, which just fits.
    EXPECT_EQ(binary("LDI64 R0, 2147483647.5", "CVTDL R0"), 201);
    EXPECT_EQ(binary("LDI64 R0, -2147483648.5", "CVTDL R0"), 0);
    EXPECT_EQ(binary("LDI64 R0, -2147483649", "CVTDL R0"), 201);
    EXPECT_EQ(binary("LDI32 R0, 3e9f", "CVTSL R0"), 201);
    EXPECT_EQ(binary("LDI32 R0, 1.5f", "CVTSL R0"), 0);
    EXPECT_EQ(snapshots[0].l(basic::REG_T0), 2);
    EXPECT_EQ(binary("LDI64 R0, 1e39", "CVTDS R0"), 201);
    // A value too small for a single becomes 0 without an error; only one that is too large is
    // refused.
    EXPECT_EQ(binary("LDI64 R0, 1e-50", "CVTDS R0"), 0);
    EXPECT_EQ(snapshots[0].f(basic::REG_T0), 0.0f);
    EXPECT_EQ(binary("LDI R0, -3", "CVTIS R0"), 0);
    EXPECT_EQ(snapshots[0].f(basic::REG_T0), -3.0f);
    // 16777217 is 2^24 + 1 and needs 25 bits, one more than a single keeps, so it is rounded to
    // the even neighbour without an error.
    EXPECT_EQ(binary("LDI32 R0, 16777217", "CVTLS R0"), 0);
    EXPECT_EQ(snapshots[0].f(basic::REG_T0), 16777216.0f);
    EXPECT_EQ(binary("LDI32 R0, -70000", "CVTLD R0"), 0);
    EXPECT_EQ(snapshots[0].d(basic::REG_T0), -70000.0);
    EXPECT_EQ(binary("LDI32 R0, 0.25f", "CVTSD R0"), 0);
    EXPECT_EQ(snapshots[0].d(basic::REG_T0), 0.25);
}

}  // namespace
}  // namespace vekrun::testing
