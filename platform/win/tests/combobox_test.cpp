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

namespace {
std::vector<std::string> combo_owner;
LRESULT combo_owner_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        combo_owner.push_back("measure " + std::to_string(mi->CtlType) + " " +
                              std::to_string(mi->CtlID));
        mi->itemHeight = 18;
        return TRUE;
    }
    if (m == WM_DRAWITEM) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        combo_owner.push_back("draw " + std::to_string(di->CtlType) + " " +
                              std::to_string(static_cast<int>(static_cast<SHORT>(di->itemID))) +
                              ((di->itemState & 0x1000) ? " field" : ""));
        return TRUE;
    }
    return DefWindowProc(h, m, w, l);
}
}  // namespace

TEST_F(ComboBox, OwnerDrawnItemsAreTheParentsToDraw) {
    WNDCLASS wc{};
    wc.lpfnWndProc = combo_owner_proc;
    wc.lpszClassName = "ComboOwner";
    RegisterClass(&wc);
    const HWND p = CreateWindow("ComboOwner", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300, 0, 0,
                                0, nullptr);
    combo_owner.clear();
    const HWND cb =
        CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                     0, 0, 150, 100, p, static_cast<HMENU>(84), 0, nullptr);
    send(cb, CB_ADDSTRING, 0, 7);
    send(cb, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(send(cb, CB_GETITEMDATA, 0), 7);
    UpdateWindow(cb);
    const std::vector<std::string> expected = {"measure 3 84", "draw 3 0 field"};
    EXPECT_EQ(combo_owner, expected);
    DestroyWindow(p);
}
