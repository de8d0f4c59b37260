// Compiled scripts run through EXECUTE: a script's SUB main hands values to
// three probe commands of a test host (probe for longs, probes for strings,
// probed for doubles), and the test compares what they recorded. A fourth,
// probeheap, notes how many blocks the run's string heap holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "basic/builtins_table.h"
#include "execute.h"
#include "string_values.h"
#include "vekcom.h"
#include "vekrun/run_context.h"
#include "vekrun/run_request.h"
#include "win/kernel.h"

namespace vekrun::testing {

constexpr win::HINSTANCE kScriptHost = 0x4242;

struct ScriptRun {
    int compile_result = 0;
    std::string compile_message;
    int result = 0;                        // EXECUTE's answer: 0, or the error line
    std::vector<std::string> probes;       // every value handed to a probe, as text
    std::vector<std::string> errors;       // error reports of the run
    std::vector<std::size_t> heap_blocks;  // live string-heap blocks at each probeheap
};

inline ScriptRun*& active_script() {
    static ScriptRun* r = nullptr;
    return r;
}

inline std::vector<uint8_t> probe_table() {
    basic::BuiltinsTableWriter w;
    auto command = [&](const char* name, uint16_t routine, uint16_t type) {
        w.procedure(
            {.kind = basic::BPROC_COMMAND, .name = name, .routine = routine, .args = {type}});
    };
    command("probe", 300, basic::BT_LONG);
    command("probes", 301, basic::BT_STRING);
    command("probed", 302, basic::BT_DOUBLE);
    command("probeheap", 303, basic::BT_INTEGER);
    return w.finish();
}

inline win::DWORD probe_builtins(tagRUNCONTEXT* ctx, win::WORD number, void*) {
    ScriptRun* r = active_script();
    char buf[64];
    if (number == 300) {
        std::snprintf(buf, sizeof buf, "%d", int32_t(param_get_dword(*ctx, 0)));
        r->probes.emplace_back(buf);
    } else if (number == 301) {
        r->probes.emplace_back(string_text(*ctx, param_get_word(*ctx, 0)));
    } else if (number == 302) {
        std::snprintf(buf, sizeof buf, "%.15g", param_get_double(*ctx, 0));
        r->probes.emplace_back(buf);
    } else if (number == 303) {
        r->heap_blocks.push_back(run_of(*ctx).heap->live_blocks());
    }
    return 0;
}

inline void script_error(win::HWND, std::int16_t, win::LPCSTR text) {
    active_script()->errors.emplace_back(text);
}

inline void script_compile_error(win::HWND, std::int16_t, win::LPCSTR text) {
    active_script()->compile_message = text;
}

// Compiles the script and runs its SUB main, with the parent window and the
// host's control classifier given.
inline ScriptRun run_script(const std::string& source, win::HWND parent = 1,
                            CONTROLKINDPROC control_kinds = nullptr) {
    static const bool registered = [] {
        std::vector<uint8_t> table = probe_table();
        return vekcom::register_extension_table(kScriptHost, table.data(), table.size()) == 0;
    }();
    EXPECT_TRUE(registered);
    ScriptRun r;
    active_script() = &r;
    basic::tagMODULEREC m{};
    r.compile_result = vekcom::compile(kScriptHost, 1, source.c_str(), &m, script_compile_error);
    if (r.compile_result == 0) {
        tagRUNREQUEST req{};
        req.cbSize = kRunRequestSize;
        req.lpfnBuiltinExt = probe_builtins;
        req.hwndParent = parent;
        req.dwUser2 = control_kinds;
        req.module = m;
        req.lpfnError = script_error;
        r.result = execute(req);
    }
    basic::free_module(m);
    active_script() = nullptr;
    return r;
}

// The body of a SUB main, run; the compile must succeed.
inline ScriptRun run_main(const std::string& body) {
    ScriptRun r = run_script("SUB main\n" + body + "\nEND SUB\n");
    EXPECT_EQ(r.compile_result, 0) << r.compile_message << "\n" << body;
    return r;
}

// One case of a table: statements and the probes they must record, or the
// error report they must end in.
struct Case {
    const char* body;
    std::vector<std::string> probes;
    const char* error = nullptr;  // the report's text, when the run must fail
};

inline void check_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        ScriptRun r = run_main(c.body);
        EXPECT_EQ(r.probes, c.probes) << c.body;
        if (c.error) {
            ASSERT_EQ(r.errors.size(), 1u) << c.body;
            EXPECT_EQ(r.errors[0], c.error) << c.body;
        } else {
            EXPECT_TRUE(r.errors.empty())
                << c.body << ": " << (r.errors.empty() ? "" : r.errors[0]);
        }
    }
}

}  // namespace vekrun::testing
