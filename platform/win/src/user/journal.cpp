// Journal playback: the input a WH_JOURNALPLAYBACK hook plays becomes key and
// mouse messages in the queues through the same device-level path as the
// keyboard and the mouse.
#include "loop_context.h"
#include "state.h"
#include "win/cursor.h"
#include "win/display.h"
#include "win/input.h"
#include "win/text.h"

namespace win {
namespace {

struct Journal {
    std::vector<EVENTMSG> played;
    bool waiting = false;
    DWORD due = 0;
};

Journal& journal() {
    static Journal j;
    return j;
}

// Plays the event through the device-level input path, so the window that
// gets it, the key-state table, capture, hit testing and double clicks follow
// the same rules as for the keyboard and the mouse. False for events that are
// neither keys nor mouse events.
bool play(const EVENTMSG& e) {
    const UINT msg = e.message;
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) {
        if (msg != WM_KEYDOWN && msg != WM_KEYUP && msg != WM_SYSKEYDOWN && msg != WM_SYSKEYUP)
            return false;
        // paramL: the virtual key in the low byte, the scan code above it
        // (bit 15: an extended key).
        const int vk = static_cast<int>(e.paramL & 0xFF);
        const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
        const bool repeat = down && (GetKeyState(vk) & 0x8000);
        display::key_event(vk, down, repeat, (e.paramL & 0x8000) != 0);
        return true;
    }
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        // A recorded double click is played as the press it was; the input
        // path makes the double click again from the time between presses.
        UINT m = msg;
        if (m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK)
            m -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        const POINT p{static_cast<int>(static_cast<SHORT>(e.paramL)),
                      static_cast<int>(static_cast<SHORT>(e.paramH))};
        display::mouse_event(m, p, user::now());
        return true;
    }
    return false;
}

}  // namespace

namespace user {

// Asks the playback hook for its next event; answers true when one was played.
bool journal_step() {
    if (!hooks::installed(WH_JOURNALPLAYBACK)) {
        journal().waiting = false;
        return false;
    }
    // Playback may have an event at any later look.
    note_queue_change();
    Journal& j = journal();
    if (j.waiting && now() < j.due) return false;
    EVENTMSG e{};
    const LRESULT delay =
        hooks::call_chain(WH_JOURNALPLAYBACK, HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&e));
    if (delay > 0 && !j.waiting) {
        j.waiting = true;
        j.due = now() + static_cast<DWORD>(delay);
        return false;
    }
    j.waiting = false;
    j.played.push_back(e);
    play(e);
    hooks::call_chain(WH_JOURNALPLAYBACK, HC_SKIP, 0, 0);
    return true;
}

// When playback waits, the time it waits for; false when it does not.
bool journal_due(DWORD* when) {
    if (!journal().waiting || !hooks::installed(WH_JOURNALPLAYBACK)) return false;
    *when = journal().due;
    return true;
}

bool journal_installed() {
    return hooks::installed(WH_JOURNALPLAYBACK);
}

void journal_reset() {
    journal() = Journal();
}

}  // namespace user

namespace hooks {
const std::vector<EVENTMSG>& played_events() {
    return journal().played;
}
}  // namespace hooks

}  // namespace win
