// CTL3D: clients and their brushes, the colours it answers, the controls it
// subclasses and the look they get, and a client's dialogs.
#include "controls/ctl3d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/diag.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/system_settings.h"
#include "win/user.h"

using namespace win;

namespace {

// Drives the library through its public calls and judges it by what can be seen from outside: the
// count of GDI objects, the brushes and colours it answers, the pixels on the screen, and whether
// a window's procedure still equals that of its class. The fixture makes one main window for the
// test controls and ends the client registration after each test. Most checks therefore begin by
// registering kApp, then make a control or dialog and look at it.
std::size_t gdi_objects() {
    for (const diag::Count& c : diag::counts())
        if (c.name == "GDI objects") return c.count;
    // A missing counter reads as 0 each time, and the registration test then fails where it
    // expects the count to rise.
    return 0;
}

// The structure starts zeroed, so a brush that cannot be read gives colour 0.
COLORREF brush_colour(HBRUSH brush) {
    LOGBRUSH lb{};
    GetObject(brush, sizeof lb, &lb);
    return lb.lbColor;
}

// The tests share this handle so that TearDown knows which client to end.
const HINSTANCE kApp = static_cast<HINSTANCE>(0x1234);

// Gives each test a visible main window and leaves no registration of kApp behind, since one left
// over would change the first results of the next test.
class Ctl3d : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The window is visible because its children must be on the screen for their pixels to be
        // read.
        main_ = CreateWindow("Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
        ASSERT_NE(main_, 0);
    }
    void TearDown() override {
        // Runs until the library says kApp is no client, so it works for tests that end the
        // registration themselves and for those stopped early by an ASSERT.
        while (Ctl3dUnregister(kApp)) {
        }
        // Destroying the main window destroys its children too, so tests need not clean up each
        // control.
        if (IsWindow(main_)) DestroyWindow(main_);
        DesktopTest::TearDown();
    }
    HWND child(const char* cls, DWORD style, int x, int y, int w, int h, const char* text = "") {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, main_, 0, 0,
                            nullptr);
    }
    // The window's pixel, counted from its window rectangle's corner.
    static COLORREF pixel(HWND hwnd, int x, int y) {
        // A window DC takes in the borders, where much of the look is drawn; a client DC would
        // start inside them.
        const HDC dc = GetWindowDC(hwnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    }
    HWND main_ = 0;
};

// Makes each call without registering first and expects a refusal from each, with the edit control
// left untouched.
TEST_F(Ctl3d, NothingIsDoneForAnApplicationThatIsNotAClient) {
    const HWND edit = child("Edit", WS_BORDER, 10, 10, 100, 20);
    const HDC dc = GetDC(edit);
    EXPECT_FALSE(Ctl3dAutoSubclass(kApp));
    EXPECT_FALSE(Ctl3dSubclassCtl(edit));
    EXPECT_EQ(Ctl3dCtlColorEx(WM_CTLCOLOR, dc, MAKELPARAM(edit, CTLCOLOR_STATIC)), 0);
    EXPECT_FALSE(Ctl3dColorChange());
    EXPECT_FALSE(Ctl3dUnregister(kApp));
    ReleaseDC(edit, dc);
    // A window has its class's procedure until it is subclassed, so equal values mean nothing was
    // put in between. Later tests use the same comparison.
    EXPECT_EQ(GetWindowLong(edit, GWL_WNDPROC), GetClassLong(edit, GCL_WNDPROC));
}

TEST_F(Ctl3d, EachInstanceRegistersOnceAndTheLastClientFreesTheBrushes) {
    // Counted after SetUp, so the main window's own objects are in both figures and the difference
    // comes from the library.
    const std::size_t before = gdi_objects();
    ASSERT_TRUE(Ctl3dRegister(kApp));
    const std::size_t with_brushes = gdi_objects();
    EXPECT_GT(with_brushes, before);
    EXPECT_TRUE(Ctl3dRegister(kApp));  // again: nothing more is made
    EXPECT_EQ(gdi_objects(), with_brushes);
    // Thirty-two clients at a time, the first among them.
    for (WORD i = 1; i < 32; ++i) EXPECT_TRUE(Ctl3dRegister(static_cast<HINSTANCE>(0x2000 + i)));
    // kApp and the 31 handles of the loop make 32, so this one is the thirty-third and is refused.
    EXPECT_FALSE(Ctl3dRegister(static_cast<HINSTANCE>(0x3000)));
    EXPECT_EQ(gdi_objects(), with_brushes);
    for (WORD i = 1; i < 32; ++i) EXPECT_TRUE(Ctl3dUnregister(static_cast<HINSTANCE>(0x2000 + i)));
    EXPECT_EQ(gdi_objects(), with_brushes);  // one client is left
    EXPECT_TRUE(Ctl3dUnregister(kApp));
    // kApp was registered twice but ended by one call, so registrations are not counted for each
    // instance.
    EXPECT_FALSE(Ctl3dUnregister(kApp));
    EXPECT_EQ(gdi_objects(), before);
    // A new registration after the last one ended makes them again.
    EXPECT_TRUE(Ctl3dRegister(kApp));
    EXPECT_EQ(gdi_objects(), with_brushes);
}

// Goes through the kinds of control and checks the brush together with both DC colours. The last
// case pairs a kind that is otherwise answered with another message, to show that the message
// counts too.
TEST_F(Ctl3d, DialogsStaticsAndButtonsGetTheFaceOtherKindsNothing) {
    ASSERT_TRUE(Ctl3dRegister(kApp));
    const HWND label = child("Static", SS_LEFT, 10, 10, 100, 20, "Name");
    struct Case {
        UINT message;
        WORD kind;
        bool answered;
    };
    const Case cases[] = {
        {WM_CTLCOLOR, CTLCOLOR_DLG, true},        {WM_CTLCOLOR, CTLCOLOR_STATIC, true},
        {WM_CTLCOLOR, CTLCOLOR_BTN, true},        {WM_CTLCOLOR, CTLCOLOR_EDIT, false},
        {WM_CTLCOLOR, CTLCOLOR_LISTBOX, false},   {WM_CTLCOLOR, CTLCOLOR_MSGBOX, false},
        {WM_CTLCOLOR, CTLCOLOR_SCROLLBAR, false}, {WM_PAINT, CTLCOLOR_STATIC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const HDC dc = GetDC(label);
        // These two colours are unlike the expected ones, so a DC the library left alone can be
        // told from one it set.
        SetBkColor(dc, RGB(1, 2, 3));
        SetTextColor(dc, RGB(4, 5, 6));
        // The low word carries the control and the high word its kind, as WM_CTLCOLOR packs them.
        const HBRUSH brush = Ctl3dCtlColorEx(c.message, dc, MAKELPARAM(label, c.kind));
        if (c.answered) {
            ASSERT_NE(brush, 0);
            EXPECT_EQ(brush_colour(brush), GetSysColor(COLOR_BTNFACE));
            EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
            EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_BTNTEXT));
        } else {
            EXPECT_EQ(brush, 0);
            EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
            EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
        }
        ReleaseDC(label, dc);
    }
}

TEST_F(Ctl3d, AColourChangeMakesTheBrushAgainFromTheSystemColours) {
    ASSERT_TRUE(Ctl3dRegister(kApp));
    // Kept to put the colour back at the end, as system colours are shared beyond this test.
    const COLORREF old_face = GetSysColor(COLOR_BTNFACE);
    const int index = COLOR_BTNFACE;
    const COLORREF teal = RGB(0, 128, 128);
    // Comes after registration, so the library's brush was made with the old face colour.
    SetSysColors(1, &index, &teal);
    const HWND label = child("Static", SS_LEFT, 10, 10, 100, 20, "Name");
    const HDC dc = GetDC(label);
    // Until it is told, the library keeps the brush it made.
    EXPECT_EQ(brush_colour(Ctl3dCtlColorEx(WM_CTLCOLOR, dc, MAKELPARAM(label, CTLCOLOR_STATIC))),
              old_face);
    // Counted once the label and its DC exist, so what can change the figure is the brush being
    // made again.
    const std::size_t objects = gdi_objects();
    EXPECT_TRUE(Ctl3dColorChange());
    EXPECT_EQ(gdi_objects(), objects);  // the old brush went
    EXPECT_EQ(brush_colour(Ctl3dCtlColorEx(WM_CTLCOLOR, dc, MAKELPARAM(label, CTLCOLOR_STATIC))),
              teal);
    EXPECT_EQ(GetBkColor(dc), teal);
    ReleaseDC(label, dc);
    // The checks since the colour was changed are EXPECTs, which let the test run on, so a failed
    // one does not skip this step.
    SetSysColors(1, &index, &old_face);
}

// Checks that subclassing puts one procedure before the class's own, that messages still reach the
// control, and which classes are accepted.
TEST_F(Ctl3d, ASubclassedControlPassesItsMessagesOnAndOnlyStandardOnesAreTaken) {
    ASSERT_TRUE(Ctl3dRegister(kApp));
    const HWND edit = child("Edit", WS_BORDER, 10, 10, 100, 20);
    const LONG class_proc = GetClassLong(edit, GCL_WNDPROC);
    ASSERT_TRUE(Ctl3dSubclassCtl(edit));
    const LONG mine = GetWindowLong(edit, GWL_WNDPROC);
    EXPECT_NE(mine, class_proc);
    EXPECT_TRUE(Ctl3dSubclassCtl(edit));  // once is enough
    // A second layer would show as another procedure here.
    EXPECT_EQ(GetWindowLong(edit, GWL_WNDPROC), mine);
    SetWindowText(edit, "Lovelace");
    char text[32] = {};
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "Lovelace");
    // The 8 is the length of "Lovelace", answered by the edit control itself through the new
    // procedure.
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 0, 0), 8);
    // Every standard control is taken; a scroll bar, another class and a
    // window that is gone are not.
    for (const char* cls : {"ListBox", "ComboBox", "Button", "Static"}) {
        const HWND h = child(cls, 0, 10, 40, 100, 20);
        EXPECT_TRUE(Ctl3dSubclassCtl(h)) << cls;
        EXPECT_NE(GetWindowLong(h, GWL_WNDPROC), GetClassLong(h, GCL_WNDPROC)) << cls;
    }
    const HWND bar = child("ScrollBar", SBS_VERT, 200, 10, 16, 100);
    // A refusal must leave the control as it was, so the procedure is compared as well as the
    // result.
    EXPECT_FALSE(Ctl3dSubclassCtl(bar));
    EXPECT_EQ(GetWindowLong(bar, GWL_WNDPROC), GetClassLong(bar, GCL_WNDPROC));
    EXPECT_FALSE(Ctl3dSubclassCtl(static_cast<HWND>(0xFFF0)));
    // A control destroyed while subclassed takes what was kept with it.
    DestroyWindow(edit);
    EXPECT_FALSE(Ctl3dSubclassCtl(edit));
}

// Reads single pixels on the edges of each control. Dark above and left with light below and right
// looks sunken; the other way round looks raised.
TEST_F(Ctl3d, TheLookIsDrawnOnTheControls) {
    ASSERT_TRUE(Ctl3dRegister(kApp));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   frame = GetSysColor(COLOR_WINDOWFRAME), face = GetSysColor(COLOR_BTNFACE);
    struct Case {
        const char* cls;
        DWORD style;
        // Outer and inner pixel top-left, then outer and inner bottom-right.
        COLORREF outer_top_left, inner_top_left, outer_bottom_right, inner_bottom_right;
    };
    const Case cases[] = {
        {"Edit", WS_BORDER, shadow, frame, light, face},
        {"ListBox", WS_BORDER, shadow, frame, light, face},
        {"ComboBox", CBS_DROPDOWNLIST, shadow, frame, light, face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        const HWND h = child(c.cls, c.style, 20, 20, 120, 40);
        ASSERT_TRUE(Ctl3dSubclassCtl(h));
        // Paints now, as no message loop runs here to bring the paint message before the pixels
        // are read.
        UpdateWindow(h);
        RECT r{};
        GetWindowRect(h, &r);
        // Measured and not taken from the size asked for, because a combo box may set its own
        // height.
        const int w = r.right - r.left, ht = r.bottom - r.top;
        // Apart from this corner, the points lie halfway along an edge, clear of where two colours
        // meet. For a control of 120 by 40 they are (60, 1), (119, 20) and (60, 38).
        EXPECT_EQ(pixel(h, 0, 0), c.outer_top_left);
        EXPECT_EQ(pixel(h, w / 2, 1), c.inner_top_left);
        EXPECT_EQ(pixel(h, w - 1, ht / 2), c.outer_bottom_right);
        EXPECT_EQ(pixel(h, w / 2, ht - 2), c.inner_bottom_right);
        // The next control goes in the same place and must not be covered by this one.
        DestroyWindow(h);
    }

    // A static frame is raised; a group box etched below its text line.
    const HWND strip = child("Static", SS_WHITEFRAME, 10, 10, 200, 24);
    ASSERT_TRUE(Ctl3dSubclassCtl(strip));
    UpdateWindow(strip);
    // The strip is 200 by 24, so row 23 and column 199 are its last ones.
    EXPECT_EQ(pixel(strip, 100, 0), light);
    EXPECT_EQ(pixel(strip, 0, 12), light);
    EXPECT_EQ(pixel(strip, 100, 23), shadow);
    EXPECT_EQ(pixel(strip, 199, 12), shadow);
    const HWND group = child("Button", BS_GROUPBOX, 10, 60, 200, 100);
    ASSERT_TRUE(Ctl3dSubclassCtl(group));
    UpdateWindow(group);
    // Find the frame's top line down the middle column.
    int top = -1;
    // The top line's height depends on the font, so the first shadow pixel in 30 rows is taken. If
    // none is found, top stays -1 and the ASSERT stops the test.
    for (int y = 0; y < 30 && top < 0; ++y)
        if (pixel(group, 150, y) == shadow) top = y;
    ASSERT_GE(top, 0);
    // An etched line is a shadow pixel with a light one beside it: columns 0 and 1 on the left,
    // rows 98 and 99 at the bottom of the 100 rows.
    EXPECT_EQ(pixel(group, 150, top + 1), light);
    EXPECT_EQ(pixel(group, 0, 50), shadow);
    EXPECT_EQ(pixel(group, 1, 50), light);
    EXPECT_EQ(pixel(group, 100, 98), shadow);
    EXPECT_EQ(pixel(group, 100, 99), light);
}

TEST_F(Ctl3d, AClientsDialogsGetTheLookUntilItEnds) {
    ASSERT_TRUE(Ctl3dRegister(kApp));
    // Has to come before the dialog is made, since the controls are expected to have the look as
    // soon as it exists.
    ASSERT_TRUE(Ctl3dAutoSubclass(kApp));
    const dialogs::Template t{WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME,
                              10,
                              10,
                              160,
                              80,
                              "Order",
                              {{"Static", "&Name:", 100, SS_LEFT, 5, 5, 40, 10},
                               {"Edit", "", 101, WS_BORDER, 50, 5, 100, 12},
                               {"ScrollBar", "", 102, SBS_HORZ, 5, 40, 100, 10}}};
    const std::vector<BYTE> bytes = dialogs::dialog_template_bytes(t);
    const HWND dlg = CreateDialogIndirect(0, bytes.data(), main_, nullptr);
    ASSERT_NE(dlg, 0);
    const HWND label = GetDlgItem(dlg, 100), edit = GetDlgItem(dlg, 101),
               bar = GetDlgItem(dlg, 102);
    // No call subclasses these controls singly, so a changed procedure shows that the library took
    // them as the dialog was made.
    EXPECT_NE(GetWindowLong(label, GWL_WNDPROC), GetClassLong(label, GCL_WNDPROC));
    EXPECT_NE(GetWindowLong(edit, GWL_WNDPROC), GetClassLong(edit, GCL_WNDPROC));
    EXPECT_EQ(GetWindowLong(bar, GWL_WNDPROC), GetClassLong(bar, GCL_WNDPROC));
    // The dialog answers its controls' colours and erases with the face.
    const HDC dc = GetDC(label);
    EXPECT_EQ(brush_colour(static_cast<HBRUSH>(
                  SendMessage(dlg, WM_CTLCOLOR, dc, MAKELPARAM(label, CTLCOLOR_STATIC)))),
              GetSysColor(COLOR_BTNFACE));
    ReleaseDC(label, dc);
    const HDC dlg_dc = GetDC(dlg);
    // An answer of 1 tells the system that the background has been erased.
    EXPECT_EQ(SendMessage(dlg, WM_ERASEBKGND, dlg_dc, 0), 1);
    RECT client{};
    GetClientRect(dlg, &client);
    // Read near the bottom right corner, where no control lies: in dialog units they reach 150
    // across and 50 down, in a dialog of 160 by 80.
    EXPECT_EQ(GetPixel(dlg_dc, client.right - 3, client.bottom - 3), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(dlg, dlg_dc);
    DestroyWindow(dlg);
    // Once the client has ended, a new dialog is left as it is.
    ASSERT_TRUE(Ctl3dUnregister(kApp));
    const HWND plain = CreateDialogIndirect(0, bytes.data(), main_, nullptr);
    ASSERT_NE(plain, 0);
    const HWND plain_edit = GetDlgItem(plain, 101);
    // The same template with no client registered gives an edit control that still has its class's
    // procedure, so the earlier change came from the registration.
    EXPECT_EQ(GetWindowLong(plain_edit, GWL_WNDPROC), GetClassLong(plain_edit, GCL_WNDPROC));
    DestroyWindow(plain);
}

}  // namespace
