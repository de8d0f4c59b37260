/*
 * Checks how focus and activation move between windows and which messages report each move. Each
 * test builds its own windows on the desktop fixture, changes the focus or the active window, then
 * compares the resulting handles and, in the first two tests, the logged messages. The log also
 * collects setup traffic, so it is cleared just before the call under test.
 */
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/tasks.h"
#include "win/user.h"

using namespace win;
using qvtest::logged;

class Focus : public qvtest::DesktopTest {};

TEST_F(Focus, KillFocusComesBeforeSetFocus) {
    HWND top = qvtest::create_test_window("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = qvtest::create_test_window("A", WS_CHILD | WS_VISIBLE, top, 1);
    HWND b = qvtest::create_test_window("B", WS_CHILD | WS_VISIBLE, top, 2);
    SetFocus(a);
    qvtest::clear_message_log();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    const auto& log = qvtest::message_log();
    // A wrong count ends the test here, so the indexing below cannot run past the end of the log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hwnd, a);
    EXPECT_EQ(log[0].message, WM_KILLFOCUS);
    EXPECT_EQ(log[0].wParam, b);  // the window getting the focus
    EXPECT_EQ(log[1].hwnd, b);
    EXPECT_EQ(log[1].message, WM_SETFOCUS);
    EXPECT_EQ(log[1].wParam, a);  // the window that lost it
    // Focus to none.
    qvtest::clear_message_log();
    EXPECT_EQ(SetFocus(0), b);
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(logged(0, {WM_KILLFOCUS, WM_SETFOCUS}),
              (std::vector<std::pair<HWND, UINT>>{{b, WM_KILLFOCUS}}));
    // Hiding the focus window gives the focus to its parent.
    SetFocus(a);
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetFocus(), top);
    DestroyWindow(top);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(Focus, ActivationOrderAcrossTasks) {
    const HTASK other = tasks::create_task("OTHER.EXE");
    HWND first = qvtest::create_test_window("First", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Creating it as the other task makes the switch below cross tasks, which brings
    // WM_ACTIVATEAPP into the expected list. Without WS_VISIBLE it leaves the first window active.
    HWND second = tasks::run_as(
        other, [] { return qvtest::create_test_window("Second", WS_OVERLAPPEDWINDOW); });
    EXPECT_EQ(GetActiveWindow(), first);
    qvtest::clear_message_log();
    EXPECT_EQ(SetActiveWindow(second), first);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);  // DefWindowProc(WM_ACTIVATE) set it
    const auto order =
        logged(0, {WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS});
    // The window losing activation gets its messages before the new one hears anything. The focus
    // pair comes last because it arises from the new window's handling of WM_ACTIVATE.
    const std::vector<std::pair<HWND, UINT>> expected{
        {first, WM_NCACTIVATE},   {first, WM_ACTIVATE},    {first, WM_ACTIVATEAPP},
        {second, WM_ACTIVATEAPP}, {second, WM_NCACTIVATE}, {second, WM_ACTIVATE},
        {first, WM_KILLFOCUS},    {second, WM_SETFOCUS}};
    EXPECT_EQ(order, expected);
    // Destroying the active window activates the next one.
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), first);
    tasks::end_task(other, 0);
    DestroyWindow(first);
    EXPECT_EQ(GetActiveWindow(), 0);
}

TEST_F(Focus, SetFocusActivatesTheTopLevelWindowFirst) {
    HWND one = qvtest::create_test_window("One", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND two = qvtest::create_test_window("Two", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND edit = qvtest::create_test_window("Edit", WS_CHILD | WS_VISIBLE, one, 10);
    // The window created last is active, so focusing a child of the other one must change the
    // activation too.
    EXPECT_EQ(GetActiveWindow(), two);
    SetFocus(edit);
    EXPECT_EQ(GetActiveWindow(), one);
    EXPECT_EQ(GetFocus(), edit);
    // Disabling the focus window takes the focus away.
    EnableWindow(edit, FALSE);
    EXPECT_EQ(GetFocus(), 0);
    DestroyWindow(one);
    DestroyWindow(two);
}
