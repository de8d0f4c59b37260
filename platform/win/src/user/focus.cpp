// Focus, activation and mouse capture.
#include "state.h"
#include "win/tasks.h"

namespace win {
namespace user {
namespace {

bool is_top_level(const Window& w) {
    return !(w.style & WS_CHILD);
}

// Works on a copy of the window list, because a handler may create, destroy or reorder windows;
// each handle is looked up again before its send.
void send_activate_app(HTASK task, BOOL active, HTASK other) {
    for (HWND h : std::vector<HWND>(state().top))
        if (const Window* w = window(h); w && w->task == task)
            SendMessage(h, WM_ACTIVATEAPP, static_cast<WPARAM>(active), MAKELPARAM(other, 0));
}

// The window to activate when the active one goes: its owner, else the topmost
// visible and enabled top-level window.
HWND next_to_activate(HWND leaving) {
    if (const Window* w = window(leaving)) {
        // A hidden or disabled owner is passed over and the search below decides.
        if (const Window* o = window(w->owner); o && visible(*o) && !(o->style & WS_DISABLED))
            return o->hwnd;
    }
    for (HWND h : state().top) {
        const Window* w = window(h);
        if (h != leaving && w && visible(*w) && !(w->style & WS_DISABLED) && !IsIconic(h)) return h;
    }
    return 0;
}

}  // namespace

// Moves activation to the top-level window of hwnd; 0 leaves no window active. The old window
// hears of it first, then the tasks if they differ, then the new window. Each send can destroy
// windows or activate another, so the state is checked again after them.
void activate(HWND hwnd, bool set_focus) {
    hwnd = top_level_of(hwnd);
    Window* w = window(hwnd);
    if (hwnd && (!w || !is_top_level(*w))) return;
    const HWND old = state().active;
    if (old == hwnd) return;
    // Tasks and the minimized state are read before any send, as the windows may be gone
    // afterwards.
    const HTASK old_task = GetWindowTask(old);
    const HTASK new_task = GetWindowTask(hwnd);
    const BOOL new_minimized = IsIconic(hwnd);
    if (window(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE,
                    MAKELPARAM(hwnd, static_cast<WORD>(IsIconic(old))));
    }
    // The old window's handlers may have destroyed the new one; then nothing is active.
    state().active = window(hwnd) ? hwnd : 0;
    if (old_task != new_task) {
        if (old_task) send_activate_app(old_task, FALSE, new_task);
        if (new_task) send_activate_app(new_task, TRUE, old_task);
    }
    // If a handler activated another window, that inner call has sent its own messages, and going
    // on would announce the wrong window as active.
    if (!window(hwnd) || state().active != hwnd) return;
    // The owner remembers which of its popups was active last.
    if (Window* o = window(window(hwnd)->owner)) o->last_active_popup = hwnd;
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    // WM_ACTIVATE's DefWindowProc sets the focus to the window; a procedure
    // that keeps the focus elsewhere answers WM_ACTIVATE itself.
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, static_cast<WORD>(new_minimized)));
}

void window_hidden(HWND hwnd) {
    // The activation moves on first (the next window takes the focus as it is
    // activated); a focus still inside the window goes back to its parent.
    if (state().active == hwnd) {
        const HWND next = next_to_activate(hwnd);
        if (next) {
            activate(next, true);
        } else {
            // No other window can take over, so the deactivation messages that activate() would
            // send are sent here.
            SendMessage(hwnd, WM_NCACTIVATE, FALSE, 0);
            SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
            // A handler may already have activated something else, which must not be wiped out.
            if (state().active == hwnd) {
                state().active = 0;
                if (const HTASK task = GetWindowTask(hwnd)) send_activate_app(task, FALSE, 0);
            }
        }
    }
    // Only a child has a parent to hand the focus to; for a top-level window the focus becomes 0.
    if (state().focus && (state().focus == hwnd || IsChild(hwnd, state().focus))) {
        const Window* w = window(hwnd);
        const HWND parent = (w && (w->style & WS_CHILD)) ? w->parent : 0;
        SetFocus(parent);
    }
    if (state().capture == hwnd) state().capture = 0;
}

// Drops the stored references to a window that is going. No messages are sent from here.
void window_destroyed(HWND hwnd) {
    if (state().focus == hwnd) state().focus = 0;
    if (state().active == hwnd) state().active = 0;
    if (state().capture == hwnd) state().capture = 0;
    state().windows.for_each([hwnd](std::uint16_t, Window& w) {
        if (w.last_active_popup == hwnd) w.last_active_popup = 0;
    });
}

}  // namespace user

using user::state;
using user::window;

// Returns the window that had the focus before the call, or 0 when hwnd is not a window. Passing 0
// takes the focus away from every window.
HWND SetFocus(HWND hwnd) {
    const HWND old = state().focus;
    if (hwnd && !window(hwnd)) return 0;
    if (hwnd == old) return old;
    if (hwnd) {
        const HWND top = user::top_level_of(hwnd);
        if (state().active != top) {
            // Activation comes first and may itself move the focus. For a button in an inactive
            // dialog, the dialog's default WM_ACTIVATE focuses the dialog, and the steps below
            // then move the focus on to the button.
            user::activate(top, false);
            if (!window(hwnd)) return 0;
            // A handler has already put the focus on this window, with its messages sent.
            if (state().focus == hwnd) return old;
        }
    }
    // Read again because activation may have changed it: this window gets WM_KILLFOCUS, while the
    // caller still gets old.
    const HWND losing = state().focus;
    if (window(losing)) SendMessage(losing, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
    // During WM_KILLFOCUS GetFocus still answers the losing window. Its handler may have destroyed
    // hwnd, and then no window has the focus.
    state().focus = window(hwnd) ? hwnd : 0;
    if (state().focus)
        SendMessage(hwnd, WM_SETFOCUS, static_cast<WPARAM>(window(losing) ? losing : 0), 0);
    return old;
}

HWND GetFocus() {
    return state().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    const HWND old = state().active;
    const user::Window* w = window(hwnd);
    // A child cannot be made active and leaves things as they are.
    if (!w || (w->style & WS_CHILD)) return old;
    user::activate(hwnd, true);
    return old;
}

HWND GetActiveWindow() {
    return state().active;
}

HWND SetCapture(HWND hwnd) {
    const HWND old = state().capture;
    // A handle without a window, 0 included, ends the capture.
    state().capture = window(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() {
    state().capture = 0;
}

HWND GetCapture() {
    return state().capture;
}

}  // namespace win
