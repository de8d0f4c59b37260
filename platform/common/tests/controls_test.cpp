// The list, combo box and control-text helpers on the desktop's standard controls.
#include <gtest/gtest.h>

#include "common/divirude.h"
#include "qvtest/desktop_test.h"
#include "win/user.h"

namespace {

using namespace win;

// Turns a block from the library into a string and frees it, so a test can compare and release in
// one step. The text "<null>" keeps a null result apart from an empty one.
std::string take(char* block) {
    if (!block) return "<null>";
    std::string s(block);
    QVCFREE(block);
    return s;
}

// Builds one parent window with three child controls, which the tests reach through the parent and
// an id: 10 is a single-selection list, 11 a list with multiple selection, 12 a drop-down combo
// box. Everything is created anew for each test, so no items or selections carry over.
class CommonControls : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "QVCDLG";
        RegisterClass(&wc);
        dlg_ =
            CreateWindow("QVCDLG", "Dialog", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
        list_ = CreateWindow("LISTBOX", "", WS_CHILD | LBS_NOTIFY, 0, 0, 100, 100, dlg_, 10, 0,
                             nullptr);
        multi_ = CreateWindow("LISTBOX", "", WS_CHILD | LBS_MULTIPLESEL, 0, 0, 100, 100, dlg_, 11,
                              0, nullptr);
        combo_ = CreateWindow("COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100, dlg_, 12,
                              0, nullptr);
        // A failed assertion in SetUp keeps the test body from running with null handles.
        ASSERT_TRUE(dlg_ && list_ && multi_ && combo_);
    }
    void TearDown() override {
        // The windows go first, since a class cannot be unregistered while a window of it exists.
        // Destroying the parent takes the three controls with it.
        DestroyWindow(dlg_);
        UnregisterClass("QVCDLG", 0);
        DesktopTest::TearDown();
    }
    HWND dlg_ = 0, list_ = 0, multi_ = 0, combo_ = 0;
};

TEST_F(CommonControls, FillJoinAndReadListItems) {
    EXPECT_EQ(QVCFILLLIST(dlg_, 10,
                          "ANN\xFE"
                          "BOB\xFE"
                          "CY",
                          '\xFE', 1),
              3);
    EXPECT_EQ(take(QVCJOINLISTITEMS(dlg_, 10, '\xFE', "")),
              "ANN\xFE"
              "BOB\xFE"
              "CY");
    // Flag 1 empties the list first; 0 adds to it.
    EXPECT_EQ(QVCFILLLIST(dlg_, 10, "DAN", '\xFE', 0), 1);
    // The list's own handle with id 0 reaches the same control as the parent with id 10.
    EXPECT_EQ(take(QVCJOINLISTITEMS(list_, 0, ',', "")), "ANN,BOB,CY,DAN");
    EXPECT_EQ(QVCFILLLIST(dlg_, 10, "X", '\xFE', 1), 1);
    EXPECT_EQ(take(QVCJOINLISTITEMS(dlg_, 10, ',', "")), "X");
    // An empty text adds no item, not one empty item, yet flag 1 still clears the "X" from before.
    EXPECT_EQ(QVCFILLLIST(dlg_, 10, "", '\xFE', 1), 0);
    EXPECT_EQ(take(QVCJOINLISTITEMS(dlg_, 10, ',', "")), "<null>");  // an empty list
    // An empty value is an item.
    EXPECT_EQ(QVCFILLLIST(dlg_, 10,
                          "a\xFE\xFE"
                          "c",
                          '\xFE', 1),
              3);
    // List positions count from 0, so 2 is the third item.
    char* item = nullptr;
    EXPECT_TRUE(QVCGETLISTITEMTEXT(dlg_, 10, 2, &item));
    EXPECT_EQ(take(item), "c");
    // Position -1 asks for the selected item. Nothing is selected yet, so the call fails and also
    // resets the pointer, which would otherwise still hold the address of the freed block.
    EXPECT_FALSE(QVCGETLISTITEMTEXT(dlg_, 10, -1, &item));  // no current item
    EXPECT_EQ(item, nullptr);
    EXPECT_FALSE(QVCGETLISTITEMTEXT(dlg_, 10, 7, &item));
    EXPECT_FALSE(QVCGETLISTITEMTEXT(dlg_, 99, 0, &item));  // no such control
}

TEST_F(CommonControls, FindAndSelectItems) {
    // Two items differ only in case, so the position shows which rule was used: flag 0 stops at
    // "beta" in 1, flag 1 passes it over for "Beta" in 2. The literal is split after \xFE because
    // a following b would be read as another hex digit.
    QVCFILLLIST(dlg_, 10,
                "Alpha\xFE"
                "beta\xFE"
                "Beta",
                '\xFE', 1);
    int index = 99;
    EXPECT_TRUE(QVCFINDLISTITEM(dlg_, 10, "BETA", 0, &index));  // without regard to case
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(QVCFINDLISTITEM(dlg_, 10, "Beta", 1, &index));  // exactly
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(QVCFINDLISTITEM(dlg_, 10, "Alp", 0, &index));  // whole items only
    // A failed search overwrites the earlier 2 with -1.
    EXPECT_EQ(index, -1);
    // Finding does not select: the list still has no current item until QVCSELECTLISTITEM is
    // called.
    EXPECT_EQ(SendMessage(list_, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_TRUE(QVCSELECTLISTITEM(dlg_, 10, "alpha", 0, &index));
    EXPECT_EQ(SendMessage(list_, LB_GETCURSEL, 0, 0), 0);
    char* item = nullptr;
    EXPECT_TRUE(QVCGETLISTITEMTEXT(dlg_, 10, -1, &item));
    EXPECT_EQ(take(item), "Alpha");

    EXPECT_EQ(QVCFILLCOMBO(dlg_, 12, "DOC\xFEIMAGE", '\xFE', 1), 2);
    EXPECT_TRUE(QVCSELECTCOMBOITEM(dlg_, 12, "IMAGE", 0, &index));
    EXPECT_EQ(index, 1);
    // Position -1 means the current item here too, and 0 reads an item that is not selected.
    EXPECT_TRUE(QVCGETCOMBOSELTEXT(dlg_, 12, -1, &item));
    EXPECT_EQ(take(item), "IMAGE");
    EXPECT_TRUE(QVCGETCOMBOSELTEXT(dlg_, 12, 0, &item));
    EXPECT_EQ(take(item), "DOC");
    EXPECT_FALSE(QVCFINDCOMBOITEM(dlg_, 12, "NONE", 0, &index));
}

TEST_F(CommonControls, DeleteSelectedItems) {
    QVCFILLLIST(dlg_, 10,
                "a\xFE"
                "b\xFE"
                "c",
                '\xFE', 1);
    SendMessage(list_, LB_SETCURSEL, 1, 0);
    QVCDELETESELITEMS(dlg_, 10, "");
    EXPECT_EQ(take(QVCJOINLISTITEMS(dlg_, 10, ',', "")), "a,c");
    QVCDELETESELITEMS(dlg_, 10, "");  // nothing selected now
    EXPECT_EQ(take(QVCJOINLISTITEMS(dlg_, 10, ',', "")), "a,c");

    QVCFILLLIST(dlg_, 11,
                "1\xFE"
                "2\xFE"
                "3\xFE"
                "4",
                '\xFE', 1);
    // Positions 0, 2 and 3 are selected, which are the items "1", "3" and "4". Two of them are
    // neighbours, so a deletion that let the later positions shift under it would leave the wrong
    // item behind.
    SendMessage(multi_, LB_SETSEL, TRUE, 0);
    SendMessage(multi_, LB_SETSEL, TRUE, 2);
    SendMessage(multi_, LB_SETSEL, TRUE, 3);
    QVCDELETESELITEMS(dlg_, 11, "");
    EXPECT_EQ(take(QVCJOINLISTITEMS(dlg_, 11, ',', "")), "2");
}

}  // namespace
