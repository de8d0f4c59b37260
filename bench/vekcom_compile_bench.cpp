// The BASIC compiler: compile speed in source lines per second on a large
// generated program and beside luac5.4 on the same program in Lua, three
// small programs compiled and run, and printing to the text viewport (running
// beside Lua is nbx_versus_lua_bench).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "builtins/viewport.h"
#include "execute.h"
#include "vekcom.h"
#include "vekrun/run_request.h"
#include "win/dos_paths.h"
#include "win/kernel.h"

namespace {

// One generated program in NBX and, line for line, in Lua: `procs`
// procedures of 24 lines each using most statement forms, then a SUB main.
struct GeneratedProgram {
    std::string basic;
    std::string lua;
    int lines = 0;
};

GeneratedProgram generated_program(int procs) {
    struct Line {
        const char* basic;
        const char* lua;
    };
    // '@' stands for the procedure's number.
    static constexpr Line kProcedure[] = {
        {"FUNCTION f@&(a AS LONG, BYVAL b%, s$)", "function f@(a, b, s)"},
        {"  DIM t%(10)", "  local t = {}"},
        {"  total& = 0", "  local total = 0"},
        {"  FOR i = 1 TO limit STEP 3", "  for i = 1, limit, 3 do"},
        {"    IF i MOD 2 = 0 THEN total& = total& + a * i ELSE total& = total& - b%",
         "    if i % 2 == 0 then total = total + a * i else total = total - b end"},
        {"    t%(i MOD 10) = i \\ 2", "    t[i % 10] = i // 2"},
        {"  NEXT i", "  end"},
        {"  WHILE total& > 1000", "  while total > 1000 do"},
        {"    total& = total& / 2", "    total = total / 2"},
        {"  WEND", "  end"},
        {"  SELECT CASE b%", "  local c = b"},
        {"  CASE 1, 2 TO 4", "  if c == 1 or (c >= 2 and c <= 4) then"},
        {"    s$ = s$ + \"x\" + chr$(65 + b%)", "    s = s .. \"x\" .. string.char(65 + b)"},
        {"  CASE IS > 10", "  elseif c > 10 then"},
        {"    s$ = \"big\"", "    s = \"big\""},
        {"  CASE ELSE", "  else"},
        {"    s$ = \"\"", "    s = \"\""},
        {"  END SELECT", "  end"},
        {"  DO", "  repeat"},
        {"    b% = b% + 1", "    b = b + 1"},
        {"  LOOP UNTIL b% >= 5", "  until b >= 5"},
        {"  f@& = total& + len(s$) + t%(3)", "  return total + #s + t[3]"},
        {"END FUNCTION", "end"},
        {"", ""},
    };
    static constexpr Line kHead[] = {{"CONST limit = 100", "local limit = 100"}};
    static constexpr Line kMain[] = {{"SUB main", "function main()"},
                                     {"  x$ = \"a\"", "  local x = \"a\""},
                                     {"  r& = f0&(2, 3, x$)", "  local r = f0(2, 3, x)"},
                                     {"END SUB", "end"}};
    GeneratedProgram g;
    auto add = [&](const Line& line, const std::string& number) {
        for (auto [text, out] : {std::pair{line.basic, &g.basic}, std::pair{line.lua, &g.lua}}) {
            for (const char* c = text; *c; ++c)
                if (*c == '@')
                    *out += number;
                else
                    *out += *c;
            *out += '\n';
        }
        ++g.lines;
    };
    for (const Line& line : kHead) add(line, "");
    for (int p = 0; p < procs; ++p)
        for (const Line& line : kProcedure) add(line, std::to_string(p));
    for (const Line& line : kMain) add(line, "");
    return g;
}

void free_blocks(vekcom::tagMODULEREC& m) {
    for (win::HGLOBAL h : {m.hCode, m.hData, m.hDebug})
        if (h) win::GlobalFree(h);
}

void BM_CompileLines(benchmark::State& state) {
    const GeneratedProgram program = generated_program(int(state.range(0)));
    for (auto _ : state) {
        vekcom::tagMODULEREC m{};
        int result = vekcom::compile(0, 0, program.basic.c_str(), &m, nullptr);
        if (result != 0) state.SkipWithError("the generated program did not compile");
        free_blocks(m);
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(double(program.lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileLines)->Arg(10)->Arg(40);

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds of the fastest of `runs` compiles of the Lua source, measured
// by Lua 5.4 itself: load and string.dump are the work of luac5.4 (parse,
// code, dump) without its process start and file writing, so both sides
// compile in memory. Each run starts with the garbage of the last one
// collected. Negative when Lua is not there.
double luac_seconds(const std::string& source, int runs) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("vekcom_bench_" + std::to_string(getpid()) + ".lua");
    {
        std::ofstream out(file, std::ios::binary);
        out << source;
        if (!out) return -1;
    }
    const std::string script =
        "local src = io.open('" + file.string() + "'):read('a') local t = math.huge for r = 1, " +
        std::to_string(runs) +
        " do collectgarbage() local c = os.clock() "
        "local f = assert(load(src)) string.dump(f) t = math.min(t, os.clock() - c) "
        "end io.write(string.format('%.9f', t))";
    const std::string cmd = "lua5.4 -e \"" + script + "\" 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    double seconds = -1;
    if (p) {
        char buf[64] = {};
        size_t n = std::fread(buf, 1, sizeof buf - 1, p);
        if (pclose(p) == 0 && n > 0) seconds = std::atof(buf);
    }
    std::filesystem::remove(file);
    return seconds;
}

// COMPILE of a large generated program (as `nbx compile` makes it, without the
// file reading and writing) beside luac5.4 on the same program in Lua. The
// program is about as large as one module's 64 KB of code allows. Both sides
// count their fastest run, as other work on the machine only slows runs down.
void BM_CompileVersusLuac(benchmark::State& state) {
    const GeneratedProgram program = generated_program(int(state.range(0)));
    state.SetLabel(std::to_string(program.lines) + " lines");
    double fastest = 1e9;
    for (auto _ : state) {
        vekcom::tagMODULEREC m{};
        const double start = cpu_seconds();
        int result = vekcom::compile(0, 0, program.basic.c_str(), &m, nullptr);
        const double seconds = cpu_seconds() - start;
        state.SetIterationTime(seconds);
        fastest = std::min(fastest, seconds);
        if (result != 0) state.SkipWithError("the generated program did not compile");
        free_blocks(m);
    }
    const double luac = luac_seconds(program.lua, 200);
    if (luac <= 0) {
        state.SkipWithError("lua5.4 is not installed; no comparison");
        return;
    }
    state.counters["compile_ms"] = fastest * 1000;
    state.counters["luac_ms"] = luac * 1000;
    state.counters["compile_over_luac"] = fastest / luac;
}
BENCHMARK(BM_CompileVersusLuac)->Arg(60)->UseManualTime();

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

// The text viewport: a program printing 10,000 lines into the viewport, beside
// the same program printing to a file channel with no window, and with the
// host's copy of the text (as nbx keeps it) but no viewport.
std::string printing_program(const std::string& before, const std::string& channel,
                             const std::string& after) {
    return "SUB main\n" + before + " FOR i = 1 TO 10000\n  PRINT " + channel +
           "\"line\"; i; \"of the output\"\n NEXT\n" + after + "END SUB\n";
}

void print_lines(benchmark::State& state, const std::string& source) {
    run_program(state, source.c_str());
    state.counters["lines_per_second"] =
        benchmark::Counter(10000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PrintToTheViewport(benchmark::State& state) {
    print_lines(state, printing_program(" ViewportOpen\n", "", " ViewportClose\n"));
}
BENCHMARK(BM_PrintToTheViewport)->Unit(benchmark::kMillisecond);

void BM_PrintToAFileWithNoWindow(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vekrun_print_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    win::dos::map_drive('C', dir);
    win::dos::set_current_directory("C:\\");
    print_lines(state,
                printing_program(" OPEN \"PRINTED.TXT\" FOR OUTPUT AS 1\n", "#1, ", " CLOSE 1\n"));
    win::dos::reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrintToAFileWithNoWindow)->Unit(benchmark::kMillisecond);

void BM_PrintToTheHostWithNoWindow(benchmark::State& state) {
    std::size_t bytes = 0;
    vekrun::builtins::set_print_echo(
        [](void* user, const char*, std::size_t n) { *static_cast<std::size_t*>(user) += n; },
        &bytes);
    print_lines(state, printing_program("", "", ""));
    vekrun::builtins::set_print_echo(nullptr, nullptr);
}
BENCHMARK(BM_PrintToTheHostWithNoWindow)->Unit(benchmark::kMillisecond);

}  // namespace
