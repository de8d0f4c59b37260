// Built-ins reached through hand-assembled call frames, for the routines a
// script cannot reach the usual way yet: abs of a double (231).
#include <cmath>
#include <string>

#include "run_fixture.h"

namespace vekrun::testing {
namespace {

using BuiltinFrames = RunTest;

TEST_F(BuiltinFrames, AbsOfADouble) {
    for (const char* value : {"-2.5", "2.5", "0.0"}) {
        snapshots.clear();
        const std::string text =
            std::string("main: SAVE GP; SUBI SP, 16; STINDI64 GP, -16, ") + value +
            "; LEAG R0, -16; PUSH R0; STINDI64 GP, -8, 0.0; LEAG R0, -8; PUSH R0;"
            " PUSHI 1; CALLB 231; LDIND64 R0, GP, -8; RESTORE GP; CALLB 300; END";
        EXPECT_EQ(run(text), 0) << value;
        ASSERT_EQ(snapshots.size(), 1u) << (errors.empty() ? "" : errors[0].text);
        EXPECT_EQ(snapshots[0].d(basic::REG_T0), std::fabs(std::stod(value))) << value;
    }
}

}  // namespace
}  // namespace vekrun::testing
