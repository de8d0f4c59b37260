/*
 * Gives the engine a top-level window, owned by a task of its own, through which other programs
 * can tell it that the debugger has ended. The window procedure handles that one registered
 * message and leaves the rest to the default. Task and window handles are kept together and
 * cleared together, so creating again after a destroy starts afresh.
 */
#include "engine/main_window.h"

#include "engine/engine.h"
#include "win/tasks.h"
#include "win/user.h"

namespace engine {

namespace {

win::HTASK main_task = 0;
win::HWND main_window = 0;

win::LRESULT main_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Asked each time: the number belongs to the desktop, which tests make anew.
    const win::UINT terminate = win::RegisterWindowMessage("WM_DEBUGGER_TERMINATE");
    if (msg == terminate) {
        if (Engine* e = Engine::current()) {
            e->set_debugger_enabled(false);
            e->note(0, "shell", "debugger terminated");
        }
        return 0;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

win::HWND create_main_window() {
    if (main_window && win::IsWindow(main_window)) return main_window;
    main_task = win::tasks::create_task("VEXCORE.EXE");
    if (!main_task) return 0;
    // The window is created inside run_as so that it belongs to main_task.
    main_window = win::tasks::run_as(main_task, [] {
        win::WNDCLASS wc = {};
        wc.lpfnWndProc = main_proc;
        wc.lpszClassName = "Ahlv";
        win::RegisterClass(&wc);
        return win::CreateWindow("Ahlv", "Vexcore", win::WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0,
                                 0, nullptr);
    });
    return main_window;
}

void destroy_main_window() {
    if (main_task && win::IsTask(main_task)) win::tasks::end_task(main_task, 0);
    main_task = 0;
    main_window = 0;
}

}  // namespace engine
