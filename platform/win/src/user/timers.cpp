// Timers and the desktop clock.
#include <algorithm>
#include <chrono>
#include <thread>

#include "state.h"
#include "win/diag.h"
#include "win/tasks.h"

namespace win {
namespace {

struct Clock {
    bool is_virtual = false;
    bool idle_advance = false;
    DWORD virtual_now = 0;
    // The real clock counts from the first use of the_clock(), so it starts near 0, and changes to
    // the time of day do not move it.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

Clock& the_clock() {
    static Clock c;
    return c;
}

diag::CounterRegistrar timer_counter{{"timers", [] { return diag::live_timers(); }, {}}};

}  // namespace

namespace user {

// The cast keeps the low 32 bits, so real time wraps to 0 after about 49.7 days.
DWORD now() {
    Clock& c = the_clock();
    if (c.is_virtual) return c.virtual_now;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - c.start)
                        .count();
    return static_cast<DWORD>(ms);
}

void kill_window_timers(HWND hwnd) {
    std::erase_if(state().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void kill_task_timers(HTASK task) {
    std::erase_if(state().timers, [task](const Timer& t) { return t.task == task; });
}

bool idle_advance() {
    return the_clock().idle_advance;
}

// Lets time pass until `when`: the virtual clock jumps there, the real one is
// waited for.
void wait_until(DWORD when) {
    Clock& c = the_clock();
    // The virtual clock moves forward or stays. A `when` already passed changes nothing and notes
    // no queue change.
    if (c.is_virtual) {
        if (when > c.virtual_now) {
            c.virtual_now = when;
            note_queue_change();
        }
        return;
    }
    const DWORD t = now();
    // Compared first because when - t is unsigned and would turn a past time into a very long
    // sleep.
    if (when > t) std::this_thread::sleep_for(std::chrono::milliseconds(when - t));
}

}  // namespace user

UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc) {
    auto& s = user::state();
    const user::Window* w = user::window(hwnd);
    if (hwnd && !w) return 0;
    // A period of 0 becomes 1 ms, so a timer is due later than the moment it is set.
    const DWORD elapse = std::max<UINT>(elapse_ms, 1);
    if (hwnd) {
        for (user::Timer& t : s.timers) {
            if (t.hwnd == hwnd && t.id == id) {
                // Setting an existing window timer again restarts its period from now; it keeps
                // its serial and its place in the list.
                t.elapse = elapse;
                t.due = user::now() + elapse;
                t.proc = std::move(proc);
                user::note_queue_change();
                return id ? id : 1;
            }
        }
    } else {
        // A timer without a window gets an id of its own.
        for (int tries = 0; tries < 0xFFFF; ++tries) {
            // The caller's id is ignored here. Ids run from 1 to 0x7FFF and then start again at 1.
            id = s.next_free_timer_id;
            s.next_free_timer_id =
                s.next_free_timer_id == 0x7FFF ? 1 : static_cast<UINT>(s.next_free_timer_id + 1);
            // Ids of timers that belong to windows do not count as taken, since timers are told
            // apart by window and id together.
            const bool used =
                std::any_of(s.timers.begin(), s.timers.end(),
                            [id](const user::Timer& t) { return !t.hwnd && t.id == id; });
            if (!used) break;
        }
    }
    if (s.timers.size() >= 0x7FFF) return 0;
    // The timer belongs to the window's task, even when another task sets it, so kill_task_timers
    // removes it with the window's task.
    s.timers.push_back({hwnd, id, w ? w->task : GetCurrentTask(), elapse, user::now() + elapse,
                        std::move(proc), ++s.timer_serial});
    user::note_queue_change();
    // SetTimer with id 0 on a window answers 1 as a success, as the platform does
    // for any nonzero result; the timer keeps id 0.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    // Compares the stored id. A window timer set with id 0 is killed with 0, not with the 1
    // SetTimer answered.
    const auto removed = std::erase_if(
        user::state().timers, [&](const user::Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return removed ? TRUE : FALSE;
}

DWORD GetTickCount() {
    return user::now();
}
DWORD GetCurrentTime() {
    return user::now();
}

namespace clock {

// Timers already set keep their due times as numbers; they are not converted to the new clock.
void use_virtual(DWORD start) {
    the_clock().is_virtual = true;
    the_clock().virtual_now = start;
    user::note_queue_change();
    user::note_look_setup_change();
}

void use_real() {
    the_clock().is_virtual = false;
    // Turned off as well, so a later use_virtual does not start with idle advance left on.
    the_clock().idle_advance = false;
    user::note_queue_change();
    user::note_look_setup_change();
}

bool is_virtual() {
    return the_clock().is_virtual;
}

// Moves the time and notes the change, but runs no timer itself. With the real clock it does
// nothing.
void advance(DWORD ms) {
    if (!the_clock().is_virtual) return;
    the_clock().virtual_now += ms;
    user::note_queue_change();
}

// Looks at the timers of all tasks. With none it answers false and leaves *when alone; `when` may
// be null for a plain test.
bool next_due(DWORD* when) {
    const auto& timers = user::state().timers;
    if (timers.empty()) return false;
    DWORD best = timers.front().due;
    for (const auto& t : timers) best = std::min(best, t.due);
    if (when) *when = best;
    return true;
}

void set_idle_advance(bool on) {
    the_clock().idle_advance = on;
    user::note_look_setup_change();
}

}  // namespace clock

namespace diag {
std::size_t live_timers() {
    return user::state().timers.size();
}
}  // namespace diag

}  // namespace win
