// ICON controls of a form: the active icon, its system commands as events,
// and the keyboard and focus of its form reaching it.
#include "icon_controls.h"

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "object_registry.h"
#include "qvtest/input.h"
#include "win/messages.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

class IconControls : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        build_form({"F||WINDOW||0|0|300|200|F|1|1|0|0|F||||||||RP",
                    "F.A||ICON|F|10|10|32|32|A|1|1|0|0|F|||||||CLICK*ON_A^DBLCLK*ON_AA",
                    "F.B||ICON|F|60|10|32|32|B|1|1|0|0|F.A|||||||DBLCLK*ON_BB"});
        a = find_object("F.A");
        b = find_object("F.B");
    }
    std::vector<std::string> events() {
        pump();
        std::vector<std::string> out;
        for (const auto& d : delivered) out.push_back(d[1] + " " + d[3]);
        delivered.clear();
        return out;
    }
    win::HWND a = 0, b = 0;
};

using Strings = std::vector<std::string>;

TEST_F(IconControls, SystemCommandsRaiseEventsAndTheLastIconIsTheActiveOne) {
    ASSERT_TRUE(a && b && win::IsIconic(a));
    // Each stands where its definition puts it.
    win::RECT r{};
    win::GetWindowRect(b, &r);
    win::POINT at{r.left, r.top};
    win::ScreenToClient(form, &at);
    EXPECT_EQ(at.x, 60);
    EXPECT_EQ(at.y, 10);
    // A drag raises CLICK; a restore raises DBLCLK and the icon stays an icon;
    // any other command is swallowed.
    win::SendMessage(a, win::WM_SYSCOMMAND, win::SC_MOVE | 2, 0);
    EXPECT_EQ(active_icon(), a);
    win::SendMessage(a, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    win::SendMessage(a, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    EXPECT_EQ(events(), (Strings{"F.A CLICK*ON_A", "F.A DBLCLK*ON_AA"}));
    EXPECT_TRUE(win::IsWindow(a));
    EXPECT_TRUE(win::IsIconic(a));
    // Another icon takes over.
    win::SendMessage(b, win::WM_SYSCOMMAND, 0, 0);
    EXPECT_EQ(active_icon(), b);
    // Enter on the form raises the active icon's DBLCLK; a Tab goes on to it,
    // once.
    win::SendMessage(form, win::WM_CHAR, '\r', 1);
    EXPECT_EQ(events(), (Strings{"F.B DBLCLK*ON_BB"}));
    win::SendMessage(form, win::WM_CHAR, '\t', 1);
    win::MSG posted{};
    ASSERT_TRUE(win::PeekMessage(&posted, b, win::WM_CHAR, win::WM_CHAR, win::PM_REMOVE));
    EXPECT_EQ(posted.wParam, static_cast<win::WPARAM>('\t'));
    EXPECT_EQ(posted.lParam, 0);
    // The form losing the activation keeps the icon as its first focus.
    win::SendMessage(form, win::WM_NCACTIVATE, 0, 0);
    EXPECT_EQ(active_icon(), 0);
    EXPECT_EQ(win::GetProp(form, "IFOC"), b);
}

TEST_F(IconControls, APressOnAnIconMakesItTheFormsFirstFocus) {
    // A press on the form itself leaves the first focus alone; one on an icon
    // reaches the form as WM_PARENTNOTIFY and makes that icon its first focus.
    const win::HANDLE first = win::GetProp(form, "IFOC");
    ASSERT_NE(first, b);
    qvtest::device_click(form, 150, 120);
    pump();
    EXPECT_EQ(win::GetProp(form, "IFOC"), first);
    qvtest::device_click(form, 70, 20);
    pump();
    EXPECT_EQ(win::GetProp(form, "IFOC"), b);
    // The focus coming back to the form activates the icon.
    win::SendMessage(form, win::WM_SETFOCUS, 0, 0);
    pump();
    EXPECT_EQ(active_icon(), b);
    // A destroyed form takes its active icon with it.
    win::DestroyWindow(form);
    form = 0;
    EXPECT_EQ(active_icon(), 0);
}

}  // namespace
}  // namespace quorvue::testing
