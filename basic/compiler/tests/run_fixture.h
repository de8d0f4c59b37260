// Running compiled scripts in tests: a host with a test extension whose
// commands record what the program hands them.
#pragma once

#include <string>
#include <vector>

#include "basic/builtins_table.h"
#include "compile_fixture.h"
#include "execute.h"
#include "string_values.h"
#include "vekrun/run_context.h"
#include "vekrun/run_request.h"

namespace vekcom::testing {

// Used both to register the test table and to compile the scripts; the probe names are known only
// to compiles for this module.
constexpr win::HINSTANCE kTestHost = 0x1234;

struct RunResult {
    int compile_result = 0;
    std::string compile_message;
    int result = 0;
    std::vector<std::string> probes;  // every value handed to a probe, as text
    std::vector<std::string> errors;  // run-time error reports
};

// The run that the callbacks write to. It returns a reference to the pointer so that run_script
// can set and clear it. As a static inside an inline function it is shared by every source file
// that includes this header.
inline RunResult*& active_run() {
    static RunResult* r = nullptr;
    return r;
}

// probe (long) 300, probes (string) 301, probed (double) 302.
inline std::vector<uint8_t> test_extension_table() {
    basic::BuiltinsTableWriter t;
    t.procedure({.name = "probe", .routine = 300, .args = {basic::BT_LONG}});
    t.procedure({.name = "probes", .routine = 301, .args = {basic::BT_STRING}});
    t.procedure({.name = "probed", .routine = 302, .args = {basic::BT_DOUBLE}});
    return t.finish();
}

// Registers the table once per process, since repeated registrations would only add up. `done` is
// set only on success, so a failed attempt is repeated with the next script.
inline void register_test_host() {
    static bool done = false;
    if (done) return;
    std::vector<uint8_t> table = test_extension_table();
    done = register_extension_table(kTestHost, table.data(), table.size()) == 0;
}

// Receives the routine number from the table above and reads the single argument at offset 0 in
// the declared type.
inline win::DWORD test_builtins(tagRUNCONTEXT* ctx, win::WORD number, void*) {
    RunResult* r = active_run();
    char buf[64];
    if (number == 300) {
        std::snprintf(buf, sizeof buf, "%d", int32_t(vekrun::param_get_dword(*ctx, 0)));
        r->probes.emplace_back(buf);
    } else if (number == 301) {
        r->probes.emplace_back(vekrun::string_text(*ctx, vekrun::param_get_word(*ctx, 0)));
    } else if (number == 302) {
        // %g keeps six significant digits, so 70003.75 is recorded as 70003.8.
        std::snprintf(buf, sizeof buf, "%g", vekrun::param_get_double(*ctx, 0));
        r->probes.emplace_back(buf);
    }
    return 0;
}

inline void run_error(win::HWND, std::int16_t, win::LPCSTR text) {
    active_run()->errors.emplace_back(text);
}

inline void compile_error(win::HWND, std::int16_t, win::LPCSTR text) {
    active_run()->compile_message = text;
}

// Compiles the script against the test extension and runs its SUB main.
inline RunResult run_script(const std::string& source) {
    register_test_host();
    RunResult r;
    // Must be set before compiling, because the compile error callback already writes through it.
    active_run() = &r;
    tagMODULEREC m{};
    r.compile_result = compile(kTestHost, 1, source.c_str(), &m, compile_error);
    if (r.compile_result == 0) {
        tagRUNREQUEST req{};
        req.cbSize = vekrun::kRunRequestSize;
        req.lpfnBuiltinExt = test_builtins;
        req.hwndParent = 1;
        req.iEntry = 0;
        req.module = m;
        req.lpfnError = run_error;
        r.result = vekrun::execute(req);
    }
    // Runs on both paths, since a failed compile hands out blocks too.
    free_module(m);
    // r is a local, so the pointer must not outlive this call.
    active_run() = nullptr;
    return r;
}

}  // namespace vekcom::testing
