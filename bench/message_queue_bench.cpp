// The desktop's message queue: messages posted and dispatched per second, and
// SendMessage calls per second.
#include <benchmark/benchmark.h>

#include "win/desktop.h"
#include "win/user.h"

using namespace win;

namespace {

// All three benchmarks deliver WM_USER with wParam 1 to a window of this class, by queue or by
// direct call. The procedure adds wParam to a running total and returns it, so handling costs
// little and still gives a result that can be kept from the optimizer. Each benchmark creates and
// destroys its own window, while the class stays registered between them.
LRESULT counting_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static LRESULT total = 0;
    if (msg == WM_USER) return total += wParam;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The class is registered on the first call only; later calls find it through GetClassInfo, since
// registering the same name twice would fail.
HWND bench_window() {
    WNDCLASS wc{};
    if (!GetClassInfo(0, "QvBench", &wc)) {
        wc.lpfnWndProc = counting_proc;
        wc.lpszClassName = "QvBench";
        RegisterClass(&wc);
    }
    return CreateWindow("QvBench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
}

void BM_PostAndDispatch(benchmark::State& state) {
    const HWND w = bench_window();
    MSG m;
    for (auto _ : state) {
        PostMessage(w, WM_USER, 1, 0);
        PeekMessage(&m, 0, 0, 0, PM_REMOVE);
        benchmark::DoNotOptimize(DispatchMessage(&m));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("messages posted and dispatched");
    DestroyWindow(w);
}
BENCHMARK(BM_PostAndDispatch);

// A burst of posted messages drained by a GetMessage loop, as a busy program sees.
void BM_PostBurstThenLoop(benchmark::State& state) {
    const HWND w = bench_window();
    const int burst = static_cast<int>(state.range(0));
    MSG m;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) PostMessage(w, WM_USER, 1, 0);
        // GetMessage returns 0 at the quit message, which ends the drain. Without it the loop
        // would block once the 1000 posted messages were gone.
        PostQuitMessage(0);
        while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    }
    state.SetItemsProcessed(state.iterations() * burst);
    state.SetLabel("messages posted and dispatched");
    DestroyWindow(w);
}
BENCHMARK(BM_PostBurstThenLoop)->Arg(1000);

void BM_SendMessage(benchmark::State& state) {
    const HWND w = bench_window();
    // Within one task SendMessage calls the window procedure directly, so this is the cost without
    // the queue.
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(w, WM_USER, 1, 0));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("SendMessage calls");
    DestroyWindow(w);
}
BENCHMARK(BM_SendMessage);

}  // namespace
