// A host's extensions on the exported interface: parameters, strings, blocks,
// array parameters and the errors a host raises.
#include <cstring>

#include "host_fixture.h"

namespace vekrun::testing {
namespace {

using Extensions = HostTest;

// In a function slot 0 is the result and the arguments start at 1; in the SUB calls of the other
// tests slot 0 is the first argument. Index -1 reads the number of arguments, here 2, and cannot
// be written.
TEST_F(Extensions, FunctionSlotsAreTheResultThenTheArguments) {
    const HostRun r =
        run("SUB main\n probe pair(7, 5)\nEND SUB\n", [&](tagRUNCONTEXT* ctx, win::WORD number) {
            // A failed ASSERT leaves only this lambda; the program and the checks after the run
            // still go on.
            ASSERT_EQ(number, kPair);
            EXPECT_EQ(GETPARAM(ctx, -1), 2u);
            const auto a = static_cast<std::int16_t>(GETPARAM(ctx, 1));
            const auto b = static_cast<std::int16_t>(GETPARAM(ctx, 2));
            SETPARAMWORD(ctx, -1, 99);  // changes nothing
            EXPECT_EQ(GETPARAM(ctx, -1), 2u);
            SETPARAMWORD(ctx, 0, static_cast<win::WORD>(a * 10 + b));
        });
    EXPECT_EQ(r.probes, std::vector<std::string>{"75"});
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(Extensions, StringsMadeAndStoredIntoAVariable) {
    const HostRun r =
        run("SUB main\n s$ = \"old\"\n fill s$\n probes s$\n probe len(s$)\nEND SUB\n",
            [&](tagRUNCONTEXT* ctx, win::WORD) {
                // An empty string still gets a handle of its own, which is not 0 and has to be
                // freed.
                const win::WORD empty = CREATESTRING(ctx, "");
                EXPECT_NE(empty, 0);
                EXPECT_EQ(STRINGLEN(LOCKSTRING(ctx, empty)), 0);
                FREESTRING(ctx, empty);
                // The variable itself: its old string is the host's to free.
                auto* slot = static_cast<win::WORD*>(GETPARAMADDR(ctx, 0));
                EXPECT_EQ(GETPARAMTYPE(ctx, 0), slot);
                EXPECT_STREQ(LOCKSTRING(ctx, *slot), "old");
                // Freed before the store below replaces the handle in the variable, after which
                // the old string could no longer be reached through it.
                FREESTRING(ctx, GETPARAMSTRING(ctx, 0));
                const win::WORD made = ALLOCSTRING(ctx, 3);
                // Three bytes without a terminator are enough, since the length was fixed by
                // ALLOCSTRING; the program's len gives 3.
                std::memcpy(LOCKSTRING(ctx, made), "new", 3);
                UNLOCKSTRING(ctx, made);
                // The variable now holds this string, so the host must not free it.
                SETPARAMSTRING(ctx, 0, made);
            });
    EXPECT_EQ(r.probes, (std::vector<std::string>{"new", "3"}));
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(Extensions, AConstantIsReadInPlaceAndNeverFreed) {
    const HostRun r = run("SUB main\n constant \"fixed\"\n probes \"fixed\"\nEND SUB\n",
                          [&](tagRUNCONTEXT* ctx, win::WORD) {
                              const win::WORD h = GETPARAMSTRING(ctx, 0);
                              const char* text = LOCKSTRING(ctx, h);
                              EXPECT_STREQ(text, "fixed");
                              EXPECT_EQ(STRINGLEN(text), 5);
                              // Freeing a constant has no effect: the handle still reads the same
                              // text here, and the program can still use the constant on its next
                              // line.
                              FREESTRING(ctx, h);
                              EXPECT_STREQ(LOCKSTRING(ctx, h), "fixed");
                              // With a run context, handle 0 reads as an empty string; without
                              // one, LOCKSTRING gives null.
                              EXPECT_STREQ(LOCKSTRING(ctx, 0), "");
                          });
    EXPECT_EQ(r.probes, std::vector<std::string>{"fixed"});
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(Extensions, BlocksOfTheStringHeap) {
    const HostRun r =
        run("SUB main\n probe block()\nEND SUB\n", [&](tagRUNCONTEXT* ctx, win::WORD) {
            const win::WORD h = ALLOCBLK(ctx, 16);
            ASSERT_NE(h, 0);
            auto* bytes = static_cast<unsigned char*>(LOCKBLK(ctx, h));
            ASSERT_NE(bytes, nullptr);
            // A new block is zeroed up to its last byte.
            EXPECT_EQ(bytes[15], 0);
            bytes[0] = 42;
            UNLOCKBLK(ctx, h);
            // The handle may change when a block grows, so only the new one is used from here on.
            // The contents move along, as the 42 shows.
            const win::WORD grown = REALLOCBLK(ctx, h, 4000);
            ASSERT_NE(grown, 0);
            EXPECT_EQ(static_cast<unsigned char*>(LOCKBLK(ctx, grown))[0], 42);
            // 0x20000 is 131072 bytes, twice a 64 KB segment. The refusal is a plain 0 and no
            // error: ISABORTED stays 0 below, and the run ends without a report.
            EXPECT_EQ(REALLOCBLK(ctx, grown, 0x20000), 0);  // beyond the heap's segment
            EXPECT_EQ(ALLOCBLK(ctx, 0x20000), 0);
            FREEBLK(ctx, grown);
            EXPECT_EQ(LOCKBLK(ctx, grown), nullptr);
            SETPARAMWORD(ctx, 0, 1);
            EXPECT_EQ(ISABORTED(ctx), 0);
            EXPECT_EQ(GETRUNTIMEPARENT(ctx), 1);
        });
    EXPECT_EQ(r.probes, std::vector<std::string>{"1"});
    EXPECT_TRUE(r.errors.empty());
}

// The new size is a number of elements and the lower bound stays: a$(3 TO 4) with 3 elements
// becomes 3 TO 5. Added strings are empty, n%(2) keeps its 7, and a size of 0 is accepted too.
TEST_F(Extensions, ArrayParametersAreRedimensioned) {
    const HostRun r =
        run("SUB main\n DIM a$(3 TO 4), n%(1 TO 3)\n a$(3) = \"x\"\n n%(2) = 7\n"
            " redimtext a$, 3\n probe lbound(a$)\n probe ubound(a$)\n probe len(a$(5))\n"
            " redimint n%, 5\n probe ubound(n%)\n probe n%(2)\n"
            " redimtext a$, 0\n probes \"done\"\nEND SUB\n",
            [&](tagRUNCONTEXT* ctx, win::WORD number) {
                const auto n = static_cast<std::int16_t>(GETPARAM(ctx, 1));
                // An array parameter is fetched like a string, as a handle.
                const win::WORD array = GETPARAMSTRING(ctx, 0);
                const win::WORD done = number == kRedimText ? REDIMSTRARRAY(ctx, array, n)
                                                            : REDIMINTARRAY(ctx, array, n);
                EXPECT_EQ(done, 1);
            });
    EXPECT_EQ(r.probes, (std::vector<std::string>{"3", "5", "0", "5", "7", "done"}));
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST_F(Extensions, ATwoDimensionArrayIsAnErrorNoHandlerTakes) {
    const HostRun r =
        run("SUB main\n ON ERROR GOTO h\n DIM a$(2, 2)\n redimtext a$, 3\n probes \"on\"\n"
            " EXIT SUB\nh:\n probe Err\n RESUME NEXT\nEND SUB\n",
            [&](tagRUNCONTEXT* ctx, win::WORD) {
                EXPECT_EQ(REDIMSTRARRAY(ctx, GETPARAMSTRING(ctx, 0), 3), 0);
                // The error is pending as soon as the call returns, while the host's routine is
                // still running. The empty probes show that neither the handler nor the next
                // statement ran.
                EXPECT_EQ(ISABORTED(ctx), 1);
            });
    EXPECT_TRUE(r.probes.empty());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "Error 311 in line 4: Invalid dimensions on passed array");
}

// RUNTIMEERROR: a number (trappable or not by its flag), or a text reported
// as error 0.
TEST_F(Extensions, HostErrors) {
    // The middle argument is the flag: 0 lets the program trap the error, 1 does not. The last is
    // an error number or the address of a text, which is why it is as wide as a pointer. In "fail
    // 5, 1" slot 0 holds the number 5 and slot 1 the flag.
    const auto routine = [](tagRUNCONTEXT* ctx, win::WORD number) {
        if (number == kFail)
            RUNTIMEERROR(ctx, static_cast<std::int16_t>(GETPARAM(ctx, 1)), GETPARAM(ctx, 0));
        else
            RUNTIMEERROR(ctx, 0, reinterpret_cast<std::uintptr_t>("The host's own failure"));
    };
    const std::string trapped =
        "SUB main\n ON ERROR GOTO h\n %s\n probes \"after\"\n EXIT SUB\n"
        "h:\n probe Err\n RESUME NEXT\nEND SUB\n";
    struct Case {
        const char* call;
        std::vector<std::string> probes;
        const char* error;
    } cases[] = {
        {"failtext", {"0", "after"}, nullptr},
        {"fail 5, 0", {"5", "after"}, nullptr},
        {"fail 5, 1", {}, "Error 5 in line 3: Array too large: out of memory"},
    };
    for (const Case& c : cases) {
        std::string source = trapped;
        source.replace(source.find("%s"), 2, c.call);
        const HostRun r = run(source, routine);
        EXPECT_EQ(r.probes, c.probes) << c.call;
        // A null error means the handler is expected to take it, leaving nothing to report.
        if (c.error) {
            ASSERT_EQ(r.errors.size(), 1u) << c.call;
            EXPECT_EQ(r.errors[0], c.error);
        } else {
            EXPECT_TRUE(r.errors.empty()) << c.call;
        }
    }
    const HostRun reported = run("SUB main\n\n failtext\nEND SUB\n", routine);
    ASSERT_EQ(reported.errors.size(), 1u);
    EXPECT_EQ(reported.errors[0], "Error 0 in line 3: The host's own failure");
    EXPECT_EQ(reported.result, 3);
}

TEST_F(Extensions, APendingMathErrorIsRaisedAsTheArithmeticWouldRaiseIt) {
    const HostRun r =
        run("SUB main\n ON ERROR GOTO h\n matherr\n probes \"after\"\n EXIT SUB\nh:\n probe Err\n"
            " RESUME NEXT\nEND SUB\n",
            [&](tagRUNCONTEXT* ctx, win::WORD) {
                CHECKMATHERROR(ctx);  // nothing pending: it returns
                EXPECT_EQ(ISABORTED(ctx), 0);
                MATHERROR(131);
                CHECKMATHERROR(ctx);
                // ISABORTED is 1 although the program goes on to trap this error, so it tells the
                // host to return and not that the run is lost. The handler sees 200, not the 131
                // that was passed in.
                EXPECT_EQ(ISABORTED(ctx), 1);
            });
    EXPECT_EQ(r.probes, (std::vector<std::string>{"200", "after"}));
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(Extensions, ALongErrorTextIsCutToTheReport) {
    // Lives outside the routine, so the address handed over stays valid for the whole run.
    const std::string text(400, 'x');
    const HostRun r = run("SUB main\n failtext\nEND SUB\n", [&](tagRUNCONTEXT* ctx, win::WORD) {
        RUNTIMEERROR(ctx, 0, reinterpret_cast<std::uintptr_t>(text.c_str()));
    });
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].size(), 256u);
    EXPECT_EQ(r.errors[0].substr(0, 20), "Error 0 in line 2: x");
}

// badindex has one argument, so only slot 0 exists. Reads outside the frame give 0 or null, and
// three bad accesses still make a single report. The handler's probe never runs, so the program
// cannot trap this error.
TEST_F(Extensions, AnIndexOutsideTheFrameIsRefused) {
    const HostRun r =
        run("SUB main\n ON ERROR GOTO h\n badindex 1\n EXIT SUB\nh:\n probe Err\nEND SUB\n",
            [&](tagRUNCONTEXT* ctx, win::WORD) {
                EXPECT_EQ(GETPARAM(ctx, 5), 0u);
                EXPECT_EQ(GETPARAMADDR(ctx, -2), nullptr);
                SETPARAMDWORD(ctx, 7, 1);
            });
    EXPECT_TRUE(r.probes.empty());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].substr(0, 19), "Error 1 in line 3: ");
}

TEST_F(Extensions, NoRunContextIsNoCall) {
    EXPECT_EQ(GETPARAM(nullptr, 0), 0u);
    EXPECT_EQ(CREATESTRING(nullptr, "x"), 0);
    EXPECT_EQ(LOCKSTRING(nullptr, 0), nullptr);
    EXPECT_EQ(STRINGLEN(nullptr), 0);
    // These two return nothing, so the check is simply that they come back without a context to
    // raise an error in.
    RUNTIMEERROR(nullptr, 1, 5);
    CHECKMATHERROR(nullptr);
}

}  // namespace
}  // namespace vekrun::testing
