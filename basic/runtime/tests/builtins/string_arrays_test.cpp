// String arrays own their element strings: whatever way an array goes (its
// procedure ends, REDIM replaces it, an error is trapped on the way), the
// strings of its elements go with it and the string heap is back where it was.
#include "script_fixture.h"

namespace vekrun::testing {
namespace {

// Procedures that fill a local string array in each way a script can: direct
// assignment, by reference through a SUB, a REDIM, a trapped error, EXIT SUB.
constexpr const char* kProcedures = R"(
SUB fill(s AS STRING)
  s = "filled by reference " + STR$(LEN(s))
END SUB

SUB grow(a() AS STRING, n AS INTEGER)
  DIM i AS INTEGER
  REDIM a(n)
  FOR i = 0 TO n
    a(i) = "grown " + STR$(i)
  NEXT i
END SUB

SUB work(n AS INTEGER)
  DIM a(20) AS STRING
  DIM i AS INTEGER
  FOR i = 0 TO 20
    a(i) = "element number " + STR$(i)
  NEXT i
  fill a(3)
  fill a(4)
  IF n MOD 3 = 0 THEN
    REDIM a(5)
    a(5) = "after redim " + STR$(n)
  END IF
  IF n MOD 3 = 1 THEN grow a, 6
  IF n MOD 5 = 0 THEN EXIT SUB
  a(1) = a(2) + a(3)
END SUB

SUB trapped(n AS INTEGER)
  DIM a(10) AS STRING
  DIM i AS INTEGER
  ON ERROR RESUME NEXT
  FOR i = 0 TO 10
    a(i) = "before the error " + STR$(i)
  NEXT i
  a(n + 11) = "out of bounds " + STR$(n)
  a(0) = a(1) + a(2)
END SUB
)";

TEST(StringArrays, ElementStringsGoWithTheArrayAcrossManyCalls) {
    ScriptRun r = run_script(std::string(kProcedures) + R"(
SUB main
  DIM n AS INTEGER
  probeheap 0
  FOR n = 1 TO 5000
    work n
    trapped n
  NEXT n
  probeheap 0
  probe n
END SUB
)");
    ASSERT_EQ(r.compile_result, 0) << r.compile_message;
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, std::vector<std::string>{"5001"});
    ASSERT_EQ(r.heap_blocks.size(), 2u);
    EXPECT_EQ(r.heap_blocks[1], r.heap_blocks[0]);
}

TEST(StringArrays, RedimOfAParameterAndOfALocalFreesTheOldStrings) {
    ScriptRun r = run_script(std::string(kProcedures) + R"(
SUB main
  DIM keep(3) AS STRING
  DIM counts(3) AS INTEGER
  DIM n AS INTEGER
  keep(0) = "kept " + STR$(0)
  counts(1) = 1000
  probeheap 0
  FOR n = 1 TO 5000
    grow keep, n MOD 40
    REDIM counts(n MOD 7)
    counts(0) = n
  NEXT n
  REDIM keep(3)
  REDIM counts(3)
  probeheap 0
  probes keep(0)
  probe counts(0)
END SUB
)");
    ASSERT_EQ(r.compile_result, 0) << r.compile_message;
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, (std::vector<std::string>{"", "0"}));
    ASSERT_EQ(r.heap_blocks.size(), 2u);
    // The same two array blocks as at the start, without the string of keep(0).
    EXPECT_EQ(r.heap_blocks[1], r.heap_blocks[0] - 1);
}

}  // namespace
}  // namespace vekrun::testing
