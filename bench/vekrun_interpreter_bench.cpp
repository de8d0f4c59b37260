// The BASIC run time's interpreter: instructions per second on an integer
// loop and on a string-building loop, and what the message pump costs when
// the queue is empty (the same loop with the pump switched off, the pump's
// check of the empty queue as the instruction cycle makes it, and one full
// look at the empty queue).
#include <benchmark/benchmark.h>

#include <string>

#include "basic/assembler.h"
#include "desktop.h"
#include "execute.h"
#include "interpreter.h"
#include "run.h"
#include "vekrun/run_context.h"

namespace {

// Number 300 switches the pump off for the rest of the run.
vekrun::DWORD pump_off(tagRUNCONTEXT* ctx, vekrun::WORD, void*) {
    ctx->wPumpCount = 0;
    return 0;
}

// s = 0: i = 0: DO: s = s + 1: i = i + 1: LOOP UNTIL i >= n, with the
// overflow checks of the additions; six instructions per round.
constexpr int kRounds = 20000;
const std::string kIntegerLoop = R"(main: SAVE FP; ALLOC 4; ENTER
        LDI R1, 0; LDI R2, 0; LDI R3, 1; LDI R4, 20000
    top: IADD R1, R3; IADD R2, R3; LDI R0, 0; IOR R0, R2; IGE R0, R4; JZ R0, top
        LEAVE; RESTORE FP; RET)";
constexpr int kIntegerPerRound = 6;

// s = "": FOR i = 1 TO n: t = s & "x": free s: s = t: (reset every 200): NEXT
const std::string kStringLoop = R"(.string x "x"
    main: SAVE FP; ALLOC 4; ENTER
        LDI R4, 0; LDI R3, 1
    outer: LDI R1, 0; LDI R2, 200
    top: LDI R0, x; SCAT R0, R1, R0; SFREE R1; LDI R1, 0; IOR R1, R0
        ISUB R2, R3; JNZ R2, top
        SFREE R1; IADD R4, R3; LDI R0, 99; IGE R0, R4; JNZ R0, outer
        LEAVE; RESTORE FP; RET)";
constexpr int kStringPerRound = 7;
constexpr int kStringRounds = 200 * 100;

struct Loaded {
    explicit Loaded(const std::string& text, bool pump = true) {
        auto a = basic::assemble(pump ? text
                                      : text.substr(0, text.find("ENTER") + 5) + "; CALLB 300" +
                                            text.substr(text.find("ENTER") + 5));
        module = basic::write_module(a.image);
        request.cbSize = vekrun::kRunRequestSize;
        request.module = module;
        request.lpfnBuiltinExt = &pump_off;
    }
    ~Loaded() { basic::free_module(module); }
    basic::tagMODULEREC module{};
    tagRUNREQUEST request{};
};

// The loops pump the platform desktop's own (empty) queue.
void run_loop(benchmark::State& state, const std::string& text, bool pump, long per_run) {
    Loaded loaded(text, pump);
    for (auto _ : state) {
        if (vekrun::execute(loaded.request) != 0) {
            state.SkipWithError("the loop did not end normally");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * per_run);
}

void BM_IntegerLoop(benchmark::State& state) {
    run_loop(state, kIntegerLoop, true, static_cast<long>(kRounds) * kIntegerPerRound);
}
void BM_IntegerLoopWithoutPump(benchmark::State& state) {
    run_loop(state, kIntegerLoop, false, static_cast<long>(kRounds) * kIntegerPerRound);
}
void BM_StringLoop(benchmark::State& state) {
    run_loop(state, kStringLoop, true, static_cast<long>(kStringRounds) * kStringPerRound);
}

// The pump of the instruction cycle on the platform desktop's empty queue:
// what every 20th instruction costs when there is nothing to do.
void BM_PumpCheck(benchmark::State& state) {
    vekrun::Run run;
    vekrun::pump_messages(run);  // the first look finds the queue empty
    for (auto _ : state) {
        vekrun::pump_messages(run);
        benchmark::DoNotOptimize(run.ctx.wPumpCount);
    }
}

// One full look at the platform desktop's empty queue.
void BM_EmptyPump(benchmark::State& state) {
    vekrun::PumpMessage msg;
    for (auto _ : state) benchmark::DoNotOptimize(vekrun::desktop().peek_message(msg));
}

// The same with a desktop that has nothing at all to do, for comparison.
void BM_EmptyPumpWithoutDesktop(benchmark::State& state) {
    vekrun::QuietDesktop queue;
    vekrun::Desktop* old = vekrun::set_desktop(&queue);
    vekrun::PumpMessage msg;
    for (auto _ : state) benchmark::DoNotOptimize(vekrun::desktop().peek_message(msg));
    vekrun::set_desktop(old);
}

BENCHMARK(BM_IntegerLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegerLoopWithoutPump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PumpCheck);
BENCHMARK(BM_EmptyPump);
BENCHMARK(BM_EmptyPumpWithoutDesktop);

}  // namespace
