// The desktop as a whole: the per-window object and menu slots, the modal loop,
// cleaning up after a task, and putting everything back between tests.
#include "win/desktop.h"

#include "../kernel/tasks_internal.h"
#include "loop_context.h"
#include "state.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/system_settings.h"
#include "win/tasks.h"
#include "win/user_agent.h"

namespace win {

namespace atoms_internal {
void reset();
}

namespace user {
namespace {

// What the window system keeps for a task goes when the task ends.
struct TaskCleanup {
    // Registers the callback that runs for each ending task. Windows go first, because destroying
    // them runs their procedures, which may still use the task's timers, hooks and queue.
    TaskCleanup() {
        tasks::internal::on_task_cleanup([](HTASK task) {
            destroy_task_windows(task);
            kill_task_timers(task);
            remove_task_hooks(task);
            // The first task keeps its message queue and classes.
            if (task != tasks::first_task()) {
                state().queues.erase(task);
                const HINSTANCE instance = tasks::instance_of(task);
                std::erase_if(state().classes, [&](const std::shared_ptr<WindowClass>& c) {
                    // Built-in classes and those of other instances stay.
                    if (c->builtin || c->wc.hInstance != instance) return false;
                    bool used = false;
                    // A class that some remaining window still uses is kept, even though its
                    // instance is going.
                    state().windows.for_each(
                        [&](std::uint16_t, const Window& w) { used |= w.cls == c; });
                    return !used;
                });
            }
        });
    }
};

// Constructing this object is what registers the callback.
TaskCleanup cleanup_registration;

}  // namespace

// Windows are destroyed while tasks, queues and hooks still exist, since their procedures run once
// more. Then the tasks end, and only after that are the lists emptied. Destroy listeners and menu
// support stay registered.
void reset_state() {
    // Top-level windows first (their children go with them), then anything left.
    for (HWND h : std::vector<HWND>(state().top))
        if (window(h)) DestroyWindow(h);
    // The handles are collected first because DestroyWindow changes the table being walked.
    // Destroying one window can take others with it, hence the check before each call.
    std::vector<HWND> rest;
    state().windows.for_each([&](std::uint16_t h, const Window&) { rest.push_back(h); });
    for (HWND h : rest)
        if (window(h)) DestroyWindow(h);
    tasks::internal::end_all_tasks();
    State& s = state();
    s.windows.clear();
    s.top.clear();
    // Built-in classes survive, as nothing here would register them again.
    std::erase_if(s.classes, [](const std::shared_ptr<WindowClass>& c) { return !c->builtin; });
    s.focus = s.active = s.capture = 0;
    s.queues.clear();
    s.timers.clear();
    s.hooks.clear();
    s.in_send.clear();
    s.default_slot = 0;
    s.next_free_timer_id = 1;
    loop_stack().clear();
    journal_reset();
    reset_menu_keys();
}

}  // namespace user

namespace desktop {

// The windows go first, as their procedures may still read settings and atoms while being
// destroyed.
void reset() {
    user::reset_state();
    system_settings::reset();
    atoms_internal::reset();
    keyboard::reset();
}

// The window owns the object and a previous one is destroyed. If there is no such window, the
// object is destroyed on return.
void set_window_object(HWND hwnd, std::unique_ptr<WindowObject> object) {
    if (user::Window* w = user::window(hwnd)) w->object = std::move(object);
}

// The pointer stays owned by the window: it is good until the object is replaced or the window
// goes.
WindowObject* window_object(HWND hwnd) {
    const user::Window* w = user::window(hwnd);
    return w ? w->object.get() : nullptr;
}

// A null object removes the entry, so a stored key always has an object behind it.
void set_window_data(HWND hwnd, std::string_view key, std::unique_ptr<WindowObject> object) {
    user::Window* w = user::window(hwnd);
    if (!w) return;
    if (object)
        w->data[std::string(key)] = std::move(object);
    else if (auto it = w->data.find(key); it != w->data.end())
        w->data.erase(it);
}

WindowObject* window_data(HWND hwnd, std::string_view key) {
    user::Window* w = user::window(hwnd);
    if (!w) return nullptr;
    const auto it = w->data.find(key);
    return it == w->data.end() ? nullptr : it->second.get();
}

// The id returned is what remove_window_destroy_listener needs, since std::function objects cannot
// be compared with each other.
int add_window_destroy_listener(std::function<void(HWND)> listener) {
    const int id = user::state().next_listener++;
    user::state().destroy_listeners.emplace_back(id, std::move(listener));
    return id;
}

void remove_window_destroy_listener(int id) {
    std::erase_if(user::state().destroy_listeners, [id](const auto& p) { return p.first == id; });
}

void set_menu_support(MenuSupport support) {
    user::state().menus = std::move(support);
}

const MenuSupport& menu_support() {
    return user::state().menus;
}

// A child keeps its control id in the same field, so the answer for it is 0 rather than an id
// taken for a menu.
HMENU window_menu(HWND hwnd) {
    const user::Window* w = user::window(hwnd);
    return (w && !(w->style & WS_CHILD)) ? w->id_or_menu : 0;
}

void set_window_menu(HWND hwnd, HMENU menu) {
    if (user::Window* w = user::window(hwnd); w && !(w->style & WS_CHILD)) w->id_or_menu = menu;
}

HMENU window_system_menu(HWND hwnd) {
    const user::Window* w = user::window(hwnd);
    return w ? w->system_menu : 0;
}

void set_window_system_menu(HWND hwnd, HMENU menu) {
    if (user::Window* w = user::window(hwnd)) w->system_menu = menu;
}

// Runs messages until done() answers true, and returns true only then; WM_QUIT or a wait that
// cannot go on gives false. done() is asked before the first read, so a loop already finished
// takes no message.
bool run_modal_loop(HWND modal, int kind, const std::function<bool()>& done,
                    const std::function<bool(MSG&)>& filter) {
    // The destructor takes the entry off the loop stack on every way out, so nested loops unwind
    // in order.
    struct Scope {
        Scope(HWND m, int k) { user::loop_stack().push_back({m, k}); }
        ~Scope() { user::loop_stack().pop_back(); }
    } scope(modal, kind);
    while (!done()) {
        MSG msg;
        if (!user::peek(&msg, 0, 0, 0, PM_REMOVE, false)) {
            // Nothing to read: the person acts, or time passes; done() is asked again.
            if (user::wait_step(user::current_loop())) continue;
            user_agent().stuck(modal, kind);
            return false;
        }
        // The read has removed the WM_QUIT, so it is posted again or the outer loop would never
        // see it. The SHORT cast keeps a negative exit code: 0xFFFF goes on as -1.
        if (msg.message == WM_QUIT) {
            // The loop outside gets the WM_QUIT too.
            PostQuitMessage(static_cast<SHORT>(msg.wParam));
            return false;
        }
        // The hooks see the message before the caller's filter. Whichever takes it keeps it from
        // being translated and dispatched.
        if (CallMsgFilter(&msg, kind)) continue;
        if (filter && filter(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

}  // namespace desktop
}  // namespace win
