// MDI frames built by the engine: children made through the frame's MDI
// client, the frame's menu bar following the active child, items shared with
// the frame, the MDI keys of the main loop, and closing.
#include "mdi_windows.h"

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "menu_builder.h"
#include "object_registry.h"
#include "property_request.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/messages.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

class MdiWindows : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // The frame: a File menu with a shared, checked Wrap item, a Window
        // list, and its MDI client.
        build_form({"FR||WINDOW||0|0|500|400|Frame|1|1|0|256|FR",
                    "FR.MENU||MENU|FR|P^0^FR.FILE^&File|I^0^FR.WRAP^&Wrap^0^1^0^0^^^128|"
                    "P^0^FR.WIN^&Window",
                    "FR.CLIENT||MDICLIENT|FR|0|0|0|0||1|1|0|0|FR"});
        client = find_object("FR.CLIENT");
    }
    // Starts a document window; with a menu bar that has its own Wrap item.
    win::HWND start(const char* name, bool menu) {
        const std::string n(name);
        const std::string window =
            n + "||WINDOW|FR|10|10|200|150|" + n + "|1|1|1073741824|256|" + n;
        const std::string bar = n + ".MENU||MENU|" + n + "|P^0^" + n + ".FILE^&Document|I^0^" + n +
                                ".SAVE^&Save^0^0^0^0^^ON_SAVE|I^0^" + n +
                                ".WRAP^Wrap^0^0^0^0^^^128";
        const win::HWND w = PM_CREATEFROMDEFINITIONS(
            menu ? definitions({window.c_str(), bar.c_str()}) : definitions({window.c_str()}), 0);
        pump();
        return w;
    }
    static win::HMENU bar_of(win::HWND w) { return win::GetWindowWord(w, kWordMenu); }
    win::HWND active() const {
        return win::LOWORD(win::SendMessage(client, win::WM_MDIGETACTIVE, 0, 0));
    }
    win::HWND client = 0;
};

TEST_F(MdiWindows, ChildrenComeFromTheClientAndTheFrameShowsTheActiveChildsMenu) {
    ASSERT_NE(client, 0);
    EXPECT_EQ(win::GetWindowWord(form, kWordMdiClient), client);
    EXPECT_EQ(win::GetMenu(form), bar_of(form));

    const win::HWND one = start("DOC*1", true);
    ASSERT_NE(one, 0);
    EXPECT_EQ(win::GetParent(one), client);
    EXPECT_EQ(win::GetWindowWord(one, kWordMdiClient), client);
    EXPECT_TRUE(win::IsWindowVisible(one));
    EXPECT_EQ(active(), one);
    ASSERT_NE(bar_of(one), 0);
    EXPECT_EQ(win::GetMenu(form), bar_of(one));
    // The shared item took the frame's state and caption.
    char caption[32] = {};
    const win::HGLOBAL table = win::GetWindowWord(one, kWordMenuTable);
    MenuEntry wrap;
    ASSERT_TRUE(read_menu_entry(table, 3, wrap));
    EXPECT_EQ(wrap.name, "WRAP");
    EXPECT_NE(win::GetMenuState(bar_of(one), 3, win::MF_BYCOMMAND) & win::MF_CHECKED, 0u);
    win::GetMenuString(bar_of(one), 3, caption, sizeof caption, win::MF_BYCOMMAND);
    EXPECT_STREQ(caption, "&Wrap");

    // A second instance shares the first one's menu bar.
    const win::HWND two = start("DOC*2", true);
    ASSERT_NE(two, 0);
    EXPECT_EQ(bar_of(two), bar_of(one));
    EXPECT_EQ(win::GetWindowWord(two, kWordMenuTable), table);

    // A command of the menu bar the frame shows is the active child's item;
    // the Window list's entries activate children.
    delivered.clear();
    win::SendMessage(form, win::WM_COMMAND, 2, 0);
    pump();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][1], "DOC*2.SAVE");
    win::SendMessage(form, win::WM_COMMAND, kFirstMdiChildId, 0);
    EXPECT_EQ(active(), one);

    // A child without a menu shows the frame's own.
    const win::HWND note = start("NOTE", false);
    ASSERT_NE(note, 0);
    EXPECT_EQ(active(), note);
    EXPECT_EQ(win::GetMenu(form), bar_of(form));
    win::SendMessage(client, win::WM_MDIACTIVATE, one, 0);
    EXPECT_EQ(win::GetMenu(form), bar_of(one));

    // Ctrl+F6 in the main loop moves to the next child.
    win::keyboard::set_key_down(win::VK_CONTROL, true);
    win::MSG key{one, win::WM_KEYDOWN, win::VK_F6, 0, 0, {0, 0}};
    EXPECT_TRUE(PM_FILTERMESSAGE(&key));
    win::keyboard::set_key_down(win::VK_CONTROL, false);
    EXPECT_NE(active(), one);
    win::MSG plain{one, win::WM_KEYDOWN, win::VK_F6, 0, 0, {0, 0}};
    EXPECT_FALSE(PM_FILTERMESSAGE(&plain));

    // The twin keeps the shared menu when one instance goes; when the last
    // child showing it goes, the frame gets its own menu back.
    win::SendMessage(client, win::WM_MDIACTIVATE, two, 0);
    win::SendMessage(one, win::WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(win::IsWindow(one));
    EXPECT_TRUE(win::IsMenu(bar_of(two)));
    EXPECT_EQ(win::GetMenu(form), bar_of(two));
    win::SendMessage(note, win::WM_CLOSE, 0, 0);
    win::SendMessage(two, win::WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(win::IsWindow(two));
    EXPECT_EQ(win::GetMenu(form), bar_of(form));
}

TEST_F(MdiWindows, ClosingTheFrameClosesItsChildrenFirst) {
    const win::HWND one = start("DOC*1", true);
    const win::HWND two = start("DOC*2", false);
    ASSERT_TRUE(one && two);
    win::SendMessage(form, win::WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(win::IsWindow(one));
    EXPECT_FALSE(win::IsWindow(two));
    EXPECT_FALSE(win::IsWindow(form));
    EXPECT_EQ(find_object("DOC*1"), 0);
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

TEST_F(MdiWindows, MenuPositionsLeaveOutAMaximisedChildsSystemMenu) {
    const win::HWND note = start("NOTE", false);
    ASSERT_NE(note, 0);
    win::SendMessage(client, win::WM_MDIMAXIMIZE, note, 0);
    const win::HMENU bar = bar_of(form);
    ASSERT_EQ(win::GetMenu(form), bar);
    ASSERT_EQ(win::GetMenuItemCount(bar), 3);  // the child's system menu, File, Window
    EXPECT_EQ(PM_OBJECTPROPERTY("FR.FILE", "POSITION", "", PR_GET), "1");
    EXPECT_EQ(PM_OBJECTPROPERTY("FR.WIN", "POSITION", "", PR_GET), "2");
    // A popup renamed by position renames the popup, not the system menu.
    EXPECT_EQ(PM_OBJECTPROPERTY("FR.FILE", "TEXT", "&Files", PR_SET), "&File");
    char caption[16] = {};
    win::GetMenuString(bar, 1, caption, sizeof caption, win::MF_BYPOSITION);
    EXPECT_STREQ(caption, "&Files");
    EXPECT_EQ(PM_OBJECTPROPERTY("FR.FILE", "POSITION", "", PR_GET), "1");
    win::SendMessage(client, win::WM_MDIRESTORE, note, 0);
    EXPECT_EQ(win::GetMenuItemCount(bar), 2);
    EXPECT_EQ(PM_OBJECTPROPERTY("FR.FILE", "POSITION", "", PR_GET), "1");
}

}  // namespace
}  // namespace quorvue::testing
