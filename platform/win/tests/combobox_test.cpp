#include <gtest/gtest.h>

#include "controls_support.h"

using namespace win;
using ctltest::notes;

class ComboBox : public ctltest::ControlTest {
  protected:
    HWND fill(HWND cb) {
        for (const char* s : {"Red", "Green", "Blue", "Black"}) send(cb, CB_ADDSTRING, 0, str(s));
        return cb;
    }
};

TEST_F(ComboBox, ADropDownListAnswersTheSelectionMadeWithTheKeyboard) {
    const HWND cb = fill(make("COMBOBOX", CBS_DROPDOWNLIST, 80, "", 120, 100));
    EXPECT_EQ(GetWindow(cb, GW_CHILD), 0);  // no edit field
    SetFocus(cb);
    notes().clear();
    send(cb, WM_KEYDOWN, VK_DOWN);
    send(cb, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(send(cb, CB_GETCURSEL), 1);
    send(cb, WM_CHAR, 'b');
    EXPECT_EQ(send(cb, CB_GETCURSEL), 2);
    char buf[16] = {};
    EXPECT_EQ(GetWindowText(cb, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "Blue");
    EXPECT_EQ(notes(), std::vector<std::string>(3, "80:1"));  // CBN_SELCHANGE each time
    EXPECT_EQ(send(cb, CB_LIMITTEXT, 5), CB_ERR);
}

TEST_F(ComboBox, TheEditFieldIsARealChildAndShowsTheSelection) {
    const HWND drop = fill(make("ComboBox", CBS_DROPDOWN | CBS_SORT, 81, "", 120, 100));
    const HWND edit = GetWindow(drop, GW_CHILD);
    ASSERT_NE(edit, 0);
    EXPECT_TRUE(ctltest::ControlTest::send(edit, WM_GETDLGCODE) & DLGC_HASSETSEL);
    EXPECT_EQ(GetWindow(edit, GW_HWNDNEXT), 0);  // its only child
    EXPECT_EQ(send(drop, CB_SELECTSTRING, static_cast<WPARAM>(-1), str("gr")),
              2);  // sorted: Black Blue Green Red
    char buf[16] = {};
    GetWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "Green");
    EXPECT_EQ(send(drop, CB_GETEDITSEL), MAKELONG(0, 5));
    EXPECT_EQ(send(drop, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), str("blue")), 1);
    EXPECT_EQ(send(drop, CB_GETLBTEXTLEN, 3), 3);
    // Typing goes to the edit field and is told to the parent as CBN_EDITCHANGE.
    notes().clear();
    send(edit, WM_CHAR, 'x');
    EXPECT_EQ(notes().back(), "81:5");
    send(drop, CB_LIMITTEXT, 2);
    SetWindowText(edit, "");
    send(edit, WM_CHAR, 'a');
    send(edit, WM_CHAR, 'b');
    send(edit, WM_CHAR, 'c');
    GetWindowText(drop, buf, sizeof buf);
    EXPECT_STREQ(buf, "ab");
    // A simple combo box's edit field is its last child.
    const HWND simple = make("ComboBox", CBS_SIMPLE, 82, "", 120, 100);
    const HWND first = GetWindow(simple, GW_CHILD);
    ASSERT_NE(first, 0);
    const HWND second = GetWindow(first, GW_HWNDNEXT);
    ASSERT_NE(second, 0);
    char cls[16] = {};
    GetClassName(second, cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
}

TEST_F(ComboBox, DroppingDownTellsTheParentAndPlacesTheList) {
    const HWND cb = fill(make("ComboBox", CBS_DROPDOWN, 83, "", 120, 100));
    notes().clear();
    EXPECT_FALSE(send(cb, CB_GETDROPPEDSTATE));
    send(cb, CB_SHOWDROPDOWN, TRUE);
    EXPECT_TRUE(send(cb, CB_GETDROPPEDSTATE));
    EXPECT_EQ(notes(), std::vector<std::string>{"83:7"});  // CBN_DROPDOWN
    RECT r{}, w{};
    send(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    GetWindowRect(cb, &w);
    EXPECT_EQ(r.left, w.left);
    EXPECT_EQ(r.top, w.top);
    EXPECT_GT(r.bottom, w.top + 20);
    send(cb, CB_SHOWDROPDOWN, FALSE);
    EXPECT_FALSE(send(cb, CB_GETDROPPEDSTATE));
    EXPECT_EQ(send(cb, CB_SETCURSEL, 9), CB_ERR);
    EXPECT_EQ(send(cb, CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(send(cb, CB_SETITEMDATA, 1, 77), TRUE);
    EXPECT_EQ(send(cb, CB_GETITEMDATA, 1), 77);
    EXPECT_EQ(send(cb, CB_DELETESTRING, 0), 3);
    send(cb, CB_RESETCONTENT);
    EXPECT_EQ(send(cb, CB_GETCOUNT), 0);
}
