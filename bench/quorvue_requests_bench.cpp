// Engine round trips through Quorvue's request layer (a trivial procedure, and
// a procedure that calls back into the client ten times), forms built from
// definitions, and events delivered to the engine.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine_api.h"
#include "form_class.h"
#include "object_registry.h"
#include "presentation_server.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/kernel.h"
#include "win/tasks.h"
#include "win/user.h"
#include "win/window.h"
#include "window_builder.h"

namespace {

// Adds to the shared environment two engine procedures and a client-side answerer for the callback
// G, and lives for one run of a benchmark. The two round-trip benchmarks go through run(), which
// submits a command, checks the result and frees it. The other two build forms from definition
// text: one times building and closing, the other builds once and times clicks on its button until
// the queue is empty.
struct Server : PresentationServer {
    Server() {
        // The base constructor has already started the engine, so current() can be used here.
        auto& eng = *engine::Engine::current();
        eng.put_procedure("PING", "PROCEDURE PING\nRETURN \"1\"");
        // Each pass of the loop calls $G, which the answerer below replies to with the single byte
        // "v". One request thus makes ten callbacks and returns the last reply.
        eng.put_procedure("TEN",
                          "PROCEDURE TEN\nFOR I = 1 TO 10\nX = $G(\"W\", \"TEXT\")\nNEXT I\n"
                          "RETURN X");
        quorvue::set_callback_answerer(
            'G', [](win::LPSTR, win::WORD request) { quorvue::reply_request(request, "v", 1); });
    }
    // This runs before the base destructor, so the answerer is withdrawn while the session is
    // still open.
    ~Server() { quorvue::set_callback_answerer('G', nullptr); }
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
        // The result is a global memory handle the caller must free, once per request.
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

// A form of 50 controls built from its definitions and closed again.
void BM_FormOfFiftyControls(benchmark::State& state) {
    Server server;
    std::string list =
        "F\xFD\xFDWINDOW\xFD\xFD"
        "0\xFD"
        "0\xFD"
        "600\xFD"
        "400\xFD"
        "F\xFD"
        "1\xFD"
        "1";
    // Controls fill a grid of five columns, 100 apart, and ten rows, 30 apart. For i = 7 that
    // gives a PUSHBUTTON F.C7 at 210, 40, whose last value is F.C6; the first control names the
    // form F there instead. At 90 by 24 the controls do not overlap, and the last one ends at 500,
    // 304, inside the 600 by 400 form.
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        list +=
            "\xFE"
            "F.C" +
            n + "\xFD\xFD" + (i % 2 ? "PUSHBUTTON" : "EDITFIELD") +
            "\xFD"
            "F\xFD" +
            std::to_string(10 + (i % 5) * 100) + "\xFD" + std::to_string(10 + (i / 5) * 30) +
            "\xFD"
            "90\xFD"
            "24\xFD"
            "C" +
            n +
            "\xFD"
            "1\xFD"
            "1\xFD"
            "0\xFD"
            "0\xFD" +
            (i ? "F.C" + std::to_string(i - 1) : std::string("F"));
    }
    for (auto _ : state) {
        const win::HWND form = quorvue::PM_CREATEFROMDEFINITIONS(list, 0);
        if (!form) {
            state.SkipWithError("the form was not built");
            break;
        }
        // Closing the form within the loop lets the next iteration build the same names again, and
        // makes closing part of the measured time.
        win::DestroyWindow(form);
    }
    state.SetItemsProcessed(state.iterations());
}

// Clicks delivered to the engine as RUN_EVENT and answered.
void BM_EventsDelivered(benchmark::State& state) {
    Server server;
    // The native handler answers "1" at once, so the figure is mostly delivery, not the work of an
    // event procedure.
    engine::Engine::current()->register_native(
        "RUN_EVENT", [](engine::NativeCall& call) { call.results = {"1"}; });
    const std::string list =
        "F\xFD\xFDWINDOW\xFD\xFD"
        "0\xFD"
        "0\xFD"
        "200\xFD"
        "100\xFD"
        "F\xFD"
        "1\xFD"
        "1\xFE"
        "F.OK\xFD\xFDPUSHBUTTON\xFD"
        "F\xFD"
        "0\xFD"
        "0\xFD"
        "50\xFD"
        "20\xFD"
        "OK\xFD"
        "1\xFD"
        "1\xFD"
        "0\xFD"
        "0\xFD"
        "F\xFD\xFD\xFD\xFD\xFD\xFD\xFD"
        "CLICK*ON_OK";
    const win::HWND form = quorvue::PM_CREATEFROMDEFINITIONS(list, 0);
    const win::HWND ok = quorvue::find_object("F.OK");
    for (auto _ : state) {
        // Sends the form the notification a button gives its parent when clicked: control id 1,
        // and the button's handle with code 0. No mouse input is simulated.
        win::SendMessage(form, win::WM_COMMAND, 1, win::MAKELPARAM(ok, 0));
        // Whatever the click posted is dispatched within the same iteration. PeekMessage does not
        // wait, so the loop ends when the queue is empty.
        win::MSG msg;
        while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
        engine::Engine::current()->clear_log();
    }
    win::DestroyWindow(form);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RoundTripTrivialProcedure);
BENCHMARK(BM_RoundTripTenCallbacks);
BENCHMARK(BM_FormOfFiftyControls);
BENCHMARK(BM_EventsDelivered);

}  // namespace
