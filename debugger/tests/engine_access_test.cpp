// Reading the stop from the engine's memory and changing variables through
// the engine's routines, with the symbol table's rows over them.
#include <gtest/gtest.h>

#include "assert_failed.h"
#include "debugger_fixture.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"

namespace {

using namespace hlv;
using hlvtest::decide;

// Checks what the debugger reads from a stopped engine and what it writes back. Most run tests
// start OUTER, which calls SHOW with "in"; a breakpoint on SHOW's last line halts it once all its
// variables have values, and the checks run inside the stop callback. Changes to variables or
// engine memory are made there too, and the result of the run shows whether the engine went on
// correctly. The remaining tests call the access routines with no procedure running, after
// ReadStopState where engine state is needed.
constexpr char kShow[] =
    "PROCEDURE SHOW(A)\n"    // 0
    "COMMON /APP/ USER\n"    // 1
    "COMMON TOTAL\n"         // 2
    "B = A : \"!\"\n"        // 3
    "N = 12.5\n"             // 4
    "TOTAL = 5\n"            // 5
    "USER = \"ann\"\n"       // 6
    "RETURN B : \"/\" : N";  // 7
constexpr char kOuter[] = "PROCEDURE OUTER\nRETURN SHOW(\"in\")";

// Takes over the block and frees it. The length is a reference on purpose: callers write
// text_of(GetVariableText(..., &n), n), and as the order of argument evaluation is not fixed, a
// copy of n could be made before the call fills it in.
std::string text_of(win::HGLOBAL h, const win::WORD& n) {
    if (!h) return "<none>";
    const std::string s = win::block_bytes(h).substr(0, n);
    win::GlobalFree(h);
    return s;
}

// Works only at a stop whose symbol table is loaded, since the name is looked up there; the type
// is fetched before the text.
std::string variable(std::string_view name) {
    tagVARREFREC ref;
    if (!FindVariable(name, &ref)) return "<no such variable>";
    GetVariableType(&ref);
    win::WORD n = 0;
    return text_of(GetVariableText(&ref, 1, &n), n);
}

class EngineAccess : public hlvtest::DebuggerTest {
  protected:
    void SetUp() override {
        hlvtest::DebuggerTest::SetUp();
        eng().procedure("SHOW", kShow).procedure("OUTER", kOuter);
        ReadStopState();
        EXPECT_EQ(SetLineBreakpoint("SHOW", 4, 7, 1, 0), 1);
    }
};

TEST_F(EngineAccess, TheStopShowsProcedureLineCallChainAndEveryKindOfVariable) {
    // Counted because the expectations in the callback would pass unnoticed if it were never
    // called.
    int stops = 0;
    on_stop([&]() -> int {
        ++stops;
        EXPECT_EQ(decide(), 1);
        EXPECT_EQ(hlvtest::stopped_at(), "SHOW:7");
        EXPECT_EQ(GetStopDepth(), 2);
        EXPECT_EQ(GetLastOpcode(), OP_BREAKPOINT);
        EXPECT_EQ(GetLocalCount(), 3);
        win::WORD total = 0;
        // Each name follows a length byte, here 4 and then SHOW, 5 bytes in all. OUTER counts in
        // the depth of 2 but is not in this list.
        const win::HGLOBAL chain = GetCallChainNames(&total);
        EXPECT_EQ(text_of(chain, total), "\x04SHOW");

        // Set by hand, since decide() has just overwritten the flags with STOPPED alone.
        g_dbg.wStopFlags |= HAVE_SYMBOLS;
        EXPECT_EQ(LoadSymbolTable(), 1);
        EXPECT_EQ(variable("A"), "in");
        EXPECT_EQ(variable("B"), "in!");
        EXPECT_EQ(variable("N"), "12.5");
        EXPECT_EQ(variable("TOTAL"), "5");          // blank common
        EXPECT_EQ(variable("USER"), "ann");         // labeled common
        EXPECT_EQ(variable("@PROCEDURE"), "SHOW");  // a system variable

        // Rows: locals by name; globals as collapsed section headers.
        EXPECT_EQ(GetLocalRowCount(), 3);
        int changed = 0;
        EXPECT_STREQ(GetLocalRowText(0, &changed), "  A 'in'");
        EXPECT_STREQ(GetLocalRowText(2, &changed), "  N '12.5'");
        EXPECT_EQ(GetGlobalRowCount(), 3);
        EXPECT_STREQ(GetGlobalRowText(0, &changed), "<System Variables>");
        EXPECT_STREQ(GetGlobalRowText(1, &changed), "<Blank Common>");
        EXPECT_STREQ(GetGlobalRowText(2, &changed), "<Labeled Common>");
        // Opening a row toggles it, and rows below shift. Row 2 reveals /APP/ as row 3, which
        // reveals USER as row 4; toggling row 2 again hides both, and 5 rows become 3.
        EXPECT_EQ(OpenGlobalRow(2), 1);  // the block /APP/
        EXPECT_STREQ(GetGlobalRowText(3, &changed), "  /APP/");
        EXPECT_EQ(OpenGlobalRow(3), 1);
        EXPECT_STREQ(GetGlobalRowText(4, &changed), "    USER 'ann'");
        EXPECT_EQ(OpenGlobalRow(2), 1);  // collapsing leaves none of its rows
        EXPECT_EQ(GetGlobalRowCount(), 3);

        // A change made through the engine holds when the procedure goes on.
        tagVARREFREC ref;
        EXPECT_EQ(FindVariable("B", &ref), 1);
        GetVariableType(&ref);
        const std::string value = "changed";
        EXPECT_EQ(ReplaceVariable(&ref, 65535, 65535, 65535,
                                  reinterpret_cast<const std::uint8_t*>(value.data()),
                                  static_cast<win::WORD>(value.size())),
                  1);
        EXPECT_EQ(variable("B"), "changed");
        return 0;
    });
    // Unchanged, B would give "in!/12.5"; the new value shows that RETURN read the replaced
    // variable.
    EXPECT_EQ(run("RUN OUTER"), std::vector<std::string>{"changed/12.5"});
    EXPECT_EQ(stops, 1);
}

// A reference whose index lies outside its variables has no slot, also where
// the address it would give lands in another of the engine's blocks.
TEST_F(EngineAccess, AnIndexOutsideTheVariablesThereGivesNoSlot) {
    // A kind of -1 is a local, 0 a system variable, 1 blank common and 2 labeled common, where
    // common picks the block, counted from 1. Locals count from 0, so index 2 is the last of
    // three; the other kinds count from 1.
    struct Case {
        std::int8_t kind;
        std::uint16_t common, index;
        bool there;
    };
    const Case cases[] = {
        {-1, 0, 2, true},     {-1, 0, 3, false},    // SHOW has three locals
        {-1, 0, 4094, false},                       // 64 KB on: the next block
        {0, 0, 36, true},     {0, 0, 0, false},     // system variables count from 1
        {0, 0, 174, false},   {0, 0, 4097, false},  // past the context, in the next block
        {1, 0, 1, true},      {1, 0, 0, false},    {1, 0, 4097, false},
        {2, 1, 1, true},      {2, 1, 0, false},    {2, 1, 4097, false},
        {2, 0, 1, false},     {2, 9, 1, false},  // no such labeled common
    };
    // Collects every mismatch as kind/common/index, so one run names all failing cases.
    std::vector<std::string> wrong;
    on_stop([&]() -> int {
        decide();
        for (const Case& c : cases) {
            tagVARREFREC ref;
            ref.kind = c.kind;
            ref.common = c.common;
            ref.index = c.index;
            const bool slot = GetVariableSlot(&ref) != 0;
            // A type of -1 means no variable; slot and type must agree, or one routine would
            // accept a reference the other refuses.
            const bool typed = GetVariableType(&ref) != -1;
            if (slot != c.there || typed != c.there)
                wrong.push_back(std::to_string(c.kind) + "/" + std::to_string(c.common) + "/" +
                                std::to_string(c.index));
        }
        return 0;
    });
    run("RUN OUTER");
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// A call chain whose outermost activation names the current call record as
// its caller never ends: it is refused, not walked for ever.
TEST_F(EngineAccess, ACallChainThatGoesRoundIsRefused) {
    // Differs from "<refused>", so a callback that never ran cannot pass for a refusal.
    std::string names = "<not asked>";
    on_stop([&]() -> int {
        decide();
        engine::Arena& a = mem().arena();
        auto far = [&](engine::FarPtr at) {
            std::uint32_t v = 0;
            std::memcpy(&v, a.at(at, 4), 4);
            return v;
        };
        // The far pointer 4 bytes into a call record leads to an activation, whose first far
        // pointer names its caller's call record. Two such steps go from SHOW to OUTER's
        // activation, and pointing that one back at SHOW's record closes the ring.
        const engine::FarPtr call = far(mem().state() + engine::STATE_CALL);
        const engine::FarPtr caller_call = far(far(call + 4));
        const engine::FarPtr outer = far(caller_call + 4);
        const engine::FarPtr before = far(outer);
        std::memcpy(a.at(outer, 4), &call, 4);
        win::WORD total = 0;
        const win::HGLOBAL h = GetCallChainNames(&total);
        names = h ? text_of(h, total) : "<refused>";
        // Must be put back before the callback returns, since the engine still has to return
        // through this chain; the normal result below confirms it.
        std::memcpy(a.at(outer, 4), &before, 4);
        return 0;
    });
    EXPECT_EQ(run("RUN OUTER"), std::vector<std::string>{"in!/12.5"});
    EXPECT_EQ(names, "<refused>");
}

TEST_F(EngineAccess, ANumberStoredAsADoubleGivesTheSameLineAndDepth) {
    on_stop([&] {
        ReadStopState();
        const std::int16_t line = GetCurrentLine();
        const win::WORD depth = GetStopDepth();
        mem().set_double(mem().context_entry(engine::CTX_LINE), 65536.0 * depth + line + 1);
        ReadStopState();
        EXPECT_EQ(GetCurrentLine(), line);
        EXPECT_EQ(GetStopDepth(), depth);
        return 0;
    });
    run("RUN OUTER");
}

TEST_F(EngineAccess, ReferencesAreFollowedTwiceAndNoFurther) {
    const engine::FarPtr target = mem().arena().alloc(64);
    mem().set_string(target, "deep");
    auto ref_to = [&](engine::FarPtr at, engine::FarPtr to) {
        mem().put_word(at, engine::DESC_REFERENCE);
        mem().put_far(at + 8, to);
    };
    // Builds a chain over the string: the descriptor at 16 is one reference away from it, 32 is
    // two and 48 is three. Two are followed to "deep"; the third yields no block.
    ref_to(target + 16, target);
    ref_to(target + 32, target + 16);
    ref_to(target + 48, target + 32);
    ReadStopState();
    win::WORD n = 0;
    EXPECT_EQ(text_of(DescToText(target + 32, 1, &n), n), "deep");
    EXPECT_EQ(text_of(DescToText(target + 48, 1, &n), n), "<none>");
    EXPECT_EQ(DescToText(0, 1, &n), 0);
    mem().clear(target);
    mem().arena().free(target);
}

TEST_F(EngineAccess, AProgramNotLoadedIsLoadedOnceAndAMissingOneGivesNoCode) {
    eng().procedure("LATER", "X = 1\nRETURN X");
    ReadStopState();
    win::WORD length = 0;
    EXPECT_NE(GetProgramCode(reinterpret_cast<const std::uint8_t*>("LATER"), 5, &length), 0u);
    EXPECT_GT(length, 5);
    // The length still holds LATER's value here, so the 0 checked next shows that a failed load
    // writes it too.
    EXPECT_EQ(GetProgramCode(reinterpret_cast<const std::uint8_t*>("GHOST"), 5, &length), 0u);
    EXPECT_EQ(length, 0);
}

TEST_F(EngineAccess, TheControlStringWritersLeaveTheEnginesPositions) {
    ReadStopState();
    mem().set_control("0090000");
    ControlBreak();
    // Only the first digit changes; the 9 belongs to the engine and survives every writer in this
    // test. ControlAbort then clears that first digit and sets the fourth and fifth.
    EXPECT_EQ(mem().control(), "1090000");
    EXPECT_EQ(ReadControlBits(), STOP_BREAK);
    ControlAbort();
    EXPECT_EQ(mem().control(), "0091100");
    EXPECT_EQ(ReadControlBits(), STOP_ERROR | STOP_FATAL);
    mem().set_control("0090010");
    ControlStepOver();
    // The second digit becomes 2 while the 1 already in the sixth place stays; ResetControl then
    // clears both.
    EXPECT_EQ(mem().control(), "0290010");
    EXPECT_EQ(ReadControlBits(), STOP_CHANGED);
    ResetControl();
    EXPECT_EQ(mem().control(), "0090000");
}

TEST_F(EngineAccess, TheApplicationIdIsTheFirstFieldAndDebugProcPassesEmptyArguments) {
    ReadStopState();
    mem().set_application(
        "APP1\xFE"
        "more");
    win::WORD length = 0;
    char* id = GetAppId(&length);
    EXPECT_STREQ(id, "APP1");
    // The length covers the whole string, 4 + 1 + 4 bytes, although the returned text ends before
    // the 0xFE.
    EXPECT_EQ(length, 9);
    FreeLocked(id);

    std::vector<std::string> seen;
    eng().native("HLVDEBUGPROC", [&](engine::NativeCall& c) {
        seen = c.args;
        c.results.push_back("1");
    });
    char* answer = CallDebugProc("ISEVENTCONTEXT", 1, 2, nullptr);
    EXPECT_STREQ(answer, "1");
    FreeLocked(answer);
    // The numbers arrive as text and the null pointer as an empty string, with one more empty
    // argument making five.
    EXPECT_EQ(seen, (std::vector<std::string>{"ISEVENTCONTEXT", "1", "2", "", ""}));
}

TEST_F(EngineAccess, DupStringOfNullIsAnAssertion) {
    // Static, so the hook's lambda can write to it without a capture.
    static std::string message;
    const FatalExitHook old = SetFatalExitHook([](const char* m) { message = m; });
    // The answer is queued beforehand because the assertion opens its message box inside
    // DupString; the call then returns null, as the hook does not end the program.
    user().answer_message_box(win::IDOK);
    EXPECT_EQ(DupString(nullptr), nullptr);
    SetFatalExitHook(old);
    EXPECT_EQ(message, "Expression lpStr != NULL, File hlvapi, Line 874\n");
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(user().message_boxes()[0].caption, "ASSERTION FAILED");
}

}  // namespace
