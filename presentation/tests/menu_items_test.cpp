// Menu items as objects of the engine: their properties and the menu methods.
#include "menu_items.h"

#include <gtest/gtest.h>

#include <string>

#include "control_methods.h"
#include "form_fixture.h"
#include "object_registry.h"
#include "property_request.h"
#include "qv/marks.h"
#include "win/menus.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

// Runs on a form with one File popup: Open is checked, Save is disabled and Exit is hidden. These
// fill table entries 2, 3 and 4 after File, and the tests' numbers depend on that layout.
class MenuItems : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        build_form({"W||WINDOW||0|0|300|200|W|1|1|0|0|W",
                    "W.MENU||MENU|W|P^0^W.FILE^&File|I^0^W.OPEN^&Open^0^1^0^0x0253^Opens|"
                    "I^0^W.SAVE^&Save^1|I^1^W.EXIT^E&xit^0^0^1"});
    }
    static std::string get(const std::string& item, const std::string& property) {
        return PM_OBJECTPROPERTY(item, property, "", PR_GET);
    }
    static std::string set(const std::string& item, const std::string& property,
                           const std::string& value) {
        return PM_OBJECTPROPERTY(item, property, value, PR_SET);
    }
    // The method is addressed to the form, not to the item. The item is named in the first
    // argument, and the MENU_ prefix is added here.
    std::string method(const std::string& name, const std::string& arguments) {
        return control_method(form, object_type_of(form), "MENU_" + name, with_marks(arguments));
    }
};

// Exit carries the mark that ends the popup but is hidden. Its mark must still count, or the popup
// would be left open at the end of the definition.
TEST_F(MenuItems, AHiddenLastItemStillEndsItsPopup) {
    // Built from the same definition every time: the popup holds Open and Save.
    const win::HMENU file = win::GetSubMenu(win::GetMenu(form), 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(win::GetMenuItemCount(file), 2);
}

// A set answers the value from before the change. For a read-only property such as TYPE or
// POSITION the new value is ignored, so before and after are equal. Accelerators accept
// hexadecimal but read back in decimal: 0x0253 is 595 and x254 is 596. The hidden Exit can still
// be enabled or disabled, but has no text or check to read.
TEST_F(MenuItems, PropertiesOfItems) {
    struct Case {
        const char* item;
        const char* property;
        const char* before;
        const char* value;
        const char* after;
    };
    const Case cases[] = {
        {"W.OPEN", "TYPE", "MENU", "x", "MENU"},
        {"W.OPEN", "PARENT", "W", "x", "W"},
        {"W.OPEN", "POSITION", "1", "5", "1"},
        {"W.OPEN", "POPUP", "FILE", "x", "FILE"},
        {"W.OPEN", "POPUP_LIMIT", "2", "9", "2"},
        {"W.FILE", "POPUP", "", "x", ""},
        {"W.OPEN", "CHECK", "1", "0", "0"},
        {"W.SAVE", "ENABLED", "0", "1", "1"},
        {"W.OPEN", "ENABLED", "1", "0", "0"},
        {"W.OPEN", "TEXT", "&Open", "O&pen", "O&pen"},
        {"W.OPEN", "HELPTEXT", "Opens", "Opens a file", "Opens a file"},
        {"W.OPEN", "ACCELERATOR", "595", "x254", "596"},
        {"W.FILE", "ACCELERATOR", "", "1", ""},
        {"W.EXIT", "ENABLED", "1", "0", "0"},
        {"W.EXIT", "TEXT", "", "x", ""},
        {"W.EXIT", "CHECK", "", "1", ""},
        {"W.OPEN", "NOSUCH", "", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.property + " " + c.value);
        EXPECT_EQ(get(c.item, c.property), c.before);
        EXPECT_EQ(set(c.item, c.property, c.value), c.before);
        EXPECT_EQ(get(c.item, c.property), c.after);
    }
    EXPECT_EQ(get("W.NOSUCH", "TYPE"), "");
    // Item names are matched with regard to case.
    EXPECT_EQ(get("W.open", "TYPE"), "");
}

TEST_F(MenuItems, StateKeepsTheCaptionAndVisibleShowsAHiddenItem) {
    // The state is a set of Windows menu flags, where 1 is grayed and 8 is checked. Setting 8
    // replaces the whole value, so Save is no longer grayed.
    EXPECT_EQ(set("W.SAVE", "STATE", "8"), "1");
    EXPECT_EQ(get("W.SAVE", "STATE"), "8");
    EXPECT_EQ(get("W.SAVE", "TEXT"), "&Save");
    EXPECT_EQ(get("W.EXIT", "VISIBLE"), "0");
    // The value is the one-based position to show the item at. Exit goes in at 2, which moves Save
    // from 2 to 3, and hiding Open later moves Exit to 1.
    EXPECT_EQ(set("W.EXIT", "VISIBLE", "2"), "0");
    EXPECT_EQ(get("W.EXIT", "VISIBLE"), "2");
    // Once shown, the item has its name as caption, not the E&xit of the definition.
    EXPECT_EQ(get("W.EXIT", "TEXT"), "EXIT");
    EXPECT_EQ(get("W.SAVE", "POSITION"), "3");
    EXPECT_EQ(set("W.OPEN", "VISIBLE", "0"), "1");
    EXPECT_EQ(get("W.OPEN", "VISIBLE"), "0");
    EXPECT_EQ(get("W.EXIT", "POSITION"), "1");
}

// The number after the item name is an offset from that item, not a position: Save at 2 with -1
// gives Open, and Open at 1 with 1 deletes Save at 2. Answers list name, one-based position,
// caption and state.
TEST_F(MenuItems, MenuMethodsDescribeDeleteAndInsert) {
    EXPECT_EQ(method("COUNT", "W.OPEN"), "2");
    EXPECT_EQ(method("BY_POS", "W.OPEN^0"), with_marks("W.OPEN^1^&Open^8"));
    EXPECT_EQ(method("BY_POS", "W.SAVE^-1"), with_marks("W.OPEN^1^&Open^8"));
    EXPECT_EQ(method("BY_POS", "W.OPEN^5"), "");
    EXPECT_EQ(method("BY_POS", "W.EXIT^0"), "");  // hidden
    EXPECT_EQ(method("DELETE", "W.OPEN^1"), with_marks("W.SAVE^2^&Save^1"));
    EXPECT_EQ(get("W.SAVE", "TYPE"), "");
    // The freed entry is taken by the next new item.
    EXPECT_EQ(method("INSERT", "W.OPEN^1^&New^0|W.NEW"), with_marks("W.NEW^2^&New^0"));
    EXPECT_EQ(get("W.NEW", "POSITION"), "2");
    // The table keeps the four entries it was built with. New took the one Save gave up, and the
    // hidden Exit still holds its own.
    EXPECT_EQ(method("INSERT", "W.OPEN^1^&More^0|W.MORE"), "");  // no free entry
    // A hidden item has no position, so offset 1 puts it first and pushes Open to 2. The empty
    // caption makes the name appear instead.
    EXPECT_EQ(method("SHOW", "W.EXIT^1^^0"), with_marks("W.EXIT^1^EXIT^0"));
    EXPECT_EQ(get("W.OPEN", "POSITION"), "2");
    EXPECT_EQ(method("HIDE", "W.EXIT^0"), with_marks("W.EXIT^1^EXIT^0"));
    EXPECT_EQ(get("W.EXIT", "VISIBLE"), "0");
    EXPECT_EQ(method("NOSUCH", "W.OPEN"), "");
    EXPECT_EQ(method("COUNT", "W.NOBODY"), "");
}

// Zero and negative numbers are added to the count, so with five items 0 gives 5 and -1 gives 4. A
// result outside 1 to 5 is answered as 0, as for 6 and -5.
TEST(MenuIndex, PositionsFromTheEnd) {
    EXPECT_EQ(PM_MENUINDEX(-1, 5), 4);
    EXPECT_EQ(PM_MENUINDEX(0, 5), 5);
    EXPECT_EQ(PM_MENUINDEX(6, 5), 0);
    EXPECT_EQ(PM_MENUINDEX(-5, 5), 0);
    EXPECT_EQ(PM_MENUINDEX(2, 5), 2);
}

}  // namespace
}  // namespace quorvue::testing
