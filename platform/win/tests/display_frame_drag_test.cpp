// Moving and sizing windows with the mouse through the device-level input.
#include <gtest/gtest.h>

#include <vector>

#include "qvtest/desktop_test.h"
#include "win/display.h"
#include "win/user.h"

using namespace win;

namespace {

// Held outside the fixture because frame_proc is a plain function with no way to reach it. The
// list outlives a test, so SetUp clears it.
std::vector<WPARAM>& commands() {
    static std::vector<WPARAM> c;
    return c;
}

// What DefWindowProc does with the non-client press and the system command,
// written out here as the window's own procedure.
LRESULT frame_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCLBUTTONDOWN) return display::nc_left_button_down(h, w, l);
    if (m == WM_SYSCOMMAND) {
        // Noted before the command is tried, so a command that move_size_command refuses is listed
        // too.
        commands().push_back(w);
        if (display::move_size_command(h, w, l)) return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class DisplayFrameDrag : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        display::reset_input();
        commands().clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = frame_proc;
        wc.lpszClassName = "DisplayFrameDrag";
        RegisterClass(&wc);
        // The window covers (100, 50) to (400, 250); the rectangles expected in the tests are
        // worked out from these edges.
        w_ = CreateWindow("DisplayFrameDrag", "Drag", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50,
                          300, 200, 0, 0, 0, nullptr);
        ASSERT_NE(w_, 0);
    }
    void TearDown() override {
        if (IsWindow(w_)) DestroyWindow(w_);
        DesktopTest::TearDown();
    }

    // While the loop of `kind` waits, the pointer goes to `to`, then the keys
    // are pressed or the button released there.
    void when_dragging(int kind, POINT to, int key = 0) {
        // The drag loop does not return until the drag ends, so its input has to be arranged
        // before it starts. The values are captured by copy because the callback runs after this
        // function has returned.
        user().when_idle(kind, "drag the frame", [to, key](HWND) {
            display::mouse_event(WM_MOUSEMOVE, to, 2000);
            if (key) {
                display::key_event(key, true, false, false);
                display::key_event(key, false, false, false);
            } else {
                display::mouse_event(WM_LBUTTONUP, to, 2100);
            }
        });
    }

    RECT rect() const {
        RECT r{};
        GetWindowRect(w_, &r);
        return r;
    }

    HWND w_ = 0;
};

TEST_F(DisplayFrameDrag, ACaptionPressMovesTheWindowWithThePointer) {
    const POINT start{250, 60};
    display::mouse_event(WM_MOUSEMOVE, start, 1000);
    display::mouse_event(WM_LBUTTONDOWN, start, 1000);
    // Must come before the dispatch below: the press is only queued so far, and the loop runs
    // inside DispatchMessage, by way of frame_proc and WM_SYSCOMMAND.
    when_dragging(MSGF_MOVE, POINT{start.x + 40, start.y + 30});
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    // The low four bits of the command carry the hit-test code, which tells a drag from the
    // keyboard's plain SC_MOVE.
    EXPECT_EQ(commands(), std::vector<WPARAM>{SC_MOVE + HTCAPTION});
    const RECT r = rect();
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(DisplayFrameDrag, BordersSizeTheWindowDownToTheMinimum) {
    struct Case {
        const char* what;
        int hit;
        int dx, dy;
        RECT expected;
    };
    // Only the grabbed edge follows the pointer: the left edge goes from 100 to 140 and the 99
    // downwards is ignored. The top edge would go to 550, below the bottom at 250, but stops at
    // 223, which leaves a height of 27.
    const Case cases[] = {
        {"bottom right grows", static_cast<int>(HTBOTTOMRIGHT), 50, 20, {100, 50, 450, 270}},
        {"left shrinks", static_cast<int>(HTLEFT), 40, 99, {140, 50, 400, 250}},
        {"top stops at the minimum", static_cast<int>(HTTOP), 0, 500, {100, 223, 400, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoveWindow(w_, 100, 50, 300, 200, TRUE);
        // This point is on no border. The hit code is handed over directly, so just the distance
        // from here counts.
        const POINT start{200, 100};
        when_dragging(MSGF_SIZE, POINT{start.x + c.dx, start.y + c.dy});
        EXPECT_TRUE(display::track_move_size(w_, c.hit, start));
        const RECT r = rect();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(DisplayFrameDrag, EscapePutsTheWindowBack) {
    // The pointer travels by (200, 240) before Escape, so a window not put back would be at (300,
    // 290).
    when_dragging(MSGF_MOVE, POINT{400, 300}, VK_ESCAPE);
    EXPECT_FALSE(display::track_move_size(w_, HTCAPTION, POINT{200, 60}));
    EXPECT_EQ(rect().left, 100);
    EXPECT_EQ(rect().top, 50);
}

TEST_F(DisplayFrameDrag, WhatIsNotAMouseMoveOrSizeIsLeftAlone) {
    EXPECT_EQ(display::nc_left_button_down(w_, HTCLIENT, 0), 0);
    EXPECT_EQ(display::nc_left_button_down(w_, HTSYSMENU, 0), 0);
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(display::move_size_command(w_, SC_MOVE, 0));  // from the keyboard
    EXPECT_FALSE(display::move_size_command(w_, SC_CLOSE, 0));
    ShowWindow(w_, SW_SHOWMAXIMIZED);
    // No idle callback is set here, so the call has to refuse a maximized window without entering
    // the loop.
    EXPECT_FALSE(display::track_move_size(w_, HTCAPTION, POINT{10, 10}));
    EXPECT_TRUE(user().pending().empty());
}

}  // namespace
