// The text viewport: a program printing 10,000 lines into the viewport,
// beside the same program printing to a file channel with no window, and
// with the host's copy of the text (as nbx keeps it) but no viewport.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "builtins/viewport.h"
#include "execute.h"
#include "vekcom.h"
#include "vekrun/run_request.h"
#include "win/dos_paths.h"
#include "win/kernel.h"

namespace {

// Times one BASIC program that prints 10,000 lines, with three destinations for its text.
// program() wraps a shared loop in the statements each case needs, and run_program() compiles that
// source once, executes the module in every iteration and reports lines per second. The file case
// also depends on a drive mapping and the host case on a print echo; both are process-wide
// settings made before the run and cleared after it.
void free_blocks(vekcom::tagMODULEREC& m) {
    for (win::HGLOBAL h : {m.hCode, m.hData, m.hDebug})
        if (h) win::GlobalFree(h);
}

void run_program(benchmark::State& state, const std::string& source) {
    vekcom::tagMODULEREC m{};
    if (vekcom::compile(0, 0, source.c_str(), &m, nullptr) != 0) {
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
    // The handles are shared by the requests of all iterations, so the blocks can go only after
    // the loop.
    free_blocks(m);
    // The 10000 repeats the upper bound in kLoop, so the two have to change together.
    state.counters["lines_per_second"] =
        benchmark::Counter(10000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

const std::string kLoop = " FOR i = 1 TO 10000\n  PRINT @\"line\"; i; \"of the output\"\n NEXT\n";

std::string program(const std::string& before, const std::string& channel,
                    const std::string& after) {
    std::string loop = kLoop;
    // The '@' marks where the channel goes: "#1, " gives PRINT #1, "line"; i; and an empty channel
    // gives a plain PRINT.
    loop.replace(loop.find('@'), 1, channel);
    return "SUB main\n" + before + loop + after + "END SUB\n";
}

void BM_PrintToTheViewport(benchmark::State& state) {
    run_program(state, program(" ViewportOpen\n", "", " ViewportClose\n"));
}
BENCHMARK(BM_PrintToTheViewport)->Unit(benchmark::kMillisecond);

void BM_PrintToAFileWithNoWindow(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vekrun_viewport_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The program opens PRINTED.TXT without a path, so the drive and current directory must be set
    // before it runs.
    win::dos::map_drive('C', dir);
    win::dos::set_current_directory("C:\\");
    run_program(state, program(" OPEN \"PRINTED.TXT\" FOR OUTPUT AS 1\n", "#1, ", " CLOSE 1\n"));
    win::dos::reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrintToAFileWithNoWindow)->Unit(benchmark::kMillisecond);

void BM_PrintToTheHostWithNoWindow(benchmark::State& state) {
    std::size_t bytes = 0;
    vekrun::builtins::set_print_echo(
        [](void* user, const char*, std::size_t n) { *static_cast<std::size_t*>(user) += n; },
        &bytes);
    run_program(state, program("", "", ""));
    // The echo holds a pointer to the local byte count, so it must be removed before this function
    // returns.
    vekrun::builtins::set_print_echo(nullptr, nullptr);
}
BENCHMARK(BM_PrintToTheHostWithNoWindow)->Unit(benchmark::kMillisecond);

}  // namespace
