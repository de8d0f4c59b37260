// CPU used by an idle desktop with the live display open: a window sits on an
// Xvfb screen while the program waits in its GetMessage loop for a minute
// (QV_IDLE_SECONDS to change it). An idle loop blocks in the X connection, so
// the figure should stay near zero. Skipped where Xvfb is not installed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "win/display.h"
#include "win/paint.h"
#include "win/timers.h"
#include "win/user.h"

using namespace win;

namespace {

// Starts Xvfb on a free display; answers its pid and sets `display`.
pid_t start_server(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
    return pid;
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

DWORD deadline = 0;

// Timers reach 65 s at most: the timer is set again until the deadline.
void set_next_timer(HWND h) {
    const DWORD now = GetTickCount();
    if (now >= deadline) {
        KillTimer(h, 1);
        PostQuitMessage(0);
        return;
    }
    SetTimer(h, 1, static_cast<UINT>(std::min<DWORD>(deadline - now, 65535)), nullptr);
}

LRESULT idle_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) {
        set_next_timer(h);
        return 0;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

void BM_IdleDesktopWithLiveDisplay(benchmark::State& state) {
    const char* env = std::getenv("QV_IDLE_SECONDS");
    const int seconds = env ? std::max(1, std::atoi(env)) : 60;
    std::string display;
    const pid_t server = start_server(display);
    if (server <= 0 || display.empty()) {
        if (server > 0) waitpid(server, nullptr, 0);
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    clock::use_real();
    WNDCLASS wc{};
    wc.lpfnWndProc = idle_proc;
    wc.lpszClassName = "IdleBenchForm";
    RegisterClass(&wc);
    double used = 0;
    for (auto _ : state) {
        if (!display::open_x11(display.c_str(), SIZE{640, 480})) {
            state.SkipWithError("the X display did not open");
            break;
        }
        const HWND form = CreateWindow("IdleBenchForm", "Idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       40, 40, 400, 300, 0, 0, 0, nullptr);
        deadline = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
        set_next_timer(form);
        const double before = cpu_seconds();
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
        used = cpu_seconds() - before;
        DestroyWindow(form);
        display::close();
    }
    UnregisterClass("IdleBenchForm", 0);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    state.counters["idle_seconds"] = seconds;
    state.counters["cpu_seconds"] = used;
    state.counters["cpu_percent"] = 100.0 * used / seconds;
}

}  // namespace

BENCHMARK(BM_IdleDesktopWithLiveDisplay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
