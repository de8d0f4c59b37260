// AskBox$, AskPassword$, InputBox$ and SelectBox answered by the scripted user.
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "script_fixture.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/messages.h"
#include "win/window.h"

namespace vekrun::testing {
namespace {

using Probes = std::vector<std::string>;

// Runs compiled scripts that open the input dialogs, then checks what the dialogs showed and what
// the calls returned. A test queues one answer per expected dialog with when_dialog, matched by
// caption, before run_main starts the script. The lambdas run inside run_main, so the locals they
// capture are ready to compare once it returns. Return values come back as text through the probe
// commands.
class InputDialogs : public qvtest::DesktopTest {};

std::string text_of(win::HWND hwnd) {
    char text[300] = {};
    win::GetWindowText(hwnd, text, sizeof text);
    return text;
}

TEST_F(InputDialogs, AskBoxShowsItsDefaultAndCancelGivesTheEmptyText) {
    std::string shown;
    qvtest::when_dialog("BASIC", [&](qvtest::DialogUser& d) {
        // The default has to be read before typing, since type replaces the text: the result is
        // "[typed]", without "Ada" in it.
        shown = text_of(d.item(101));
        d.type(101, "typed");
        d.press("OK");
    });
    // This answer and the next both give "[]": Cancel throws away the typed "lost", so a program
    // cannot tell Cancel from OK on an empty box by the text.
    qvtest::when_dialog("BASIC", [](qvtest::DialogUser& d) {
        d.type(101, "lost");
        d.press("Cancel");
    });
    qvtest::when_dialog("BASIC", [](qvtest::DialogUser& d) {
        d.type(101, "");
        d.press("OK");
    });
    ScriptRun r = run_main(
        "probes \"[\" + AskBox$(\"Name?\", \"Ada\") + \"]\"\n probes \"[\" + AskBox$(\"Name?\") + "
        "\"]\"\n probes \"[\" + AskBox$(\"Name?\") + \"]\"");
    EXPECT_EQ(shown, "Ada");
    EXPECT_EQ(r.probes, (Probes{"[typed]", "[]", "[]"}));
}

TEST_F(InputDialogs, AskPasswordHidesWhatIsTypedAndReturnsIt) {
    win::DWORD style = 0;
    qvtest::when_dialog("BASIC", [&](qvtest::DialogUser& d) {
        // The style is read while the dialog is open, as the window handle means nothing once
        // run_main has returned.
        style = static_cast<win::DWORD>(win::GetWindowLong(d.item(101), win::GWL_STYLE));
        d.type(101, "s3cret");
        d.press("OK");
    });
    ScriptRun r = run_main("p$ = AskPassword$(\"Password?\")\n probe len(p$)\n probes p$");
    EXPECT_TRUE(style & win::ES_PASSWORD);
    EXPECT_EQ(r.probes, (Probes{"6", "s3cret"}));
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(InputDialogs, InputBoxTitleDefaultAndPosition) {
    struct Row {
        const char* args;
        bool placed;
    };
    // A position counts when both coordinates are given. The middle row passes one 1440 and is
    // still expected centred.
    for (const Row& row : {Row{"\"Prompt\", \"Title\", \"d\"", false},
                           Row{"\"Prompt\", \"Title\", \"d\", 1440", false},
                           Row{"\"Prompt\", \"Title\", \"d\", 1440, 1440", true}}) {
        win::RECT rc{};
        std::string shown;
        qvtest::when_dialog("Title", [&](qvtest::DialogUser& d) {
            win::GetWindowRect(d.dialog(), &rc);
            shown = text_of(d.item(101));
            d.type(101, "answer");
            d.press("OK");
        });
        ScriptRun r = run_main(std::string("probes InputBox$(") + row.args + ")");
        EXPECT_EQ(r.probes, (Probes{"answer"})) << row.args;
        EXPECT_EQ(shown, "d");
        const int inch = 96;  // the screen's pixels per inch
        // 1440 in the script should land near 96 pixels. The tolerance of 24 allows 72 to 120,
        // while a centred box must start beyond 144, so the two outcomes cannot be confused. The
        // zeroed rc of a dialog that did not open fails both checks.
        if (row.placed)
            EXPECT_NEAR(rc.left, inch, inch / 4) << row.args;  // dialog units are coarse
        else
            EXPECT_GT(rc.left, inch + inch / 2) << row.args;  // centred
    }
}

TEST_F(InputDialogs, SelectBoxGivesTheSubscriptOfTheChoice) {
    qvtest::when_dialog("Pick", [](qvtest::DialogUser& d) {
        d.press("Help");  // does nothing
        d.choose(101, "b");
        d.press("OK");
    });
    qvtest::when_dialog("Pick", [](qvtest::DialogUser& d) { d.press("Cancel"); });
    // OK without a choice gives 1, so the first entry is selected from the start. Cancel gives 0,
    // which is below this array's lower bound of 1.
    qvtest::when_dialog("Pick", [](qvtest::DialogUser& d) { d.press("OK"); });
    ScriptRun r = run_main(
        "DIM a$(1 TO 3)\n a$(1) = \"a\" : a$(2) = \"b\" : a$(3) = \"c\"\n"
        " probe SelectBox(\"Pick\", \"Which?\", a$)\n probe SelectBox(\"Pick\", \"Which?\", "
        "a$)\n probe SelectBox(\"Pick\", \"Which?\", a$)");
    EXPECT_EQ(r.probes, (Probes{"2", "0", "1"}));
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST_F(InputDialogs, SelectBoxOnTwoDimensionsIsRefused) {
    // No answer is queued, because the array must be refused before a dialog waits for the user.
    ScriptRun r = run_main("DIM a$(2, 2)\n probe SelectBox(\"Pick\", \"Which?\", a$)");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("Error 311"), std::string::npos) << r.errors[0];
}

}  // namespace
}  // namespace vekrun::testing
