// The message queues: posting, sending, reading with filters, and the
// cooperative hand-over to other tasks whenever a task reads its queue.
#include <algorithm>
#include <map>

#include "../kernel/tasks_internal.h"
#include "loop_context.h"
#include "state.h"
#include "win/input.h"
#include "win/queue_changes.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/user_agent.h"

namespace win {
namespace {
std::uint64_t g_queue_changes = 0;
// Goes up with whatever can make a look do more than read the queues (see
// look_acts), so that a quiet look stays quiet only while it stays put.
std::uint64_t g_look_setup_changes = 0;
}  // namespace

const std::uint64_t& queue_changes() {
    return g_queue_changes;
}

namespace user {

void note_queue_change() {
    ++g_queue_changes;
}

void note_look_setup_change() {
    ++g_look_setup_changes;
}

std::vector<LoopContext>& loop_stack() {
    static std::vector<LoopContext> stack;
    return stack;
}

bool& stuck_flag() {
    static bool stuck = false;
    return stuck;
}

namespace {

bool in_range(UINT msg, UINT first, UINT last) {
    return (first == 0 && last == 0) || (first <= msg && msg <= last);
}

bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    return (!hwnd || m.hwnd == hwnd) && in_range(m.message, first, last);
}

// The first window of the task needing paint, parents before children.
HWND find_paint(HTASK task, HWND filter) {
    if (filter) {
        const Window* w = window(filter);
        return (w && w->task == task && needs_paint(*w)) ? filter : 0;
    }
    HWND found = 0;
    const std::function<void(HWND)> walk = [&](HWND h) {
        const Window* w = window(h);
        if (!w || found || !(w->style & WS_VISIBLE)) return;
        if (w->task == task && needs_paint(*w)) {
            found = h;
            return;
        }
        for (HWND c : w->children) walk(c);
    };
    for (HWND h : state().top) walk(h);
    return found;
}

Timer* find_due_timer(HTASK task, HWND filter) {
    const DWORD t = now();
    Timer* best = nullptr;
    for (Timer& timer : state().timers) {
        if (timer.task != task || timer.due > t) continue;
        if (filter && timer.hwnd != filter) continue;
        if (timer.hwnd && !window(timer.hwnd)) continue;
        if (!best || timer.due < best->due ||
            (timer.due == best->due && timer.serial < best->serial))
            best = &timer;
    }
    return best;
}

// Reads the task's next message: posted ones in order, then WM_QUIT, then
// WM_PAINT, then WM_TIMER.
bool read(HTASK task, MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
    Queue& q = queue(task);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!matches(*it, hwnd, first, last)) continue;
        *out = *it;
        if (remove) q.posted.erase(it);
        q.last_time = out->time;
        return true;
    }
    if (q.quit && in_range(WM_QUIT, first, last)) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, now(), {0, 0}};
        if (remove) q.quit = false;
        return true;
    }
    if (in_range(WM_PAINT, first, last)) {
        if (const HWND p = find_paint(task, hwnd)) {
            *out = MSG{p, WM_PAINT, 0, 0, now(), {0, 0}};
            return true;
        }
    }
    if (in_range(WM_TIMER, first, last)) {
        if (Timer* t = find_due_timer(task, hwnd)) {
            *out =
                MSG{t->hwnd, WM_TIMER, static_cast<WPARAM>(t->id), t->proc ? 1 : 0, now(), {0, 0}};
            if (remove) t->due = now() + t->elapse;
            return true;
        }
    }
    return false;
}

bool has_dde_message(const Queue& q) {
    return std::any_of(q.posted.begin(), q.posted.end(), [](const MSG& m) {
        return m.message >= WM_DDE_FIRST && m.message <= WM_DDE_LAST;
    });
}

// Lets every other task handle what it has queued, as it would if it were
// scheduled now. A task already doing so, or waiting for a SendMessage to
// another task, is left alone. A task that has handed the thread on (its code
// is further up the stack) gets only its posted DDE messages handled: DDE
// conversations are between tasks, and one side waits in a loop for the
// other's answer, which would otherwise never come while the other side's
// code is suspended under the waiting one. Answers whether any task had
// something to handle.
bool yield_to_others(HTASK self) {
    static int depth = 0;
    if (diag::live_tasks() == 0) return false;
    if (depth >= 8) {
        note_queue_change();  // the other tasks' messages wait for a later look
        return true;
    }
    ++depth;
    bool handed_over = false;
    for (HTASK t : tasks::list()) {
        if (t == self || !IsTask(t)) continue;
        Queue& q = queue(t);
        if (q.posted.empty() && !q.quit && !find_paint(t, 0) && !find_due_timer(t, 0)) continue;
        handed_over = true;
        if (q.pumping || q.sending) {
            note_queue_change();  // left for when the task can take it
            continue;
        }
        const bool dde_only = tasks::internal::is_suspended(t);
        if (dde_only) {
            note_queue_change();  // all but its DDE messages wait for the task
            if (!has_dde_message(q)) continue;
        }
        const UINT first = dde_only ? WM_DDE_FIRST : 0;
        const UINT last = dde_only ? WM_DDE_LAST : 0;
        ++q.pumping;
        {
            tasks::TaskScope scope(t);
            for (int n = 0;; ++n) {
                if (n == 1024) {
                    note_queue_change();  // the rest waits for the next look
                    break;
                }
                if (!IsTask(t)) break;
                MSG m;
                if (!read(t, &m, 0, first, last, false)) break;
                // The first task is the program itself and does not end this way:
                // its WM_QUIT stays for its own loop.
                if (m.message == WM_QUIT && t == tasks::first_task()) {
                    note_queue_change();
                    break;
                }
                read(t, &m, 0, first, last, true);
                if (m.message == WM_QUIT) {
                    tasks::internal::task_quit(t, static_cast<SHORT>(m.wParam));
                    break;
                }
                // The task's own message loop would translate its keys.
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        auto it = state().queues.find(t);
        if (it != state().queues.end()) --it->second.pumping;
    }
    --depth;
    return handed_over;
}

bool post(HTASK task, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsTask(task)) return false;
    Queue& q = queue(task);
    if (q.posted.size() >= 0x10000) return false;
    q.posted.push_back(MSG{hwnd, msg, wParam, lParam, now(), {0, 0}});
    note_queue_change();
    return true;
}

struct MessageNames {
    std::map<std::string, UINT> ids;
    UINT next = 0xC000;
};

MessageNames& message_names() {
    static MessageNames n;
    return n;
}

}  // namespace
}  // namespace user

using user::state;
using user::window;

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : std::vector<HWND>(state().top))
            if (const user::Window* w = window(h)) user::post(w->task, h, msg, wParam, lParam);
        return TRUE;
    }
    if (!hwnd) return user::post(GetCurrentTask(), 0, msg, wParam, lParam) ? TRUE : FALSE;
    const user::Window* w = window(hwnd);
    if (!w) return FALSE;
    return user::post(w->task, hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam) {
    return user::post(task, 0, msg, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : std::vector<HWND>(state().top))
            if (window(h)) user::call_proc(h, msg, wParam, lParam);
        return 0;
    }
    return user::call_proc(hwnd, msg, wParam, lParam);
}

BOOL InSendMessage() {
    return (!state().in_send.empty() && state().in_send.back()) ? TRUE : FALSE;
}

void ReplyMessage(LRESULT) {}

namespace desktop {

std::vector<MSG> take_posted(HWND hwnd, UINT first, UINT last) {
    std::vector<MSG> taken;
    for (auto& [task, q] : state().queues)
        std::erase_if(q.posted, [&](const MSG& m) {
            if (m.hwnd != hwnd || m.message < first || m.message > last) return false;
            taken.push_back(m);
            return true;
        });
    return taken;
}

}  // namespace desktop

namespace user {

bool wait_step(const LoopContext& loop) {
    // Playback that waits for its next event: the time passes.
    DWORD journal = 0;
    if (journal_due(&journal)) {
        wait_until(journal);
        return true;
    }
    if (journal_installed() && (journal_step() || journal_due(&journal))) return true;
    if (user_agent().idle(loop.modal, loop.kind)) return true;
    // Time passes until the next timer falls due. On the real clock the person
    // may act meanwhile, so the agent blocks in its input until then.
    DWORD due = 0;
    const DWORD t = now();
    const bool timer_due = clock::next_due(&due) && due > t;
    if (!clock::is_virtual() &&
        user_agent().wait(loop.modal, loop.kind, timer_due ? due - t : UserAgent::kWaitForever))
        return true;
    if (timer_due) {
        wait_until(due);
        return true;
    }
    return false;
}

namespace {

// A look that found nothing, did nothing and changed nothing: the same look
// again while neither the change count nor what makes a look act has moved
// would do the same. The task it was made for is the current one for as long
// as the current task has not changed.
const std::uint64_t& g_task_changes = tasks::internal::current_task_changes();
struct QuietLook {
    std::uint64_t at = ~std::uint64_t{0};
    std::uint64_t setup = ~std::uint64_t{0};
    std::uint64_t task_changes = ~std::uint64_t{0};
    HWND hwnd = 0;
    UINT first = 0, last = 0, remove = 0;
    bool offer_idle = false;

    bool same(HWND h, UINT f, UINT l, UINT r, bool idle) const {
        return at == g_queue_changes && setup == g_look_setup_changes &&
               task_changes == g_task_changes && hwnd == h && first == f && last == l &&
               remove == r && offer_idle == idle;
    }
};
QuietLook g_quiet;

// Whether a look would have more to do than read the queues, whatever the
// count says: playback to play, a person's agent to offer a turn, or the
// virtual clock to move on while the queue is idle. What it reads moves the
// setup count when it is installed or turned on.
bool look_acts(bool offer_idle) {
    return (!state().hooks.empty() && journal_installed()) ||
           (offer_idle && (agent_installed() || (clock::is_virtual() && idle_advance())));
}

// The look itself: playback, the other tasks' turn, the queue, and when it
// is empty (and `offer_idle`) the agent's turn and the idle clock.
[[gnu::noinline]] bool look(HTASK self, MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove,
                            bool offer_idle) {
    const std::uint64_t before = g_queue_changes;
    journal_step();
    const bool handed_over = !(remove & PM_NOYIELD) && yield_to_others(self);
    const bool take = (remove & PM_REMOVE) != 0;
    if (read(self, msg, hwnd, first, last, take)) return true;
    if (offer_idle) {
        const LoopContext loop = current_loop();
        // A person's agent may bring input at any turn; the headless one never does.
        if (agent_installed()) note_queue_change();
        if (user_agent().idle(loop.modal, loop.kind) && read(self, msg, hwnd, first, last, take))
            return true;
        if (clock::is_virtual() && idle_advance()) {
            DWORD due = 0;
            const DWORD t = now();
            wait_until(clock::next_due(&due) && due > t ? due : t + clock::kTick);
        }
    }
    // On the real clock a timer falls due with the count unchanged, so a look
    // is kept as quiet only while no timer is set.
    if (!handed_over && g_queue_changes == before &&
        (clock::is_virtual() || !clock::next_due(nullptr)) && !look_acts(offer_idle))
        g_quiet = {before,    g_look_setup_changes, g_task_changes, hwnd, first, last, remove,
                   offer_idle};
    return false;
}

// A look by the current task, into `msg` when there is one.
[[gnu::noinline]] bool look_now(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove,
                                bool offer_idle) {
    MSG scratch;
    return look(GetCurrentTask(), msg ? msg : &scratch, hwnd, first, last, remove, offer_idle);
}

// A quiet look again is answered at once; it is what most looks of a busy
// loop are.
inline bool peek_now(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove, bool offer_idle) {
    if (g_quiet.same(hwnd, first, last, remove, offer_idle)) return false;
    return look_now(msg, hwnd, first, last, remove, offer_idle);
}

}  // namespace

bool peek(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove, bool offer_idle) {
    return peek_now(msg, hwnd, first, last, remove, offer_idle);
}

}  // namespace user

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    return user::peek_now(msg, hwnd, first, last, remove, true) ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    MSG scratch;
    if (!msg) msg = &scratch;
    user::stuck_flag() = false;
    for (;;) {
        if (user::peek(msg, hwnd, first, last, PM_REMOVE, false)) return msg->message != WM_QUIT;
        const user::LoopContext loop = user::current_loop();
        if (user::wait_step(loop)) continue;
        user::stuck_flag() = true;
        user_agent().stuck(loop.modal, loop.kind);
        *msg = MSG{0, WM_QUIT, 0, 0, user::now(), {0, 0}};
        return FALSE;
    }
}

void WaitMessage() {
    // Returns once something may have changed: a message is there, the person
    // acted, or the clock moved on. Callers look at their state and wait again.
    MSG m;
    if (user::peek(&m, 0, 0, 0, PM_NOREMOVE, false)) return;
    const user::LoopContext loop = user::current_loop();
    if (user::wait_step(loop)) return;
    user_agent().stuck(loop.modal, loop.kind);
    // Nothing can come: end the waiting loop as a WM_QUIT would.
    PostQuitMessage(0);
}

namespace {

// The character a key makes: the one the person's layout gave its press, else
// the US keyboard's, or 0. Ctrl without Alt makes the control characters; Ctrl
// with Alt is AltGr, whose characters only the layout has.
int key_char(int vk) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    const BYTE typed = keyboard::key_character(vk);
    if (ctrl && alt) return typed;
    if (typed && !ctrl) return typed;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return vk - 'A' + 1;
        return (shift != caps) ? vk : vk - 'A' + 'a';
    }
    if (ctrl) return 0;
    return keyboard::us_character(vk, shift);
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const int c = key_char(msg->wParam);
    if (!c) return FALSE;
    const user::Window* w = window(msg->hwnd);
    const HTASK task = w ? w->task : GetCurrentTask();
    // The character is read next, before anything posted after the key.
    user::Queue& q = user::queue(task);
    q.posted.push_front(MSG{msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                            static_cast<WPARAM>(c), msg->lParam, msg->time, msg->pt});
    user::note_queue_change();
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        for (const user::Timer& t : state().timers) {
            if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc) {
                const TIMERPROC proc = t.proc;
                proc(msg->hwnd, WM_TIMER, t.id, GetTickCount());
                return 0;
            }
        }
        return 0;
    }
    user::Window* w = window(msg->hwnd);
    if (!w) return 0;
    if (msg->message != WM_PAINT)
        return user::call_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    const unsigned before = w->update_changes;
    const LRESULT r = user::call_proc(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
    // A window procedure that neither painted nor validated would get WM_PAINT
    // for ever; its update region is taken as painted.
    if ((w = window(msg->hwnd)) && w->update_changes == before) ValidateRect(msg->hwnd, nullptr);
    return r;
}

void PostQuitMessage(int exit_code) {
    user::Queue& q = user::queue(GetCurrentTask());
    q.quit = true;
    q.quit_code = exit_code;
    user::note_queue_change();
}

BOOL SetMessageQueue(int size) {
    return size > 0 ? TRUE : FALSE;
}

DWORD GetMessageTime() {
    return user::queue(GetCurrentTask()).last_time;
}
DWORD GetMessagePos() {
    return user::queue(GetCurrentTask()).last_pos;
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !*name) return 0;
    auto& names = user::message_names();
    const std::string key = text::upper(name);
    const auto it = names.ids.find(key);
    if (it != names.ids.end()) return it->second;
    if (names.next == 0xFFFF) return 0;
    return names.ids[key] = names.next++;
}

}  // namespace win
