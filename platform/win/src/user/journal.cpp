// Journal playback: the input a WH_JOURNALPLAYBACK hook plays becomes key and
// mouse messages in the queues, as from the keyboard and the mouse.
#include "../kernel/text.h"
#include "loop_context.h"
#include "state.h"
#include "win/cursor.h"
#include "win/input.h"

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

WPARAM mouse_keys() {
    WPARAM k = 0;
    if (GetKeyState(VK_LBUTTON) & 0x8000) k |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) & 0x8000) k |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) & 0x8000) k |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) & 0x8000) k |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) k |= MK_CONTROL;
    return k;
}

// Turns the event into a message and posts it; false when nothing can take it.
bool play(const EVENTMSG& e) {
    const UINT msg = e.message;
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) {
        const int vk = e.paramL & 0xFF;
        const WORD scan = static_cast<WORD>((e.paramL >> 8) & 0xFF);
        const bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) keyboard::set_key_down(vk, true);
        if (up) keyboard::set_key_down(vk, false);
        HWND to = GetFocus();
        if (!to) to = GetActiveWindow();
        if (!to) return false;
        WORD high = scan;
        if (GetKeyState(VK_MENU) & 0x8000) high |= 0x2000;
        if (up) high |= 0xC000;
        const WORD repeat = static_cast<WORD>(e.paramH ? e.paramH : 1);
        return PostMessage(to, msg, static_cast<WPARAM>(vk), MAKELPARAM(repeat, high)) != FALSE;
    }
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        switch (msg) {
            case WM_LBUTTONDOWN:
                keyboard::set_key_down(VK_LBUTTON, true);
                break;
            case WM_LBUTTONUP:
                keyboard::set_key_down(VK_LBUTTON, false);
                break;
            case WM_RBUTTONDOWN:
                keyboard::set_key_down(VK_RBUTTON, true);
                break;
            case WM_RBUTTONUP:
                keyboard::set_key_down(VK_RBUTTON, false);
                break;
            case WM_MBUTTONDOWN:
                keyboard::set_key_down(VK_MBUTTON, true);
                break;
            case WM_MBUTTONUP:
                keyboard::set_key_down(VK_MBUTTON, false);
                break;
            default:
                break;
        }
        POINT p{static_cast<int>(static_cast<SHORT>(e.paramL)),
                static_cast<int>(static_cast<SHORT>(e.paramH))};
        SetCursorPos(p.x, p.y);
        HWND to = GetCapture();
        if (!to) to = WindowFromPoint(p);
        if (!to) return false;
        ScreenToClient(to, &p);
        return PostMessage(to, msg, mouse_keys(),
                           MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y))) != FALSE;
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
