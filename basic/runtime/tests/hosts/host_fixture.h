// Compiled scripts run through VEKRUN11's exports by a test host that works
// as an outside program does: its extension routine and its debugger hook
// reach the run only through the exported interface. The host's table holds
// the extensions the tests call; each test gives the routine and hook.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "basic/builtins_table.h"
#include "basic/module.h"
#include "qvtest/desktop_test.h"
#include "vekcom.h"
#include "vekrun/exports.h"

namespace vekrun::testing {

constexpr win::HINSTANCE kHostModule = 0x4844;

// Routine numbers of the test host's extensions.
enum HostRoutine : win::WORD {
    kProbe = 300,  // probe n&: records the long
    kProbeText,    // probes s$: records the text
    kPair,         // pair%(a%, b%): a function of two integers
    kFill,         // fill s$ (by reference): the host stores a string
    kConstant,     // constant s$: the host reads a constant's text
    kFail,         // fail n%, flag%: RUNTIMEERROR with a number
    kFailText,     // failtext: RUNTIMEERROR with a text
    kRedimText,    // redimtext a$() , n%
    kRedimInt,     // redimint a%(), n%
    kBadIndex,     // badindex: reads a slot beyond the frame
    kBlock,        // block%(): ALLOCBLK, LOCKBLK, REALLOCBLK and FREEBLK
    kMath,         // matherr: a pending floating-point error checked
};

inline std::vector<win::BYTE> host_table() {
    using namespace basic;
    BuiltinsTableWriter w;
    auto command = [&](const char* name, win::WORD routine, std::vector<win::WORD> args) {
        w.procedure({.kind = BPROC_COMMAND, .name = name, .routine = routine, .args = args});
    };
    command("probe", kProbe, {BT_LONG});
    command("probes", kProbeText, {BT_STRING});
    w.procedure({.kind = BPROC_FUNCTION,
                 .name = "pair",
                 .routine = kPair,
                 .result = BT_INTEGER,
                 .args = {BT_INTEGER, BT_INTEGER}});
    command("fill", kFill, {BT_STRING | BT_BYREF});
    command("constant", kConstant, {BT_STRING});
    command("fail", kFail, {BT_INTEGER, BT_INTEGER});
    command("failtext", kFailText, {});
    command("redimtext", kRedimText, {BT_STRING | BT_ARRAY, BT_INTEGER});
    command("redimint", kRedimInt, {BT_INTEGER | BT_ARRAY, BT_INTEGER});
    command("badindex", kBadIndex, {BT_INTEGER});
    w.procedure({.kind = BPROC_FUNCTION, .name = "block", .routine = kBlock, .result = BT_INTEGER});
    command("matherr", kMath, {});
    return w.finish();
}

struct HostRun {
    int compile_result = 0;
    std::string compile_message;
    int result = 0;
    std::vector<std::string> probes;
    std::vector<std::string> errors;
    std::vector<win::BYTE> code_before, code_after;  // the code block around the run
};

using ExtensionRoutine = std::function<void(tagRUNCONTEXT*, win::WORD)>;
using BreakHook = std::function<std::int16_t(tagRUNCONTEXT*, std::int16_t)>;

class HostTest : public qvtest::DesktopTest {
  protected:
    // Compiles the source and runs its SUB main with the routine and hook.
    HostRun run(const std::string& source, ExtensionRoutine routine = {}, BreakHook hook = {}) {
        static const bool registered = [] {
            const std::vector<win::BYTE> table = host_table();
            return vekcom::register_extension_table(kHostModule, table.data(), table.size()) == 0;
        }();
        EXPECT_TRUE(registered);
        HostRun r;
        current() = this;
        run_ = &r;
        routine_ = std::move(routine);
        hook_ = std::move(hook);
        basic::tagMODULEREC m{};
        r.compile_result = vekcom::compile(kHostModule, 1, source.c_str(), &m, compile_error);
        EXPECT_EQ(r.compile_result, 0) << r.compile_message;
        if (r.compile_result == 0) {
            r.code_before = basic::read_module(m)->code;
            tagRUNREQUEST req{};
            req.cbSize = kRunRequestSize;
            req.lpfnBuiltinExt = extension;
            req.hwndParent = 1;
            req.module = m;
            req.lpfnError = run_error;
            if (hook_) req.lpfnBreakHook = break_hook;
            r.result = EXECUTE(&req);
            r.code_after = basic::read_module(m)->code;
        }
        basic::free_module(m);
        current() = nullptr;
        return r;
    }

    void probe(std::string text) { run_->probes.push_back(std::move(text)); }

  private:
    static HostTest*& current() {
        static HostTest* t = nullptr;
        return t;
    }
    static void compile_error(win::HWND, std::int16_t, win::LPCSTR text) {
        current()->run_->compile_message = text;
    }
    static void run_error(win::HWND, std::int16_t, win::LPCSTR text) {
        current()->run_->errors.emplace_back(text);
    }
    static win::DWORD extension(tagRUNCONTEXT* ctx, win::WORD number, void*) {
        HostTest& t = *current();
        if (number == kProbe) {
            t.probe(std::to_string(static_cast<std::int32_t>(GETPARAM(ctx, 0))));
        } else if (number == kProbeText) {
            t.probe(LOCKSTRING(ctx, GETPARAMSTRING(ctx, 0)));
        } else if (t.routine_) {
            t.routine_(ctx, number);
        }
        return 0;
    }
    static std::int16_t break_hook(tagRUNCONTEXT* ctx, std::int16_t line) {
        return current()->hook_(ctx, line);
    }

    HostRun* run_ = nullptr;
    ExtensionRoutine routine_;
    BreakHook hook_;
};

}  // namespace vekrun::testing
