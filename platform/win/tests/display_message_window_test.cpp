// Message boxes on the live display, answered with the keyboard and the mouse
// through the device-level input.
#include <gtest/gtest.h>

#include "../src/display/message_window.h"
#include "qvtest/desktop_test.h"
#include "win/display.h"
#include "win/message_box.h"
#include "win/user.h"

using namespace win;

namespace {

class DisplayMessageWindow : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        display::reset_input();
    }

    // When the box waits, the person presses these keys, one after the other.
    void when_box_waits(std::vector<int> keys) {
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
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        display::mouse_event(WM_LBUTTONDOWN, at, 1000);
        display::mouse_event(WM_LBUTTONUP, at, 1050);
    });
    EXPECT_EQ(display::show_message_window(0, "The drive is not ready.", "Copy", MB_RETRYCANCEL),
              IDRETRY);
}

}  // namespace
