// MsgBox and AnswerBox: the run time's own message box, answered by the
// scripted user.
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "running_programs.h"
#include "script_fixture.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/messages.h"
#include "win/window.h"

namespace vekrun::testing {
namespace {

using Probes = std::vector<std::string>;

class BasicMessageBoxes : public qvtest::DesktopTest {};

// Presses the button of that text, or Escape for "", then Escape again when
// the first did not end the box (so an Escape that does nothing is seen).
void answer(const char* caption, std::string press, std::string* focused = nullptr) {
    qvtest::when_dialog(caption, [press, focused](qvtest::DialogUser& d) {
        if (focused) {
            char text[32] = {};
            win::GetWindowText(win::GetFocus(), text, sizeof text);
            *focused = text;
        }
        if (press.empty())
            d.key(win::VK_ESCAPE);
        else
            d.press(press);
    });
}

TEST_F(BasicMessageBoxes, EveryTypeReturnsTheCodeOfTheButtonPressed) {
    struct Row {
        int type;
        const char* press;
        int code;
    };
    const std::vector<Row> rows = {
        {0, "OK", 1},     {1, "OK", 1},    {1, "Cancel", 2}, {2, "Abort", 3},  {2, "Retry", 4},
        {2, "Ignore", 5}, {3, "Yes", 6},   {3, "No", 7},     {3, "Cancel", 2}, {4, "Yes", 6},
        {4, "No", 7},     {5, "Retry", 4}, {5, "Cancel", 2}, {9, "OK", 1},     {1, "", 2},
        {3, "", 2},       {5, "", 2},
    };
    for (const Row& row : rows) {
        answer("BASIC", row.press);
        ScriptRun r = run_main("probe MsgBox(\"x\", " + std::to_string(row.type) + ")");
        EXPECT_EQ(r.probes, (Probes{std::to_string(row.code)}))
            << "type " << row.type << " " << row.press;
    }
}

TEST_F(BasicMessageBoxes, EscapeDoesNothingWithoutACancelButton) {
    for (int type : {0, 2, 4}) {
        bool has_close = true;
        qvtest::when_dialog("Title", [&](qvtest::DialogUser& d) {
            d.key(win::VK_ESCAPE);  // ignored: the box is still there
            const win::HMENU menu = win::GetSystemMenu(d.dialog(), win::FALSE);
            has_close = win::GetMenuState(menu, win::SC_CLOSE, win::MF_BYCOMMAND) !=
                        static_cast<win::UINT>(-1);
            d.press(type == 0 ? "OK" : type == 2 ? "Ignore" : "No");
        });
        ScriptRun r = run_main("probe MsgBox(\"x\", " + std::to_string(type) + ", \"Title\")");
        EXPECT_EQ(r.probes, (Probes{type == 0 ? "1" : type == 2 ? "5" : "7"})) << type;
        EXPECT_FALSE(has_close) << type;
    }
}

TEST_F(BasicMessageBoxes, TheDefaultButtonIsFocusedAndCutToTheButtons) {
    struct Row {
        int type;
        const char* focused;
    };
    for (const Row& row : {Row{4 + 0x100 + 0x20, "&No"}, Row{1 + 0x200, "Cancel"},
                           Row{2 + 0x200, "&Ignore"}, Row{0x100, "OK"}}) {
        std::string focused;
        answer("BASIC", "", &focused);
        qvtest::when_dialog("BASIC", [](qvtest::DialogUser& d) {
            d.key(win::VK_RETURN);  // the Escape above was ignored by some types
        });
        run_main("MsgBox \"x\", " + std::to_string(row.type));
        EXPECT_EQ(focused, row.focused) << row.type;
    }
}

TEST_F(BasicMessageBoxes, AnswerBoxButtonsAndACancelTextInAnyCase) {
    answer("BASIC", "");
    ScriptRun r = run_main(R"(probe AnswerBox("x", "Yes", "No", "cancel"))");
    EXPECT_EQ(r.probes, (Probes{"0"}));
    answer("BASIC", "Yes");
    r = run_main(R"(probe AnswerBox("x", "Yes", "No", "cancel"))");
    EXPECT_EQ(r.probes, (Probes{"1"}));
    // Without button texts: OK and Cancel.
    answer("BASIC", "Cancel");
    r = run_main(R"(probe AnswerBox("x"))");
    EXPECT_EQ(r.probes, (Probes{"2"}));
    // A text longer than 19 characters is cut.
    std::string shown;
    qvtest::when_dialog("BASIC", [&](qvtest::DialogUser& d) {
        char text[64] = {};
        win::GetWindowText(win::GetDlgItem(d.dialog(), 200), text, sizeof text);
        shown = text;
        d.press(200);
    });
    r = run_main(R"(probe AnswerBox("x", "abcdefghijklmnopqrstuvwxyz"))");
    EXPECT_EQ(r.probes, (Probes{"1"}));
    EXPECT_EQ(shown, "abcdefghijklmnopqrs");
}

TEST_F(BasicMessageBoxes, TwoTextLinesMakeATallerBox) {
    int heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        qvtest::when_dialog("BASIC", [&, i](qvtest::DialogUser& d) {
            win::RECT rc{};
            win::GetWindowRect(d.dialog(), &rc);
            heights[i] = rc.bottom - rc.top;
            d.press("OK");
        });
        run_main(i == 0 ? "MsgBox \"one\"" : "MsgBox \"one\" + chr$(13) + chr$(10) + \"two\"");
    }
    EXPECT_GT(heights[1], heights[0]);
}

}  // namespace
}  // namespace vekrun::testing

namespace vekrun::testing {
namespace {

// A stop request for every run closes whichever of the run time's modal
// windows waits, as Cancel, and the program stops.
TEST_F(BasicMessageBoxes, AStopRequestClosesEveryModalWindowOfTheRunTime) {
    for (const char* call :
         {"MsgBox \"x\"", "probe AnswerBox(\"x\", \"A\")", "probes AskBox$(\"x\")",
          "probes InputBox$(\"x\", \"BASIC\")", "probes OpenFileName$(\"BASIC\")",
          "probes SaveFileName$(\"BASIC\")",
          "BEGIN DIALOG D 0, 0, 80, 40, \"BASIC\"\n OKBUTTON 1, 1, 20, 10\n END DIALOG\n"
          " DIM d AS D\n probe DIALOG(d)"}) {
        // Were the window left waiting, the scripted user would be asked again
        // and fail the test.
        qvtest::when_dialog("BASIC", [](qvtest::DialogUser&) { abort_task(0xFFFF); });
        ScriptRun r = run_main(std::string(call) + "\n probe 99");
        EXPECT_TRUE(r.errors.empty()) << call << ": " << r.errors[0];
        EXPECT_EQ(std::find(r.probes.begin(), r.probes.end(), "99"), r.probes.end()) << call;
    }
}

}  // namespace
}  // namespace vekrun::testing
