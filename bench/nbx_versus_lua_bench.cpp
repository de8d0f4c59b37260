// NBX against Lua 5.4 on the same programs, whole processes side by side:
// recursive calls, a nested integer loop, a floating-point series, array fill
// and sum, a segmented sieve and string building. Each program is in
// nbx_versus_lua/ as NAME.nbx and NAME.lua; both print the same result, which
// is checked. The time of a run is the CPU time of its process (start, compile
// and run for nbx; start, parse and run for lua5.4), so a busy machine
// changes it little. Without lua5.4 on the PATH the comparison is skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kPrograms[] = {"fib",       "nested_loop", "float_series",
                                 "array_sum", "sieve",       "string_building"};

struct Outcome {
    double seconds = 0;  // user and system CPU time of the process
    std::string out;
};

// Runs the program with standard output to a file; nothing when it cannot be
// started or does not exit with 0.
std::optional<Outcome> run_process(const std::vector<std::string>& argv) {
    const std::string out_path =
        std::string(P_tmpdir) + "/nbx_versus_lua_" + std::to_string(::getpid()) + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    Outcome o;
    o.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::ifstream in(out_path, std::ios::binary);
    o.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(out_path.c_str());
    return o;
}

// The two programs print one number each: the same, or for a real number the
// same to twelve digits.
bool same_result(const std::string& a, const std::string& b) {
    if (a == b) return true;
    char* end_a = nullptr;
    char* end_b = nullptr;
    const double x = std::strtod(a.c_str(), &end_a);
    const double y = std::strtod(b.c_str(), &end_b);
    if (end_a == a.c_str() || end_b == b.c_str()) return false;
    return std::fabs(x - y) <= 1e-12 * std::fmax(std::fabs(x), std::fabs(y));
}

void BM_NbxVersusLua(benchmark::State& state) {
    const std::string name = kPrograms[state.range(0)];
    state.SetLabel(name);
    const std::string dir = NBX_VERSUS_LUA_DIR;
    double nbx_total = 0;
    double lua_total = 0;
    long runs = 0;
    for (auto _ : state) {
        const std::optional<Outcome> nbx =
            run_process({NBX_PATH, "--test-extension", "run", dir + "/" + name + ".nbx"});
        if (!nbx) {
            state.SkipWithError("nbx did not run the program to its end");
            return;
        }
        const std::optional<Outcome> lua = run_process({"lua5.4", dir + "/" + name + ".lua"});
        if (!lua) {
            state.SkipWithError("lua5.4 is not installed; no comparison");
            return;
        }
        if (!same_result(nbx->out, lua->out)) {
            state.SkipWithError("nbx and lua5.4 printed different results");
            return;
        }
        state.SetIterationTime(nbx->seconds);
        nbx_total += nbx->seconds;
        lua_total += lua->seconds;
        ++runs;
    }
    state.counters["nbx_s"] = nbx_total / static_cast<double>(runs);
    state.counters["lua_s"] = lua_total / static_cast<double>(runs);
    state.counters["nbx_over_lua"] = lua_total > 0 ? nbx_total / lua_total : 0;
}
BENCHMARK(BM_NbxVersusLua)
    ->DenseRange(0, std::size(kPrograms) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
