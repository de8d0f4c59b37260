/*
 * Drives list boxes with the messages a program or the mouse and keyboard would cause, and checks
 * the results, the selection and what the parent is told. In most cases make builds a list under a
 * given control id, send delivers a message to it, and notes() collects the parent's notifications
 * as "id:code" strings. That record grows, so it is cleared before the actions under test.
 * Owner-drawn items use a parent of their own, which answers the measure, draw and delete messages
 * and logs them in order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "controls_support.h"

using namespace win;
using ctltest::notes;

class ListBox : public ctltest::ControlTest {};

TEST_F(ListBox, FindStringMatchesPrefixesWithoutCaseAndWrapsFromTheStart) {
    const HWND lb = make("LISTBOX", LBS_NOTIFY, 10);
    for (const char* s : {"apple", "Banana", "apricot", "cherry", "APPLE pie"})
        send(lb, LB_ADDSTRING, 0, str(s));
    struct Case {
        int start;
        const char* key;
        bool exact;
        LRESULT found;
    };
    // The search starts after the given item and wraps round, testing the start item last: "ap"
    // from 2 finds 4, from 4 finds 0, and exact "apple" from 0 comes back to 0. A start of -1, or
    // one past the end such as 99, begins at the top. An empty key matches the very next item, and
    // exact search refuses a mere prefix like "appl".
    const Case cases[] = {
        {-1, "ap", false, 0},       {0, "ap", false, 2},        {2, "ap", false, 4},
        {4, "ap", false, 0},        {-1, "BAN", false, 1},      {-1, "apple", true, 0},
        {0, "apple", true, 0},      {-1, "apple pie", true, 4}, {-1, "zzz", false, LB_ERR},
        {-1, "", false, 0},         {3, "", false, 4},          {99, "cherry", false, 3},
        {-1, "appl", true, LB_ERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.start));
        EXPECT_EQ(send(lb, c.exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING,
                       static_cast<WPARAM>(c.start), str(c.key)),
                  c.found);
    }
    EXPECT_EQ(send(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), str("ch")), 3);
    EXPECT_EQ(send(lb, LB_GETCURSEL), 3);
    EXPECT_TRUE(notes().empty());  // selections by message are not notified
}

TEST_F(ListBox, SortedListsInsertInOrderAndSelectionFollowsItsItem) {
    const HWND lb = make("ListBox", LBS_SORT | LBS_NOTIFY, 11);
    // Adding returns the index the item landed on; the four end up as C, c, m, x.
    EXPECT_EQ(send(lb, LB_ADDSTRING, 0, str("m")), 0);
    EXPECT_EQ(send(lb, LB_ADDSTRING, 0, str("C")), 0);
    EXPECT_EQ(send(lb, LB_ADDSTRING, 0, str("x")), 2);
    EXPECT_EQ(send(lb, LB_ADDSTRING, 0, str("c")), 1);  // after the equal one
    // This selects m. Inserting a in front makes the list a, C, c, m, x, and the selection moves
    // with m from 2 to 3.
    EXPECT_EQ(send(lb, LB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(lb, LB_INSERTSTRING, 0, str("a")), 0);  // inserting does not sort
    EXPECT_EQ(send(lb, LB_GETCURSEL), 3);
    char buf[8] = {};
    EXPECT_EQ(send(lb, LB_GETTEXT, 3, str(buf)), 1);
    EXPECT_STREQ(buf, "m");
    EXPECT_EQ(send(lb, LB_GETTEXTLEN, 9), LB_ERR);
    // Deleting returns the number of items left. As the selected item went, nothing is selected,
    // and index 4 is now past the end.
    EXPECT_EQ(send(lb, LB_DELETESTRING, 3), 4);
    EXPECT_EQ(send(lb, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(send(lb, LB_DELETESTRING, 4), LB_ERR);
    EXPECT_EQ(send(lb, LB_SETCURSEL, 9), LB_ERR);
    EXPECT_EQ(send(lb, LB_SETITEMDATA, 1, 0x12345678), TRUE);
    EXPECT_EQ(send(lb, LB_GETITEMDATA, 1), 0x12345678);
    send(lb, LB_RESETCONTENT);
    EXPECT_EQ(send(lb, LB_GETCOUNT), 0);
}

TEST_F(ListBox, KeysAndClicksSelectAndNotify) {
    const HWND lb = make("ListBox", LBS_NOTIFY, 12);
    for (const char* s : {"one", "two", "three", "four"}) send(lb, LB_ADDSTRING, 0, str(s));
    SetFocus(lb);
    notes().clear();
    send(lb, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(send(lb, LB_GETCURSEL), 0);
    send(lb, WM_KEYDOWN, VK_END);
    EXPECT_EQ(send(lb, LB_GETCURSEL), 3);
    send(lb, WM_CHAR, 't');  // the next item starting with t, round from the end
    EXPECT_EQ(send(lb, LB_GETCURSEL), 1);
    send(lb, WM_CHAR, 't');
    EXPECT_EQ(send(lb, LB_GETCURSEL), 2);
    const LRESULT h = send(lb, LB_GETITEMHEIGHT, 0);
    send(lb, WM_LBUTTONDOWN, 0, MAKELPARAM(5, static_cast<WORD>(h * 3 + 1)));
    send(lb, WM_LBUTTONUP, 0, MAKELPARAM(5, static_cast<WORD>(h * 3 + 1)));
    EXPECT_EQ(send(lb, LB_GETCURSEL), 3);
    send(lb, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, static_cast<WORD>(h * 3 + 1)));
    // One selection note each for Down, End, the two t keys and the click, then code 2 for the
    // double click.
    const std::vector<std::string> expected = {"12:1", "12:1", "12:1", "12:1", "12:1", "12:2"};
    EXPECT_EQ(notes(), expected);
    SetFocus(parent);
    EXPECT_EQ(notes().back(), "12:5");  // LBN_KILLFOCUS
}

TEST_F(ListBox, MultipleAndExtendedSelection) {
    const HWND lb = make("ListBox", LBS_MULTIPLESEL, 13);
    for (const char* s : {"a", "b", "c", "d", "e"}) send(lb, LB_ADDSTRING, 0, str(s));
    EXPECT_EQ(send(lb, LB_SETCURSEL, 1), LB_ERR);
    // LB_SETSEL takes the index in lParam; -1, used below, means all items.
    EXPECT_EQ(send(lb, LB_SETSEL, TRUE, 1), 0);
    EXPECT_EQ(send(lb, LB_SETSEL, TRUE, 3), 0);
    EXPECT_EQ(send(lb, LB_GETSELCOUNT), 2);
    int items[5] = {};
    EXPECT_EQ(send(lb, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    // The wParam is the room in the array, so just one index is written and counted.
    EXPECT_EQ(send(lb, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(items)), 1);
    EXPECT_EQ(send(lb, LB_SETSEL, TRUE, static_cast<LPARAM>(-1)), 0);
    EXPECT_EQ(send(lb, LB_GETSELCOUNT), 5);
    // Both ends are included: items 1, 2 and 3 are cleared, which leaves 0 and 4.
    send(lb, LB_SELITEMRANGE, FALSE, MAKELPARAM(1, 3));
    EXPECT_EQ(send(lb, LB_GETSELCOUNT), 2);
    EXPECT_EQ(send(lb, LB_GETSEL, 2), 0);
    EXPECT_EQ(send(lb, LB_GETSEL, 4), 1);
    // A single-selection list refuses the multiple-selection messages.
    const HWND single = make("ListBox", 0, 14);
    EXPECT_EQ(send(single, LB_GETSELCOUNT), LB_ERR);
    EXPECT_EQ(send(single, LB_SETSEL, TRUE, 0), LB_ERR);
    // Extended selection: Shift+click selects a range from the anchor.
    const HWND ext = make("ListBox", LBS_EXTENDEDSEL, 15);
    for (const char* s : {"a", "b", "c", "d", "e"}) send(ext, LB_ADDSTRING, 0, str(s));
    const LRESULT h = send(ext, LB_GETITEMHEIGHT, 0);
    send(ext, WM_LBUTTONDOWN, 0, MAKELPARAM(5, static_cast<WORD>(h + 1)));
    // 0x0004 is MK_SHIFT. The first click set the anchor at 1, so this one selects 1 to 3 and puts
    // the caret on 3.
    send(ext, WM_LBUTTONDOWN, 0x0004, MAKELPARAM(5, static_cast<WORD>(h * 3 + 1)));
    EXPECT_EQ(send(ext, LB_GETSELCOUNT), 3);
    EXPECT_EQ(send(ext, LB_GETSEL, 0), 0);
    EXPECT_EQ(send(ext, LB_GETCARETINDEX), 3);
}

namespace {
std::vector<std::string> owner_calls;
// Each item gets its own height, 20 plus its index, so that a mix-up of items would show. The
// height goes back through the structure, and TRUE marks the message as handled.
LRESULT owner_parent(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        mi->itemHeight = 20 + mi->itemID;
        owner_calls.push_back("measure " + std::to_string(mi->itemID));
        return TRUE;
    }
    if (m == WM_DELETEITEM) {
        owner_calls.push_back("delete " +
                              std::to_string(reinterpret_cast<DELETEITEMSTRUCT*>(l)->itemData));
        return TRUE;
    }
    if (m == WM_DRAWITEM) {
        owner_calls.push_back("draw " +
                              std::to_string(reinterpret_cast<DRAWITEMSTRUCT*>(l)->itemID));
        return TRUE;
    }
    return DefWindowProc(h, m, w, l);
}
}  // namespace

TEST_F(ListBox, OwnerDrawnItemsAskTheParent) {
    const HWND p =
        ctltest::window_with("OwnerParent", owner_parent, WS_OVERLAPPED | WS_VISIBLE, 300, 300);
    owner_calls.clear();
    // Without LBS_HASSTRINGS the list stores the lParam of LB_ADDSTRING as item data and keeps no
    // text, so 111 and 222 are plain numbers here. Finding and reading work on that number, and
    // LB_GETTEXT copies its 4 bytes.
    const HWND lb = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE, 0, 0,
                                 200, 200, p, static_cast<HMENU>(20), 0, nullptr);
    send(lb, LB_ADDSTRING, 0, 111);
    send(lb, LB_ADDSTRING, 0, 222);
    EXPECT_EQ(send(lb, LB_GETITEMHEIGHT, 1), 21);
    EXPECT_EQ(send(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 222), 1);  // by item data
    DWORD data = 0;
    EXPECT_EQ(send(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&data)), 4);
    EXPECT_EQ(data, 111u);
    // Paints now, so that both draw calls are logged before the delete.
    UpdateWindow(lb);
    send(lb, LB_DELETESTRING, 0);
    const std::vector<std::string> expected = {"measure 0", "measure 1", "draw 0", "draw 1",
                                               "delete 111"};
    // Compared while the window still stands, since destroying a list deletes its remaining items
    // and would add to the log.
    EXPECT_EQ(owner_calls, expected);
    DestroyWindow(p);
}

// A click selects at once but tells the parent only when the button comes up
// (the list tracks the mouse while the button is down); without LBS_NOTIFY
// the parent hears nothing.
TEST_F(ListBox, AClickIsToldWhenTheButtonComesUp) {
    struct Case {
        const char* name;
        DWORD style;
        int preselected;  // -1: nothing selected before the click
        int clicked;
        int selected_after;  // the clicked item's LB_GETSEL after the click
        std::vector<std::string> told_on_up;
    };
    const Case cases[] = {
        {"single", LBS_NOTIFY, -1, 2, 1, {"40:1"}},
        // Clicking the selected item again is told as well.
        {"single, same item", LBS_NOTIFY, 2, 2, 1, {"40:1"}},
        {"single, silent", 0, -1, 2, 1, {}},
        {"multiple", LBS_NOTIFY | LBS_MULTIPLESEL, -1, 1, 1, {"40:1"}},
        {"multiple, selected item toggles off", LBS_NOTIFY | LBS_MULTIPLESEL, 1, 1, 0, {"40:1"}},
        {"multiple, silent", LBS_MULTIPLESEL, -1, 1, 1, {}},
        {"extended", LBS_NOTIFY | LBS_EXTENDEDSEL, -1, 3, 1, {"40:1"}},
        {"extended, silent", LBS_EXTENDEDSEL, -1, 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND lb = make("ListBox", c.style, 40);
        for (const char* s : {"a", "b", "c", "d"}) send(lb, LB_ADDSTRING, 0, str(s));
        if (c.preselected >= 0) {
            // Each kind of list refuses the other's selection message.
            if (c.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
                send(lb, LB_SETSEL, TRUE, c.preselected);
            else
                send(lb, LB_SETCURSEL, static_cast<WPARAM>(c.preselected));
        }
        // Focus is taken before the notes are cleared, so a focus notification does not count
        // among those of the click.
        SetFocus(lb);
        notes().clear();
        const LRESULT h = send(lb, LB_GETITEMHEIGHT, 0);
        const LPARAM at = MAKELPARAM(5, static_cast<WORD>(h * c.clicked + 1));
        send(lb, WM_LBUTTONDOWN, MK_LBUTTON, at);
        EXPECT_EQ(send(lb, LB_GETSEL, static_cast<WPARAM>(c.clicked)), c.selected_after);
        EXPECT_TRUE(notes().empty());
        EXPECT_EQ(GetCapture(), lb);
        send(lb, WM_LBUTTONUP, 0, at);
        EXPECT_EQ(notes(), c.told_on_up);
        EXPECT_EQ(GetCapture(), 0);
        // The button-up after a double click is not a second selection.
        notes().clear();
        send(lb, WM_LBUTTONUP, 0, at);
        EXPECT_TRUE(notes().empty());
        DestroyWindow(lb);
    }
}

TEST_F(ListBox, TheSelectionFollowsTheMouseWhileTheButtonIsDown) {
    const HWND lb = make("ListBox", LBS_NOTIFY, 41);
    for (const char* s : {"a", "b", "c", "d"}) send(lb, LB_ADDSTRING, 0, str(s));
    SetFocus(lb);
    notes().clear();
    // Builds the mouse position one pixel into row i from the height of item 0, so the rows must
    // be equally high.
    const auto row = [&](int i) {
        return MAKELPARAM(5, static_cast<WORD>(send(lb, LB_GETITEMHEIGHT, 0) * i + 1));
    };
    send(lb, WM_LBUTTONDOWN, MK_LBUTTON, row(0));
    // The drag from row 0 to row 2 moves the selection at once, but the release sends a single
    // note for the whole drag.
    send(lb, WM_MOUSEMOVE, MK_LBUTTON, row(2));
    EXPECT_EQ(send(lb, LB_GETCURSEL), 2);
    send(lb, WM_LBUTTONUP, 0, row(2));
    EXPECT_EQ(notes(), std::vector<std::string>{"41:1"});
    // Moving without the button does not select.
    send(lb, WM_MOUSEMOVE, 0, row(3));
    EXPECT_EQ(send(lb, LB_GETCURSEL), 2);
    // Extended selection: dragging selects the range from where the button went down.
    const HWND ext = make("ListBox", LBS_EXTENDEDSEL, 42);
    for (const char* s : {"a", "b", "c", "d"}) send(ext, LB_ADDSTRING, 0, str(s));
    // The anchor is row 1, so the drag to row 3 selects 1, 2 and 3 and leaves 0 out.
    send(ext, WM_LBUTTONDOWN, MK_LBUTTON, row(1));
    send(ext, WM_MOUSEMOVE, MK_LBUTTON, row(3));
    send(ext, WM_LBUTTONUP, 0, row(3));
    EXPECT_EQ(send(ext, LB_GETSELCOUNT), 3);
    EXPECT_EQ(send(ext, LB_GETSEL, 0), 0);
}

TEST_F(ListBox, LosingTheFocusWithTheButtonDownEndsTheClick) {
    const HWND lb = make("ListBox", LBS_NOTIFY, 43);
    for (const char* s : {"a", "b"}) send(lb, LB_ADDSTRING, 0, str(s));
    send(lb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));  // takes the focus
    EXPECT_EQ(GetCapture(), lb);
    notes().clear();
    // Losing the focus finishes the click as a release would: the capture is let go and the
    // pending selection is reported, ahead of the focus note.
    SetFocus(parent);
    EXPECT_EQ(GetCapture(), 0);
    const std::vector<std::string> expected = {"43:1", "43:5"};  // LBN_SELCHANGE, LBN_KILLFOCUS
    EXPECT_EQ(notes(), expected);
}
