// Message boxes on the live display, answered with the keyboard and the mouse
// through the device-level input.
#include <gtest/gtest.h>

#include "../src/display/message_window.h"
#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/display.h"
#include "win/message_box.h"
#include "win/user.h"
#include "win/user_agent.h"

using namespace win;

namespace {

// Runs real message boxes and answers them from inside their own wait. A test first registers a
// callback for MSGF_MESSAGEBOX, then calls the function that shows the box. That call does not
// return until the callback has fed key or mouse events through display, so the callback must be
// registered first. SetUp resets the input state so that keys or buttons from one test do not leak
// into the next.
class DisplayMessageWindow : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        display::reset_input();
    }

    // When the box waits, the person presses these keys, one after the other.
    void when_box_waits(std::vector<int> keys) {
        // The callback keeps its own copy of the keys, because it runs after this method has
        // returned and the parameter is gone.
        user().when_idle(MSGF_MESSAGEBOX, "press keys in the box", [keys](HWND) {
            for (int vk : keys) {
                display::key_event(vk, true, false, false);
                display::key_event(vk, false, false, false);
            }
        });
    }
};

TEST_F(DisplayMessageWindow, KeysAnswerTheBox) {
    struct Case {
        const char* what;
        UINT style;
        std::vector<int> keys;
        int answer;
    };
    // The first button is the default unless the style says otherwise. With MB_YESNO, Tab
    // therefore moves from Yes to No and Enter answers IDNO; with MB_ABORTRETRYIGNORE, Left from
    // Abort wraps round to Ignore, which Space presses.
    const std::vector<Case> cases = {
        {"Enter takes the default button", MB_OKCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDCANCEL},
        {"a button's letter", MB_YESNO, {'N'}, IDNO},
        {"Escape cancels", MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        {"Escape in a box without Cancel answers No", MB_YESNO, {VK_ESCAPE}, IDNO},
        {"Tab moves to the next button", MB_YESNO, {VK_TAB, VK_RETURN}, IDNO},
        {"arrows go round", MB_ABORTRETRYIGNORE, {VK_LEFT, VK_SPACE}, IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        when_box_waits(c.keys);
        EXPECT_EQ(display::show_message_window(0, "Save the changes?", "Editor", c.style),
                  c.answer);
        // Each case uses the same caption, so a box left over from one case would show up here.
        EXPECT_FALSE(FindWindow(nullptr, "Editor"));
    }
}

TEST_F(DisplayMessageWindow, AClickOnAButtonAnswersTheBox) {
    user().when_idle(MSGF_MESSAGEBOX, "click Retry", [](HWND box) {
        HWND retry = 0;
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetDlgCtrlID(c) == IDRETRY) retry = c;
        ASSERT_NE(retry, 0);
        RECT r{};
        GetWindowRect(retry, &r);
        // GetWindowRect answers in screen coordinates, which mouse_event takes, so the centre
        // needs no conversion.
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        display::mouse_event(WM_LBUTTONDOWN, at, 1000);
        display::mouse_event(WM_LBUTTONUP, at, 1050);
    });
    EXPECT_EQ(display::show_message_window(0, "The drive is not ready.", "Copy", MB_RETRYCANCEL),
              IDRETRY);
}

// The live display's agent for message boxes; the rest stays scripted.
class LiveBoxes : public qvtest::ScriptedUser {
  public:
    int message_box(HWND owner, std::string_view text, std::string_view caption,
                    UINT style) override {
        return display::show_message_window(owner, text, caption, style);
    }
};

TEST_F(DisplayMessageWindow, ATaskModalBoxKeepsTheFormBehindItUntilItEnds) {
    HWND main = qvtest::create_test_window("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(main, 0, 0, 0, 200, 150, SWP_NOZORDER);
    HWND form = qvtest::create_test_window("Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(form, 0, 420, 300, 200, 150, SWP_NOZORDER);
    HWND field = qvtest::create_test_window("", WS_CHILD | WS_VISIBLE, form, 1);
    SetWindowPos(field, 0, 10, 10, 100, 20, SWP_NOZORDER);
    // The form was created last, so main is made active explicitly; the checks at the end expect
    // activation and focus to return to it.
    SetActiveWindow(main);
    SetFocus(main);

    LiveBoxes live;
    set_user_agent(&live);
    HWND active_after_click = 0;
    live.when_idle(MSGF_MESSAGEBOX, "click the form's field, then press Enter", [&](HWND) {
        POINT at{5, 5};
        ClientToScreen(field, &at);
        display::mouse_event(WM_LBUTTONDOWN, at, 1000);
        display::mouse_event(WM_LBUTTONUP, at, 1010);
        // Read while the box is still up, since activation changes again once it ends.
        active_after_click = GetActiveWindow();
        display::key_event(VK_RETURN, true, false, false);
        display::key_event(VK_RETURN, false, false, false);
    });
    const int answer = MessageBox(0, "Engine is busy.", "Busy", MB_OK | MB_TASKMODAL);
    // The agent is a local object, so the scripted one replaces it before it goes out of scope.
    qvtest::install_scripted_user();
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(live.pending().empty());
    EXPECT_EQ(live.beeps(), std::vector<UINT>{0});
    EXPECT_NE(active_after_click, form);
    EXPECT_TRUE(qvtest::logged(field, {WM_LBUTTONDOWN, WM_SETFOCUS}).empty());
    // The box gone, the window that was active is active again, with its focus.
    EXPECT_TRUE(IsWindowEnabled(form));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    DestroyWindow(form);
    DestroyWindow(main);
}

}  // namespace
