// The messages the window manager sends for showing, hiding, destroying and
// enabling windows and for the mouse capture, in the platform's order: the
// sequences a window records, with the flags of WM_WINDOWPOSCHANGING and
// WM_WINDOWPOSCHANGED in place of their pointers. Painting messages are left
// out: this desktop paints when WM_PAINT is read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/user.h"

using namespace win;

namespace {

// The messages recorded, with their names.
struct Named {
    UINT message;
    const char* name;
};
constexpr Named kRecorded[] = {
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_CANCELMODE, "WM_CANCELMODE"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
};

const char* name(UINT m) {
    for (const Named& n : kRecorded)
        if (n.message == m) return n.name;
    return nullptr;
}

std::string title(HWND h) {
    if (!h) return "-";
    char text[32] = {};
    GetWindowText(h, text, sizeof text);
    return text[0] ? text : "?";
}

// One recorded message as a line: the window, the message and its wParam; the
// WINDOWPOS flags for WM_WINDOWPOS*, the other window for the focus messages.
std::vector<std::string>& seen() {
    static std::vector<std::string> s;
    return s;
}

std::optional<LRESULT> record(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (!name(m)) return std::nullopt;
    std::string detail = std::to_string(w);
    if (m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED)
        detail = std::to_string(reinterpret_cast<const WINDOWPOS*>(l)->flags);
    if (m == WM_ACTIVATE || m == WM_PARENTNOTIFY) detail = std::to_string(LOWORD(w));
    if (m == WM_SETFOCUS || m == WM_KILLFOCUS) detail = title(static_cast<HWND>(w));
    seen().push_back(title(h) + " " + name(m) + " " + detail + "\n");
    return std::nullopt;
}

class WindowMessages : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        seen().clear();
    }

    HWND make(const char* title, DWORD style, HWND parent = 0, WORD id = 0) {
        const HWND h = qvtest::create_test_window(title, style & ~WS_VISIBLE, parent, id);
        qvtest::on_message(h, record);
        if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
        return h;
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
    // The active window hidden by ShowWindow: shown no more, then deactivated.
    static std::string active_hidden(const char* window);
};

constexpr UINT kShow = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
constexpr UINT kHide = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
constexpr UINT kChild = SWP_NOACTIVATE | SWP_NOZORDER;

std::string WindowMessages::active_hidden(const char* window) {
    return lines({{window, WM_SHOWWINDOW, FALSE},
                  {window, WM_WINDOWPOSCHANGING, kHide},
                  {window, WM_WINDOWPOSCHANGED, kHide | SWP_NOZORDER},
                  {window, WM_NCACTIVATE, FALSE},
                  {window, WM_ACTIVATE, WA_INACTIVE}});
}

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
    EXPECT_EQ(take(), active_hidden("Main") +
                          lines({{"Main", WM_ACTIVATEAPP, FALSE}, {"Main", WM_KILLFOCUS, 0, "-"}}));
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
    EXPECT_EQ(take(), active_hidden("Front") + lines({{"Back", WM_NCACTIVATE, TRUE},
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
