// The messages the window manager sends for showing, hiding, destroying and
// enabling windows and for the mouse capture, in the platform's order: the
// sequences a window records, with the flags of WM_WINDOWPOSCHANGING and
// WM_WINDOWPOSCHANGED in place of their pointers. Painting messages are left
// out: this desktop paints when WM_PAINT is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/user.h"

using namespace win;

namespace {

// One recorded message as a line: the window, the message and its wParam; the
// WINDOWPOS flags for WM_WINDOWPOS*, the other window for the focus messages.
std::vector<std::string>& seen() {
    static std::vector<std::string> s;
    return s;
}

std::string title(HWND h) {
    if (!h) return "-";
    char text[32] = {};
    GetWindowText(h, text, sizeof text);
    return text[0] ? text : "?";
}

std::string name(UINT m);

bool recorded(UINT m) {
    switch (m) {
        case WM_SHOWWINDOW:
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
        case WM_ACTIVATE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_CANCELMODE:
        case WM_PARENTNOTIFY:
        case WM_DESTROY:
        case WM_NCDESTROY:
            return true;
        default:
            return false;
    }
}

LRESULT recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (recorded(m)) {
        std::string detail = std::to_string(w);
        if (m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED)
            detail = std::to_string(reinterpret_cast<const WINDOWPOS*>(l)->flags);
        if (m == WM_ACTIVATE || m == WM_PARENTNOTIFY) detail = std::to_string(LOWORD(w));
        if (m == WM_SETFOCUS || m == WM_KILLFOCUS) detail = title(static_cast<HWND>(w));
        seen().push_back(title(h) + " " + name(m) + " " + detail + "\n");
    }
    return DefWindowProc(h, m, w, l);
}

std::string name(UINT m) {
    switch (m) {
        case WM_SHOWWINDOW:
            return "WM_SHOWWINDOW";
        case WM_WINDOWPOSCHANGING:
            return "WM_WINDOWPOSCHANGING";
        case WM_WINDOWPOSCHANGED:
            return "WM_WINDOWPOSCHANGED";
        case WM_ACTIVATEAPP:
            return "WM_ACTIVATEAPP";
        case WM_NCACTIVATE:
            return "WM_NCACTIVATE";
        case WM_ACTIVATE:
            return "WM_ACTIVATE";
        case WM_SETFOCUS:
            return "WM_SETFOCUS";
        case WM_KILLFOCUS:
            return "WM_KILLFOCUS";
        case WM_ENABLE:
            return "WM_ENABLE";
        case WM_CANCELMODE:
            return "WM_CANCELMODE";
        case WM_PARENTNOTIFY:
            return "WM_PARENTNOTIFY";
        case WM_DESTROY:
            return "WM_DESTROY";
        case WM_NCDESTROY:
            return "WM_NCDESTROY";
        default:
            return std::to_string(m);
    }
}

class WindowMessages : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = recorder;
        wc.lpszClassName = "SequenceRecorder";
        RegisterClass(&wc);
        seen().clear();
    }

    HWND make(const char* title, DWORD style, HWND parent = 0, int id = 0) {
        return CreateWindow("SequenceRecorder", title, style, 20, 20, 200, 150, parent,
                            static_cast<HMENU>(id), 0, nullptr);
    }

    // The recorded messages since the last call, described one a line.
    std::string take() {
        std::string out;
        for (const std::string& line : seen()) out += line;
        seen().clear();
        return out;
    }

    struct Row {
        const char* window;
        UINT message;
        WPARAM wParam = 0;            // the WINDOWPOS flags for WM_WINDOWPOS*
        const char* other = nullptr;  // the focus messages: the other window
    };
    static std::string lines(std::initializer_list<Row> rows) {
        std::string out;
        for (const Row& r : rows)
            out += std::string(r.window) + " " + name(r.message) + " " +
                   (r.other ? std::string(r.other) : std::to_string(r.wParam)) + "\n";
        return out;
    }
};

constexpr UINT kShow = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
constexpr UINT kHide = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
constexpr UINT kChild = SWP_NOACTIVATE | SWP_NOZORDER;

TEST_F(WindowMessages, ShowingAndHidingAnOverlappedWindow) {
    const HWND main = make("Main", WS_OVERLAPPEDWINDOW);
    take();
    // Shown: WM_SHOWWINDOW, then the position change, which activates the
    // window and gives it the focus before it is told the change is done.
    EXPECT_FALSE(ShowWindow(main, SW_SHOW));
    EXPECT_EQ(take(), lines({{"Main", WM_SHOWWINDOW, TRUE},
                             {"Main", WM_WINDOWPOSCHANGING, kShow},
                             {"Main", WM_ACTIVATEAPP, TRUE},
                             {"Main", WM_NCACTIVATE, TRUE},
                             {"Main", WM_ACTIVATE, WA_ACTIVE},
                             {"Main", WM_SETFOCUS, 0, "-"},
                             {"Main", WM_WINDOWPOSCHANGED, kShow | SWP_NOZORDER}}));
    // Shown again: nothing happens.
    EXPECT_TRUE(ShowWindow(main, SW_SHOW));
    EXPECT_EQ(take(), "");

    // Hidden: the activation and then the focus leave it after the change.
    EXPECT_TRUE(ShowWindow(main, SW_HIDE));
    EXPECT_EQ(take(), lines({{"Main", WM_SHOWWINDOW, FALSE},
                             {"Main", WM_WINDOWPOSCHANGING, kHide},
                             {"Main", WM_WINDOWPOSCHANGED, kHide | SWP_NOZORDER},
                             {"Main", WM_NCACTIVATE, FALSE},
                             {"Main", WM_ACTIVATE, WA_INACTIVE},
                             {"Main", WM_ACTIVATEAPP, FALSE},
                             {"Main", WM_KILLFOCUS, 0, "-"}}));
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_FALSE(ShowWindow(main, SW_HIDE));
    EXPECT_EQ(take(), "");

    // Shown without activation.
    EXPECT_FALSE(ShowWindow(main, SW_SHOWNA));
    EXPECT_EQ(take(),
              lines({{"Main", WM_SHOWWINDOW, TRUE},
                     {"Main", WM_WINDOWPOSCHANGING, kShow | SWP_NOACTIVATE | SWP_NOZORDER},
                     {"Main", WM_WINDOWPOSCHANGED, kShow | SWP_NOACTIVATE | SWP_NOZORDER}}));
    EXPECT_EQ(GetActiveWindow(), 0);
    // Hiding a window that is not active leaves the activation alone.
    EXPECT_TRUE(ShowWindow(main, SW_HIDE));
    EXPECT_EQ(take(), lines({{"Main", WM_SHOWWINDOW, FALSE},
                             {"Main", WM_WINDOWPOSCHANGING, kHide | kChild},
                             {"Main", WM_WINDOWPOSCHANGED, kHide | kChild}}));
    DestroyWindow(main);
}

TEST_F(WindowMessages, HidingTheActiveWindowActivatesTheNextOne) {
    const HWND back = make("Back", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND front = make("Front", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), front);
    take();
    ShowWindow(front, SW_HIDE);
    EXPECT_EQ(take(), lines({{"Front", WM_SHOWWINDOW, FALSE},
                             {"Front", WM_WINDOWPOSCHANGING, kHide},
                             {"Front", WM_WINDOWPOSCHANGED, kHide | SWP_NOZORDER},
                             {"Front", WM_NCACTIVATE, FALSE},
                             {"Front", WM_ACTIVATE, WA_INACTIVE},
                             {"Back", WM_NCACTIVATE, TRUE},
                             {"Back", WM_ACTIVATE, WA_ACTIVE},
                             {"Front", WM_KILLFOCUS, 0, "Back"},
                             {"Back", WM_SETFOCUS, 0, "Front"}}));
    EXPECT_EQ(GetActiveWindow(), back);
    EXPECT_EQ(GetFocus(), back);
    DestroyWindow(front);
    DestroyWindow(back);
}

TEST_F(WindowMessages, ShowingHidingAndDestroyingAChild) {
    const HWND main = make("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND field = make("Field", WS_CHILD, main, 7);
    take();
    EXPECT_FALSE(ShowWindow(field, SW_SHOW));
    EXPECT_EQ(take(), lines({{"Field", WM_SHOWWINDOW, TRUE},
                             {"Field", WM_WINDOWPOSCHANGING, kShow | kChild},
                             {"Field", WM_WINDOWPOSCHANGED, kShow | kChild}}));
    // A child that has the focus gives it back to its parent when hidden.
    SetFocus(field);
    take();
    EXPECT_TRUE(ShowWindow(field, SW_HIDE));
    EXPECT_EQ(take(), lines({{"Field", WM_SHOWWINDOW, FALSE},
                             {"Field", WM_WINDOWPOSCHANGING, kHide | kChild},
                             {"Field", WM_WINDOWPOSCHANGED, kHide | kChild},
                             {"Field", WM_KILLFOCUS, 0, "Main"},
                             {"Main", WM_SETFOCUS, 0, "Field"}}));
    EXPECT_EQ(GetFocus(), main);

    // A visible child is hidden as ShowWindow hides it, then destroyed.
    ShowWindow(field, SW_SHOW);
    SetFocus(field);
    take();
    DestroyWindow(field);
    const std::string destroyed = take();
    EXPECT_EQ(destroyed, lines({{"Main", WM_PARENTNOTIFY, WM_DESTROY},
                                {"Field", WM_SHOWWINDOW, FALSE},
                                {"Field", WM_WINDOWPOSCHANGING, kHide | kChild},
                                {"Field", WM_WINDOWPOSCHANGED, kHide | kChild},
                                {"Field", WM_KILLFOCUS, 0, "Main"},
                                {"Main", WM_SETFOCUS, 0, "Field"},
                                {"Field", WM_DESTROY},
                                {"Field", WM_NCDESTROY}}))
        << destroyed;
    DestroyWindow(main);
}

TEST_F(WindowMessages, DestroyingTheActiveWindow) {
    const HWND main = make("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    take();
    DestroyWindow(main);
    // No WM_SHOWWINDOW for a top-level window: it is hidden by position.
    const std::string destroyed = take();
    EXPECT_EQ(destroyed, lines({{"Main", WM_WINDOWPOSCHANGING, kHide | kChild},
                                {"Main", WM_WINDOWPOSCHANGED, kHide | kChild},
                                {"Main", WM_NCACTIVATE, FALSE},
                                {"Main", WM_ACTIVATE, WA_INACTIVE},
                                {"Main", WM_ACTIVATEAPP, FALSE},
                                {"Main", WM_KILLFOCUS, 0, "-"},
                                {"Main", WM_DESTROY},
                                {"Main", WM_NCDESTROY}}))
        << destroyed;
}

TEST_F(WindowMessages, DisablingTakesTheFocusAndTheCaptureAway) {
    const HWND main = make("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND field = make("Field", WS_CHILD | WS_VISIBLE, main, 7);
    SetFocus(field);
    EXPECT_EQ(SetCapture(field), 0);
    EXPECT_EQ(GetCapture(), field);
    take();
    // The answer is whether the window was disabled before.
    EXPECT_FALSE(EnableWindow(main, FALSE));
    EXPECT_EQ(take(), lines({{"Field", WM_KILLFOCUS, 0, "-"}, {"Main", WM_ENABLE, FALSE}}));
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(GetCapture(), 0);  // a disabled window holds no capture
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(field));  // its own style is untouched
    EXPECT_TRUE(EnableWindow(main, FALSE));
    EXPECT_EQ(take(), "");
    EXPECT_TRUE(EnableWindow(main, TRUE));
    EXPECT_EQ(take(), lines({{"Main", WM_ENABLE, TRUE}}));
    EXPECT_FALSE(EnableWindow(main, TRUE));
    EXPECT_EQ(take(), "");
    EXPECT_EQ(GetFocus(), 0);  // enabling gives no focus back

    // A capture elsewhere stays.
    SetCapture(main);
    EnableWindow(field, FALSE);
    EXPECT_EQ(GetCapture(), main);
    EnableWindow(field, TRUE);
    ReleaseCapture();
    DestroyWindow(main);
}

TEST_F(WindowMessages, TheCaptureGoesWithItsWindowAndModalBoxesCancelIt) {
    EXPECT_EQ(GetCapture(), 0);
    const HWND main = make("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND other = make("Other", WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(SetCapture(main), 0);
    EXPECT_EQ(SetCapture(other), main);  // the previous holder
    EXPECT_EQ(GetCapture(), other);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    SetCapture(other);
    DestroyWindow(other);
    EXPECT_EQ(GetCapture(), 0);

    // A message box tells the focus window to cancel its modes first; the
    // default processing releases the capture.
    SetFocus(main);
    SetCapture(main);
    take();
    user().answer_message_box(IDOK);
    MessageBox(main, "Saved.", "Main", MB_OK);
    const std::string box = take();
    EXPECT_EQ(box.rfind(lines({{"Main", WM_CANCELMODE, 0}}), 0), 0u) << box;
    EXPECT_EQ(GetCapture(), 0);
    DestroyWindow(main);
}

}  // namespace
