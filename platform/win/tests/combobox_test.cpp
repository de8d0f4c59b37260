#include <gtest/gtest.h>

#include <functional>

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
    // CBN_SELENDOK and CBN_SELCHANGE each time.
    const std::vector<std::string> told = {"80:9", "80:1", "80:9", "80:1", "80:9", "80:1"};
    EXPECT_EQ(notes(), told);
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
    // The shown item's text is selected only while the combo box has the focus.
    EXPECT_EQ(send(drop, CB_GETEDITSEL), MAKELONG(0, 0));
    SetFocus(drop);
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
    const HWND p =
        ctltest::window_with("ComboOwner", combo_owner_proc, WS_OVERLAPPED | WS_VISIBLE, 300, 300);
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

namespace {
// The item text the combo box answers (its edit field's or selection field's).
std::string shown(HWND cb) {
    char buf[32] = {};
    GetWindowText(cb, buf, sizeof buf);
    return buf;
}
// The list of a dropped combo box: the window under the middle of its lower part.
HWND dropped_list(HWND cb) {
    RECT r{};
    SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    return WindowFromPoint(POINT{(r.left + r.right) / 2, r.bottom - 3});
}
void click_item(HWND list, int item) {
    const auto h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    const LPARAM at = MAKELPARAM(5, static_cast<WORD>(h * item + 1));
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(list, WM_LBUTTONUP, 0, at);
}
}  // namespace

// While CBN_SELCHANGE is told, the edit field still shows the item chosen
// before; it shows the new one after. A drop-down list's selection field shows
// the list's selection at once. Selections by message are not told.
TEST_F(ComboBox, TheEditFieldShowsTheNewItemAfterSelChange) {
    struct Case {
        const char* name;
        DWORD style;
        std::vector<std::string> seen;  // "edit field|list" while CBN_SELCHANGE is told
    };
    const Case cases[] = {
        {"simple", CBS_SIMPLE, {"|alpha", "alpha|beta", "beta|alpha"}},
        {"drop-down", CBS_DROPDOWN, {"|alpha", "alpha|beta", "beta|alpha"}},
        {"drop-down list", CBS_DROPDOWNLIST, {"alpha|alpha", "beta|beta", "alpha|alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND cb = make("ComboBox", c.style, 86, "", 120, 100);
        send(cb, CB_ADDSTRING, 0, str("alpha"));
        send(cb, CB_ADDSTRING, 0, str("beta"));
        std::vector<std::string> seen;
        ctltest::command_hook() = [&](WPARAM, LPARAM l) {
            if (HIWORD(l) != CBN_SELCHANGE) return;
            char list[16] = {};
            send(cb, CB_GETLBTEXT, static_cast<WPARAM>(send(cb, CB_GETCURSEL)),
                 reinterpret_cast<LPARAM>(list));
            seen.push_back(shown(cb) + "|" + list);
        };
        send(cb, WM_KEYDOWN, VK_DOWN);
        send(cb, WM_KEYDOWN, VK_DOWN);
        send(cb, WM_KEYDOWN, VK_UP);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(shown(cb), "alpha");
        seen.clear();
        send(cb, CB_SETCURSEL, 1);
        EXPECT_EQ(shown(cb), "beta");
        EXPECT_TRUE(seen.empty());
        ctltest::command_hook() = nullptr;
        DestroyWindow(cb);
    }
    // A click in the dropped list: the same, after the list has closed.
    const HWND cb = fill(make("ComboBox", CBS_DROPDOWN, 87, "", 120, 100));
    std::vector<std::string> seen;
    ctltest::command_hook() = [&](WPARAM, LPARAM l) {
        if (HIWORD(l) == CBN_SELCHANGE)
            seen.push_back(shown(cb) + (send(cb, CB_GETDROPPEDSTATE) ? " dropped" : " closed"));
    };
    SetFocus(cb);
    send(cb, CB_SHOWDROPDOWN, TRUE);
    click_item(dropped_list(cb), 2);
    EXPECT_EQ(seen, std::vector<std::string>{" closed"});
    EXPECT_EQ(shown(cb), "Blue");
    EXPECT_EQ(send(cb, CB_GETEDITSEL), MAKELONG(0, 4));  // selected: the combo box has the focus
}

// What the parent is told, in order, as the list drops down, closes and is
// chosen from. Closing tells CBN_SELENDOK when the choice stands (Enter, a
// click, keys in the closed list) and CBN_SELENDCANCEL when it does not
// (Escape, CB_SHOWDROPDOWN, the focus leaving); a simple combo box has no
// list to cancel. CBN_SELENDOK, CBN_SELENDCANCEL and CBN_CLOSEUP came with 3.1
// and later platforms send them the same way.
TEST_F(ComboBox, DroppingClosingAndChoosingAreToldInOrder) {
    using Act = std::function<void(HWND)>;
    struct Step {
        Act act;
        std::vector<WORD> told;
    };
    const auto key = [](WPARAM k) { return [k](HWND cb) { SendMessage(cb, WM_KEYDOWN, k, 0); }; };
    const auto show = [](BOOL on) {
        return [on](HWND cb) { SendMessage(cb, CB_SHOWDROPDOWN, static_cast<WPARAM>(on), 0); };
    };
    const Act button = [](HWND cb) {
        RECT r{};
        GetClientRect(cb, &r);
        SendMessage(cb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 3, 3));
        SendMessage(cb, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 3, 3));
    };
    const Act click_third = [](HWND cb) { click_item(dropped_list(cb), 2); };
    const Act leave = [this](HWND) { SetFocus(parent); };
    struct Case {
        const char* name;
        DWORD style;
        std::vector<Step> steps;
        bool dropped_after;
    };
    const std::vector<Case> cases = {
        {"keys in the closed list",
         CBS_DROPDOWN,
         {{key(VK_DOWN), {CBN_SELENDOK, CBN_SELCHANGE}}},
         false},
        {"CB_SHOWDROPDOWN",
         CBS_DROPDOWN,
         {{show(TRUE), {CBN_DROPDOWN}}, {show(FALSE), {CBN_SELENDCANCEL, CBN_CLOSEUP}}},
         false},
        {"CB_SHOWDROPDOWN FALSE while closed", CBS_DROPDOWN, {{show(FALSE), {}}}, false},
        {"F4 then Enter",
         CBS_DROPDOWN,
         {{key(VK_F4), {CBN_DROPDOWN}}, {key(VK_RETURN), {CBN_SELENDOK, CBN_CLOSEUP}}},
         false},
        {"F4 then Escape",
         CBS_DROPDOWNLIST,
         {{key(VK_F4), {CBN_DROPDOWN}}, {key(VK_ESCAPE), {CBN_SELENDCANCEL, CBN_CLOSEUP}}},
         false},
        {"keys in the dropped list",
         CBS_DROPDOWNLIST,
         {{key(VK_F4), {CBN_DROPDOWN}}, {key(VK_DOWN), {CBN_SELCHANGE}}},
         true},
        {"a click in the dropped list",
         CBS_DROPDOWN,
         {{show(TRUE), {CBN_DROPDOWN}}, {click_third, {CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}}},
         false},
        {"the button opens and closes",
         CBS_DROPDOWN,
         {{button, {CBN_DROPDOWN}}, {button, {CBN_SELENDOK, CBN_CLOSEUP}}},
         false},
        {"the focus leaves the dropped list",
         CBS_DROPDOWN,
         {{show(TRUE), {CBN_DROPDOWN}}, {leave, {CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}}},
         false},
        {"the focus leaves a simple combo box", CBS_SIMPLE, {{leave, {CBN_KILLFOCUS}}}, false},
        {"keys in a simple combo box",
         CBS_SIMPLE,
         {{key(VK_DOWN), {CBN_SELENDOK, CBN_SELCHANGE}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND cb = fill(make("ComboBox", c.style, 88, "", 120, 100));
        SetFocus(cb);
        for (const Step& step : c.steps) {
            notes().clear();
            step.act(cb);
            std::vector<std::string> told;
            for (WORD code : step.told) told.push_back("88:" + std::to_string(code));
            EXPECT_EQ(notes(), told);
        }
        EXPECT_EQ(send(cb, CB_GETDROPPEDSTATE) != 0, c.dropped_after);
        DestroyWindow(cb);
    }
}

// The edit field's text is selected each time the combo box gets the focus and
// deselected when it goes; characters sent to the combo box go to the field.
TEST_F(ComboBox, TheEditTextIsSelectedWhileTheComboBoxHasTheFocus) {
    for (DWORD style : {CBS_SIMPLE, CBS_DROPDOWN}) {
        SCOPED_TRACE(style);
        const HWND cb = make("ComboBox", style, 89, "", 120, 100);
        // A simple combo box's edit field is its last child, a drop-down's its only one.
        HWND edit = GetWindow(cb, GW_CHILD);
        if (style == CBS_SIMPLE) edit = GetWindow(edit, GW_HWNDNEXT);
        send(cb, WM_SETTEXT, 0, str("Jason1"));
        EXPECT_EQ(send(cb, CB_GETEDITSEL), MAKELONG(0, 0));
        notes().clear();
        SetFocus(cb);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(send(cb, CB_GETEDITSEL), MAKELONG(0, 6));
        EXPECT_EQ(notes(), std::vector<std::string>{"89:3"});  // CBN_SETFOCUS
        send(cb, WM_CHAR, 'A');
        EXPECT_EQ(shown(cb), "A");
        EXPECT_EQ(send(cb, CB_GETEDITSEL), MAKELONG(1, 1));
        // Told again while the field keeps the focus: nothing is selected anew.
        send(cb, WM_SETFOCUS, static_cast<WPARAM>(GetFocus()));
        EXPECT_EQ(send(cb, CB_GETEDITSEL), MAKELONG(1, 1));
        SetFocus(parent);
        EXPECT_EQ(send(cb, CB_GETEDITSEL), MAKELONG(0, 0));
        SetFocus(cb);
        EXPECT_EQ(send(cb, CB_GETEDITSEL), MAKELONG(0, 1));
        // A selection that starts at -1 is none, with the caret where it was.
        send(cb, WM_SETTEXT, 0, str("Jason2"));
        SetFocus(parent);
        SetFocus(cb);
        send(cb, CB_SETEDITSEL, 0, MAKELPARAM(0xFFFF, 0xFFFF));
        send(cb, WM_CHAR, 'A');
        EXPECT_EQ(shown(cb), "Jason2A");
        DestroyWindow(cb);
    }
}
