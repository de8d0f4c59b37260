// The BASIC compiler: compile speed in source lines per second on a large
// generated program, and three small programs compiled and run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "execute.h"
#include "vekcom.h"
#include "vekrun/run_request.h"
#include "win/kernel.h"

namespace {

// A program of `procs` procedures of about 24 lines each, using most
// statement forms.
std::string generated_program(int procs, int& lines) {
    std::string s;
    lines = 0;
    auto line = [&](const std::string& text) {
        s += text;
        s += '\n';
        ++lines;
    };
    line("CONST limit = 100");
    for (int p = 0; p < procs; ++p) {
        std::string n = std::to_string(p);
        line("FUNCTION f" + n + "&(a AS LONG, BYVAL b%, s$)");
        line("  DIM t%(10)");
        line("  total& = 0");
        line("  FOR i = 1 TO limit STEP 3");
        line("    IF i MOD 2 = 0 THEN total& = total& + a * i ELSE total& = total& - b%");
        line("    t%(i MOD 10) = i \\ 2");
        line("  NEXT i");
        line("  WHILE total& > 1000");
        line("    total& = total& / 2");
        line("  WEND");
        line("  SELECT CASE b%");
        line("  CASE 1, 2 TO 4");
        line("    s$ = s$ + \"x\" + chr$(65 + b%)");
        line("  CASE IS > 10");
        line("    s$ = \"big\"");
        line("  CASE ELSE");
        line("    s$ = \"\"");
        line("  END SELECT");
        line("  DO");
        line("    b% = b% + 1");
        line("  LOOP UNTIL b% >= 5");
        line("  f" + n + "& = total& + len(s$) + t%(3)");
        line("END FUNCTION");
        line("");
    }
    line("SUB main");
    line("  x$ = \"a\"");
    line("  r& = f0&(2, 3, x$)");
    line("END SUB");
    return s;
}

void free_blocks(vekcom::tagMODULEREC& m) {
    for (win::HGLOBAL h : {m.hCode, m.hData, m.hDebug})
        if (h) win::GlobalFree(h);
}

void BM_CompileLines(benchmark::State& state) {
    int lines = 0;
    std::string source = generated_program(int(state.range(0)), lines);
    for (auto _ : state) {
        vekcom::tagMODULEREC m{};
        int result = vekcom::compile(0, 0, source.c_str(), &m, nullptr);
        if (result != 0) state.SkipWithError("the generated program did not compile");
        free_blocks(m);
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileLines)->Arg(10)->Arg(40);

void run_program(benchmark::State& state, const char* source) {
    vekcom::tagMODULEREC m{};
    if (vekcom::compile(0, 0, source, &m, nullptr) != 0) {
        state.SkipWithError("the program did not compile");
        return;
    }
    for (auto _ : state) {
        tagRUNREQUEST req{};
        req.cbSize = vekrun::kRunRequestSize;
        req.hwndParent = 1;
        req.module = m;
        if (vekrun::execute(req) != 0) state.SkipWithError("the program failed");
    }
    free_blocks(m);
}

void BM_RunIntegerLoop(benchmark::State& state) {
    run_program(state,
                "SUB main\n t& = 0\n FOR i = 1 TO 10000\n  t& = t& + i MOD 7\n NEXT\nEND SUB\n");
}
BENCHMARK(BM_RunIntegerLoop);

void BM_RunStringBuilding(benchmark::State& state) {
    run_program(state,
                "SUB main\n s$ = \"\"\n FOR i = 1 TO 500\n  s$ = s$ + \"ab\"\n NEXT\nEND SUB\n");
}
BENCHMARK(BM_RunStringBuilding);

void BM_RunRecursiveCalls(benchmark::State& state) {
    run_program(
        state,
        "FUNCTION fib(n)\n IF n < 2 THEN fib = n ELSE fib = fib(n - 1) + fib(n - 2)\nEND FUNCTION\n"
        "SUB main\n x = fib(15)\nEND SUB\n");
}
BENCHMARK(BM_RunRecursiveCalls);

// The same three programs run by nbx and, side by side, by Lua 5.4 (the
// lua5.4 program on the PATH), with the ratio of their times. Without Lua the
// comparison is skipped.
struct Pair {
    const char* name;
    const char* basic;
    const char* lua;
};

constexpr Pair kPairs[] = {
    {"integer_loop",
     "SUB main\n t& = 0\n FOR i = 1 TO 10000\n  t& = t& + i MOD 7\n NEXT\nEND SUB\n",
     "local t = 0 for i = 1, 10000 do t = t + i % 7 end"},
    {"string_building",
     "SUB main\n s$ = \"\"\n FOR i = 1 TO 500\n  s$ = s$ + \"ab\"\n NEXT\nEND SUB\n",
     "local s = '' for i = 1, 500 do s = s .. 'ab' end"},
    {"recursive_calls",
     "FUNCTION fib(n)\n IF n < 2 THEN fib = n ELSE fib = fib(n - 1) + fib(n - 2)\nEND FUNCTION\n"
     "SUB main\n x = fib(15)\nEND SUB\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end local x "
     "= fib(15)"},
};

// Seconds per run of the Lua program, measured by Lua itself over `runs`
// runs; negative when Lua is not there.
double lua_seconds(const char* program, int runs) {
    std::string script = "local c = os.clock() for r = 1, " + std::to_string(runs) + " do " +
                         program + " end io.write(string.format('%.9f', (os.clock() - c) / " +
                         std::to_string(runs) + "))";
    std::string cmd = "lua5.4 -e \"" + script + "\" 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    int status = pclose(p);
    if (status != 0 || n == 0) return -1;
    return std::atof(buf);
}

void BM_NbxVersusLua(benchmark::State& state) {
    const Pair& pair = kPairs[state.range(0)];
    state.SetLabel(pair.name);
    vekcom::tagMODULEREC m{};
    if (vekcom::compile(0, 0, pair.basic, &m, nullptr) != 0) {
        state.SkipWithError("the program did not compile");
        return;
    }
    double nbx_total = 0;
    long runs = 0;
    for (auto _ : state) {
        tagRUNREQUEST req{};
        req.cbSize = vekrun::kRunRequestSize;
        req.hwndParent = 1;
        req.module = m;
        auto start = std::chrono::steady_clock::now();
        vekrun::execute(req);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        nbx_total += seconds;
        ++runs;
    }
    free_blocks(m);
    double lua = lua_seconds(pair.lua, 20);
    if (lua <= 0) {
        state.SkipWithError("lua5.4 is not installed; no comparison");
        return;
    }
    double nbx = nbx_total / double(runs);
    state.counters["nbx_ms"] = nbx * 1000;
    state.counters["lua_ms"] = lua * 1000;
    state.counters["nbx_over_lua"] = nbx / lua;
}
BENCHMARK(BM_NbxVersusLua)->DenseRange(0, 2)->UseManualTime();

}  // namespace
