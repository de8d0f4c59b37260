/*
 * Tests window and callback timers against a virtual clock, so no test waits for real time. The
 * clock moves in two ways: by clock::advance, after which pump() collects what has come due, or by
 * GetMessage, which moves it on to the next timer when nothing else is waiting. The remaining
 * tests cover timers of destroyed windows and of other tasks, and the calendar date that follows
 * the same clock.
 */
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/tasks.h"
#include "win/user.h"

using namespace win;

class Timers : public qvtest::DesktopTest {
  protected:
    // Reads and dispatches everything due now; answers the WM_TIMER ids seen.
    std::vector<UINT> pump() {
        std::vector<UINT> ids;
        MSG m;
        // PeekMessage does not move the clock, so the loop ends once the timers due at the present
        // time have been handed out.
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == WM_TIMER) ids.push_back(m.wParam);
            DispatchMessage(&m);
        }
        return ids;
    }
};

TEST_F(Timers, FireOnlyWhenTheClockAdvancesInOrderOfDueTime) {
    HWND w = qvtest::create_test_window("Monitor");
    ASSERT_TRUE(SetTimer(w, 1, 200, nullptr));
    // An id of 0 is valid for a window's timer, and the call still answers non-zero.
    ASSERT_TRUE(SetTimer(w, 0, 500, nullptr));
    ASSERT_TRUE(SetTimer(w, 0x4A2, 100, nullptr));
    EXPECT_TRUE(pump().empty());
    clock::advance(99);
    EXPECT_TRUE(pump().empty());
    clock::advance(1);
    EXPECT_EQ(pump(), (std::vector<UINT>{0x4A2}));
    clock::advance(400);  // now 500: all three due; each fires once
    // Timer 0x4A2 fired at 100 and was next due at 200, level with timer 1; timer 0 was due at
    // 500. The periods that 0x4A2 missed up to 500 are not made up.
    EXPECT_EQ(pump(), (std::vector<UINT>{1, 0x4A2, 0}));
    EXPECT_EQ(GetTickCount(), 500u);
    // Setting a timer again restarts it; KillTimer stops it.
    SetTimer(w, 1, 300, nullptr);
    KillTimer(w, 0x4A2);
    clock::advance(250);
    EXPECT_TRUE(pump().empty());
    clock::advance(50);
    EXPECT_EQ(pump(), (std::vector<UINT>{1}));
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_TRUE(KillTimer(w, 0));
    EXPECT_FALSE(KillTimer(w, 0));
    DestroyWindow(w);
}

TEST_F(Timers, CallbackTimersAndGetMessageWaitingForTheNextTimer) {
    std::vector<DWORD> fired;
    // Without a window the id passed in is not used; the one returned is needed to kill the timer.
    // The callback refers to the local vector, so the timer must be gone before the test returns.
    const UINT id = SetTimer(0, 0, 1000, [&](HWND, UINT msg, UINT, DWORD time) {
        EXPECT_EQ(msg, WM_TIMER);
        fired.push_back(time);
        if (fired.size() == 2) PostQuitMessage(0);
    });
    ASSERT_NE(id, 0u);
    MSG m;
    // The loop waits: the clock moves on to each timer in turn.
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    EXPECT_EQ(fired, (std::vector<DWORD>{1000, 2000}));
    EXPECT_TRUE(KillTimer(0, id));
}

TEST_F(Timers, DestroyingTheWindowKillsItsTimers) {
    HWND w = qvtest::create_test_window("T");
    SetTimer(w, 5, 10, nullptr);
    EXPECT_EQ(diag::live_timers(), 1u);
    DestroyWindow(w);
    EXPECT_EQ(diag::live_timers(), 0u);
    // A timer cannot be set on a window that no longer exists.
    EXPECT_EQ(SetTimer(w, 5, 10, nullptr), 0u);
}

TEST_F(Timers, AnotherTasksTimerFiresWhileThisTaskWaits) {
    const HTASK monitor = tasks::create_task("MONITOR.EXE");
    // Running as the other task makes the window and its timer belong to that task and not to the
    // test's own.
    HWND theirs = tasks::run_as(monitor, [] {
        HWND w = qvtest::create_test_window("Monitor");
        SetTimer(w, 1, 100, nullptr);
        return w;
    });
    HWND mine = qvtest::create_test_window("Mine");
    SetTimer(mine, 9, 250, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_TIMER) {
            // Only this task's timer arrives here. The message is still dispatched below, and the
            // quit ends the loop at the next GetMessage.
            KillTimer(mine, 9);
            PostQuitMessage(0);
        }
        DispatchMessage(&m);
    }
    // Ours at 250; theirs at 100 and 200, handled for that task while ours waited.
    EXPECT_EQ(qvtest::logged(theirs, {WM_TIMER}).size(), 2u);
    EXPECT_EQ(GetTickCount(), 250u);
    tasks::end_task(monitor, 0);
    DestroyWindow(mine);
}

TEST_F(Timers, TheDateMovesWithTheVirtualClock) {
    clock::set_virtual_date({1994, 12, 31, 23, 59, 58, 0});
    clock::DateTime t = clock::local_time();
    EXPECT_EQ(t.year, 1994);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(t.day_of_week, 6);  // a Saturday
    // 23:59:58 plus 2.5 seconds is half a second past midnight, so second, day, month and year all
    // roll over and the seconds read 0.
    clock::advance(2500);
    t = clock::local_time();
    EXPECT_EQ(t.year, 1995);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 0);
}
