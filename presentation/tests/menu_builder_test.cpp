/*
 * Builds forms from marked definition text and checks what comes of their menu parts: the menu
 * bar, the table of entries kept beside it, and the events and help texts that follow menu
 * messages. An item's command id is its one-based entry number in the table, while its position is
 * its place inside one menu, so the two must not be mixed up. Messages go straight to the form and
 * the queue is drained before results are read. The fixture's RUN_EVENT native collects event
 * arguments in one vector that a test shares across its steps, so a count is meaningful only from
 * an empty vector.
 */
#include "menu_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object_registry.h"
#include "request_fixture.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/menus.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

class Menus : public RequestTest {
  protected:
    void SetUp() override {
        RequestTest::SetUp();
        // Records the arguments of an event instead of running a handler, and gives back the
        // single result 1. The lambda captures this, so it must not be called once the fixture is
        // gone.
        eng().register_native("RUN_EVENT", [this](engine::NativeCall& call) {
            delivered.push_back(call.args);
            call.results = {"1"};
        });
    }
    // "|" for VALUE_MARK, "^" for SUBVALUE_MARK, "#" for FIELD_MARK.
    static std::string marked(const std::string& text) {
        std::string out;
        // The replacement is unconditional, so a caption or name in a definition cannot contain a
        // literal bar, caret or hash.
        for (char c : text) out += c == '|' ? '\xFD' : c == '^' ? '\xFC' : c == '#' ? '\xFE' : c;
        return out;
    }
    std::vector<std::vector<std::string>> delivered;
};

// Entry numbers follow the definition: File 1, Open 2, Exit 3, Help 4, Secret 5. The separator S
// gets no entry, and the hidden Secret gets an entry but no visible item.
TEST_F(Menus, AMenuBarAndItsTableComeFromTheDefinition) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        marked("F||WINDOW||0|0|300|200|F|1|1|0|0|F||||||||RP#"
               "F.MENU||MENU|F|P^0^F.FILE^&File|I^0^F.OPEN^&Open^0^1^0^0x0253^Opens^ON_OPEN|S|"
               "I^1^EXIT^E&xit|I^0^HELP^&Help^0^0^0^0^^^16|I^0^SECRET^Secret^0^0^1"),
        0);
    ASSERT_NE(form, 0);
    const win::HMENU menu = win::GetMenu(form);
    ASSERT_NE(menu, 0);
    // File, Help, and the grayed "?" that closes a top level the definition left open.
    EXPECT_EQ(win::GetMenuItemCount(menu), 3);
    const win::HMENU file = win::GetSubMenu(menu, 0);
    ASSERT_NE(file, 0);
    // Open, the separator and Exit. The separator takes a place here although the table has no
    // entry for it.
    EXPECT_EQ(win::GetMenuItemCount(file), 3);
    EXPECT_EQ(win::GetMenuItemID(file, 0), 2u);
    EXPECT_EQ(win::GetMenuState(file, 2, win::MF_BYCOMMAND) & win::MF_CHECKED, win::MF_CHECKED);

    const win::HGLOBAL table = menu_table_of(form);
    ASSERT_NE(table, 0);
    EXPECT_EQ(menu_item_count(table), 5);
    EXPECT_EQ(menu_owner(table), form);
    struct Expected {
        const char* name;
        // The position is zero-based within the item's own menu. The popup is the one-based entry
        // number of the popup that holds the item, with 0 for the top level. Exit is therefore at
        // 2, after Open and the separator, inside popup 1.
        win::WORD position, popup, flags;
        win::HMENU menu;
    };
    const Expected expected[] = {{"FILE", 0, 0, MIS_POPUP, menu},
                                 {"OPEN", 0, 1, 0, file},
                                 {"EXIT", 2, 1, 0, file},
                                 {"HELP", 1, 0, MIS_NOEVENTS, menu},
                                 {"SECRET", 2, 0, 0, menu}};
    // Entries are read from 1 while the expected array starts at 0, hence the n - 1 below.
    for (win::WORD n = 1; n <= 5; ++n) {
        MenuEntry entry;
        ASSERT_TRUE(read_menu_entry(table, n, entry));
        const Expected& e = expected[n - 1];
        EXPECT_EQ(entry.name, e.name);
        EXPECT_EQ(entry.position, e.position) << e.name;
        EXPECT_EQ(entry.popup, e.popup) << e.name;
        EXPECT_EQ(entry.flags, e.flags) << e.name;
        EXPECT_EQ(entry.menu, e.menu) << e.name;
    }
    // Names lose the owner's prefix in the table, so F.OPEN is stored as OPEN. The help text,
    // accelerator and handler come from the later fields of the same definition.
    MenuEntry open;
    read_menu_entry(table, 2, open);
    EXPECT_EQ(open.statusText, "Opens");
    EXPECT_EQ(open.accelerator, 0x0253);
    char handler[32] = {};
    // The entry holds the handler's name as an atom, so it has to be turned back into text before
    // it can be compared.
    win::GetAtomName(open.handler, handler, sizeof handler);
    EXPECT_STREQ(handler, "ON_OPEN");

    // Choosing Open raises MENU on the item; Help takes no events.
    win::SendMessage(form, win::WM_COMMAND, 2, 0);
    win::SendMessage(form, win::WM_COMMAND, 4, 0);
    win::MSG msg;
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
    // Two commands were sent but one event is expected, because Help carries MIS_NOEVENTS.
    ASSERT_EQ(delivered.size(), 1u);
    // RP is the value at the end of the window's definition. The item is named in full again, with
    // its owner's prefix, and the handler is appended to the event name after an asterisk.
    EXPECT_EQ(delivered[0], (std::vector<std::string>{"RP", "F.OPEN", "MENU", "MENU*ON_OPEN"}));
    win::DestroyWindow(form);
}

// The View popup is entry 1, so the ids 2 to 5 are A, B, C and D. A, B and C form one group in
// which a new choice clears the old one, while D toggles by itself.
TEST_F(Menus, CheckItemsToggleAloneAndCheckOneOfTheirGroup) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        marked("F||WINDOW||0|0|300|200|F|1|1|0|0|F||||||||RP#"
               "F.NAME||EDITFIELD|F|10|10|100|20||1|1|0|0|F|||||||LOSTFOCUS#"
               "F.MENU||MENU|F|P^1^F.VIEW^&View|I^0^F.A^A^0^0^0^0^^^3|I^0^F.B^B^0^0^0^0^^^1|"
               "I^0^F.C^C^0^0^0^0^^^5|I^1^F.D^D^0^0^0^0^^^33"),
        0);
    ASSERT_NE(form, 0);
    const win::HMENU menu = win::GetMenu(form);
    // Gives one mark per item in the order A, B, C, D, so "-x--" means that B alone is checked.
    auto checks = [&] {
        std::string marks;
        for (win::UINT id = 2; id <= 5; ++id)
            marks += (win::GetMenuState(menu, id, win::MF_BYCOMMAND) & win::MF_CHECKED) ? 'x' : '-';
        return marks;
    };
    // Sends the command and then empties the queue, so that posted work is finished before the
    // marks or events are looked at.
    auto choose = [&](win::WPARAM id) {
        win::SendMessage(form, win::WM_COMMAND, id, 0);
        win::MSG msg;
        while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
    };
    choose(3);
    EXPECT_EQ(checks(), "-x--");
    choose(2);
    EXPECT_EQ(checks(), "x---");
    // D's walk back finds the group's start, but no end follows: it is alone.
    win::SetFocus(find_object("F.NAME"));
    // The earlier choices have already left records, so they are dropped here to make the count
    // below cover D alone.
    delivered.clear();
    choose(5);
    EXPECT_EQ(checks(), "x--x");
    // The focused control was told first that the item took the focus.
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0],
              (std::vector<std::string>{"RP", "F.NAME", "EDITFIELD", "LOSTFOCUS", "2", "F.D"}));
    // A second choice of D takes its check away again and leaves A's check as it was.
    choose(5);
    EXPECT_EQ(checks(), "x---");
    win::DestroyWindow(form);
}

TEST_F(Menus, TheStatusControlShowsItemHelpWhileTheMenuIsOpen) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(
        marked("F||WINDOW||0|0|300|200|F|1|1#F.S||STATUS|F|0|150|300|20|Ready|1|1#"
               "F.MENU||MENU|F|P^1^F.FILE^&File^0^0^0^0^Files|I^0^F.OPEN^&Open^0^0^0^0^Opens|S|"
               "I^1^F.EXIT^E&xit"),
        0);
    ASSERT_NE(form, 0);
    const win::HWND status = find_object("F.S");
    const win::HMENU bar = win::GetMenu(form);
    const win::HMENU file = win::GetSubMenu(bar, 0);
    auto text = [&] {
        char t[64] = {};
        win::GetWindowText(status, t, sizeof t);
        return std::string(t);
    };
    win::SendMessage(status, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>("Ready"));
    // In WM_MENUSELECT a popup is identified by its menu handle and an ordinary item by its
    // command id. The MF_POPUP flag tells which of the two the first parameter holds.
    win::SendMessage(form, win::WM_MENUSELECT, file, win::MAKELPARAM(win::MF_POPUP, bar));
    EXPECT_EQ(text(), "Files");
    win::SendMessage(form, win::WM_MENUSELECT, 2, win::MAKELPARAM(0, file));
    EXPECT_EQ(text(), "Opens");
    // A separator has no help text, so the control goes blank rather than keeping the text of the
    // item selected before.
    win::SendMessage(form, win::WM_MENUSELECT, 0, win::MAKELPARAM(win::MF_SEPARATOR, file));
    EXPECT_EQ(text(), "");
    // Flags of 0xFFFF with a menu handle of 0 are how Windows reports that the menu has closed,
    // and the text from before the menu opened comes back.
    win::SendMessage(form, win::WM_MENUSELECT, 0, win::MAKELPARAM(0xFFFF, 0));
    EXPECT_EQ(text(), "Ready");
    win::DestroyWindow(form);
}

// The menu and its table are kept in the window properties FMNU and MTBL instead of on a menu bar.
// The second menu names an owner that is not among the definitions, and the form must still be
// created.
TEST_F(Menus, AFloatingMenuGoesToTheOwnersProperties) {
    const win::HWND form =
        PM_CREATEFROMDEFINITIONS(marked("F||WINDOW||0|0|300|200|F|1|1#"
                                        "F.POP|FLOATING|MENU|F|I^0^CUT^Cu&t|I^1^PASTE^&Paste#"
                                        "F.NONE|FLOATING|MENU|NOBODY|I^0^X^X"),
                                 0);
    ASSERT_NE(form, 0);
    EXPECT_EQ(win::GetMenu(form), 0);
    ASSERT_NE(win::GetProp(form, "FMNU"), 0);
    EXPECT_EQ(win::GetMenuItemCount(win::GetProp(form, "FMNU")), 2);
    EXPECT_EQ(menu_item_count(win::GetProp(form, "MTBL")), 2);
    win::DestroyWindow(form);
}

// With no menu table there is no entry to look up, so the command ends in a message on the system
// monitor.
TEST_F(Menus, AMenuCommandWithoutTableSaysSo) {
    const win::HWND form = PM_CREATEFROMDEFINITIONS(marked("F||WINDOW||0|0|300|200|F|1|1"), 0);
    ASSERT_NE(form, 0);
    win::SendMessage(form, win::WM_COMMAND, 1, 0);
    EXPECT_EQ(monitor_output(), "\r\n?menu?");
    win::DestroyWindow(form);
}

}  // namespace
}  // namespace quorvue::testing
