/*
 * Checks the hook chains: message filters in modal loops, journal playback and window creation.
 * Hook procedures are plain functions without a context argument, so they report through variables
 * at file scope or static locals, which each test resets before installing its hook. A test
 * installs a hook, drives the desktop with messages, a message loop or window creation, and then
 * compares what the hook recorded with what the windows received. Hooks are removed before the
 * test ends, by the test or by the hook itself.
 */
#include "win/hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/desktop.h"
#include "win/diag.h"
#include "win/tasks.h"
#include "win/user.h"

using namespace win;

namespace {
HOOKPROC next_hook = nullptr;
std::vector<int> codes;
HWND help_target = 0;

// The F1 hook: in dialogs and menus, F1 asks the main window for help.
LRESULT f1_hook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    // Recorded before the decision, so messages the hook takes are counted as well.
    codes.push_back(code);
    if ((code == MSGF_DIALOGBOX || code == MSGF_MENU) && m->message == WM_KEYDOWN &&
        m->wParam == VK_F1) {
        // The request is posted and not sent, so it goes through the queue and passes this same
        // hook once more before it reaches its window.
        PostMessage(help_target, WM_USER + 1, static_cast<WPARAM>(code), 0);
        // A result other than zero means the message is taken and must not be dispatched.
        return 1;
    }
    return DefHookProc(code, wParam, lParam, &next_hook);
}
}  // namespace

class Hooks : public qvtest::DesktopTest {};

TEST_F(Hooks, MessageFilterSeesTheMessagesOfModalLoops) {
    help_target = qvtest::create_test_window("Main");
    HWND dialog = qvtest::create_test_window("Dialog");
    codes.clear();
    next_hook = SetWindowsHook(WH_MSGFILTER, f1_hook);
    EXPECT_EQ(next_hook, nullptr);
    EXPECT_TRUE(hooks::installed(WH_MSGFILTER));
    bool done = false;
    // The two idle steps run in turn: the first posts the key to the dialog, the second sets the
    // flag on which the loop ends.
    user().when_idle(MSGF_DIALOGBOX, "press F1", [&](HWND modal) {
        EXPECT_EQ(modal, dialog);
        PostMessage(dialog, WM_KEYDOWN, VK_F1, 0);
    });
    user().when_idle(MSGF_DIALOGBOX, "close", [&](HWND) { done = true; });
    EXPECT_TRUE(desktop::run_modal_loop(dialog, MSGF_DIALOGBOX, [&] { return done; }));
    // The hook saw the key and then the help request it posted (which the loop
    // dispatched); it took the key, so the dialog never saw it.
    EXPECT_EQ(codes, (std::vector<int>{MSGF_DIALOGBOX, MSGF_DIALOGBOX}));
    EXPECT_TRUE(qvtest::logged(dialog, {WM_KEYDOWN}).empty());
    EXPECT_EQ(qvtest::logged(help_target, {WM_USER + 1}).size(), 1u);
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, f1_hook));
    // The hook is already gone, so a second removal fails.
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, f1_hook));
    DestroyWindow(dialog);
    DestroyWindow(help_target);
}

TEST_F(Hooks, ChainsCallOnAndJournalHooksAreSystemWide) {
    // Static, because a lambda can turn into a plain hook procedure only if it captures nothing.
    static std::vector<std::string> calls;
    calls.clear();
    static HHOOK first = 0, second = 0;
    first = SetWindowsHookEx(
        WH_JOURNALPLAYBACK,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            calls.push_back("first");
            return 5;
        },
        0, 0);
    second = SetWindowsHookEx(
        WH_JOURNALPLAYBACK,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            calls.push_back("second");
            // The hook installed last is called first. It gets 5 from the older hook through
            // CallNextHookEx and adds 1, which makes the 6 expected below.
            return CallNextHookEx(second, code, w, l) + 1;
        },
        0, 0);
    EVENTMSG event{WM_KEYDOWN, VK_RETURN, 0, 0};
    EXPECT_EQ(
        hooks::call_chain(WH_JOURNALPLAYBACK, HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&event)), 6);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    EXPECT_TRUE(UnhookWindowsHookEx(first));
    EXPECT_FALSE(hooks::installed(WH_JOURNALPLAYBACK));
}

namespace {
// Plays "Ab": A down and up, then Shift held over B after a pause of 100 ms.
const EVENTMSG kEvents[] = {
    {WM_KEYDOWN, 'A' | (0x1E << 8), 1, 0}, {WM_KEYUP, 'A' | (0x1E << 8), 1, 0},
    {WM_KEYDOWN, VK_SHIFT, 1, 100},        {WM_KEYDOWN, 'B' | (0x30 << 8), 1, 100},
    {WM_KEYUP, 'B' | (0x30 << 8), 1, 100}, {WM_KEYUP, VK_SHIFT, 1, 100},
};
// Index of the event being played. It moves only on HC_SKIP, so asking for the same event again
// with HC_GETNEXT gives the same answer.
std::size_t next_event = 0;
// Tick count at the start of playback; the event times are offsets from it.
DWORD started = 0;

LRESULT playback(int code, WPARAM, LPARAM lParam) {
    if (code == HC_SKIP) {
        // After the sixth event the hook removes itself, which is what lets the test's message
        // loop come to an end.
        if (++next_event == std::size(kEvents)) UnhookWindowsHook(WH_JOURNALPLAYBACK, playback);
        return 0;
    }
    if (code != HC_GETNEXT) return 0;
    *reinterpret_cast<EVENTMSG*>(lParam) = kEvents[next_event];
    const DWORD at = started + kEvents[next_event].time;
    const DWORD now = GetTickCount();
    // The result is the time still to wait. With a start of 0, the Shift event is due at 100:
    // asked at tick 0 the answer is 100, and from tick 100 on it is 0. The comparison also keeps
    // the unsigned difference from wrapping.
    return at > now ? static_cast<LRESULT>(at - now) : 0;
}
}  // namespace

TEST_F(Hooks, JournalPlaybackTypesIntoTheFocusWindow) {
    HWND w = qvtest::create_test_window("Target", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    std::string typed;
    qvtest::on_message(w, [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_CHAR) typed += static_cast<char>(wParam);
        return std::nullopt;
    });
    next_event = 0;
    started = GetTickCount();
    SetWindowsHook(WH_JOURNALPLAYBACK, playback);
    MSG m;
    // The hook is gone once the last event is played, but messages may still be queued, so the
    // loop also runs until the queue is empty. PM_NOREMOVE only looks and leaves the message for
    // GetMessage.
    while (hooks::installed(WH_JOURNALPLAYBACK) || PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) {
        if (!GetMessage(&m, 0, 0, 0)) break;
        // Turns key messages into WM_CHAR; without it nothing would be typed.
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_EQ(typed, "aB");
    EXPECT_EQ(GetTickCount(), 100u);  // the pause passed on the clock
    EXPECT_EQ(hooks::played_events().size(), 6u);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    const auto keys = qvtest::logged(w, {WM_KEYDOWN});
    // A, Shift and B each go down once.
    EXPECT_EQ(keys.size(), 3u);
    DestroyWindow(w);
}

namespace {
struct Creation {
    HWND hwnd;
    std::string cls;
    HWND parent;
    UINT first_message;  // what the window had got when the hook saw it (0: nothing)
};
std::vector<Creation> creations;
UINT first_message = 0;
bool refuse_buttons = false;

LRESULT first_message_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Keeps only the first message; zero means that none has arrived yet.
    if (!first_message) first_message = m;
    return DefWindowProc(h, m, w, l);
}

LRESULT cbt_hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const auto* cbt = reinterpret_cast<const CBT_CREATEWND*>(lParam);
        // The class name is copied into a string, so the record does not depend on the creation
        // data after the call. It is added before the refusal, so a refused window is recorded
        // too.
        creations.push_back({static_cast<HWND>(wParam), cbt->lpcs->lpszClass, cbt->lpcs->hwndParent,
                             first_message});
        if (refuse_buttons && std::string(cbt->lpcs->lpszClass) == "Button") return 1;
    }
    return 0;
}
}  // namespace

TEST_F(Hooks, TheCreationHookSeesEachWindowBeforeItsFirstMessageAndMayRefuseIt) {
    WNDCLASS wc{};
    wc.lpfnWndProc = first_message_proc;
    wc.lpszClassName = "FirstMessage";
    ASSERT_TRUE(RegisterClass(&wc));
    creations.clear();
    first_message = 0;
    refuse_buttons = false;
    const HHOOK hook = SetWindowsHookEx(WH_CBT, cbt_hook, 0, GetCurrentTask());
    ASSERT_NE(hook, 0);
    const HWND main =
        CreateWindow("FirstMessage", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(main, 0);
    const HWND edit = CreateWindow("Edit", "", WS_CHILD, 0, 0, 50, 20, main, 0, 0, nullptr);
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_EQ(creations[0].hwnd, main);
    EXPECT_EQ(creations[0].cls, "FirstMessage");
    // Zero here shows that the hook ran before the window procedure had received anything.
    EXPECT_EQ(creations[0].first_message, 0u);
    EXPECT_EQ(creations[1].hwnd, edit);
    EXPECT_EQ(creations[1].parent, main);
    // A refused window is never made; the others still are.
    refuse_buttons = true;
    // Counted before the attempt, to show that a refused creation leaves no window behind.
    const std::size_t windows = diag::live_windows();
    EXPECT_EQ(CreateWindow("Button", "No", WS_CHILD, 0, 0, 50, 20, main, 0, 0, nullptr), 0);
    EXPECT_EQ(diag::live_windows(), windows);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // The refusal flag is still set, but with the hook removed nobody reads it. The record count
    // therefore stays at 3: the main window, the edit and the refused button.
    EXPECT_NE(CreateWindow("Button", "Yes", WS_CHILD, 0, 0, 50, 20, main, 0, 0, nullptr), 0);
    EXPECT_EQ(creations.size(), 3u);
    DestroyWindow(main);
}
