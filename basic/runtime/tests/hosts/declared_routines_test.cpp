// Routines of an outside library declared by a program: a small test library
// on the desktop's library registry, called with every parameter form.
#include <cstring>

#include "host_fixture.h"
#include "win/library_calls.h"
#include "win/mmsystem.h"
#include "win/tasks.h"

namespace vekrun::testing {
namespace {

// What the test library's routines were handed.
struct Received {
    // Filled by take_all with three entries a call and shared by the whole program, so SetUp
    // empties it before each test.
    std::vector<std::string> calls;
} g_received;

win::DWORD take_all(const win::LibraryArg* a, int n) {
    // A wrong argument count leaves no entry, so the test fails on its comparison and no argument
    // past the end is read.
    if (n != 9) return 0;
    auto& r = g_received.calls;
    // By reference: the variables themselves, written back.
    auto* i = static_cast<std::int16_t*>(a[0].address());
    auto* l = static_cast<std::int32_t*>(a[1].address());
    // A string passed by reference arrives as the variable's 16-bit handle, not as text; only a
    // BYVAL string can be read with text().
    auto* s = static_cast<win::WORD*>(a[2].address());
    r.push_back(std::to_string(*i) + " " + std::to_string(*l) + " " +
                (*s != 0 ? "handle" : "none"));
    *i = 42;
    *l = 70000;
    // By value: the text of a string, the numbers themselves.
    r.push_back(std::string(a[3].text()) + " " + std::to_string(a[4].integer()) + " " +
                std::to_string(a[5].long_value()) + " " + std::to_string(a[6].single()) + " " +
                std::to_string(a[7].real()));
    // An array: its block, head first (dimension count, element size, bounds).
    const auto* block = static_cast<const std::int16_t*>(a[8].address());
    // The upper bound comes before the lower one, and the elements start at block[4]. For DIM a%(2
    // TO 4), a%(3) lies at 4 + (3 - 2) = 5, so the entry reads 1 2 4 2 9.
    r.push_back(std::to_string(block[0]) + " " + std::to_string(block[1]) + " " +
                std::to_string(block[2]) + " " + std::to_string(block[3]) + " " +
                std::to_string(block[5]));
    return 0;
}

// Chosen to be wider than 16 bits, so the declared type shows: an integer result keeps the low
// word &H2345 = 9029, a long all of it, 74565.
win::DWORD wide(const win::LibraryArg*, int) {
    return 0x00012345;
}

// A single is returned as its bit pattern in the 32-bit result, so the bytes are copied; a
// conversion would round 2.5 to 2.
win::DWORD half(const win::LibraryArg* a, int n) {
    const float f = n == 1 ? a[0].single() / 2 : 0;
    win::DWORD bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

class DeclaredRoutines : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        g_received = {};
        const win::HMODULE lib = win::tasks::register_module("TESTLIB.DLL");
        win::tasks::register_library_routine(lib, "TakeAll", &take_all);
        win::tasks::register_library_routine(lib, "Wide", &wide);
        win::tasks::register_library_routine(lib, "Half", &half);
        // An export of another kind is no routine a program can call.
        static int marker = 0;
        // The marker is static because its address is handed to the registry and has to outlive
        // SetUp.
        win::tasks::register_export(lib, "Typed", &marker);
        // Taken after registering and before any run, as the level the load count must return to
        // once a run has ended.
        uses_before_ = win::GetModuleUsage(lib);
        lib_ = lib;
    }
    win::HMODULE lib_ = 0;
    int uses_before_ = 0;
};

// The library is named with a path and in lower case, yet must be found as TESTLIB.DLL. The first
// three parameters are passed as variables, the next five as values and the last as the array's
// block.
TEST_F(DeclaredRoutines, EveryParameterForm) {
    const HostRun r =
        run("DECLARE SUB TakeAll LIB \"C:\\LIBS\\testlib.dll\" (i%, l&, s$, BYVAL t$, BYVAL n%, "
            "BYVAL m&, BYVAL f!, BYVAL d#, a%())\n"
            "SUB main\n DIM a%(2 TO 4)\n a%(3) = 9\n i% = 1\n l& = 2\n s$ = \"x\"\n"
            " TakeAll i%, l&, s$, \"text\", -3, 100000, 1.5, 2.25, a%\n"
            " probe i%\n probe l&\nEND SUB\n");
    // The text after << is evaluated only when the expectation fails, and then there is a first
    // error to read.
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(
        g_received.calls,
        (std::vector<std::string>{"1 2 handle", "text -3 100000 1.500000 2.250000", "1 2 4 2 9"}));
    // 70000 does not fit 16 bits, so this also shows that the long was written back at full width.
    EXPECT_EQ(r.probes, (std::vector<std::string>{"42", "70000"}));
}

// One routine serves two declarations of different result types through ALIAS, and LIB works with
// or without the extension. Half gives 2.5 for 5, scaled by 10 to probe a whole number. The second
// call of Wide% must not add a load.
TEST_F(DeclaredRoutines, ResultsByTheDeclaredTypeAndAliases) {
    const HostRun r =
        run("DECLARE FUNCTION Wide% LIB \"TESTLIB\"\n"
            "DECLARE FUNCTION WideLong& LIB \"TESTLIB.DLL\" ALIAS \"Wide\"\n"
            "DECLARE FUNCTION Half! LIB \"TESTLIB.DLL\" (BYVAL f!)\n"
            "SUB main\n probe Wide%()\n probe WideLong&()\n probe Half!(5) * 10\n probe "
            "Wide%()\nEND SUB\n");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, (std::vector<std::string>{"9029", "74565", "25", "9029"}));
    // One load per declared routine, each freed when the run ends.
    EXPECT_EQ(win::GetModuleUsage(lib_), uses_before_);
}

// The BYVAL string acts as the output buffer: the routine writes into its text, which is why it is
// made 80 characters long first. The returned length cuts off the unused spaces.
TEST_F(DeclaredRoutines, TheSystemsOwnLibraries) {
    const HostRun r =
        run("DECLARE FUNCTION GetWindowsDirectory% LIB \"KERNEL\" (BYVAL b$, BYVAL n%)\n"
            "SUB main\n b$ = String$(80, \" \")\n n% = GetWindowsDirectory(b$, 80)\n"
            " probes Left$(b$, n%)\nEND SUB\n");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, std::vector<std::string>{"C:\\WINDOWS"});
}

TEST_F(DeclaredRoutines, TheMediaLibraryTakesDeclaredCalls) {
    // The complete command list is compared at the end, so earlier commands must be cleared first.
    win::mmsystem::reset();
    win::mmsystem::set_answer("status cd mode", 0, "playing");
    const HostRun r = run(
        "DECLARE FUNCTION mciSendString& LIB \"MMSYSTEM\" (BYVAL c$, BYVAL r$, BYVAL n%, "
        "BYVAL w%)\n"
        "SUB main\n r$ = String$(20, \" \")\n probe mciSendString(\"status cd mode\", r$, 20, 0)\n"
        " probes Left$(r$, 7)\n probe mciSendString(\"dance\", r$, 20, 0)\nEND SUB\n");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    // The known command gives 0 and fills r$; the one without a prepared answer gives 261, an
    // ordinary result that raises no program error.
    EXPECT_EQ(r.probes, (std::vector<std::string>{"0", "playing", "261"}));
    EXPECT_EQ(win::mmsystem::commands(), (std::vector<std::string>{"status cd mode", "dance"}));
}

// A library or routine that is not there: error 7 or 6, which ON ERROR takes.
TEST_F(DeclaredRoutines, MissingLibrariesAndRoutines) {
    // The declaration, the value of Err when the program traps the error, and the full report when
    // it does not.
    struct Case {
        const char* declare;
        const char* trapped;
        const char* report;
    } cases[] = {
        {"DECLARE SUB Gone LIB \"NOSUCH.DLL\" ALIAS \"TakeAll\"", "7",
         "Error 7 in line 3: Unable to load DLL"},
        {"DECLARE SUB Gone LIB \"TESTLIB.DLL\"", "6",
         "Error 6 in line 3: External function/subroutine does not exist"},
        {"DECLARE SUB Gone LIB \"TESTLIB.DLL\" ALIAS \"Typed\"", "6",
         "Error 6 in line 3: External function/subroutine does not exist"},
    };
    for (const Case& c : cases) {
        const HostRun trapped = run(std::string(c.declare) +
                                    "\nSUB main\n ON ERROR RESUME NEXT\n Gone\n probe Err\n"
                                    " probes \"on\"\nEND SUB\n");
        EXPECT_EQ(trapped.probes, (std::vector<std::string>{c.trapped, "on"})) << c.declare;
        EXPECT_TRUE(trapped.errors.empty()) << c.declare;
        const HostRun reported = run(std::string(c.declare) + "\nSUB main\n Gone\nEND SUB\n");
        ASSERT_EQ(reported.errors.size(), 1u);
        EXPECT_EQ(reported.errors[0], c.report);
    }
    // Two of the cases name a library that exists and fail only on the routine; they must not
    // leave a load behind either.
    EXPECT_EQ(win::GetModuleUsage(lib_), uses_before_);
}

// The outside routine hands back 32 bits, which can hold neither a string nor a double. Both calls
// raise 307, and the program can trap it.
TEST_F(DeclaredRoutines, ResultsThatDoNotFitAreRefused) {
    const HostRun r = run(
        "DECLARE FUNCTION Wide$ LIB \"TESTLIB.DLL\"\n"
        "DECLARE FUNCTION WideD# LIB \"TESTLIB.DLL\" ALIAS \"Wide\"\n"
        "SUB main\n ON ERROR RESUME NEXT\n s$ = Wide$()\n probe Err\n d# = WideD#()\n probe Err\n"
        "END SUB\n");
    EXPECT_EQ(r.probes, (std::vector<std::string>{"307", "307"}));
}

}  // namespace
}  // namespace vekrun::testing
