// The form window procedure: scrolling, typed keys, colours, anchored
// controls, the close of windows, the mouse in selection mode and activation.
#include "form_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_closing.h"
#include "form_fixture.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "system_methods.h"
#include "system_monitor.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

// Each test starts with a freshly built form G and an empty event record. The definitions name
// their predecessor in field 13, counted from 0 (G, G.LABEL, G.OK), and their events in field 20.
class FormProcedure : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // A form with both scroll bars (style 0x00300000), handlers for the
        // scrolling and keys, a red-on-yellow label and a default button.
        build_form(
            {"G||WINDOW||0|0|300|200|G|1|1|3145728|0|G|||||||VSCROLL*ON_V^HSCROLL*ON_H^CHAR*ON_"
             "KEY|RP",
             "G.LABEL||STATIC|G|10|10|100|20|Label|1|1|0|0|G|||65535|255",
             "G.OK||PUSHBUTTON|G|10|40|80|24|OK|1|1|0|1|G.LABEL|||0|0|||CLICK*ON_OK",
             "G.BAR||VSCROLLBAR|G|200|10|16|100||1|1|0|0|G.OK|||0|0|||VSCROLL*ON_BAR"});
    }
    // The object, the event and the parameters of each delivery.
    std::vector<std::vector<std::string>> taken() {
        // Events may still wait in the queue, so it is emptied before the record is read. Clearing
        // the record afterwards makes each call answer just what happened since the one before.
        pump();
        std::vector<std::vector<std::string>> out;
        // The first argument of RUN_EVENT is left out of the comparison. The range needs a
        // delivery with at least one argument.
        for (const auto& args : delivered) out.emplace_back(args.begin() + 1, args.end());
        delivered.clear();
        return out;
    }
};

using Strings = std::vector<std::vector<std::string>>;

// Scrolling moves the bars silently, and the end of the scroll raises one event with the final
// position.
TEST_F(FormProcedure, ScrollBarsMoveByLinesPagesAndTheThumb) {
    win::SetScrollRange(form, win::SB_VERT, 0, 100, win::FALSE);
    win::SetScrollRange(form, win::SB_HORZ, 0, 100, win::FALSE);
    win::SetScrollPos(form, win::SB_VERT, 0, win::FALSE);
    win::SetScrollPos(form, win::SB_HORZ, 0, win::FALSE);
    // The property packs both page steps: the high byte 0x05 is the vertical page of 5, the low
    // byte 0x14 the horizontal page of 20.
    win::SetProp(form, "SCCH", static_cast<win::HANDLE>(0x0514));
    struct Case {
        win::UINT message;
        win::WPARAM code;
        int thumb;
        int vertical, horizontal;
    };
    // The cases build on each other, so their order matters. Horizontally 0 goes to 20 by a page,
    // to 19 by a line, and a page back would give -1 and stops at 0. Vertically 0 goes to 5, then
    // 6, and a thumb at 250 stops at the range's end, 100. Tracking the thumb moves nothing.
    const Case cases[] = {
        {win::WM_VSCROLL, win::SB_PAGEDOWN, 0, 5, 0},
        {win::WM_HSCROLL, win::SB_PAGEDOWN, 0, 5, 20},
        {win::WM_HSCROLL, win::SB_LINEUP, 0, 5, 19},
        {win::WM_VSCROLL, win::SB_LINEDOWN, 0, 6, 19},
        {win::WM_VSCROLL, win::SB_THUMBPOSITION, 250, 100, 19},
        {win::WM_HSCROLL, win::SB_PAGEUP, 0, 100, 0},
        {win::WM_HSCROLL, win::SB_THUMBTRACK, 50, 100, 0},
    };
    for (const Case& c : cases) {
        // The thumb position travels in the low word; the high word 0 says that the form's own bar
        // is meant, not a control.
        win::SendMessage(form, c.message, c.code, win::MAKELPARAM(c.thumb, 0));
        EXPECT_EQ(win::GetScrollPos(form, win::SB_VERT), c.vertical) << c.code;
        EXPECT_EQ(win::GetScrollPos(form, win::SB_HORZ), c.horizontal) << c.code;
    }
    EXPECT_TRUE(taken().empty());
    win::SendMessage(form, win::WM_VSCROLL, win::SB_ENDSCROLL, 0);
    EXPECT_EQ(taken(), (Strings{{"G", "WINDOW", "VSCROLL*ON_V", "100"}}));
}

// With the control's handle in the high word the same messages act on the control. Its page is 10,
// taking 1 to 11, and the event carries the control's name instead of the form's.
TEST_F(FormProcedure, AScrollBarControlKeepsItsOwnStepAndRaisesOnItself) {
    const win::HWND bar = find_object("G.BAR");
    ASSERT_NE(bar, 0);
    win::SetScrollPos(bar, win::SB_CTL, 1, win::FALSE);
    win::SendMessage(form, win::WM_VSCROLL, win::SB_PAGEDOWN, win::MAKELPARAM(0, bar));
    EXPECT_EQ(win::GetScrollPos(bar, win::SB_CTL), 11);
    win::SendMessage(form, win::WM_VSCROLL, win::SB_ENDSCROLL, win::MAKELPARAM(0, bar));
    EXPECT_EQ(taken(), (Strings{{"G.BAR", "VSCROLLBAR", "VSCROLL*ON_BAR", "11"}}));
}

TEST_F(FormProcedure, TypedCharactersAndReleasedKeysRaiseChar) {
    win::SendMessage(form, win::WM_CHAR, 'x', 0);
    // The key goes into the event as the character with its virtual key code: VK_F2 is 0x71, which
    // is 'q'. The 60 after it is the scan code 0x3C from bits 16 to 23 of lParam.
    win::SendMessage(form, win::WM_KEYUP, win::VK_F2, 0x003C0001);
    win::SendMessage(form, win::WM_KEYUP, 'A', 0x001E0001);  // a letter's release: nothing
    EXPECT_EQ(taken(), (Strings{{"G", "WINDOW", "CHAR*ON_KEY", "x", "0", "0", "0", "0"},
                                {"G", "WINDOW", "CHAR*ON_KEY", "q", "60", "0", "0", "0"}}));
    // Enter presses the default button instead.
    win::SendMessage(form, win::WM_CHAR, win::VK_RETURN, 0);
    EXPECT_EQ(taken(), (Strings{{"G.OK", "PUSHBUTTON", "CLICK*ON_OK"}}));
}

TEST_F(FormProcedure, ControlsTakeTheirColoursAndFormsEraseWithTheirBrush) {
    const win::HWND label = find_object("G.LABEL");
    const win::HDC dc = win::GetDC(label);
    // The form answers for its child: it sets the colours in the given device context and returns
    // the brush. The definition's 65535 is 0x00FFFF, yellow with red in the low byte, and 255 is
    // pure red.
    const auto brush =
        win::SendMessage(form, win::WM_CTLCOLOR, dc, win::MAKELPARAM(label, win::CTLCOLOR_STATIC));
    EXPECT_EQ(static_cast<win::HANDLE>(brush), win::GetProp(label, "BRSH"));
    EXPECT_EQ(win::GetTextColor(dc), win::RGB(255, 0, 0));
    EXPECT_EQ(win::GetBkColor(dc), win::RGB(255, 255, 0));
    EXPECT_EQ(win::GetBkMode(dc), win::TRANSPARENT);
    win::ReleaseDC(label, dc);
    // A control without colours of its own takes the form's.
    const win::HWND ok = find_object("G.OK");
    const win::HDC okDc = win::GetDC(ok);
    EXPECT_EQ(static_cast<win::HANDLE>(win::SendMessage(form, win::WM_CTLCOLOR, okDc,
                                                        win::MAKELPARAM(ok, win::CTLCOLOR_BTN))),
              win::GetProp(form, "BRSH"));
    win::ReleaseDC(ok, okDc);

    const win::HDC formDc = win::GetDC(form);
    EXPECT_EQ(win::SendMessage(form, win::WM_ERASEBKGND, formDc, 0), 1);
    // The point 250, 150 lies clear of the label, the button and the scroll bar, so the pixel
    // shows the form's own background.
    EXPECT_EQ(win::GetPixel(formDc, 250, 150), win::GetSysColor(win::COLOR_WINDOW));
    win::ReleaseDC(form, formDc);
}

// The form grows by 50 across and 40 down. A.RIGHT keeps its distance from the right edge, so its
// left goes from 200 to 250; A.TALL keeps its distance from the bottom, so its height goes from
// 100 to 140; A.FREE has no anchor flag and stays.
TEST_F(FormProcedure, AnchoredControlsFollowTheEdgesAndRefuseASizeTooSmall) {
    std::string text;
    for (const char* d :
         {"A||WINDOW||0|0|300|200|A|1|1|0|0|A", "A.RIGHT||PUSHBUTTON|A|200|10|60|20|R|1|1|0|4096|A",
          "A.TALL||LISTBOX|A|10|10|100|100||1|1|0|32768|A.RIGHT",
          "A.FREE||PUSHBUTTON|A|10|120|60|20|F|1|1|0|0|A.TALL"}) {
        if (!text.empty()) text += '\xFE';
        for (const char* c = d; *c; ++c) text += *c == '|' ? '\xFD' : *c;
    }
    const win::HWND a = PM_CREATEFROMDEFINITIONS(text, 0);
    ASSERT_NE(a, 0);
    // GetWindowRect answers in screen coordinates, so the corner is turned into the form's client
    // coordinates to compare with the definitions.
    auto place = [&](const char* name) {
        const win::HWND hwnd = find_object(name);
        win::RECT r{};
        win::GetWindowRect(hwnd, &r);
        win::POINT p{r.left, r.top};
        win::ScreenToClient(a, &p);
        return std::vector<int>{p.x, p.y, r.right - r.left, r.bottom - r.top};
    };
    win::SetWindowPos(a, 0, 0, 0, 350, 240, win::SWP_NOMOVE | win::SWP_NOZORDER);
    EXPECT_EQ(place("A.RIGHT"), (std::vector<int>{250, 10, 60, 20}));
    EXPECT_EQ(place("A.TALL"), (std::vector<int>{10, 10, 100, 140}));
    EXPECT_EQ(place("A.FREE"), (std::vector<int>{10, 120, 60, 20}));
    // The list would shrink to nothing: the form keeps its size.
    win::RECT before{};
    win::GetWindowRect(a, &before);
    // From 240 down to 60 the form would lose 180, leaving the list 140 - 180 = -40 high. The
    // whole resize is refused, not just the list's part of it.
    win::SetWindowPos(a, 0, 0, 0, 350, 60, win::SWP_NOMOVE | win::SWP_NOZORDER);
    win::RECT after{};
    win::GetWindowRect(a, &after);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(place("A.TALL"), (std::vector<int>{10, 10, 100, 140}));
    win::DestroyWindow(a);
}

TEST_F(FormProcedure, ACloseOfWindowsAsksAndAFormWithoutHandlerAgreesAndStays) {
    // The call only asks: the answer is yes, the window is still there, and neither the DSTF
    // property nor the query flag is left set behind it.
    EXPECT_TRUE(PM_CLOSEWINDOW(form));
    EXPECT_TRUE(win::IsWindow(form));
    EXPECT_EQ(win::GetProp(form, "DSTF"), 0);
    EXPECT_EQ(PSFLAGS & PSF_QUERYEND, 0);

    std::string text =
        "H||WINDOW||0|0|100|100|H|1|1|0|0|H|||||||CLOSE*ON_CLOSE|RP\xFE"
        "H.GRIP||STATIC|H|0|0|50|20|Grip|1|1|0|131072|H";
    for (char& c : text)
        if (c == '|') c = '\xFD';
    const win::HWND h = PM_CREATEFROMDEFINITIONS(text, 0);
    ASSERT_NE(h, 0);
    pump();
    delivered.clear();
    // The handler decides, and this one keeps the window.
    EXPECT_FALSE(PM_CLOSEWINDOW(h));
    EXPECT_EQ(taken(), (Strings{{"H", "WINDOW", "CLOSE*ON_CLOSE"}}));
    // Asking every window stops at the one that refuses.
    EXPECT_FALSE(PM_CLOSEWINDOWS(0));
    // With the form as argument the answer is yes although H would refuse, so H does not take part
    // in this question.
    EXPECT_TRUE(PM_CLOSEWINDOWS(form));
    EXPECT_TRUE(win::IsWindow(h));
    // Its grip drags the window as its caption would.
    win::POINT grip{5, 5};
    // WM_NCHITTEST carries screen coordinates. Client point 5, 5 lies in the 50 by 20 grip, while
    // 70, 50 lies outside it and stays ordinary client area.
    win::ClientToScreen(h, &grip);
    EXPECT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0, win::MAKELPARAM(grip.x, grip.y)),
              win::HTCAPTION);
    win::POINT free{70, 50};
    win::ClientToScreen(h, &free);
    EXPECT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0, win::MAKELPARAM(free.x, free.y)),
              win::HTCLIENT);
    win::DestroyWindow(h);
}

TEST_F(FormProcedure, TheSelectionModeWindowIsSetAskedAndForgotten) {
    const win::HWND bar = find_object("G.BAR");
    // The high word of lParam chooses the action: 1 sets the window in its low word with wParam as
    // the mode, 2 asks whether that window is the one set. G.BAR therefore answers 1 and the form
    // 0.
    win::SendMessage(form, win::WM_USER + 103, 1, win::MAKELPARAM(bar, 1));
    EXPECT_EQ(win::SendMessage(form, win::WM_USER + 103, 0, win::MAKELPARAM(bar, 2)), 1);
    EXPECT_EQ(win::SendMessage(form, win::WM_USER + 103, 0, win::MAKELPARAM(form, 2)), 0);
    // WM_USER+104 without 1 only answers lParam.
    EXPECT_EQ(win::SendMessage(form, win::WM_USER + 104, 0, 77), 77);
    win::DestroyWindow(form);
    // The form is gone, so the server window is asked instead; destroying the form has also ended
    // the selection mode of its control.
    EXPECT_EQ(win::SendMessage(server_window(), win::WM_USER + 103, 0, win::MAKELPARAM(bar, 2)), 0);
}

TEST_F(FormProcedure, AFormRemembersItsFocusedControlWhenItLosesTheActivation) {
    const win::HWND ok = find_object("G.OK");
    win::SetFocus(ok);
    // The focus has to be noted while it is still known, which is why losing the activation stores
    // it in IFOC.
    win::SendMessage(form, win::WM_NCACTIVATE, win::FALSE, 0);
    EXPECT_EQ(win::GetProp(form, "IFOC"), ok);
}

TEST_F(FormProcedure, ADialogFrameKeepsOnlyMoveAndCloseInTheSystemMenu) {
    std::string text = "D||WINDOW||0|0|100|100|D|1|1|1|0|D";  // extended style 1
    for (char& c : text)
        if (c == '|') c = '\xFD';
    const win::HWND d = PM_CREATEFROMDEFINITIONS(text, 0);
    ASSERT_NE(d, 0);
    const win::HMENU system = win::GetSystemMenu(d, win::FALSE);
    std::vector<win::UINT> ids;
    for (int i = 0; i < win::GetMenuItemCount(system); ++i)
        ids.push_back(win::GetMenuItemID(system, i));
    // The identifiers are compared in order and in full, so a separator or another command left in
    // the menu would fail the test.
    EXPECT_EQ(ids, (std::vector<win::UINT>{win::SC_MOVE, win::SC_CLOSE}));
    win::DestroyWindow(d);
}

TEST_F(FormProcedure, InSelectionModeObjectsAreDraggedAndRectanglesSelect) {
    std::string text =
        "S||WINDOW||0|0|300|200|S|1|1|0|0|S|||||||"
        "DRAGINIT*ON_DRAG^DRAGOVER*ON_DROP^DETAIL*ON_DETAIL^SELINIT*ON_SI^"
        "SELECT*ON_SEL^BUTTONDOWN*ON_DOWN|RP\xFE"
        "S.B||PUSHBUTTON|S|10|40|80|24|B|1|1|0|0|S";
    for (char& c : text) {
        if (c == '|') c = '\xFD';
        if (c == '^') c = '\xFC';
    }
    const win::HWND s = PM_CREATEFROMDEFINITIONS(text, 0);
    ASSERT_NE(s, 0);
    pump();
    delivered.clear();
    // The messages go straight to the form with client coordinates, even where the pointer is over
    // the button, so the form must find the object under the point itself.
    auto mouse = [&](win::UINT message, int x, int y) {
        win::SendMessage(s, message, 0, win::MAKELPARAM(x, y));
    };
    // Moving objects (mode 0): the button is dragged by 20, 10, then detailed.
    win::SendMessage(s, win::WM_USER + 103, 0, win::MAKELPARAM(s, 1));
    // The press at 15, 45 hits the button at 10, 40. The release lies 20 and 10 further, so the
    // drop reports 30, 50. The button itself does not move: the double click still finds it at 10,
    // 40.
    mouse(win::WM_LBUTTONDOWN, 15, 45);
    mouse(win::WM_LBUTTONUP, 35, 55);
    mouse(win::WM_LBUTTONDBLCLK, 15, 45);
    mouse(win::WM_LBUTTONUP, 15, 45);
    EXPECT_EQ(
        taken(),
        (Strings{
            {"S.B", "PUSHBUTTON", "DRAGINIT*ON_DRAG", "10", "40", "80", "24", "0", "0", "0"},
            {"S.B", "PUSHBUTTON", "DRAGOVER*ON_DROP", "30", "50", "80", "24", "0", "0", "0"},
            {"S.B", "PUSHBUTTON", "DETAIL*ON_DETAIL", "10", "40", "80", "24", "0", "0", "0"}}));
    // A selection rectangle (mode 1) from its start to its end.
    win::SendMessage(s, win::WM_USER + 103, 1, win::MAKELPARAM(s, 1));
    // No end point exists yet when a rectangle starts; the event's third and fourth numbers, 35
    // and 55, equal the point where the earlier drag was released.
    mouse(win::WM_LBUTTONDOWN, 100, 100);
    EXPECT_EQ(taken(),
              (Strings{{"S", "WINDOW", "SELINIT*ON_SI", "100", "100", "35", "55", "0", "0", "0"}}));
    // The band follows the pointer as an inverted frame, and goes with the release.
    const auto pixel = [&](int x, int y) {
        const win::HDC dc = win::GetDC(s);
        const win::COLORREF c = win::GetPixel(dc, x, y);
        win::ReleaseDC(s, dc);
        return c;
    };
    // The background colour is read before the band is drawn, as the reference for the checks
    // during and after the drag.
    const win::COLORREF before = pixel(100, 110);
    mouse(win::WM_MOUSEMOVE, 130, 140);
    mouse(win::WM_MOUSEMOVE, 150, 120);
    int inverted = 0;  // the frame's left edge, dotted
    // The band now runs from 100, 100 to 150, 120, so its left edge covers these 18 points. The
    // frame is dotted, which is why the check asks for six changed points and not for 18.
    for (int y = 101; y < 119; ++y) inverted += pixel(100, y) != before;
    EXPECT_GE(inverted, 6);
    EXPECT_EQ(pixel(100, 130), before);  // where the first extent reached, no more
    EXPECT_EQ(win::GetCapture(), s);
    mouse(win::WM_LBUTTONUP, 150, 120);
    EXPECT_EQ(
        taken(),
        (Strings{{"S", "WINDOW", "SELECT*ON_SEL", "100", "100", "150", "120", "0", "0", "0"}}));
    for (int y = 101; y < 119; ++y) EXPECT_EQ(pixel(100, y), before) << y;
    EXPECT_EQ(win::GetCapture(), 0);
    // Out of selection mode a press is a press.
    win::SendMessage(s, win::WM_USER + 103, 0, win::MAKELPARAM(0, 1));
    mouse(win::WM_LBUTTONDOWN, 100, 100);
    ASSERT_EQ(taken().size(), 1u);
    win::DestroyWindow(s);
}

TEST_F(FormProcedure, ActivationNamesTheOtherWindowAndADisabledFormSkipsItsReturn) {
    std::string text =
        "P||WINDOW||0|0|100|100|P|1|1|0|0|P|||||||ACTIVATED*ON_A^INACTIVATED*ON_I|RP";
    for (char& c : text) {
        if (c == '|') c = '\xFD';
        if (c == '^') c = '\xFC';
    }
    const win::HWND p = PM_CREATEFROMDEFINITIONS(text, 0);
    ASSERT_NE(p, 0);
    // The form's first real activation is delivered and dropped here, so that only the messages
    // sent by hand are counted.
    win::SetActiveWindow(p);
    pump();
    delivered.clear();
    // The low word of lParam is the other window, and the event passes on its object name, G.
    win::SendMessage(p, win::WM_ACTIVATE, win::WA_ACTIVE, win::MAKELPARAM(form, 0));
    win::SendMessage(p, win::WM_ACTIVATE, win::WA_INACTIVE, win::MAKELPARAM(form, 0));
    EXPECT_EQ(taken(), (Strings{{"P", "WINDOW", "ACTIVATED*ON_A", "G"},
                                {"P", "WINDOW", "INACTIVATED*ON_I", "G"}}));
    // Disabled (a modal window of its own is up): neither its inactivation nor
    // the activation that comes back at the modal window's end is told.
    win::EnableWindow(p, win::FALSE);
    win::SendMessage(p, win::WM_ACTIVATE, win::WA_INACTIVE, win::MAKELPARAM(form, 0));
    EXPECT_TRUE(taken().empty());
    win::EnableWindow(p, win::TRUE);
    win::SendMessage(p, win::WM_ACTIVATE, win::WA_ACTIVE, win::MAKELPARAM(form, 0));
    EXPECT_TRUE(taken().empty());
    // Only one activation is skipped after the disabled spell: the first is swallowed, this second
    // one is told again.
    win::SendMessage(p, win::WM_ACTIVATE, win::WA_ACTIVE, win::MAKELPARAM(form, 0));
    EXPECT_EQ(taken().size(), 1u);
    win::DestroyWindow(p);
}

}  // namespace
}  // namespace quorvue::testing
