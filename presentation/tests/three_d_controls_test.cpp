// Forms with three-dimensional controls: their controls subclassed by CTL3D
// first, the grey of the form and its controls' colours, the look drawn on the
// controls and a change of the system colours.
#include <gtest/gtest.h>

#include "control_subclass.h"
#include "controls/ctl3d.h"
#include "form_fixture.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "win/control_constants.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/system_settings.h"
#include "win/tasks.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

win::COLORREF brush_colour(win::HANDLE brush) {
    win::LOGBRUSH lb{};
    win::GetObject(brush, sizeof lb, &lb);
    return lb.lbColor;
}

win::LONG wpl_wph(win::HWND hwnd) {
    return static_cast<win::LONG>(
        win::MAKELONG(win::GetProp(hwnd, "WPL"), win::GetProp(hwnd, "WPH")));
}

// The pixel of a window's image, counted from its window rectangle's corner.
win::COLORREF pixel(win::HWND hwnd, int x, int y) {
    const win::HDC dc = win::GetWindowDC(hwnd);
    const win::COLORREF c = win::GetPixel(dc, x, y);
    win::ReleaseDC(hwnd, dc);
    return c;
}

class ThreeDControls : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        instance_ = win::tasks::instance_of(win::GetCurrentTask());
        ASSERT_TRUE(Ctl3dRegister(instance_));
        savedFlags_ = PSFLAGS;
        PSFLAGS |= PSF_CONTROL3D;
        // A grey form with a name field, a plain label and a red-on-yellow
        // one; a second form asks for no three-dimensional colours (0x8000).
        build_form({"F||WINDOW||0|0|300|200|F|1|1|0|0|F||||||||RP",
                    "F.NAME||EDITFIELD|F|10|10|200|22|Ada|1|1|0|0|F",
                    "F.LABEL||STATIC|F|10|40|100|20|Name|1|1|0|0|F.NAME",
                    "F.RED||STATIC|F|10|70|100|20|Red|1|1|0|0|F.LABEL|||65535|255"});
        plain_ = PM_CREATEFROMDEFINITIONS(
            definitions({"P||WINDOW||310|0|300|200|P|1|1|0|32768|P||||||||RP",
                         "P.NAME||EDITFIELD|P|10|10|200|22|Bob|1|1|0|0|P",
                         "P.LABEL||STATIC|P|10|40|100|20|Name|1|1|0|0|P.NAME"}),
            0);
        ASSERT_NE(plain_, 0);
        pump();
    }
    void TearDown() override {
        if (win::IsWindow(plain_)) win::DestroyWindow(plain_);
        if (win::IsWindow(form)) win::DestroyWindow(form);
        form = 0;
        Ctl3dUnregister(instance_);
        PSFLAGS = savedFlags_;
        FormTest::TearDown();
    }
    // The answer of the form to WM_CTLCOLOR for the control, with the colours
    // it left in the device context.
    struct Colours {
        win::HANDLE brush;
        win::COLORREF text, back;
    };
    static Colours colours_of(win::HWND owner, win::HWND control, win::WORD kind) {
        const win::HDC dc = win::GetDC(control);
        win::SetTextColor(dc, win::RGB(1, 2, 3));
        win::SetBkColor(dc, win::RGB(4, 5, 6));
        const auto brush = static_cast<win::HANDLE>(
            win::SendMessage(owner, win::WM_CTLCOLOR, dc, win::MAKELPARAM(control, kind)));
        const Colours c{brush, win::GetTextColor(dc), win::GetBkColor(dc)};
        win::ReleaseDC(control, dc);
        return c;
    }
    win::HINSTANCE instance_ = 0;
    win::WORD savedFlags_ = 0;
    win::HWND plain_ = 0;
};

TEST_F(ThreeDControls, ControlsKeepCtl3dsProcedureUnderTheirSubclassAndGetItBack) {
    const win::HWND name = find_object("F.NAME");
    ASSERT_NE(name, 0);
    const win::LONG daemon = win::LongFromWndProc(PM_DAEMONPROC);
    const win::LONG class_proc = win::GetClassLong(name, win::GCL_WNDPROC);
    EXPECT_EQ(win::GetWindowLong(name, win::GWL_WNDPROC), daemon);
    const win::LONG ctl3d = wpl_wph(name);
    EXPECT_NE(ctl3d, 0);
    EXPECT_NE(ctl3d, class_proc);
    EXPECT_EQ(PM_PREVPROC(name), win::WndProcFromLong(ctl3d));
    // Messages still reach the edit control through both subclasses.
    char text[16] = {};
    win::GetWindowText(name, text, sizeof text);
    EXPECT_STREQ(text, "Ada");
    win::SetWindowText(name, "Lovelace");
    EXPECT_EQ(win::SendMessage(name, win::EM_LINELENGTH, 0, 0), 8);
    // Taken off, the control has CTL3D's procedure again; put on, it keeps it.
    PM_UNSUBCLASS(name);
    EXPECT_EQ(win::GetWindowLong(name, win::GWL_WNDPROC), ctl3d);
    EXPECT_EQ(win::GetProp(name, "WPL"), 0);
    EXPECT_EQ(win::GetProp(name, "WPH"), 0);
    PM_SUBCLASS(name);
    EXPECT_EQ(win::GetWindowLong(name, win::GWL_WNDPROC), daemon);
    EXPECT_EQ(wpl_wph(name), ctl3d);

    // A form with PSS bit 15 is left alone.
    const win::HWND bob = find_object("P.NAME");
    ASSERT_NE(bob, 0);
    EXPECT_EQ(win::GetWindowLong(bob, win::GWL_WNDPROC), daemon);
    EXPECT_EQ(win::GetProp(bob, "WPL"), 0);
    EXPECT_EQ(win::GetProp(bob, "WPH"), 0);
    EXPECT_EQ(PM_PREVPROC(bob), win::WndProcFromLong(win::GetClassLong(bob, win::GCL_WNDPROC)));
    PM_UNSUBCLASS(bob);
    EXPECT_EQ(win::GetWindowLong(bob, win::GWL_WNDPROC), win::GetClassLong(bob, win::GCL_WNDPROC));
}

TEST_F(ThreeDControls, TheFormIsGreyAndItsControlsTakeCtl3dsColoursUnlessTheyHaveTheirOwn) {
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    EXPECT_EQ(brush_colour(win::GetProp(form, "BRSH")), face);
    EXPECT_EQ(brush_colour(win::GetProp(plain_, "BRSH")), win::GetSysColor(win::COLOR_WINDOW));

    const win::HWND label = find_object("F.LABEL"), red = find_object("F.RED"),
                    name = find_object("F.NAME"), bob_label = find_object("P.LABEL");
    const win::HDC probe = win::GetDC(label);
    const win::HBRUSH ctl3d =
        Ctl3dCtlColorEx(win::WM_CTLCOLOR, probe, win::MAKELPARAM(label, win::CTLCOLOR_STATIC));
    win::ReleaseDC(label, probe);
    ASSERT_NE(ctl3d, 0);

    const Colours plainLabel = colours_of(form, label, win::CTLCOLOR_STATIC);
    EXPECT_EQ(plainLabel.brush, ctl3d);
    EXPECT_EQ(plainLabel.back, face);
    EXPECT_EQ(plainLabel.text, win::GetSysColor(win::COLOR_BTNTEXT));
    // The control's own brush and pen win over CTL3D's.
    const Colours redLabel = colours_of(form, red, win::CTLCOLOR_STATIC);
    EXPECT_EQ(redLabel.brush, win::GetProp(red, "BRSH"));
    EXPECT_EQ(redLabel.back, win::RGB(255, 255, 0));
    EXPECT_EQ(redLabel.text, win::RGB(255, 0, 0));
    // A kind CTL3D leaves alone keeps the platform's colours, not the form's grey.
    const Colours field = colours_of(form, name, win::CTLCOLOR_EDIT);
    const win::HDC dc = win::GetDC(name);
    EXPECT_EQ(field.brush,
              static_cast<win::HANDLE>(win::DefWindowProc(
                  form, win::WM_CTLCOLOR, dc, win::MAKELPARAM(name, win::CTLCOLOR_EDIT))));
    win::ReleaseDC(name, dc);
    EXPECT_NE(field.brush, ctl3d);
    EXPECT_NE(field.brush, win::GetProp(form, "BRSH"));
    // The form with PSS bit 15 gives its own brush.
    EXPECT_EQ(colours_of(plain_, bob_label, win::CTLCOLOR_STATIC).brush,
              win::GetProp(plain_, "BRSH"));
}

TEST_F(ThreeDControls, AFieldShowsItsSunkenBorder) {
    const win::HWND name = find_object("F.NAME");
    win::UpdateWindow(form);
    win::InvalidateRect(name, nullptr, win::TRUE);
    win::UpdateWindow(name);
    win::RECT r{};
    win::GetWindowRect(name, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(pixel(name, 0, 0), win::GetSysColor(win::COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(name, w / 2, 1), win::GetSysColor(win::COLOR_WINDOWFRAME));
    EXPECT_EQ(pixel(name, w - 1, h / 2), win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pixel(name, w / 2, h - 2), win::GetSysColor(win::COLOR_BTNFACE));
    // The field on the form without three-dimensional controls has its plain
    // black border.
    const win::HWND bob = find_object("P.NAME");
    win::InvalidateRect(bob, nullptr, win::TRUE);
    win::UpdateWindow(bob);
    EXPECT_NE(pixel(bob, 0, 0), win::GetSysColor(win::COLOR_BTNSHADOW));
}

TEST_F(ThreeDControls, ChangedSystemColoursShowAtTheNextPaint) {
    const int index = win::COLOR_BTNFACE;
    const win::COLORREF old_face = win::GetSysColor(index);
    const win::COLORREF teal = win::RGB(0, 128, 128);
    // The form hears of the change and passes it on to CTL3D.
    win::SetSysColors(1, &index, &teal);
    const win::HWND label = find_object("F.LABEL");
    win::InvalidateRect(label, nullptr, win::TRUE);
    win::UpdateWindow(label);
    win::RECT r{};
    win::GetWindowRect(label, &r);
    EXPECT_EQ(pixel(label, r.right - r.left - 2, r.bottom - r.top - 2), teal);
    win::SetSysColors(1, &index, &old_face);
    win::InvalidateRect(label, nullptr, win::TRUE);
    win::UpdateWindow(label);
    EXPECT_EQ(pixel(label, r.right - r.left - 2, r.bottom - r.top - 2), old_face);
}

}  // namespace
}  // namespace quorvue::testing
