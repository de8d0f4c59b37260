// The frame's tool bar: its buttons carry out what their menu items do, the
// help bar names the command of the button pointed at and the tip follows
// half a second later; and the minor edit children.
#include "tool_bar.h"

#include <gtest/gtest.h>

#include "controls/hlvstat.h"
#include "debugger_fixture.h"
#include "qvtest/dialog_script.h"
#include "qvtest/input.h"
#include "source_window.h"
#include "status_bars.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/help.h"
#include "win/input.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/messages.h"
#include "win/timers.h"
#include "win/window.h"

namespace {

using namespace hlv;

// Holds a run of MAIN at its breakpoint so that a test can work the ribbon while the debugger is
// stopped. A test queues its steps with then(), and they execute inside run(), so results are
// gathered in locals and compared after run() returns. The run gets to its end only when something
// lets it go on, which is command(300) in the last step or, in the stepping test, the Run button.
class ToolBar : public hlvtest::DebuggerTest {
  protected:
    void SetUp() override {
        hlvtest::DebuggerTest::SetUp();
        eng().procedure("SUB", hlvtest::kSubSource).procedure("MAIN", hlvtest::kMainSource);
        breakpoint("MAIN", 2);
        stop_in_debugger();
    }
    // Looked up anew on each call through g_dbg.hwndRibbon, so call it from a step, when the
    // ribbon is up.
    static win::HWND button(int id) { return win::GetDlgItem(g_dbg.hwndRibbon, id); }
    // The point 5,5 lies well inside a button, which the first test below measures at 24 by 22
    // pixels.
    static void click(int id) { qvtest::click(button(id), 5, 5); }
    // Where the run stopped, and then a click on a button.
    void at_stop_click(std::vector<std::string>& stops, int id) {
        // The step runs after this function has returned: id is therefore captured by value, while
        // stops is a reference and must outlive run(). The place is noted before the click,
        // because the click moves the run on.
        then("click " + std::to_string(id), [&stops, id] {
            stops.push_back(hlvtest::stopped_at());
            click(id);
        });
    }
};

TEST_F(ToolBar, TheButtonsStandInARowAcrossTheTop) {
    std::vector<int> xs;
    then("look, go", [&] {
        for (int id : {1160, 1162, 1161, 1159, 1164, 1165, 1166, 1167, 1168, 1169, 227}) {
            win::RECT r{};
            win::GetWindowRect(button(id), &r);
            // The window rectangle is in screen coordinates. Converting its corner to the ribbon's
            // client area keeps the expected positions independent of where the frame stands on
            // the screen.
            win::POINT p{r.left, r.top};
            win::ScreenToClient(g_dbg.hwndRibbon, &p);
            xs.push_back(p.x);
            EXPECT_EQ(r.right - r.left, 24);
            EXPECT_EQ(r.bottom - r.top, 22);
        }
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    // Neighbours are 23 pixels apart, one less than their width, so their edges overlap by a
    // pixel. The steps from 52 to 87, 133 to 168 and 237 to 272 are 35, which leaves 12 extra
    // pixels between groups of three, three, four and one.
    EXPECT_EQ(xs, (std::vector<int>{6, 29, 52, 87, 110, 133, 168, 191, 214, 237, 272}));
}

TEST_F(ToolBar, IntoOverAndRunStepAndGoAsTheRunMenuDoes) {
    std::vector<std::string> stops;
    at_stop_click(stops, 1166);  // Into: into SUB
    at_stop_click(stops, 1167);  // Over
    at_stop_click(stops, 1168);  // Run
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    // Three clicks give three stops: the breakpoint, the place Into led to and the place Over led
    // to. Run meets no further breakpoint, so it adds no entry and the procedure returns its 3.
    EXPECT_EQ(stops, (std::vector<std::string>{"MAIN:2", "SUB:1", "SUB:2"}));
}

TEST_F(ToolBar, DialogButtonsHelpAndTheApplicationsOwnButtons) {
    std::vector<std::string> seen;
    then("Edit, History, Help, SSP without an application", [&] {
        // Both dialog scripts are in place before the commands that open the dialogs. They have
        // finished by the time the beeps are noted, which the order of the entries in seen
        // confirms.
        qvtest::when_dialog("Edit Breakpoints", [&](qvtest::DialogUser& d) {
            seen.push_back("edit breakpoints");
            d.press("Close");
        });
        qvtest::when_dialog("View Source Record History", [&](qvtest::DialogUser& d) {
            seen.push_back("history");
            d.press("Cancel");
        });
        RibbonCommand(1169);
        RibbonCommand(1165);
        RibbonCommand(227);
        // Counting from here leaves out any beep made by the earlier commands.
        const auto beeps = user().beeps().size();
        RibbonCommand(1160);  // no application is current
        seen.push_back("beeps " + std::to_string(user().beeps().size() - beeps));
        // While a resume is under way only Help acts.
        g_dbg.fResume = 1;
        // Refused with a beep, which brings the count from 1 to 2. The Help command after it adds
        // no beep, only a second help request.
        RibbonCommand(1169);
        RibbonCommand(227);
        // Put back before the go command, so that the run goes on from an ordinary stop.
        g_dbg.fResume = 0;
        seen.push_back("beeps " + std::to_string(user().beeps().size() - beeps));
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(seen,
              (std::vector<std::string>{"edit breakpoints", "history", "beeps 1", "beeps 2"}));
    // One request from each use of 227, the second made while fResume was set.
    ASSERT_EQ(user().help_requests().size(), 2u);
    EXPECT_EQ(user().help_requests()[0].command, win::HELP_CONTEXT);
    EXPECT_EQ(user().help_requests()[0].data, 5999u);
}

TEST_F(ToolBar, SSPOpensTheApplicationsStoredProcedures) {
    // The key starts with the application and ends with the procedure's name; the dialog is
    // expected to list the name alone.
    eng().row("SYSREPOS", "APP*STPROC*P*SUB", "");
    std::vector<std::string> listed;
    then("click SSP, open SUB, go", [&] {
        // Without a current application button 1160 only beeps, as the test above shows, so it has
        // to be set before the click.
        mem().set_application("APP");
        qvtest::when_dialog("Open Stored Procedure", [&](qvtest::DialogUser& d) {
            char text[64] = {};
            win::SendMessage(d.item(1155), win::CB_GETLBTEXT, 0,
                             reinterpret_cast<win::LPARAM>(text));
            listed.emplace_back(text);
            d.set_text(1155, "SUB");
            d.press("OK");
            // The go is given from within the dialog's script, once OK has been pressed.
            command(300);
        });
        click(1160);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(listed, std::vector<std::string>{"SUB"});
    // The run stopped in MAIN, so SUB can be the cached source only because the dialog opened it.
    EXPECT_EQ(CachedSourceName(), "SUB");
}

std::string field(win::HWND bar, win::WORD id) {
    char text[128] = {};
    // The buffer starts zeroed, so a field that yields nothing reads as an empty string.
    HSTATGETTEXT(bar, id, text, sizeof text);
    return text;
}

TEST_F(ToolBar, PointingShowsTheHelpLineAtOnceAndTheTipHalfASecondLater) {
    std::vector<std::string> seen;
    then("point at Run", [&] {
        win::SendMessage(button(1168), win::WM_MOUSEMOVE, 0, 0);
        seen.push_back(field(g_dbg.hwndStatus2, FIELD_HELP));
        seen.push_back(win::IsWindowVisible(g_dbg.hwndStatus2) ? "help bar" : "normal bar");
        seen.push_back(win::IsWindowVisible(g_dbg.hwndTip) ? "tip" : "no tip");
        // Moves the test clock on by the tip's delay instead of waiting. The step ends without a
        // go, so the next one finds the debugger at the same stop and the tip shown.
        win::clock::advance(500);
    });
    then("look at the tip, leave the buttons, go", [&] {
        char text[16] = {};
        // The tip's text belongs to its first child window, not to hwndTip itself.
        win::GetWindowText(win::GetWindow(g_dbg.hwndTip, win::GW_CHILD), text, sizeof text);
        seen.push_back(win::IsWindowVisible(g_dbg.hwndTip) ? std::string("tip ") + text : "no tip");
        // The last button ends at 272 + 24 = 296, so x = 400 is bare ribbon. The clock is not
        // advanced here: the help bar and the tip must go at once.
        win::SendMessage(g_dbg.hwndRibbon, win::WM_MOUSEMOVE, 0, win::MAKELONG(400, 5));
        seen.push_back(win::IsWindowVisible(g_dbg.hwndStatus) ? "normal bar" : "help bar");
        seen.push_back(win::IsWindowVisible(g_dbg.hwndTip) ? "tip" : "no tip");
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Run the procedure up to the next breakpoint.", "help bar",
                                        "no tip", "tip Run", "normal bar", "no tip"}));
}

TEST_F(ToolBar, CommandExecuteAndSpyAreEditWindows) {
    std::vector<std::string> seen;
    then("open the three, type in one, go", [&] {
        for (win::UINT cmd : {553u, 554u, 555u})
            win::SendMessage(g_dbg.hwndFrame, win::WM_COMMAND, cmd, 0);
        const win::HWND command_child = hlvtest::child_titled("Command");
        ASSERT_NE(command_child, 0);
        const win::HWND edit = win::GetDlgItem(command_child, 1000);
        seen.push_back(win::GetFocus() == edit ? "focus in the edit" : "focus elsewhere");
        seen.push_back(hlvtest::child_titled("Execute") && hlvtest::child_titled("Zmx Spy")
                           ? "all three"
                           : "missing");
        // The window word at offset 2 is the child's modified flag, 0 until something is typed.
        seen.push_back("modified " + std::to_string(win::GetWindowWord(command_child, 2)));
        qvtest::type_text("LIST", edit);
        // The typed characters wait in the queue while this step runs, so they are dispatched
        // here; otherwise the flag would be read before the edit had seen them.
        win::MSG msg{};
        while (win::PeekMessage(&msg, edit, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
        seen.push_back("modified " + std::to_string(win::GetWindowWord(command_child, 2)));
        // The text is modified by now, yet no answer to a question is prepared: the window is
        // expected to close without asking.
        win::SendMessage(command_child, win::WM_CLOSE, 0, 0);
        seen.push_back(hlvtest::child_titled("Command") ? "open" : "closed");
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(seen, (std::vector<std::string>{"focus in the edit", "all three", "modified 0",
                                              "modified 1", "closed"}));
}

}  // namespace
