#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/input.h"
#include "qvtest/test_window.h"
#include "win/desktop.h"
#include "win/queue_changes.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/user.h"
#include "win/user_agent.h"

using namespace win;
using qvtest::logged;

class MessageQueue : public qvtest::DesktopTest {};

TEST_F(MessageQueue, RangeFilterLeavesOtherMessagesQueuedInOrder) {
    HWND a = qvtest::create_test_window("A", WS_OVERLAPPEDWINDOW);
    HWND b = qvtest::create_test_window("B", WS_OVERLAPPEDWINDOW);
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 200, 2, 0);
    PostMessage(a, WM_USER + 2, 3, 0);
    PostMessage(b, WM_USER + 3, 4, 0);
    PostMessage(a, WM_USER + 300, 5, 0);

    MSG m;
    // Only messages up to WM_USER + 100 for any window.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, WM_USER + 100, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, WM_USER + 100, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3);
    // A window filter: b only; PM_NOREMOVE leaves it there.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2);
    ASSERT_TRUE(PeekMessage(&m, b, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.wParam, 4);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, WM_USER + 100, PM_REMOVE));
    // What the filters passed over is still there, in order.
    std::vector<WPARAM> rest;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) rest.push_back(m.wParam);
    EXPECT_EQ(rest, (std::vector<WPARAM>{2, 5}));
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(MessageQueue, MessagePostedInsideANestedLoopIsSeenByThatLoop) {
    HWND w = qvtest::create_test_window("Nested");
    std::vector<std::string> seen;
    qvtest::on_message(w, [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER + 1) {
            seen.push_back("outer");
            // A modal loop of its own, like a message box or a poll loop.
            PostMessage(h, WM_USER + 2, 0, 0);
            bool done = false;
            desktop::run_modal_loop(
                h, MSGF_DIALOGBOX, [&] { return done; },
                [&](MSG& m) {
                    if (m.message == WM_USER + 2) {
                        seen.push_back("inner");
                        done = true;
                        return true;
                    }
                    return false;
                });
            seen.push_back("outer done");
            return 0;
        }
        if (msg == WM_USER + 3) {
            seen.push_back("after");
            PostQuitMessage(0);
            return 0;
        }
        return std::nullopt;
    });
    PostMessage(w, WM_USER + 1, 0, 0);
    PostMessage(w, WM_USER + 3, 0, 0);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    // The inner loop took WM_USER + 3 off the queue too and dispatched it.
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "after", "inner", "outer done"}));
    DestroyWindow(w);
}

TEST_F(MessageQueue, SendMessageToAnotherTasksWindowRunsAsThatTask) {
    const HTASK other = tasks::create_task("OTHER.EXE");
    HWND target = tasks::run_as(other, [] { return qvtest::create_test_window("Other"); });
    ASSERT_TRUE(target);
    EXPECT_EQ(GetWindowTask(target), other);
    HTASK seen_task = 0;
    BOOL seen_in_send = FALSE;
    qvtest::on_message(target,
                       [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                           if (msg != WM_USER + 5) return std::nullopt;
                           seen_task = GetCurrentTask();
                           seen_in_send = InSendMessage();
                           return wParam + lParam;
                       });
    EXPECT_EQ(SendMessage(target, WM_USER + 5, 40, 2), 42);
    EXPECT_EQ(seen_task, other);
    EXPECT_TRUE(seen_in_send);
    EXPECT_EQ(GetCurrentTask(), tasks::first_task());
    EXPECT_FALSE(InSendMessage());
    tasks::end_task(other, 0);
    EXPECT_FALSE(IsWindow(target));  // a task's windows go with it
}

TEST_F(MessageQueue, AnotherTasksPostedMessagesAreHandledWhenATaskWaits) {
    const HTASK other = tasks::create_task("OTHER.EXE");
    HWND target = tasks::run_as(other, [] { return qvtest::create_test_window("Other"); });
    PostMessage(target, WM_USER + 7, 0, 0);
    EXPECT_TRUE(logged(target, {WM_USER + 7}).empty());
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));  // our queue is empty; theirs was handled
    ASSERT_EQ(logged(target, {WM_USER + 7}).size(), 1u);
    EXPECT_EQ(qvtest::message_log().back().task, other);
    // A task whose queue reaches WM_QUIT while handled this way ends.
    tasks::run_as(other, [] { PostQuitMessage(3); });
    int exit_code = -1;
    tasks::add_exit_listener([&](HTASK t, int code) {
        if (t == other) exit_code = code;
    });
    PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    EXPECT_EQ(exit_code, 3);
    EXPECT_FALSE(IsTask(other));
    EXPECT_FALSE(IsWindow(target));
}

TEST_F(MessageQueue, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    HWND w = qvtest::create_test_window("Q");
    PostQuitMessage(7);
    PostMessage(w, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
    DestroyWindow(w);
}

TEST_F(MessageQueue, PaintComesWhenNothingIsPostedAndOnlyUntilValidated) {
    HWND w = qvtest::create_test_window("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // the first paint
    qvtest::clear_message_log();
    RECT r{5, 5, 10, 10};
    InvalidateRect(w, &r, TRUE);
    PostMessage(w, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(u.left, 5);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(m.hwnd, w);
    DispatchMessage(&m);  // DefWindowProc validates
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    // A hidden window is not painted.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_REMOVE));
    DestroyWindow(w);
}

TEST_F(MessageQueue, TranslateMessageMakesCharactersFromKeys) {
    HWND w = qvtest::create_test_window("K");
    struct Case {
        int vk;
        bool shift;
        WPARAM ch;
    } cases[] = {{'A', false, 'a'},
                 {'A', true, 'A'},
                 {'1', true, '!'},
                 {VK_RETURN, false, '\r'},
                 {0xBD, false, '-'}};
    for (const Case& c : cases) {
        keyboard::set_key_down(VK_SHIFT, c.shift);
        MSG key{w, WM_KEYDOWN, static_cast<WPARAM>(c.vk), 1, 0, {0, 0}};
        PostMessage(w, WM_USER, 0, 0);
        EXPECT_TRUE(TranslateMessage(&key));
        MSG m;
        ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, WM_CHAR);
        EXPECT_EQ(m.wParam, c.ch) << c.vk;
        PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    }
    keyboard::reset();
    MSG up{w, WM_KEYUP, 'A', 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&up));
    DestroyWindow(w);
}

TEST_F(MessageQueue, BroadcastAndRegisteredMessages) {
    HWND a = qvtest::create_test_window("A");
    HWND b = qvtest::create_test_window("B");
    const UINT abort_msg = RegisterWindowMessage("NBABORT");
    EXPECT_GE(abort_msg, 0xC000);
    EXPECT_EQ(RegisterWindowMessage("nbabort"), abort_msg);
    EXPECT_NE(RegisterWindowMessage("HVT_IPC"), abort_msg);
    SendMessage(HWND_BROADCAST, abort_msg, 0xFFFF, 0);
    EXPECT_EQ(logged(a, {abort_msg}).size(), 1u);
    EXPECT_EQ(logged(b, {abort_msg}).size(), 1u);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(MessageQueue, GetMessageWithNothingToComeEndsInsteadOfHanging) {
    MSG m;
    BOOL got = TRUE;
    EXPECT_NONFATAL_FAILURE(got = GetMessage(&m, 0, 0, 0), "waits for input nobody scripted");
    EXPECT_FALSE(got);
    // The scripted user's idle step is what a waiting loop gets.
    HWND w = qvtest::create_test_window("Idle");
    user().when_idle(MSGF_MAINLOOP, "post a command",
                     [w](HWND) { PostMessage(w, WM_COMMAND, 100, 0); });
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_COMMAND);
    EXPECT_EQ(m.wParam, 100);
    DestroyWindow(w);
}

TEST_F(MessageQueue, ATaskInTheMiddleOfItsWorkIsNotHandledForIt) {
    HWND mine = qvtest::create_test_window("Mine");
    PostMessage(mine, WM_USER + 1, 0, 0);
    PostQuitMessage(5);
    // A program started by WinExec runs its start as its own task; when it reads
    // its queue, the task that started it is still inside WinExec.
    bool handled_during_start = true;
    tasks::register_program("POLLER.EXE", [&](const tasks::ProgramStart&) {
        MSG m;
        PeekMessage(&m, 0, 0, 0, PM_REMOVE);
        handled_during_start = !logged(mine, {WM_USER + 1}).empty();
    });
    EXPECT_GE(WinExec("POLLER.EXE", SW_SHOW), 32u);
    EXPECT_FALSE(handled_during_start);
    // Code run as another task from here leaves our queue alone too.
    HTASK poller = tasks::list().back();
    tasks::run_as(poller, [] {
        MSG m;
        PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    });
    EXPECT_TRUE(logged(mine, {WM_USER + 1}).empty());
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5);
    tasks::end_task(poller, 0);
    tasks::unregister_program("POLLER.EXE");
    DestroyWindow(mine);
}

TEST_F(MessageQueue, ScriptedKeysArriveWithThePlatformsPacking) {
    HWND w = qvtest::create_test_window("Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    qvtest::press_key('Q');
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.hwnd, w);  // the focus window
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(HIWORD(m.lParam) & 0xFF, 0x10);  // scan code
    ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYUP);
    EXPECT_TRUE(m.lParam & 0x80000000);
    // Alt+F4 closes the window through DefWindowProc.
    keyboard::set_key_down(VK_MENU, true);
    qvtest::press_key(VK_F4);
    keyboard::set_key_down(VK_MENU, false);
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(logged(w, {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}).size(), 4u);
}

TEST_F(MessageQueue, WaitingForATaskToEnd) {
    // A RUNWIN-style wait: WaitMessage and dispatch until the started task is gone.
    tasks::register_program("NOTES.EXE", [](const tasks::ProgramStart&) {});
    const UINT instance = WinExec("NOTES.EXE", SW_SHOW);
    HTASK notes = 0;
    for (HTASK t : tasks::list())
        if (tasks::instance_of(t) == instance) notes = t;
    ASSERT_TRUE(notes);
    user().when_idle(MSGF_MAINLOOP, "close Notes", [notes](HWND) { tasks::end_task(notes, 0); });
    int waits = 0;
    while (IsTask(notes) && waits < 10) {
        WaitMessage();
        ++waits;
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    EXPECT_FALSE(IsTask(notes));
    EXPECT_EQ(waits, 1);
    tasks::unregister_program("NOTES.EXE");
}

// The change count goes up with everything that can give a queue something to
// read, and stays as it is while an empty queue is looked at with nobody at
// the keyboard; with a person's agent every look counts as a change.
TEST_F(MessageQueue, ChangeCountFollowsWhatCanComeToAQueue) {
    const std::uint64_t& count = queue_changes();
    HWND hidden = qvtest::create_test_window("Hidden", WS_OVERLAPPEDWINDOW);
    HWND shown = qvtest::create_test_window("Shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"PostMessage", [&] { PostMessage(shown, WM_USER, 0, 0); }},
        {"PostQuitMessage", [] { PostQuitMessage(0); }},
        {"SetTimer", [&] { SetTimer(shown, 1, 100, nullptr); }},
        {"clock", [] { clock::advance(10); }},
        {"InvalidateRect", [&] { InvalidateRect(shown, nullptr, TRUE); }},
        {"ShowWindow", [&] { ShowWindow(hidden, SW_SHOW); }},
        {"SetWindowLong", [&] { SetWindowLong(hidden, GWL_STYLE, WS_OVERLAPPEDWINDOW); }},
    };
    for (const auto& [name, change] : changes) {
        const std::uint64_t before = count;
        change();
        EXPECT_GT(count, before) << name;
    }
    KillTimer(shown, 1);
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);

    set_user_agent(nullptr);
    const std::uint64_t quiet = count;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(count, quiet);
    qvtest::install_scripted_user();
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_GT(count, quiet);
    DestroyWindow(hidden);
    DestroyWindow(shown);
}

// A look at an empty queue that changed nothing may be answered again without
// looking while nothing changes; whatever a full look would see or do is still
// seen and done: another filter, journal playback, the idle clock, and the
// other tasks' turn.
TEST_F(MessageQueue, EmptyLookAgainSeesWhatAFullLookWould) {
    HWND shown = qvtest::create_test_window("Shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    set_user_agent(nullptr);

    // A message the first filter passes over is there for another filter.
    PostMessage(shown, WM_USER + 7, 7, 0);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(m.wParam, 7u);

    // Playback installed after an empty look plays at the next one.
    SetFocus(shown);
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    static bool played = false;
    played = false;
    const HOOKPROC playback = [](int code, WPARAM, LPARAM l) -> LRESULT {
        if (code == HC_GETNEXT)
            *reinterpret_cast<EVENTMSG*>(l) = EVENTMSG{WM_KEYDOWN, 'A', 0, 0};
        else if (code == HC_SKIP)
            played = true;
        return 0;
    };
    SetWindowsHook(WH_JOURNALPLAYBACK, playback);
    ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_TRUE(played);
    UnhookWindowsHook(WH_JOURNALPLAYBACK, playback);
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);

    // The idle clock turned on after an empty look moves at the next one.
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    const DWORD before = GetTickCount();
    clock::set_idle_advance(true);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_GT(GetTickCount(), before);
    clock::set_idle_advance(false);

    // Another task's message, left by looks that do not yield, is handled at
    // the first look that does.
    const HTASK other = tasks::create_task("OTHER.EXE");
    HWND theirs = tasks::run_as(other, [] { return qvtest::create_test_window("Other"); });
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    PostMessage(theirs, WM_USER + 9, 9, 0);
    qvtest::clear_message_log();
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE | PM_NOYIELD));
    EXPECT_TRUE(logged(theirs, {WM_USER + 9}).empty());
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(logged(theirs, {WM_USER + 9}).size(), 1u);
    // A look by another task is its own, even right after an empty look by
    // this one with the same filter.
    PostMessage(theirs, WM_USER + 10, 10, 0);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    const bool found =
        tasks::run_as(other, [&] { return PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD); });
    EXPECT_TRUE(found);
    EXPECT_EQ(m.wParam, 10u);
    DestroyWindow(theirs);
    tasks::end_task(other, 0);

    // A person's agent installed after an empty look is offered its turn at
    // the next one.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    struct CountingAgent : UserAgent {
        int message_box(HWND, std::string_view, std::string_view, UINT) override { return IDOK; }
        bool idle(HWND, int) override {
            ++turns;
            return false;
        }
        int turns = 0;
    } agent;
    set_user_agent(&agent);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(agent.turns, 1);
    set_user_agent(nullptr);

    qvtest::install_scripted_user();
    DestroyWindow(shown);
}
