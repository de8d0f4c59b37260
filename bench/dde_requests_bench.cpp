// DDE request round trips per second between two tasks of the desktop: a DDEML
// client's synchronous XTYP_REQUEST to a DDEML server, and the same exchange
// in raw DDE messages (WM_DDE_REQUEST, WM_DDE_DATA).
#include <benchmark/benchmark.h>

#include <cstring>

#include "win/clipboard.h"
#include "win/ddeml.h"
#include "win/desktop.h"
#include "win/global_lock.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/user.h"

using namespace win;

namespace {

// Each of the two benchmarks sets up a server task and a client task, times only the exchange
// loop, then tears both down. In the first, the server registers a service name, the client
// connects to it once and repeats one transaction over that conversation. In the second, two
// windows post messages to each other, and the client polls its queue for the answer. g_server
// carries the server's DDEML instance from its setup to its callback and its shutdown.
DWORD g_server = 0;

// Accepts a conversation on any topic. A request is answered with 5 bytes, the text and its
// terminating zero, under the item and format that were asked for.
HDDEDATA server_callback(UINT type, UINT fmt, HCONV, HSZ, HSZ item, HDDEDATA, DWORD, DWORD) {
    if (type == XTYP_CONNECT) return TRUE;
    if (type != XTYP_REQUEST) return 0;
    static const char kValue[] = "42.5";
    return DdeCreateDataHandle(g_server, kValue, sizeof kValue, 0, item, fmt, 0);
}

HDDEDATA client_callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) {
    return 0;
}

void BM_DdemlRequestRoundTrip(benchmark::State& state) {
    clock::use_virtual(0);
    const HTASK server_task = tasks::create_task("BENCHSRV.EXE");
    const HTASK client_task = tasks::create_task("BENCHCLI.EXE");
    tasks::run_as(server_task, [] {
        // The library may call the benchmark function several times, and DdeInitialize takes a
        // nonzero id as an existing instance to change, so each run starts from 0.
        g_server = 0;
        DdeInitialize(&g_server, server_callback, CBF_SKIP_ALLNOTIFICATIONS, 0);
        const HSZ service = DdeCreateStringHandle(g_server, "BENCH", CP_WINANSI);
        DdeNameService(g_server, service, 0, DNS_REGISTER);
    });
    tasks::run_as(client_task, [&] {
        DWORD client = 0;
        DdeInitialize(&client, client_callback, APPCMD_CLIENTONLY, 0);
        const HSZ service = DdeCreateStringHandle(client, "BENCH", CP_WINANSI);
        const HSZ topic = DdeCreateStringHandle(client, "Prices", CP_WINANSI);
        const HSZ item = DdeCreateStringHandle(client, "Last", CP_WINANSI);
        const HCONV conv = DdeConnect(client, service, topic, nullptr);
        // An error set before the loop makes it run no iterations, while the teardown below still
        // happens.
        if (!conv) state.SkipWithError("no conversation");
        for (auto _ : state) {
            const HDDEDATA data =
                DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
            benchmark::DoNotOptimize(DdeGetData(data, nullptr, 0, 0));
            // The client owns the handle a synchronous request returns; without this each
            // iteration would leave one behind.
            DdeFreeDataHandle(data);
        }
        DdeUninitialize(client);
    });
    tasks::run_as(server_task, [] { DdeUninitialize(g_server); });
    tasks::end_task(client_task, 0);
    tasks::end_task(server_task, 0);
    clock::use_real();
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("DDEML requests answered");
}
BENCHMARK(BM_DdemlRequestRoundTrip);

// The raw server: answers every request with the value in a new block.
LRESULT raw_server_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_DDE_REQUEST) return DefWindowProc(hwnd, msg, wParam, lParam);
    static const char kValue[] = "42.5";
    // A 4-byte header, flags word then format word, low byte first, precedes the 5 bytes of text:
    // 9 bytes in all.
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4 + sizeof kValue);
    {
        GlobalLocked<BYTE> p(h);
        const WORD flags = DDE_FRELEASE | DDE_FREQUESTED;
        p[0] = LOBYTE(flags);
        p[1] = HIBYTE(flags);
        p[2] = LOBYTE(LOWORD(lParam));
        p[3] = HIBYTE(LOWORD(lParam));
        std::memcpy(p.get() + 4, kValue, sizeof kValue);
    }
    // The request's item atom goes back in the high word, so the client is the one to delete it.
    PostMessage(wParam, WM_DDE_DATA, hwnd, MAKELPARAM(h, HIWORD(lParam)));
    return 0;
}

void BM_RawDdeRequestRoundTrip(benchmark::State& state) {
    const HTASK server_task = tasks::create_task("BENCHSRV.EXE");
    const HTASK client_task = tasks::create_task("BENCHCLI.EXE");
    WNDCLASS wc{};
    // A global class lets windows of both tasks use it.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = raw_server_proc;
    wc.lpszClassName = "BenchRawServer";
    RegisterClass(&wc);
    const HWND server = tasks::run_as(server_task, [] {
        return CreateWindow("BenchRawServer", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    });
    const HWND client = tasks::run_as(client_task, [] {
        return CreateWindow("BenchRawServer", "client", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    });
    tasks::run_as(client_task, [&] {
        for (auto _ : state) {
            PostMessage(server, WM_DDE_REQUEST, client, MAKELPARAM(CF_TEXT, GlobalAddAtom("Last")));
            MSG m{};
            // The server runs while the client reads its queue.
            bool answered = false;
            // Takes only WM_DDE_DATA for the client window and stops at the first one, giving up
            // after 8 tries.
            for (int tries = 0; tries < 8 && !answered; ++tries)
                answered = PeekMessage(&m, client, WM_DDE_DATA, WM_DDE_DATA, PM_REMOVE);
            if (!answered) {
                state.SkipWithError("no answer");
                break;
            }
            benchmark::DoNotOptimize(GlobalSize(LOWORD(m.lParam)));
            // DDE_FRELEASE in the answer leaves the block for the receiver to free.
            GlobalFree(LOWORD(m.lParam));
            GlobalDeleteAtom(HIWORD(m.lParam));
        }
    });
    // Both windows must be gone before their class can be unregistered.
    DestroyWindow(client);
    DestroyWindow(server);
    tasks::end_task(client_task, 0);
    tasks::end_task(server_task, 0);
    UnregisterClass("BenchRawServer", 0);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("raw DDE requests answered");
}
BENCHMARK(BM_RawDdeRequestRoundTrip);

}  // namespace
