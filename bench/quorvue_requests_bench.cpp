// Engine round trips through Quorvue's request layer: a trivial procedure, and
// a procedure that calls back into the client ten times.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine_api.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/kernel.h"
#include "win/tasks.h"
#include "win/window.h"

namespace {

struct Server {
    Server() {
        engine::Engine::start({});
        HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
        quorvue::hInstQuorvue = win::tasks::instance_of(win::GetCurrentTask());
        quorvue::register_monitor_classes(quorvue::hInstQuorvue);
        quorvue::PM_STARTMONITOR();
        auto& eng = *engine::Engine::current();
        eng.put_procedure("PING", "PROCEDURE PING\nRETURN \"1\"");
        eng.put_procedure("TEN",
                          "PROCEDURE TEN\nFOR I = 1 TO 10\nX = $G(\"W\", \"TEXT\")\nNEXT I\n"
                          "RETURN X");
        quorvue::set_callback_answerer(
            'G', [](win::LPSTR, win::WORD request) { quorvue::reply_request(request, "v", 1); });
    }
    ~Server() {
        quorvue::set_callback_answerer('G', nullptr);
        quorvue::destroy_monitor();
        HSHELLCLOSESESSION();
        engine::Engine::shut_down();
        win::UnregisterClass(quorvue::kMonitorClass, quorvue::hInstQuorvue);
        win::UnregisterClass(quorvue::kServerClass, quorvue::hInstQuorvue);
    }
};

void run(benchmark::State& state, const char* command) {
    Server server;
    for (auto _ : state) {
        const win::HGLOBAL result =
            quorvue::PM_SUBMITREQUEST(quorvue::HSESSION, command, nullptr, 9, 0);
        if (!result) {
            state.SkipWithError("the request answered nothing");
            break;
        }
        win::GlobalFree(result);
        engine::Engine::current()->clear_log();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RoundTripTrivialProcedure(benchmark::State& state) {
    run(state, "RUN PING");
}
void BM_RoundTripTenCallbacks(benchmark::State& state) {
    run(state, "RUN TEN");
}

BENCHMARK(BM_RoundTripTrivialProcedure);
BENCHMARK(BM_RoundTripTenCallbacks);

}  // namespace
