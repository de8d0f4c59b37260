// View in the Source window: the word under the caret names a record to show,
// a variable to inspect, or nothing (the Inspect Variables dialog then).
#include <gtest/gtest.h>

#include "debugger_fixture.h"
#include "inspect_windows.h"
#include "qvtest/dialog_script.h"
#include "source_view.h"
#include "source_window.h"
#include "win/input.h"
#include "win/messages.h"

namespace {

using namespace hlv;

// Columns count from 0, and the characters . $ and _ belong to a word. A column just past a word
// still finds it when the line ends there, as with column 3 of "ABC", but not when a blank
// follows, as with column 1 of "X = Y + 1". Columns farther past the end, and an empty line, give
// an empty word.
TEST(ViewUnderCaret, TheWordUnderAColumn) {
    struct Case {
        std::string_view line;
        int column;
        std::string_view word;
    } cases[] = {
        {"X = Y + 1", 0, "X"},
        {"X = Y + 1", 1, ""},
        {"X = Y + 1", 4, "Y"},
        {"CALL SUB.ONE", 7, "SUB.ONE"},
        {"A$B_C = 1", 2, "A$B_C"},
        {"ABC", 3, "ABC"},
        {"ABC ", 4, ""},
        {"ABC", 9, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordAt(c.line, c.column), c.word) << c.line << " @" << c.column;
}

constexpr char kMain[] =
    "PROCEDURE MAIN\n"
    "X = 1\n"
    "* $INSERT SUB\n"
    "Y = SUB(X)\n"
    "Z = Y + 1\n"
    "RETURN Z";
constexpr char kSub[] = "PROCEDURE SUB(A)\nRETURN A + 1";

class View : public hlvtest::DebuggerTest {
  protected:
    void SetUp() override {
        hlvtest::DebuggerTest::SetUp();
        eng().procedure("SUB", kSub).procedure("MAIN", kMain);
        breakpoint("MAIN", 4);
        stop_in_debugger();
    }
    // Ctrl+double-click on a column of a line of the Source window.
    void view_at(int line, int column) {
        const win::HWND src = g_dbg.hwndSource;
        const win::TEXTMETRIC tm = hlvtest::fixed_font_metrics(src);
        // The line's text starts nine cells in, after the line number, so column 4 is 13 cells
        // from the left edge. This holds while the window is not scrolled sideways.
        const int x = (column + 9) * tm.tmAveCharWidth;
        const int y = hlvtest::row_y(src, line);
        // A real double-click is preceded by a plain press at the same point, so that is sent
        // first; only the double-click carries the Ctrl flag.
        win::SendMessage(src, win::WM_LBUTTONDOWN, 0, win::MAKELONG(x, y));
        win::SendMessage(src, win::WM_LBUTTONDBLCLK, win::MK_CONTROL, win::MAKELONG(x, y));
    }
};

TEST_F(View, AVariableIsInspectedARecordNameAndAnInsertAreShown) {
    std::vector<std::string> seen;
    then("view Y, SUB, the insert line and a blank", [&] {
        view_at(4, 4);  // Y of "Z = Y + 1"
        seen.push_back(InsModWindowCount() == 1 && hlvtest::child_titled("Y: Inspect/Modify")
                           ? "inspected Y"
                           : "no window");
        // Column 5 is the middle letter of SUB, so the word has to be found in both directions
        // from the caret.
        view_at(3, 5);  // SUB of "Y = SUB(X)"
        seen.push_back(std::string(CachedSourceName()));
        // Viewing SUB replaced the source shown, so MAIN is brought back to reach its insert line.
        // It also makes the last check tell something: if the view did nothing, the cached name
        // would still be MAIN.
        std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", "MAIN");
        win::SendMessage(g_dbg.hwndSource, 1032, 0, 0);
        g_dbg.lpPending[0] = 0;
        // Column 0 is the asterisk, not the name, so SUB has to come from the insert line as a
        // whole.
        view_at(2, 0);  // "* $INSERT SUB"
        seen.push_back(std::string(CachedSourceName()));
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(seen, (std::vector<std::string>{"inspected Y", "SUB", "SUB"}));
}

TEST_F(View, NothingUnderTheCaretOpensInspectVariables) {
    bool asked = false;
    then("view a blank between words", [&] {
        qvtest::when_dialog("Inspect/Modify", [&](qvtest::DialogUser& d) {
            asked = true;
            d.press("Cancel");
            command(300);
        });
        // Column 1 of "Z = Y + 1" is the blank after Z. The dialog's script is already set up, and
        // it also gives the go.
        view_at(4, 1);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_TRUE(asked);
}

}  // namespace
