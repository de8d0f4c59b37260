// Item operations on list and combo boxes, as the control methods use them.
#include "list_items.h"

#include <gtest/gtest.h>

#include <string>

#include "qvtest/desktop_test.h"
#include "win/controls.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/window.h"

namespace quorvue::testing {
namespace {

// A negative index counts back from the end as count + 1 + index: -1 of 5 is 5 and -5 is 1. What
// falls outside 1 to count gives 0, so an empty list has no valid index.
TEST(ListIndex, CountsFromTheEndAndAnswersZeroOutOfRange) {
    const struct {
        long index, count;
        win::WORD expected;
    } cases[] = {{-1, 5, 5}, {-5, 5, 1}, {-6, 5, 0}, {6, 5, 0}, {0, 5, 0}, {3, 5, 3}, {1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PM_LISTINDEX(c.index, c.count), c.expected) << c.index << " of " << c.count;
}

// The same operations serve both kinds of box because the caller passes the message numbers; each
// test gets one empty list and one empty combo box.
class ListItems : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        list = win::CreateWindow("ListBox", "", win::WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
        combo = win::CreateWindow("ComboBox", "", win::WS_VISIBLE | win::CBS_DROPDOWNLIST, 0, 0,
                                  100, 100, 0, 0, 0, nullptr);
        ASSERT_NE(list, 0);
        ASSERT_NE(combo, 0);
    }
    void TearDown() override {
        win::DestroyWindow(list);
        win::DestroyWindow(combo);
        qvtest::DesktopTest::TearDown();
    }
    // Takes over the block: the text is copied out before the block is freed, and a null block
    // shows as a marker that differs from an empty text.
    std::string take(win::HGLOBAL block) {
        if (!block) return "<none>";
        std::string text = win::block_text(block);
        win::GlobalFree(block);
        return text;
    }
    // Item 0 asks for the whole list, joined by \xFE.
    std::string all(win::HWND hwnd, bool isCombo) {
        return isCombo ? take(PM_GETITEMTEXT(hwnd, win::CB_GETCOUNT, win::CB_GETLBTEXTLEN,
                                             win::CB_GETLBTEXT, win::CB_ERR, 0))
                       : take(PM_GETITEMTEXT(hwnd, win::LB_GETCOUNT, win::LB_GETTEXTLEN,
                                             win::LB_GETTEXT, win::LB_ERR, 0));
    }
    win::HWND list = 0, combo = 0;
};

// The answer is the position of the last item inserted, not the count: b and c inserted at 2 land
// on 2 and 3, so the answer is 3 while the list holds four. Position 5 appends to those four.
// Position 7 lies beyond the end of five items, so nothing is inserted and the answer is 0.
TEST_F(ListItems, InsertReadAndDeleteInListAndComboBoxes) {
    EXPECT_EQ(PM_INSERTITEMS(list, win::LB_GETCOUNT, win::LB_INSERTSTRING,
                             "a\xFE"
                             "d",
                             1),
              "2");
    EXPECT_EQ(PM_INSERTITEMS(list, win::LB_GETCOUNT, win::LB_INSERTSTRING,
                             "b\xFE"
                             "c",
                             2),
              "3");
    EXPECT_EQ(PM_INSERTITEMS(list, win::LB_GETCOUNT, win::LB_INSERTSTRING, "e", 5), "5");
    EXPECT_EQ(PM_INSERTITEMS(list, win::LB_GETCOUNT, win::LB_INSERTSTRING, "x", 7), "0");
    EXPECT_EQ(all(list, false),
              "a\xFE"
              "b\xFE"
              "c\xFE"
              "d\xFE"
              "e");
    EXPECT_EQ(take(PM_GETITEMTEXT(list, win::LB_GETCOUNT, win::LB_GETTEXTLEN, win::LB_GETTEXT,
                                  win::LB_ERR, 3)),
              "c");
    EXPECT_EQ(take(PM_GETITEMTEXT(list, win::LB_GETCOUNT, win::LB_GETTEXTLEN, win::LB_GETTEXT,
                                  win::LB_ERR, 6)),
              "<none>");
    // Deleting 2 removes b; deleting 9 is out of range and leaves the list as it is.
    PM_DELETEITEM(list, win::LB_GETCOUNT, win::LB_DELETESTRING, 2);
    PM_DELETEITEM(list, win::LB_GETCOUNT, win::LB_DELETESTRING, 9);
    EXPECT_EQ(all(list, false),
              "a\xFE"
              "c\xFE"
              "d\xFE"
              "e");

    EXPECT_EQ(PM_INSERTITEMS(combo, win::CB_GETCOUNT, win::CB_INSERTSTRING, "one\xFEtwo", 1), "2");
    PM_DELETEITEM(combo, win::CB_GETCOUNT, win::CB_DELETESTRING, 1);
    EXPECT_EQ(all(combo, true), "two");
}

}  // namespace
}  // namespace quorvue::testing
