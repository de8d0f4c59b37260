/*
 * Checks the menu functions by calling them directly: loading a template, changing items, choosing
 * a command, translating accelerators and fetching the system menu. Choices come from
 * menus::choose or from an answer set up with qvtest::when_menu, not from simulated keys and
 * clicks. The fixture's window owns a menu built from the template, and its procedure logs menu
 * messages as strings in a shared list. Tests that make several choices clear that list between
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "qvtest/menu_script.h"
#include "qvtest/test_window.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/resources.h"
#include "win/user.h"

using namespace win;

namespace {

std::vector<std::string> seen;

LRESULT menu_owner(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_INITMENU:
            seen.push_back("initmenu");
            return 0;
        case WM_INITMENUPOPUP:
            seen.push_back("initpopup " + std::to_string(LOWORD(l)));
            return 0;
        case WM_MENUSELECT:
            // Logs the item and the low word of lParam, which holds the flags. Item 0 with flags
            // 65535 is the message sent when the menu closes.
            seen.push_back("select " + std::to_string(w) + " " + std::to_string(LOWORD(l)));
            return 0;
        case WM_COMMAND:
            // The high word tells the source: 0 for a menu choice and 1 for an accelerator.
            seen.push_back("command " + std::to_string(w) + " " + std::to_string(HIWORD(l)));
            return 0;
        default:
            return DefWindowProc(h, m, w, l);
    }
}

// MF_POPUP begins a level and a null text without a separator flag ends it. This gives a bar of
// three items, with Recent nested inside Edit.
const menus::TemplateItem kBar[] = {
    {"&File", 0, MF_POPUP},
    {"&New", 100},
    {"&Open...", 101},
    {nullptr, 0, MF_SEPARATOR},
    {"E&xit", 102},
    {nullptr, 0},
    {"&Edit", 0, MF_POPUP},
    {"&Undo\tCtrl+Z", 200, MF_GRAYED},
    {"&Recent", 0, MF_POPUP},
    {"One", 210},
    {"Two", 211},
    {nullptr, 0},
    {nullptr, 0},
    {"&Help", 300},
};

}  // namespace

class Menus : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = menu_owner;
        wc.lpszClassName = "MenuOwner";
        RegisterClass(&wc);
        bytes = menus::menu_template_bytes(kBar);
        hwnd = CreateWindow("MenuOwner", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                            0, LoadMenuIndirect(bytes.data()), 0, nullptr);
    }
    void TearDown() override {
        DestroyWindow(hwnd);  // and its menu with it
        qvtest::DesktopTest::TearDown();
    }
    std::vector<BYTE> bytes;
    HWND hwnd = 0;
};

TEST_F(Menus, TemplatesLoadIntoTheirLevels) {
    const HMENU bar = GetMenu(hwnd);
    ASSERT_NE(bar, 0);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    const HMENU file = GetSubMenu(bar, 0);
    // The separator counts as an item, so Exit is at position 3.
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 1), 101u);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
    // An item that opens a pop-up has no command id, and -1 says so.
    EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1));
    EXPECT_EQ(GetMenuItemID(bar, 2), 300u);
    const HMENU edit = GetSubMenu(bar, 1);
    // For a pop-up the high byte holds the number of items and the low byte the flags.
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION),
              UINT((2 << 8) | MF_POPUP));                        // a pop-up of two items
    EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND), MF_GRAYED);  // found inside pop-ups
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(edit, 1)), 2);
    char buf[32] = {};
    // The text comes back as stored, with the ampersand and the tab: 5 for "&Undo", 1 for the tab
    // and 6 for "Ctrl+Z" make 12.
    EXPECT_EQ(GetMenuString(bar, 200, buf, sizeof buf, MF_BYCOMMAND), 12);
    EXPECT_STREQ(buf, "&Undo\tCtrl+Z");
    // A missing item must give -1, because 0 is the valid state of a plain enabled item.
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(LoadMenuIndirect(nullptr), 0);
}

TEST_F(Menus, ItemsChangeByPositionAndCommand) {
    const HMENU m = CreatePopupMenu();
    // Each step changes the menu left by the one before and lists all the items expected
    // afterwards, so the steps cannot be reordered on their own.
    struct Step {
        const char* what;
        std::function<BOOL()> run;
        std::vector<std::string> items;
    };
    auto texts = [m] {
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(m); ++i) {
            char buf[32] = {};
            GetMenuString(m, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
            out.push_back(std::string(buf) + "=" + std::to_string(GetMenuItemID(m, i)));
        }
        return out;
    };
    const Step steps[] = {
        {"append",
         [m] { return AppendMenu(m, MF_STRING, 1, "a") && AppendMenu(m, MF_STRING, 3, "c"); },
         {"a=1", "c=3"}},
        {"insert before a command",
         [m] { return InsertMenu(m, 3, MF_BYCOMMAND, 2, "b"); },
         {"a=1", "b=2", "c=3"}},
        {"insert at a position",
         [m] { return InsertMenu(m, 0, MF_BYPOSITION, 9, "z"); },
         {"z=9", "a=1", "b=2", "c=3"}},
        {"modify",
         [m] { return ModifyMenu(m, 9, MF_BYCOMMAND, 8, "y"); },
         {"y=8", "a=1", "b=2", "c=3"}},
        {"delete by command",
         [m] { return DeleteMenu(m, 2, MF_BYCOMMAND); },
         {"y=8", "a=1", "c=3"}},
        {"remove by position", [m] { return RemoveMenu(m, 0, MF_BYPOSITION); }, {"a=1", "c=3"}},
        {"no such item",
         [m] {
             // Both calls have to fail: no item has command 77, and position 5 is past the end of
             // a menu of two items. The unchanged list shows that neither had an effect.
             return !DeleteMenu(m, 77, MF_BYCOMMAND) && !ModifyMenu(m, 5, MF_BYPOSITION, 1, "x");
         },
         {"a=1", "c=3"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(s.run());
        EXPECT_EQ(texts(), s.items);
    }
    // The return value is the state before the call, so graying reports enabled and enabling again
    // reports grayed. A command that does not exist gives -1.
    EXPECT_EQ(EnableMenuItem(m, 1, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m, 1, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(m, 3, MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(m, 3, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(m, 44, MF_GRAYED), UINT(-1));
    // A pop-up deleted goes with its menu; one removed stays.
    const HMENU sub = CreatePopupMenu();
    // The menu holds a and c at this point, so the pop-up lands at position 2.
    AppendMenu(m, MF_POPUP, sub, "sub");
    EXPECT_TRUE(RemoveMenu(m, 2, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    AppendMenu(m, MF_POPUP, sub, "sub");
    EXPECT_TRUE(DeleteMenu(m, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_TRUE(DestroyMenu(m));
    // The handle is no longer valid after the first call, so destroying it again must fail.
    EXPECT_FALSE(DestroyMenu(m));
}

TEST_F(Menus, ChoosingFromTheBarSendsTheMessagesInOrder) {
    // Path entries leave out the ampersand, and for Undo also the shortcut text after the tab.
    const std::vector<std::string> path = {"File", "Open..."};
    EXPECT_TRUE(menus::choose(hwnd, path));
    const HMENU bar = GetMenu(hwnd);
    const std::vector<std::string> expected = {
        "initmenu",
        "select " + std::to_string(GetSubMenu(bar, 0)) + " " + std::to_string(MF_POPUP),
        "initpopup 0",
        "select 101 0",
        "select 0 65535",
        "command 101 0",
    };
    EXPECT_EQ(seen, expected);
    // A grayed command is not sent.
    seen.clear();
    const std::vector<std::string> grayed = {"Edit", "Undo"};
    EXPECT_FALSE(menus::choose(hwnd, grayed));
    // The last message is the closing selection, so no command came after it.
    EXPECT_NE(seen.back().rfind("select 0", 0), std::string::npos);
}

TEST_F(Menus, TrackPopupMenuAsksThePerson) {
    const HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 11, "&Cut");
    AppendMenu(popup, MF_STRING, 12, "&Paste");
    // The answer has to be set up first, because TrackPopupMenu returns only after the menu has
    // closed.
    qvtest::when_menu("Paste");
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 10, 10, 0, hwnd, nullptr));
    EXPECT_EQ(seen.front(), "initpopup 0");
    EXPECT_EQ(seen.back(), "command 12 0");
    seen.clear();
    qvtest::when_menu("");  // closed without a choice
    // The call returns true even when nothing is chosen. Only the missing command in the log shows
    // the difference.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 10, 10, 0, hwnd, nullptr));
    EXPECT_EQ(seen.back(), "select 0 65535");
    // This pop-up belongs to no window, so nothing else would destroy it.
    DestroyMenu(popup);
}

TEST_F(Menus, AcceleratorsSendCommandsUnlessTheItemIsGrayed) {
    const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'O', 101},
                           {FVIRTKEY, VK_F1, 300},
                           {FVIRTKEY | FCONTROL, 'Z', 200},
                           {0, 'x', 102}};
    const std::vector<BYTE> res = menus::accelerator_bytes(table);
    // Four entries of five bytes each. The last one starts at byte 15, and the 0x80 bit in its
    // flags marks the end of the table.
    ASSERT_EQ(res.size(), 20u);
    EXPECT_EQ(res[15] & 0x80, 0x80);
    // Static storage keeps the bytes alive for as long as the resource is registered.
    static std::vector<BYTE> keep;
    keep = res;
    resources::register_resource(7, RT_ACCELERATOR, "KEYS", keep);
    // Registered as "KEYS" but found as "keys", so case does not matter. A second load gives the
    // same handle.
    const HACCEL acc = LoadAccelerators(7, "keys");
    ASSERT_NE(acc, 0);
    EXPECT_EQ(LoadAccelerators(7, "KEYS"), acc);
    struct Case {
        UINT message;
        WPARAM key;
        bool ctrl;
        int handled;
        std::string command;
    };
    // Ctrl+Z is reported as handled although no command follows: the key is used up, but its item
    // is grayed. The 'x' entry has no FVIRTKEY flag and so matches a WM_CHAR message.
    const Case cases[] = {
        {WM_KEYDOWN, 'O', true, 1, "command 101 1"},    {WM_KEYDOWN, 'O', false, 0, ""},
        {WM_KEYDOWN, VK_F1, false, 1, "command 300 1"}, {WM_KEYDOWN, 'Z', true, 1, ""},  // grayed
        {WM_CHAR, 'x', false, 1, "command 102 1"},      {WM_KEYUP, VK_F1, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        seen.clear();
        // Ctrl is read from the keyboard state and not from the message, so it is set for the call
        // and released afterwards.
        keyboard::set_key_down(VK_CONTROL, c.ctrl);
        MSG m{hwnd, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(TranslateAccelerator(hwnd, acc, &m), c.handled);
        keyboard::set_key_down(VK_CONTROL, false);
        // Other messages may have been logged without a command, so a last entry that is not a
        // command counts as an empty string.
        EXPECT_EQ(
            seen.empty() || seen.back().rfind("command", 0) != 0 ? std::string() : seen.back(),
            c.command);
    }
    resources::unregister(7);
}

TEST_F(Menus, TheSystemMenuIsTheWindowsOwnCopy) {
    const HMENU sys = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(sys, 0);
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), sys);
    EXPECT_EQ(GetMenuItemID(sys, 0), UINT(SC_RESTORE));
    // Close is the seventh item, since the separator before it takes position 5.
    EXPECT_EQ(GetMenuItemID(sys, 6), UINT(SC_CLOSE));
    // Asking for a reset destroys the window's copy and returns 0, so the old handle stops being a
    // menu.
    EXPECT_EQ(GetSystemMenu(hwnd, TRUE), 0);
    EXPECT_FALSE(IsMenu(sys));
    GetSystemMenu(hwnd, FALSE);  // destroyed with the window
}
