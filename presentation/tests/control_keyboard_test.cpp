// The keyboard of engine-built forms as a person uses it: the tab ring,
// Enter and Esc, accelerators and mnemonics typed in controls, fields that
// skip on when full, and characters a CHAR handler takes.
#include "control_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_subclass.h"
#include "form_fixture.h"
#include "object_registry.h"
#include "property_request.h"
#include "qvtest/input.h"
#include "qvtest/menu_script.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

using Strings = std::vector<std::string>;

// Each test gets its own form K, built in SetUp. A definition's fields are split by |; the last
// name before the handlers is the anchor, the object it follows, so the ring is set by these
// names. A test that changes a property or a text therefore cannot disturb the next one.
class ControlKeyboard : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // The ring in anchor order: A, B (disabled), C, LEN, OK, NO, SAVE, FIND.
        build_form({"K||WINDOW||0|0|400|300|Keys|1|1|0|0|K||||||||RP",
                    "K.MENU||MENU|K|P^0^K.FILE^&File|I^0^K.OPEN^&Open^0^0^0^0x0253^^ON_OPEN",
                    "K.A||EDITFIELD|K|10|10|100|20|a|1|1|0|0|K",
                    "K.B||EDITFIELD|K|10|40|100|20|b|0|1|0|0|K.A",
                    "K.C||EDITFIELD|K|10|70|100|20|c|1|1|0|0|K.B|||||||CHAR*ON_CHAR",
                    "K.LEN||EDITFIELD|K|10|100|100|20||1|1|0|32|K.C|||||||||||||3",
                    "K.OK||PUSHBUTTON|K|10|130|60|24|OK|1|1|0|1|K.LEN|||||||CLICK*ON_OK",
                    "K.NO||PUSHBUTTON|K|80|130|60|24|No|1|1|0|2|K.OK|||||||CLICK*ON_NO",
                    "K.SAVE||PUSHBUTTON|K|150|130|60|24|&Save|1|1|0|0|K.NO|||||||CLICK*ON_SAVE",
                    "K.FIND||PUSHBUTTON|K|220|130|60|24|&Search|1|1|0|0|K.SAVE|||||||"
                    "CLICK*ON_FIND"});
    }
    // Looked up by name at each call, so no handle is kept from before the form was built.
    static win::HWND w(const char* name) { return find_object(name); }
    // Comparing names instead of handles makes a failed check print which control had the focus.
    static std::string focus_name() { return object_name(win::GetFocus()); }
    // Types the characters into the window and handles what they cause.
    static void type(win::HWND hwnd, const std::string& text) {
        // The text goes to the window given, which need not have the focus: the protected field
        // test types into K.C while K.A has it.
        qvtest::type_text(text, hwnd);
        pump();
    }
};

// K.B has 0 where the enabled controls have 1, so Tab goes from K.A to K.C. After K.FIND the ring
// closes on K.A, and Shift+Tab from there goes back to K.FIND.
TEST_F(ControlKeyboard, TabWalksTheRingInAnchorOrderPassingOverDisabledControls) {
    win::SetFocus(w("K.A"));
    const char* forwards[] = {"K.C", "K.LEN", "K.OK", "K.NO", "K.SAVE", "K.FIND", "K.A"};
    for (const char* next : forwards) {
        // The focus is read again at each step because the Tab before has moved it; typing on into
        // K.A would test the same step seven times.
        type(win::GetFocus(), "\t");
        EXPECT_EQ(focus_name(), next);
    }
    // The tab character is the same with or without Shift, so the direction comes from the key
    // state. The state lasts until it is reset, and must be released before the next keys.
    win::keyboard::set_key_down(win::VK_SHIFT, true);
    type(win::GetFocus(), "\t");
    win::keyboard::set_key_down(win::VK_SHIFT, false);
    EXPECT_EQ(focus_name(), "K.FIND");
    // Arrow keys walk the ring on buttons.
    qvtest::press_key(win::VK_LEFT, w("K.FIND"));
    pump();
    EXPECT_EQ(focus_name(), "K.SAVE");
    // The tab character is not put into a field.
    char text[16] = {};
    win::GetWindowText(w("K.A"), text, sizeof text);
    EXPECT_STREQ(text, "a");
}

TEST_F(ControlKeyboard, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    win::SetFocus(w("K.A"));
    type(w("K.A"), "\r");
    // The size is asserted before indexing: ASSERT ends the test here, where reading delivered[0]
    // of an empty list would be undefined.
    ASSERT_EQ(delivered.size(), 1u);
    // An event is four strings: the form's RP, the object's name, its type, and event*handler as
    // its definition has it.
    EXPECT_EQ(delivered[0], (Strings{"RP", "K.OK", "PUSHBUTTON", "CLICK*ON_OK"}));
    EXPECT_EQ(logged("create"),
              Strings{"RUN RUN_EVENT 'RP', 'K.OK', 'PUSHBUTTON', 'CLICK*ON_OK' (mode 9)"});
    // Events pile up in delivered, so it is emptied before each new action whose events are
    // counted.
    delivered.clear();
    win::SetFocus(w("K.C"));
    type(w("K.C"), "\x1B");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (Strings{"RP", "K.NO", "PUSHBUTTON", "CLICK*ON_NO"}));
    // Enter on a push button presses that button.
    delivered.clear();
    // K.SAVE is not the default button, so the event shows that the focused button goes before
    // K.OK.
    win::SetFocus(w("K.SAVE"));
    type(w("K.SAVE"), "\r");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][1], "K.SAVE");
}

TEST_F(ControlKeyboard, AnAcceleratorTypedInAControlReachesTheFormAsTheMenuCommand) {
    win::SetFocus(w("K.A"));
    win::keyboard::set_key_down(win::VK_CONTROL, true);
    // Ctrl with a letter arrives as the letter's low five bits: 'S' is 0x53, giving 0x13, and 'F'
    // is 0x46, giving the 0x06 used below.
    type(w("K.A"), "\x13");  // Ctrl+S
    win::keyboard::set_key_down(win::VK_CONTROL, false);
    ASSERT_EQ(delivered.size(), 1u);
    // The event names the menu item K.OPEN and not K.A, where the key was typed.
    EXPECT_EQ(delivered[0], (Strings{"RP", "K.OPEN", "MENU", "MENU*ON_OPEN"}));
    // With Ctrl down no mnemonic is looked for: Ctrl+F presses nothing.
    delivered.clear();
    win::keyboard::set_key_down(win::VK_CONTROL, true);
    type(w("K.A"), "\x06");
    win::keyboard::set_key_down(win::VK_CONTROL, false);
    EXPECT_TRUE(delivered.empty());
}

// Both K.SAVE and K.FIND answer to S. From K.SAVE the next match is K.FIND; from K.FIND the search
// wraps round the ring and meets K.SAVE first.
TEST_F(ControlKeyboard, MnemonicsGoToTheMatchAfterTheFocusFirst) {
    // Alt+S with "&Save" and "&Search": the one after the focus, then the other.
    win::SetFocus(w("K.SAVE"));
    qvtest::alt_key('S', w("K.SAVE"));
    win::SendMessage(w("K.SAVE"), win::WM_SYSCHAR, 's', 0);
    pump();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][1], "K.FIND");
    delivered.clear();
    win::SendMessage(w("K.FIND"), win::WM_SYSCHAR, 's', 0);
    pump();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][1], "K.SAVE");
    // Without Alt, a letter typed on a button is its mnemonic.
    delivered.clear();
    win::SetFocus(w("K.OK"));
    pump();
    delivered.clear();
    type(w("K.OK"), "s");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][1], "K.SAVE");
}

// The last field of K.LEN's definition limits it to 3 characters. "abc" fills it and the focus
// stays; only the fourth character moves it to K.OK, and "d" is not stored in K.LEN.
TEST_F(ControlKeyboard, AFullFieldSkipsOnWithTheCharacter) {
    win::SetFocus(w("K.LEN"));
    type(w("K.LEN"), "abc");
    EXPECT_EQ(focus_name(), "K.LEN");
    type(w("K.LEN"), "d");
    EXPECT_EQ(focus_name(), "K.OK");
    char text[16] = {};
    win::GetWindowText(w("K.LEN"), text, sizeof text);
    EXPECT_STREQ(text, "abc");
    // Backspace in a full field stays there.
    win::SetFocus(w("K.LEN"));
    type(w("K.LEN"), "\b");
    EXPECT_EQ(focus_name(), "K.LEN");
}

TEST_F(ControlKeyboard, ACharHandlerSeesTheKeyAndWithNoEchoTakesIt) {
    win::SetFocus(w("K.C"));
    // The definition gives K.C the text "c"; emptying it leaves the typed characters alone to be
    // compared.
    win::SetWindowText(w("K.C"), "");
    type(w("K.C"), "x");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][1], "K.C");
    EXPECT_EQ(delivered[0][2], "EDITFIELD");
    char text[16] = {};
    win::GetWindowText(w("K.C"), text, sizeof text);
    EXPECT_STREQ(text, "x");
    // The property is changed on the live control and counts from the next key: "y" does not reach
    // the text, which stays "x".
    win::SetProp(w("K.C"), "PSS", 0x0010);
    type(w("K.C"), "y");
    win::GetWindowText(w("K.C"), text, sizeof text);
    EXPECT_STREQ(text, "x");
}

TEST_F(ControlKeyboard, AProtectedFieldSwallowsKeysAndGivesTheFocusBack) {
    win::SetFocus(w("K.A"));
    win::SetProp(w("K.C"), "PSS", 0x0040);
    type(w("K.C"), "zz");
    char text[16] = {};
    win::GetWindowText(w("K.C"), text, sizeof text);
    EXPECT_STREQ(text, "c");
    win::SetFocus(w("K.C"));
    // Checked without a pump in between, so the focus has to be handed back before SetFocus
    // returns.
    EXPECT_EQ(focus_name(), "K.A");
    // The ring passes over it.
    type(w("K.A"), "\t");
    // Two controls are passed over here: K.B is disabled and K.C protected.
    EXPECT_EQ(focus_name(), "K.LEN");
}

TEST_F(ControlKeyboard, InSelectionModeAProtectedControlIsDragged) {
    win::SetProp(w("K.C"), "PSS", 0x0040);
    // The handler's name is held as an atom in a property named after the event; the event then
    // reads DRAGINIT*ON_DRAG.
    win::SetProp(w("K.C"), "DRAGINIT", win::AddAtom("ON_DRAG"));
    win::SetProp(w("K.C"), "DRAGOVER", win::AddAtom("ON_DROP"));
    // Selection mode 2 for the form, as the DRAW method sets it.
    win::SendMessage(server_window(), win::WM_USER + 103, 2, win::MAKELONG(form, 1));
    // One click brings both events, DRAGINIT first and DRAGOVER after it.
    qvtest::click(w("K.C"), 4, 5);
    pump();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0][3], "DRAGINIT*ON_DRAG");
    EXPECT_EQ(delivered[1][3], "DRAGOVER*ON_DROP");
    // Mode 0 with no form ends the selection, so the same click can be tried again outside it.
    win::SendMessage(server_window(), win::WM_USER + 103, 0, win::MAKELONG(0, 1));
    // Out of selection mode the click does nothing.
    delivered.clear();
    qvtest::click(w("K.C"), 4, 5);
    pump();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(ControlKeyboard, EnterWithoutADefaultButtonMovesOnAndEscIsAlwaysTaken) {
    // The form's DFLT property decides what Enter presses. K.OK itself stays in place, but Enter
    // now moves on like Tab, from K.A past the disabled K.B to K.C.
    win::RemoveProp(form, "DFLT");
    win::SetFocus(w("K.A"));
    type(w("K.A"), "\r");
    EXPECT_EQ(focus_name(), "K.C");
    win::RemoveProp(form, "CNCL");
    type(w("K.C"), "\x1B");
    // With CNCL gone Esc presses nothing, yet the focus stays and the character is not put into
    // the text.
    EXPECT_EQ(focus_name(), "K.C");
    char text[16] = {};
    win::GetWindowText(w("K.C"), text, sizeof text);
    EXPECT_STREQ(text, "c");
}

TEST_F(ControlKeyboard, EveryControlIsSubclassedAndBackAgain) {
    const win::HWND a = w("K.A");
    EXPECT_EQ(win::GetWindowLong(a, win::GWL_WNDPROC), win::LongFromWndProc(PM_DAEMONPROC));
    PM_UNSUBCLASS(a);
    EXPECT_EQ(win::GetWindowLong(a, win::GWL_WNDPROC), win::GetClassLong(a, win::GCL_WNDPROC));
    PM_SUBCLASS(a);
    PM_SUBCLASS(a);  // twice is once
    // The second call must not store PM_DAEMONPROC as the previous procedure, or it would pass
    // messages on to itself without end. The one kept is still the class's own.
    EXPECT_EQ(PM_PREVPROC(a), win::WndProcFromLong(win::GetClassLong(a, win::GCL_WNDPROC)));
    // Only the controls are subclassed; the form keeps the procedure of its class.
    EXPECT_EQ(win::GetWindowLong(form, win::GWL_WNDPROC),
              win::GetClassLong(form, win::GCL_WNDPROC));
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

// Adds nothing to FormTest: these tests need different forms, so each builds its own.
class ControlKeyboardStatus : public FormTest {};

TEST_F(ControlKeyboardStatus, AnEditBoxShowsItsLineAndColumn) {
    build_form({"S||WINDOW||0|0|400|300|S|1|1|0|0|S", "S.ED||EDITBOX|S|10|10|200|100||1|1|0|256|S",
                "S.ST||STATUS|S|0|250|400|20||1|1|0|0|S.ED"});
    const win::HWND edit = find_object("S.ED");
    // On the second line "t" is column 1, the tab runs to column 8 and "w" is column 9, which puts
    // the caret at column 10. Position 9 counts from 1 and takes in the carriage return and line
    // feed.
    win::SetWindowText(edit, "one\r\nt\twox");
    // SELECTION puts the caret after "t<tab>w": line 2, column 10.
    PM_OBJECTPROPERTY("S.ED", "SELECTION", std::string("9") + '\xFE' + "0", PR_SET);
    char shown[32] = {};
    win::GetWindowText(find_object("S.ST"), shown, sizeof shown);
    EXPECT_STREQ(shown, "Line 2  Col 10");
    // Start and end are packed into lParam, both 1: the caret stands after "o", which is column 2
    // as columns count from 1.
    win::SendMessage(edit, win::EM_SETSEL, 0, win::MAKELPARAM(1, 1));
    qvtest::click(edit, 1, 1);
    pump();
    win::GetWindowText(find_object("S.ST"), shown, sizeof shown);
    EXPECT_STREQ(shown, "Line 1  Col 2");
}

// The style 15663104 is 0x00EF0000, which includes WS_VSCROLL (0x00200000). The key is pressed in
// the field R.A, but the event comes from the form.
TEST_F(ControlKeyboardStatus, PageKeysScrollAFormThatScrollsByPages) {
    // A form with a vertical bar (WS_VSCROLL) whose contents scroll by pages.
    build_form({"R||WINDOW||0|0|400|300|R|1|1|15663104|8192|R|||||||VSCROLL*ON_V",
                "R.A||EDITFIELD|R|10|10|100|20||1|1|0|0|R"});
    const win::HWND a = find_object("R.A");
    win::SetFocus(a);
    pump();
    delivered.clear();
    qvtest::press_key(win::VK_NEXT, a);
    pump();
    // The number of events is left open and only the last one is checked; back() needs a list that
    // is not empty.
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back()[2], "WINDOW");
    EXPECT_EQ(delivered.back()[3], "VSCROLL*ON_V");
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

class ControlFloatingMenu : public FormTest {};

// The menu's parent is the field M.E, not the form, so it opens on a right click there. Items are
// split by | and their parts by ^; only Cut has a handler.
TEST_F(ControlFloatingMenu, ARightClickOpensTheControlsMenuAndItsChoiceIsAMenuEvent) {
    build_form({"M||WINDOW||0|0|300|200|M|1|1|0|0|M|||||||||RP",
                "M.E||EDITFIELD|M|10|10|100|20||1|1|0|0|M",
                "M.POP|FLOATING|MENU|M.E|P^0^M.EDIT^Edit|I^0^M.CUT^Cu&t^0^0^0^0^^ON_CUT|"
                "I^1^M.PASTE^&Paste"});
    // The choice is set before the click, because the menu opens and is answered while the click
    // is handled. "Cut" matches the item "Cu&t" without its mnemonic mark.
    qvtest::when_menu("Cut");
    qvtest::click(find_object("M.E"), 5, 5, true);
    pump();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0][3], "MENU*ON_CUT");
}

}  // namespace
}  // namespace quorvue::testing
