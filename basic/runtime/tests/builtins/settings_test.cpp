// ReadINI$, ReadINISection, WriteINI and Timer; the array re-dimension exports
// a host's routine calls.
#include <gtest/gtest.h>

#include "basic/builtins_table.h"
#include "builtins/arrays.h"
#include "drive_fixture.h"
#include "script_fixture.h"
#include "win/timers.h"

namespace vekrun::testing {
namespace {

using Probes = std::vector<std::string>;

using Settings = DriveTest;

// ReadINISection re-dimensions k$ to the keys it finds: the array starts as k$(0), and the keys
// one and two make UBound 1 and the joined text "onetwo". An empty value deletes its key, and an
// empty key with an empty value deletes the whole section, so two is gone as well. The last pair
// leaves the file name out, and both calls then use the same default file.
TEST_F(Settings, WrittenValuesAreReadBackAndEmptyTextsDelete) {
    ScriptRun r = run_main(
        "WriteINI \"App\", \"one\", \"1\", \"C:\\T.INI\"\n"
        " WriteINI \"App\", \"two\", \"2\", \"C:\\T.INI\"\n"
        " probes ReadINI$(\"App\", \"two\", \"C:\\T.INI\")\n"
        " DIM k$(0)\n ReadINISection \"App\", k$, \"C:\\T.INI\"\n"
        " probe UBound(k$)\n probes k$(0) + k$(1)\n"
        " WriteINI \"App\", \"one\", \"\", \"C:\\T.INI\"\n"
        " probes \"[\" + ReadINI$(\"App\", \"one\", \"C:\\T.INI\") + \"]\"\n"
        " WriteINI \"App\", \"\", \"\", \"C:\\T.INI\"\n"
        " probes \"[\" + ReadINI$(\"App\", \"two\", \"C:\\T.INI\") + \"]\"\n"
        " WriteINI \"Win\", \"k\", \"v\"\n probes ReadINI$(\"Win\", \"k\")");
    // The streamed text is evaluated only when the expectation fails, so errors[0] is read only
    // when there is an error to show.
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, (Probes{"2", "1", "onetwo", "[]", "[]", "v"}));
}

TEST_F(Settings, TimerCountsTheSecondsSinceMidnight) {
    // 10 hours are 36000 seconds, and the one second on the clock makes 36001.
    win::clock::set_virtual_date({2000, 1, 1, 10, 0, 1, 6});
    ScriptRun r = run_main("probe Timer");
    EXPECT_EQ(r.probes, (Probes{"36001"}));
    // Past half a second it counts the next one.
    win::clock::set_virtual_date({2000, 1, 1, 10, 0, 0, 6});
    // 36000.51 seconds round up to 36001.
    win::clock::advance(510);
    r = run_main("probe Timer");
    // The clock keeps what was added to it, so it goes back to the full second. Exactly 500 ms
    // then still counts as 36000.
    win::clock::set_virtual_date({2000, 1, 1, 10, 0, 0, 6});
    win::clock::advance(500);
    ScriptRun half = run_main("probe Timer");
    EXPECT_EQ(r.probes, (Probes{"36001"}));
    EXPECT_EQ(half.probes, (Probes{"36000"}));
}

// A host whose command "grow" (a string array, a count) re-dimensions the
// array through the export and fills it, and whose "grown" probes a count.
constexpr win::HINSTANCE kRedimHost = 0x4343;
// The host routine is a plain function and can capture nothing, so it reaches the test's vector
// through this pointer. It is set just for the time of the run.
std::vector<std::string>* g_seen = nullptr;

// The number is the routine given in the built-ins table, and the parameters are counted from 0 in
// the order of the declaration.
win::DWORD redim_host(tagRUNCONTEXT* ctx, win::WORD number, void*) {
    if (number == 300) {
        const auto n = static_cast<std::int16_t>(param_get_word(*ctx, 1));
        g_seen->push_back(std::to_string(
            builtins::redim_parameter_array(*ctx, param_get_word(*ctx, 0), n, true)));
    } else if (number == 301) {
        g_seen->push_back(std::to_string(static_cast<std::int16_t>(param_get_word(*ctx, 0))));
    }
    return 0;
}

TEST(RedimExports, AStringArrayParameterIsResizedWithItsLowerBound) {
    basic::BuiltinsTableWriter w;
    w.procedure({.kind = basic::BPROC_COMMAND,
                 .name = "grow",
                 .routine = 300,
                 .args = {uint16_t(basic::BT_STRING | basic::BT_ARRAY), basic::BT_INTEGER}});
    w.procedure({.kind = basic::BPROC_COMMAND,
                 .name = "grown",
                 .routine = 301,
                 .args = {basic::BT_INTEGER}});
    std::vector<uint8_t> table = w.finish();
    // The table has to be registered before the compile for the same host, which finds grow and
    // grown in it.
    ASSERT_EQ(vekcom::register_extension_table(kRedimHost, table.data(), table.size()), 0);
    const char* source =
        "SUB main\n DIM a$(2 TO 3)\n a$(2) = \"x\"\n grow a$, 5\n grown LBound(a$)\n"
        " grown UBound(a$)\n grown len(a$(2))\n grow a$, 0\nEND SUB\n";
    basic::tagMODULEREC m{};
    ASSERT_EQ(vekcom::compile(kRedimHost, 1, source, &m, nullptr), 0);
    std::vector<std::string> seen;
    g_seen = &seen;
    tagRUNREQUEST req{};
    req.cbSize = kRunRequestSize;
    req.lpfnBuiltinExt = redim_host;
    req.hwndParent = 1;
    req.module = m;
    EXPECT_EQ(execute(req), 0);
    basic::free_module(m);
    g_seen = nullptr;
    // In order: grow answers 1; the lower bound stays 2; five elements from there end at 2 + 5 - 1
    // = 6; a$(2) has lost its "x" and has length 0; a count of 0 is answered with 1 too.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "6", "0", "1"}));
}

}  // namespace
}  // namespace vekrun::testing
