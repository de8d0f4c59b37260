/*
 * Drives Button controls with mouse, keyboard and BM_ messages, then checks their check and pushed
 * states, styles, dialog codes and notifications. Clicks are read back from the shared notes()
 * list as control id and notification code, so "40:0" is BN_CLICKED from control 40. The list
 * accumulates, so tests clear it where earlier entries would spoil a comparison. The owner-draw
 * test uses its own parent window procedure instead, which records into file-level variables.
 */
#include <gtest/gtest.h>

#include "controls_support.h"

using namespace win;
using ctltest::notes;

class Button : public ctltest::ControlTest {};

TEST_F(Button, ClicksChangeAutoButtonsAndNotify) {
    struct Case {
        DWORD style;
        std::vector<LRESULT> checks;  // after each of three clicks
    };
    // An automatic check box alternates between 1 and 0, a three-state one runs 1, 2, 0, and an
    // automatic radio button stays at 1 because clicking it again never clears it.
    const Case cases[] = {
        {BS_PUSHBUTTON, {0, 0, 0}},   {BS_CHECKBOX, {0, 0, 0}},  // the parent checks it itself
        {BS_AUTOCHECKBOX, {1, 0, 1}}, {BS_AUTO3STATE, {1, 2, 0}}, {BS_AUTORADIOBUTTON, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const HWND b = make("Button", c.style, 40, "&Choice");
        notes().clear();
        for (LRESULT want : c.checks) {
            send(b, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
            // The mask isolates the pushed bit, since BM_GETSTATE also reports check state and
            // focus.
            EXPECT_EQ(send(b, BM_GETSTATE) & 0x0004, 0x0004);  // pushed while the button is down
            send(b, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            EXPECT_EQ(send(b, BM_GETCHECK), want);
        }
        // Exactly one notification per click is expected for every style, so neither the press nor
        // the check change may add its own.
        EXPECT_EQ(notes(), std::vector<std::string>(3, "40:0"));
        DestroyWindow(b);
    }
}

TEST_F(Button, ReleasingOutsideTheButtonIsNoClick) {
    const HWND b = make("Button", BS_PUSHBUTTON, 41, "OK", 60, 20);
    send(b, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    // The point (100, 100) lies outside the 60 by 20 button, so the pushed look must go while the
    // mouse button is still held.
    send(b, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(send(b, BM_GETSTATE) & 0x0004, 0);
    send(b, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(notes().empty());
    // The space bar clicks too.
    send(b, WM_KEYDOWN, VK_SPACE);
    send(b, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(notes(), std::vector<std::string>{"41:0"});
}

TEST_F(Button, AutoRadioButtonsOfAGroupExcludeEachOther) {
    // WS_GROUP starts a group that runs until the next control with that style, so creation order
    // puts A, B and C together and Other on its own.
    const HWND a = make("Button", BS_AUTORADIOBUTTON | WS_GROUP, 50, "A");
    const HWND b = make("Button", BS_AUTORADIOBUTTON, 51, "B");
    const HWND c = make("Button", BS_AUTORADIOBUTTON, 52, "C");
    const HWND other = make("Button", BS_AUTORADIOBUTTON | WS_GROUP, 53, "Other");
    send(other, BM_SETCHECK, 1);
    controls::click_button(a);
    controls::click_button(c);
    EXPECT_EQ(send(a, BM_GETCHECK), 0);
    EXPECT_EQ(send(b, BM_GETCHECK), 0);
    EXPECT_EQ(send(c, BM_GETCHECK), 1);
    EXPECT_EQ(send(other, BM_GETCHECK), 1);  // another group
    // The checked radio button is the group's tab stop.
    EXPECT_NE(GetWindowLong(c, GWL_STYLE) & WS_TABSTOP, 0);
    EXPECT_EQ(GetWindowLong(a, GWL_STYLE) & WS_TABSTOP, 0);
}

TEST_F(Button, StylesStatesAndDialogCodes) {
    const HWND b = make("Button", BS_PUSHBUTTON, 60, "OK");
    EXPECT_EQ(send(b, WM_GETDLGCODE), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    send(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The low four bits of the style hold the button type.
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0x0F, LONG(BS_DEFPUSHBUTTON));
    EXPECT_EQ(send(b, WM_GETDLGCODE), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    send(b, BM_SETSTATE, TRUE);
    EXPECT_EQ(send(b, BM_GETSTATE), 0x0004);
    send(b, BM_SETCHECK, 1);  // a push button has no check
    EXPECT_EQ(send(b, BM_GETCHECK), 0);
    const HWND three = make("Button", BS_3STATE, 61, "Maybe");
    send(three, BM_SETCHECK, BST_INDETERMINATE);
    EXPECT_EQ(send(three, BM_GETCHECK), BST_INDETERMINATE);
    const HWND two = make("Button", BS_CHECKBOX, 62, "Two");
    send(two, BM_SETCHECK, BST_INDETERMINATE);
    // A two-state box has no indeterminate state, so 2 is stored as 1.
    EXPECT_EQ(send(two, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(send(make("Button", BS_GROUPBOX, 63, "Group"), WM_GETDLGCODE), DLGC_STATIC);
    EXPECT_EQ(send(make("Button", BS_RADIOBUTTON, 64, "R"), WM_GETDLGCODE),
              DLGC_BUTTON | DLGC_RADIOBUTTON);
    // A disabled button is not clicked.
    EnableWindow(b, FALSE);
    notes().clear();
    controls::click_button(b);
    EXPECT_TRUE(notes().empty());
}

namespace {
DRAWITEMSTRUCT last_draw;
int draws = 0;
LRESULT draw_parent(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DRAWITEM) {
        // The structure is copied because the pointer is only good while the message is being
        // handled.
        last_draw = *reinterpret_cast<DRAWITEMSTRUCT*>(l);
        ++draws;
        return TRUE;
    }
    return DefWindowProc(h, m, w, l);
}
}  // namespace

TEST_F(Button, OwnerDrawnButtonsAskTheirParentToDraw) {
    const HWND p =
        ctltest::window_with("DrawParent", draw_parent, WS_OVERLAPPED | WS_VISIBLE, 200, 200);
    const HWND b = CreateWindow("Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 40, 20, p,
                                static_cast<HMENU>(70), 0, nullptr);
    // Resetting here ignores any drawing during creation; the single draw expected below covers
    // both the focus change and the forced paint.
    draws = 0;
    SetFocus(b);
    UpdateWindow(b);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(last_draw.CtlType, ODT_BUTTON);
    EXPECT_EQ(last_draw.CtlID, 70);
    EXPECT_EQ(last_draw.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(last_draw.itemState, ODS_FOCUS);
    EXPECT_EQ(last_draw.hwndItem, b);
    EXPECT_EQ(last_draw.rcItem.right, 40);
    DestroyWindow(p);
}
