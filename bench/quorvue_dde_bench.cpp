// Another application's DDE round trips to Quorvue: requests of a control's
// TEXT and pokes of it through the QUORVUE service, from a second task.
#include <benchmark/benchmark.h>

#include <string>

#include "dde_server.h"
#include "engine/engine.h"
#include "engine_api.h"
#include "form_class.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/tasks.h"
#include "win/user.h"
#include "window_builder.h"

namespace {

using namespace win;

// Setup runs Quorvue in the current task and opens a client conversation from a second one; the
// benchmarks then make every client call inside that second task through run_as. Transactions are
// synchronous and hand back their result as the return value, so this callback has nothing to do
// and answers 0. Setup must succeed in connecting before either loop can run.
HDDEDATA peer_callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) {
    return 0;
}

// Quorvue with a form W and an edit field W.C, and a peer connected to W.C.
struct Setup {
    // The form is built before the peer connects, because the conversation's topic names its
    // control W.C.
    Setup() {
        engine::Engine::start({});
        HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
        quorvue::hInstQuorvue = tasks::instance_of(GetCurrentTask());
        quorvue::register_monitor_class(quorvue::hInstQuorvue);
        quorvue::register_form_class(quorvue::hInstQuorvue);
        quorvue::PM_STARTMONITOR();
        form = quorvue::PM_CREATEFROMDEFINITIONS(
            "W\xFD\xFDWINDOW\xFD\xFD"
            "0\xFD"
            "0\xFD"
            "200\xFD"
            "100\xFD"
            "W\xFD"
            "1\xFD"
            "1\xFE"
            "W.C\xFD\xFD"
            "EDITFIELD\xFDW\xFD"
            "0\xFD"
            "0\xFD"
            "50\xFD"
            "20\xFD"
            "hello\xFD"
            "1\xFD"
            "1",
            0);
        peer = tasks::create_task("PEER.EXE");
        // A DDEML instance belongs to the task that initialized it, so the string handles, the
        // connection and all later transactions are made in the peer too.
        tasks::run_as(peer, [&] {
            DdeInitialize(&instance, peer_callback, APPCMD_CLIENTONLY, 0);
            service = DdeCreateStringHandle(instance, "QUORVUE", CP_WINANSI);
            topic = DdeCreateStringHandle(instance, "W.C", CP_WINANSI);
            item = DdeCreateStringHandle(instance, "TEXT", CP_WINANSI);
            conv = DdeConnect(instance, service, topic, nullptr);
        });
    }
    // Teardown starts with the client: DdeUninitialize runs in the peer while that task still
    // exists and ends its conversation. The window and the monitor go before their classes, as a
    // class with live windows cannot be unregistered.
    ~Setup() {
        tasks::run_as(peer, [&] { DdeUninitialize(instance); });
        tasks::end_task(peer, 0);
        DestroyWindow(form);
        quorvue::destroy_monitor();
        HSHELLCLOSESESSION();
        engine::Engine::shut_down();
        UnregisterClass(quorvue::kMonitorClass, quorvue::hInstQuorvue);
        UnregisterClass(quorvue::kFormClass, quorvue::hInstQuorvue);
    }
    HWND form = 0;
    HTASK peer = 0;
    DWORD instance = 0;
    HSZ service = 0, topic = 0, item = 0;
    HCONV conv = 0;
};

void BM_TextRequests(benchmark::State& state) {
    Setup s;
    // conv is 0 when DdeConnect failed. No return is needed: after SkipWithError the range-for
    // over state runs no iteration.
    if (!s.conv) state.SkipWithError("no conversation");
    for (auto _ : state) {
        const HDDEDATA data = tasks::run_as(s.peer, [&] {
            DWORD result = 0;
            // A request passes no data in, hence the null pointer and length 0. It waits at most
            // 1000 ms, and 0 means no answer.
            return DdeClientTransaction(nullptr, 0, s.conv, s.item, CF_TEXT, XTYP_REQUEST, 1000,
                                        &result);
        });
        if (!data) {
            state.SkipWithError("the request answered nothing");
            break;
        }
        // The client owns the returned data handle; unless it is freed here, each iteration would
        // leave one behind.
        tasks::run_as(s.peer, [&] { DdeFreeDataHandle(data); });
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextRequests);

void BM_TextPokes(benchmark::State& state) {
    Setup s;
    if (!s.conv) state.SkipWithError("no conversation");
    for (auto _ : state) {
        const HDDEDATA done = tasks::run_as(s.peer, [&] {
            DWORD result = 0;
            // The length 6 is the five letters of "poked" and the terminating zero that CF_TEXT
            // text carries. A poke answers only success or failure, so there is no data handle to
            // free.
            return DdeClientTransaction("poked", 6, s.conv, s.item, CF_TEXT, XTYP_POKE, 1000,
                                        &result);
        });
        if (!done) {
            state.SkipWithError("the poke was refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextPokes);

}  // namespace
