// Requests per second through HLVCAPI, polled by a client loop: a trivial
// procedure, and one that makes ten callbacks.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/hlvshell.h"

namespace {

// Starts a fresh engine in place of any current one, so each benchmark must pair this with
// shut_down.
HSESSION boot() {
    engine::Engine& e = engine::Engine::start({});
    e.put_procedure("TRIVIAL", "PROCEDURE TRIVIAL(A)\nRETURN A");
    // Each pass appends one reply to S; with client_loop answering "x", the result is ten bytes
    // long.
    e.put_procedure("TEN",
                    "PROCEDURE TEN\nS = \"\"\nFOR I = 1 TO 10\n  S = S : $G(\"W.C\", \"TEXT\")\n"
                    "NEXT I\nRETURN S");
    HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
    HSESSION s = 0;
    HSHELLGETSESSION(&s);
    return s;
}

// Takes one request from creation to release. Requests advance only when polled, so the loop spins
// without sleeping.
void client_loop(HSESSION s, const char* command) {
    HRQST r = 0;
    HCAPICREATEREQUEST(s, command, 0, 9, 0, &r);
    HCAPISTARTREQUEST(r);
    char buf[64];
    for (;;) {
        RQSTSTATUS st = 0;
        if (HCAPIPOLLREQUEST(r, &st)) break;
        if (st == 2) {
            HCAPIGETRESULT(r, 1, buf, sizeof buf);
        } else if (st == 10) {
            HCAPIGETRESULT(r, 1, buf, sizeof buf);
            // The reply must precede the next poll; the engine records a poll past an unanswered
            // callback as a violation.
            HCAPIREPLY(r, "x", 1);
        } else if (st == 3 || st == 4) {
            // Done (3) or failed (4) ends the loop; running (1) just polls again.
            break;
        }
    }
    HCAPIRELEASEREQUEST(r);
}

void BM_TrivialProcedure(benchmark::State& state) {
    const HSESSION s = boot();
    for (auto _ : state) client_loop(s, "RUN TRIVIAL 'a'");
    state.SetItemsProcessed(state.iterations());
    engine::Engine::shut_down();
}
BENCHMARK(BM_TrivialProcedure);

void BM_TenCallbacks(benchmark::State& state) {
    const HSESSION s = boot();
    for (auto _ : state) client_loop(s, "RUN TEN");
    // One item is a whole request, so its ten callbacks count once.
    state.SetItemsProcessed(state.iterations());
    engine::Engine::shut_down();
}
BENCHMARK(BM_TenCallbacks);

}  // namespace
