// The BASIC compiler: compile speed in source lines per second on a large
// generated program, and three small programs compiled and run.
#include <benchmark/benchmark.h>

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

}  // namespace
