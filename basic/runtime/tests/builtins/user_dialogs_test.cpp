// The program's own dialogs: templates compiled from BEGIN DIALOG, shown by
// DIALOG, filled and answered by the scripted user, read back by the program.
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "qvtest/input.h"
#include "script_fixture.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/window.h"

namespace vekrun::testing {
namespace {

using Probes = std::vector<std::string>;

class UserDialogs : public qvtest::DesktopTest {};

// A dialog of every element kind; the program shows what came back.
const char* const kEveryKind = R"(
SUB main
  DIM names$(2)
  names$(0) = "Ada" : names$(1) = "Bob" : names$(2) = "Cy"
  BEGIN DIALOG Order 10, 10, 220, 160, "Order"
    TEXT 5, 5, 60, 10, "Name:"
    TEXTBOX 70, 5, 100, 12, .person
    CHECKBOX 5, 20, 80, 10, "Member", .member
    GROUPBOX 5, 32, 100, 40, "Size"
    OPTIONGROUP .size
    OPTIONBUTTON 10, 42, 60, 10, "Small"
    OPTIONBUTTON 10, 52, 60, 10, "Large"
    LISTBOX 110, 32, 60, 40, names$, .who
    COMBOBOX 110, 80, 60, 40, names$, .colour
    OKBUTTON 5, 140, 40, 14
    CANCELBUTTON 50, 140, 40, 14
    PUSHBUTTON 95, 140, 40, 14, "More"
  END DIALOG
  DIM d AS Order
  d.person = "x"
  d.who = 1
  r = DIALOG(d)
  probe r
  probes d.person
  probe d.member
  probe d.size
  probe d.who
  probes d.colour
END SUB
)";

TEST_F(UserDialogs, EveryElementKindIsShownFilledAndReadBack) {
    // Ids: OK 1, Cancel 2, More 3, then the others from 4 in record order.
    qvtest::when_dialog("Order", [](qvtest::DialogUser& d) {
        // The buttons get their ids first although they stand last in the template. From 4 on come
        // the text, the box for the person (5), the check box (6), the group box (7), Small (8),
        // Large (9), the list (10) and the combo box (11). OPTIONGROUP itself takes no id.
        EXPECT_EQ(win::GetDlgItem(d.dialog(), 3), d.item("More"));
        EXPECT_EQ(win::GetDlgItem(d.dialog(), 4), d.item("Name:"));
        char text[32] = {};
        win::GetWindowText(d.item(5), text, sizeof text);
        EXPECT_STREQ(text, "x");
        // The program set who to 1, so the second name is selected when the dialog opens.
        EXPECT_EQ(win::SendMessage(d.item(10), win::LB_GETCURSEL, 0, 0), 1);
        d.type(5, "Grace");
        d.check(6);
        d.check(9);
        d.choose(10, "Cy");
        // "Blue" is not among the names: the combo box takes free text and gives back that text,
        // where the list gives an index.
        d.type(11, "Blue");
        d.press("OK");
    });
    ScriptRun r = run_script(kEveryKind);
    ASSERT_EQ(r.compile_result, 0) << r.compile_message;
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0]);
    // OK answers -1. The checked box gives 1, Large is option 1 counted from 0, and Cy is entry 2.
    EXPECT_EQ(r.probes, (Probes{"-1", "Grace", "1", "1", "2", "Blue"}));
}

TEST_F(UserDialogs, ResultsOfEveryButtonAndCancelLeavesTheVariable) {
    const char* source = R"(
SUB main
  BEGIN DIALOG Q 0, 0, 100, 60, "Q"
    OKBUTTON 1, 1, 20, 10
    CANCELBUTTON 1, 12, 20, 10
    PUSHBUTTON 1, 24, 20, 10, "One"
    PUSHBUTTON 1, 36, 20, 10, "Two"
    TEXTBOX 30, 1, 50, 10, .t
  END DIALOG
  DIM q AS Q
  q.t = "kept"
  probe DIALOG(q)
  probes q.t
END SUB
)";
    struct Row {
        const char* press;  // a button's text, or "" for Escape, "enter" for Enter
        const char* result;
        const char* text;
    };
    // The program's own push buttons answer 1 and 2 in the order they are declared. Enter acts as
    // OK and Escape as Cancel.
    for (const Row& row :
         {Row{"OK", "-1", "new"}, Row{"Cancel", "0", "kept"}, Row{"One", "1", "new"},
          Row{"Two", "2", "new"}, Row{"", "0", "kept"}, Row{"enter", "-1", "new"}}) {
        qvtest::when_dialog("Q", [&](qvtest::DialogUser& d) {
            // OK, Cancel, One and Two take ids 1 to 4, which leaves 5 for the text box.
            EXPECT_EQ(win::GetDlgItem(d.dialog(), 5), d.item(5));
            // The text is changed before every way out, so "kept" shows that Cancel and Escape
            // drop what was typed.
            d.type(5, "new");
            if (std::string(row.press) == "enter")
                d.key(win::VK_RETURN);
            else if (*row.press == 0)
                d.key(win::VK_ESCAPE);
            else
                d.press(row.press);
        });
        ScriptRun r = run_script(source);
        ASSERT_EQ(r.compile_result, 0) << r.compile_message;
        EXPECT_EQ(r.probes, (Probes{row.result, row.text})) << row.press;
    }
}

TEST_F(UserDialogs, OptionValueOutOfRangeSelectsTheFirst) {
    qvtest::when_dialog("G", [](qvtest::DialogUser& d) {
        // The three options have the values 0 to 2. The 5 fits none of them, so the first is
        // checked, and OK writes its 0 back into g.o.
        EXPECT_EQ(win::SendMessage(d.item("A"), win::BM_GETCHECK, 0, 0), 1);
        d.press("OK");
    });
    ScriptRun r = run_main(R"(
  BEGIN DIALOG G 0, 0, 100, 60, "G"
    OPTIONGROUP .o
    OPTIONBUTTON 1, 1, 20, 10, "A"
    OPTIONBUTTON 1, 12, 20, 10, "B"
    OPTIONBUTTON 1, 24, 20, 10, "C"
    OKBUTTON 1, 40, 20, 10
  END DIALOG
  DIM g AS G
  g.o = 5
  DIALOG g
  probe g.o)");
    EXPECT_EQ(r.probes, (Probes{"0"}));
}

TEST_F(UserDialogs, DoubleClickInAListEndsAsOk) {
    qvtest::when_dialog("L", [](qvtest::DialogUser& d) {
        // The list has id 3 although there is no Cancel button: ids 1 and 2 stay with OK and
        // Cancel.
        d.choose(3, "b");
        // Sends what a list box reports to its dialog on a double click: the control's id in
        // wParam, its window and the notification code together in lParam.
        win::SendMessage(d.dialog(), win::WM_COMMAND, 3,
                         win::MAKELPARAM(d.item(3), win::LBN_DBLCLK));
    });
    ScriptRun r = run_main(R"(
  DIM a$(1 TO 2)
  a$(1) = "a" : a$(2) = "b"
  BEGIN DIALOG L 0, 0, 100, 60, "L"
    LISTBOX 1, 1, 50, 40, a$, .pick
    OKBUTTON 1, 44, 20, 10
  END DIALOG
  DIM l AS L
  l.pick = 1
  probe DIALOG(l)
  probe l.pick)");
    // The pick counts from the array's lower bound: "b" is the second entry of a list that starts
    // at 1, hence 2. The -1 is the answer of OK.
    EXPECT_EQ(r.probes, (Probes{"-1", "2"}));
}

TEST_F(UserDialogs, FiftyControlsWorkAndTheFiftyFirstEndsTheProgram) {
    for (int n : {50, 51}) {
        std::string body = "  BEGIN DIALOG M 0, 0, 100, 60, \"M\"\n    OKBUTTON 1, 1, 20, 10\n";
        // The OK button is the first control, so the loop adds n - 1 texts to make n in all.
        for (int i = 1; i < n; ++i) body += "    TEXT 1, 1, 5, 5, \"t\"\n";
        body +=
            "  END DIALOG\n  DIM m AS M\n  ON ERROR GOTO trap\n  probe DIALOG(m)\n"
            "  EXIT SUB\ntrap:\n  probe 99\n";
        // With 51 controls no dialog comes up, so no user is set up for it.
        if (n == 50) qvtest::when_dialog("M", [](qvtest::DialogUser& d) { d.press("OK"); });
        ScriptRun r = run_main(body);
        if (n == 50) {
            EXPECT_EQ(r.probes, (Probes{"-1"}));
        } else {
            // Not even the 99 of the trap is probed: error 350 ends the program in spite of its ON
            // ERROR GOTO.
            EXPECT_TRUE(r.probes.empty());
            ASSERT_EQ(r.errors.size(), 1u);
            EXPECT_NE(r.errors[0].find("Error 350"), std::string::npos) << r.errors[0];
        }
    }
}

}  // namespace
}  // namespace vekrun::testing

namespace vekrun::testing {
namespace {

// Sizes at the ends of the integer range, empty and long titles and computed
// values make a dialog like any other: shown, and ended by Escape.
TEST_F(UserDialogs, ExtremeSizesAndTitlesAreShownWithoutHarm) {
    // The last header computes its title as the program runs; the other two are constants.
    for (const char* header : {"-32767, -32767, 32767, 32767, \"\"", "0, 0, -5, -5, \"x\"",
                               "0, 0, 0, 0, String$(200, \"t\")"}) {
        // The empty title stands for whatever dialog opens, since the three have different titles.
        qvtest::when_dialog("", [](qvtest::DialogUser& d) {
            // The buffer holds more than the 81 characters allowed below, so a title of 200 that
            // was not cut short would be noticed.
            char title[100] = {};
            win::GetWindowText(d.dialog(), title, sizeof title);
            EXPECT_LE(std::string(title).size(), 81u);
            d.key(win::VK_ESCAPE);
        });
        ScriptRun r = run_main(std::string("BEGIN DIALOG E ") + header +
                               "\n OKBUTTON 32767, -32767, 0, -1\n"
                               " TEXTBOX -1, -1, 32767, 32767, .t\n END DIALOG\n DIM e AS E\n"
                               " probe DIALOG(e)");
        // Escape answers 0, so each of the dialogs was really shown and ended by its user.
        EXPECT_EQ(r.probes, (Probes{"0"})) << header;
        EXPECT_TRUE(r.errors.empty()) << header << ": " << r.errors[0];
    }
}

}  // namespace
}  // namespace vekrun::testing
