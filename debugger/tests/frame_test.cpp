// The stop seen by the user: the frame and its children come up on the
// current line, the scripted user picks run commands, and the stop ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "breakpoint_dialogs.h"
#include "controls/hlvstat.h"
#include "debugger_dialogs.h"
#include "debugger_fixture.h"
#include "engine/main_window.h"
#include "engine/runtime_errors.h"
#include "hlvdebug/hlvdebug.h"
#include "qvtest/dialog_script.h"
#include "qvtest/input.h"
#include "source_window.h"
#include "status_bars.h"
#include "variable_windows.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/window.h"

namespace {

using namespace hlv;

// Each test runs a procedure through the engine and plays the user with then() steps, one step for
// one stop, so a test that steps or runs to another line needs a second step. A step ends with the
// command that lets the program go on. What it sees is mostly collected in local variables and
// compared after run() returns, because run() covers the whole program including its stops.
class Frame : public hlvtest::DebuggerTest {
  protected:
    void SetUp() override {
        hlvtest::DebuggerTest::SetUp();
        eng().procedure("SUB", hlvtest::kSubSource).procedure("MAIN", hlvtest::kMainSource);
        breakpoint("MAIN", 2);
        // DebuggerStop returns only when the stop is over. Its result is recorded and handed on to
        // the engine, which decides from it whether the procedure goes on or fails.
        on_stop([this] {
            const std::int16_t r = DebuggerStop();
            results.push_back(r);
            return static_cast<int>(r);
        });
    }
    // The buffer starts zeroed, so a window without text gives an empty string. Captions longer
    // than 127 characters would be cut.
    std::string caption(win::HWND w) {
        char text[128] = {};
        win::GetWindowText(w, text, sizeof text);
        return text;
    }
    // Holds one entry per stop, in order. It stays empty in a test that installs its own on_stop
    // callback.
    std::vector<std::int16_t> results;
};

TEST_F(Frame, TheFirstStopOpensTheChildrenAndStepOverThenGoRunsToTheEnd) {
    std::vector<std::string> seen;
    then("look and step over", [&] {
        seen.push_back(caption(g_dbg.hwndFrame));
        seen.push_back(caption(g_dbg.hwndSource));
        EXPECT_NE(g_dbg.hwndLocals, 0);
        EXPECT_NE(g_dbg.hwndGlobals, 0);
        EXPECT_NE(g_dbg.hwndCallStack, 0);
        EXPECT_EQ(CallStackNames(), std::vector<std::string>{});  // stopped in the outermost
        EXPECT_EQ(SourceCaretLine(), 2);
        EXPECT_EQ(g_dbg.wStopFlags, STOPPED | HAVE_SOURCE | HAVE_LINEMAP | HAVE_SYMBOLS);
        command(303);
    });
    // The key goes to the source window and not to the frame, so the test also covers the way from
    // a child window to the frame's Go command.
    then("press F5 in the source", [&] {
        seen.push_back("line " + std::to_string(g_dbg.nLine));
        qvtest::press_key(win::VK_F5, g_dbg.hwndSource);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Quorvex Debugger - MAIN", "Source - MAIN", "line 3"}));
    // Between stops the frame carries the running caption and no stop.
    EXPECT_EQ(g_dbg.wStopFlags, 0);
    EXPECT_EQ(caption(g_dbg.hwndFrame), "Quorvex Debugger");
    // The children outlive the stop but take no input until the next one.
    EXPECT_FALSE(win::IsWindowEnabled(g_dbg.hwndSource));
}

// The engine binds the exports by name: the stop entry brings up the frame,
// the engine's exit takes it down.
TEST_F(Frame, TheExportsStopAndEndTheDebugger) {
    // Replaces the callback from SetUp, so the stop goes through the exported entry and not
    // through DebuggerStop directly.
    on_stop([] { return static_cast<int>(HLVDEBUGGER()); });
    win::HWND frame = 0;
    then("go", [&] {
        frame = g_dbg.hwndFrame;
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    ASSERT_NE(frame, 0);
    // The frame is kept after the program has ended and is reused by later stops. Only HLVEXITPROC
    // destroys it, and it also clears the stored handle so that nothing uses a dead window.
    EXPECT_TRUE(win::IsWindow(frame));
    HLVEXITPROC();
    EXPECT_FALSE(win::IsWindow(frame));
    EXPECT_EQ(g_dbg.hwndFrame, 0);
}

// The lines of FOUR count from 0 with the PROCEDURE line, so the first stop is on 1, X = 1, and
// the caret goes to 4, W = 4. Running to the cursor sets a breakpoint of its own there, which must
// be gone once the stop is reached, while the two set by the tests stay.
TEST_F(Frame, GoToCursorRunsToTheCaretLineAndRemovesItsBreakpoint) {
    eng().procedure("FOUR", "PROCEDURE FOUR\nX = 1\nY = 2\nZ = 3\nW = 4\nRETURN X + Y + Z + W");
    // No stop has happened yet, so the debugger's state is read by hand before a breakpoint is
    // set.
    ReadStopState();
    // The 4 is the length of the name FOUR and not a line. The line is the zero-based 1, and the
    // last argument is the pass count.
    ASSERT_EQ(SetLineBreakpoint("FOUR", 4, 1, 1, 0), 1);
    std::vector<int> lines;
    then("put the caret on line 4 and run to it", [&] {
        lines.push_back(g_dbg.nLine);
        // Message 100 with a line in lParam moves the caret of the source window, and Go To Cursor
        // reads its target from that caret.
        win::SendMessage(g_dbg.hwndSource, win::WM_VSCROLL, 100, 4);
        command(301);
    });
    then("go", [&] {
        lines.push_back(g_dbg.nLine);
        EXPECT_EQ(BreakpointCount(), 2);  // MAIN's and FOUR's: the cursor's is gone
        command(300);
    });
    EXPECT_EQ(run("RUN FOUR"), std::vector<std::string>{"10"});
    EXPECT_EQ(lines, (std::vector<int>{1, 4}));
}

TEST_F(Frame, ClosingTheFrameWhileStoppedAbortsAndTellsTheEngine) {
    // The engine's main window has to exist before the run, because the debugger reports its end
    // to that window.
    const win::HWND engine_window = engine::create_main_window();
    // The close is posted, not sent, so the step returns first and the frame is closed from the
    // message loop and not from inside the step.
    then("close the debugger", [&] { win::PostMessage(g_dbg.hwndFrame, win::WM_CLOSE, 0, 0); });
    const auto out = run("RUN MAIN");
    EXPECT_EQ(out, std::vector<std::string>{
                       "failed: Runtime error in MAIN line 3: Aborted by the debugger"});
    // Closing the frame ends the stop with 1, while the Abort command ends it with its own id,
    // 304.
    EXPECT_EQ(results, std::vector<std::int16_t>{1});
    // The notice to the engine may still wait in the queue when run() returns, so the queue is
    // emptied before the log is checked.
    win::MSG msg{};
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
    EXPECT_EQ(eng().logged("shell").back(), "debugger terminated");
    EXPECT_FALSE(eng()->debugger_enabled());
    EXPECT_NE(engine_window, 0);
    engine::destroy_main_window();
}

// The engine stops a procedure on its runtime error: the debugger opens on the
// failing line and shows the error's message from the error file.
TEST_F(Frame, ARuntimeErrorStopsOnItsLineWithItsTextAndLeavesOnlyAbort) {
    std::filesystem::create_directories(drive_c() / "WINDOWS" / "SYSTEM");
    // The engine supplies the texts of its own errors, so the file has an entry for the code
    // raised by 1 / X with X = 0.
    std::ofstream(drive_c() / "WINDOWS" / "SYSTEM" / "HLVERROR.DAT", std::ios::binary)
        << engine::runtime_error_file();
    eng().procedure("DIVIDE", "PROCEDURE DIVIDE\nX = 0\nY = 1 / X\nRETURN Y");
    // The answer is queued before the run because the box belongs to the opening of the stop and
    // not to a command in the step below. The text must match the line from the error file, code
    // included.
    user().answer_message_box("RT016: Division by zero", win::IDOK, "Fatal Runtime Error");
    std::vector<std::string> seen;
    then("look, try Go, then abort", [&] {
        seen.push_back(caption(g_dbg.hwndSource));
        seen.push_back("line " + std::to_string(g_dbg.nLine));
        seen.push_back("caret " + std::to_string(SourceCaretLine()));
        command(300);  // refused at a fatal stop
        command(304);
    });
    const auto beeps = user().beeps().size();
    EXPECT_EQ(run("RUN DIVIDE"),
              std::vector<std::string>{"failed: Runtime error in DIVIDE line 3: Division by zero"});
    EXPECT_EQ(seen, (std::vector<std::string>{"Source - DIVIDE", "line 2", "caret 2"}));
    // The error's beep, the refused Go's, and Abort's flush outside an event handler.
    EXPECT_EQ(user().beeps().size() - beeps, 3u);
    EXPECT_EQ(results, std::vector<std::int16_t>{304});  // the wParam of Abort's command
}

// Two windows are needed to tell restoring from enabling. A was enabled and must come back
// enabled, but B was disabled before the stop and must stay so, which fails if the debugger simply
// enables all windows at the end.
TEST_F(Frame, OtherWindowsAreDisabledWhileStoppedAndRestoredAfter) {
    win::WNDCLASS wc{};
    wc.lpfnWndProc = win::DefWindowProc;
    wc.lpszClassName = "OtherApp";
    win::RegisterClass(&wc);
    const win::HWND enabled = win::CreateWindow("OtherApp", "A", win::WS_OVERLAPPEDWINDOW, 0, 0, 10,
                                                10, 0, 0, 0, nullptr);
    const win::HWND disabled = win::CreateWindow("OtherApp", "B", win::WS_OVERLAPPEDWINDOW, 0, 0,
                                                 10, 10, 0, 0, 0, nullptr);
    win::EnableWindow(disabled, win::FALSE);
    then("look at the other windows and go", [&] {
        EXPECT_FALSE(win::IsWindowEnabled(enabled));
        EXPECT_FALSE(win::IsWindowEnabled(disabled));
        EXPECT_TRUE(win::IsWindowEnabled(g_dbg.hwndFrame));
        // The frame cannot be minimized from its system menu.
        win::SendMessage(g_dbg.hwndFrame, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
        EXPECT_FALSE(win::IsIconic(g_dbg.hwndFrame));
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_TRUE(win::IsWindowEnabled(enabled));
    EXPECT_FALSE(win::IsWindowEnabled(disabled));
    // Both windows go before the class, since a class cannot be unregistered while a window of it
    // exists.
    win::DestroyWindow(enabled);
    win::DestroyWindow(disabled);
    win::UnregisterClass("OtherApp", 0);
}

// The two refusals come from different checks. "x" is no number at all, while "0" is a number, but
// lines in this dialog count from 1. The dialog stays open after each refusal, so the same script
// can go on to a valid entry.
TEST_F(Frame, SetBreakpointTakesALineNumberAndRefusesBadOnes) {
    then("set breakpoints through the dialog, then go", [&] {
        qvtest::when_dialog("Set Breakpoint", [this](qvtest::DialogUser& d) {
            d.type(1105, "x");
            user().answer_message_box("The specified line number is invalid.", win::IDOK);
            d.press("OK");
            d.type(1105, "0");
            user().answer_message_box("Unable to set breakpoint.", win::IDOK);
            d.press("OK");
            d.type(1105, "4");
            d.type(1112, "3");
            d.press("OK");
            command(300);
        });
        command(401);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    ASSERT_EQ(BreakpointCount(), 2);
    // Set with pass count 3, hit once on the way out.
    EXPECT_EQ(BreakpointListText(*NthBreakpoint(2)), "MAIN, Line = 4.   {Enabled, Pass = 2}.");
}

TEST_F(Frame, EditBreakpointsListsDisablesAndDeletes) {
    ReadStopState();
    ASSERT_EQ(SetLineBreakpoint("SUB", 3, 1, 1, 2), 1);  // its line 2
    std::vector<std::string> listed;
    then("disable the first, delete the second, close, go", [&] {
        qvtest::when_dialog("Edit Breakpoints", [&](qvtest::DialogUser& d) {
            const win::HWND list = d.item(1119);
            for (int i = 0; i < 2; ++i) {
                char text[128] = {};
                win::SendMessage(list, win::LB_GETTEXT, static_cast<win::WPARAM>(i),
                                 reinterpret_cast<win::LPARAM>(text));
                listed.emplace_back(text);
            }
            // Rows are picked by their full text, pass count and state included, so the strings
            // must match what the list shows at that moment.
            d.choose(1119, "MAIN, Line = 3.   {Enabled, Pass = 0}.");
            d.press("Disable");
            d.choose(1119, "SUB, Line = 2.   {Enabled, Pass = 2}.");
            d.press("Delete");
            d.press("Close");
            command(300);
        });
        command(402);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(listed, (std::vector<std::string>{"MAIN, Line = 3.   {Enabled, Pass = 0}.",
                                                "SUB, Line = 2.   {Enabled, Pass = 2}."}));
    ASSERT_EQ(BreakpointCount(), 1);
    EXPECT_EQ(NthBreakpoint(1)->enabled, 0);
    std::size_t length = 0;
    // The line map gives the code offset of a zero-based line. After the delete the byte there
    // must be the plain line opcode again.
    EXPECT_EQ(code_of("SUB", length)[line_map("SUB")[1]], OP_LINE);
}

TEST_F(Frame, ReloadedProgramsLoseTheirBreakpoints) {
    // MAIN is replaced after SetUp has put a breakpoint in it. The result of 4 shows that the new
    // text runs.
    eng().procedure("MAIN", "PROCEDURE MAIN\nX = 1\nY = SUB(X)\nZ = Y + 2\nRETURN Z");
    // Without this the program would run through, since its breakpoint is lost with the reload,
    // and the step would never look at the count.
    mem().set_control("1000000");  // break at the first line
    std::vector<int> counts;
    then("look at the breakpoints and go", [&] {
        counts.push_back(BreakpointCount());
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"4"});
    EXPECT_EQ(counts, std::vector<int>{0});
}

// The menu asks whether the stop is inside an event each time it opens, and Flush depends on it
// too, but the answer is kept for the length of the stop. Two openings and one flush therefore
// lead to a single call.
TEST_F(Frame, TheEventContextIsAskedOncePerStop) {
    int asked = 0;
    std::vector<std::string> utility;
    // The native stands in for the procedure the debugger calls for such requests. arg() counts
    // from 1, so arg(1) is the first element of args.
    eng().native("HLVDEBUGPROC", [&](engine::NativeCall& c) {
        if (c.arg(1) == "ISEVENTCONTEXT") ++asked;
        if (c.arg(1) == "UTILITY") utility = c.args;
        c.results.push_back("1");
    });
    then("open the Variables menu twice, flush, go", [&] {
        const win::HMENU vars = win::GetSubMenu(g_dbg.hmenuDebugger, 5);
        win::SendMessage(g_dbg.hwndFrame, win::WM_INITMENUPOPUP, vars, 5);
        win::SendMessage(g_dbg.hwndFrame, win::WM_INITMENUPOPUP, vars, 5);
        command(305);
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(asked, 1);
    // Flush carries its word and two empty strings.
    EXPECT_EQ(utility, (std::vector<std::string>{"UTILITY", "0", "3", "FLUSH", "", ""}));
}

// The buffer starts zeroed, so a field that was never set reads as an empty string.
std::string field(win::HWND bar, win::WORD id) {
    char text[128] = {};
    HSTATGETTEXT(bar, id, text, sizeof text);
    return text;
}

TEST_F(Frame, TheStatusBarsShowLineProcedureTimeAndMenuHelp) {
    std::vector<std::string> seen;
    then("point at menus, then go", [&] {
        const win::HWND normal = g_dbg.hwndStatus, help = g_dbg.hwndStatus2;
        seen.push_back(field(normal, FIELD_LINE));
        seen.push_back(field(normal, FIELD_CALL));
        // The timer message is sent by hand, so the clock field is filled without waiting for a
        // real tick.
        win::SendMessage(g_dbg.hwndFrame, win::WM_TIMER, 100, 0);
        const std::string time = field(normal, FIELD_TIME);
        // Only AM or PM is kept, as the time itself changes from run to run. The size check keeps
        // size() - 2 from wrapping around on an empty field.
        seen.push_back(time.size() > 3 ? time.substr(time.size() - 2) : time);
        win::SendMessage(g_dbg.hwndFrame, win::WM_INITMENUPOPUP,
                         win::GetSubMenu(g_dbg.hmenuDebugger, 0), 0);
        seen.push_back(field(help, FIELD_HELP));
        EXPECT_TRUE(win::IsWindowVisible(help));
        EXPECT_FALSE(win::IsWindowVisible(normal));
        win::SendMessage(g_dbg.hwndFrame, win::WM_MENUSELECT, 950, win::MAKELONG(0, 1));
        seen.push_back(field(help, FIELD_HELP));
        // Flags of 0xFFFF with no menu are how Windows says that the menu was closed, and the
        // normal bar comes back in place of the help bar.
        win::SendMessage(g_dbg.hwndFrame, win::WM_MENUSELECT, 0, win::MAKELONG(0xFFFF, 0));
        EXPECT_TRUE(win::IsWindowVisible(normal));
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "00003");
    EXPECT_EQ(seen[1], "MAIN");
    EXPECT_TRUE(seen[2] == "AM" || seen[2] == "PM") << seen[2];
    EXPECT_EQ(seen[3], "Access debugger");
    EXPECT_EQ(seen[4], "Switch to the selected window.");
    EXPECT_EQ(field(g_dbg.hwndStatus, FIELD_LINE), "");
    EXPECT_EQ(field(g_dbg.hwndStatus, FIELD_CALL), "");
}

// The dialogs form a chain: the script of each one ends by giving the command that opens the next,
// and the last one gives Go. All of it happens within one stop.
TEST_F(Frame, OpenRecordGotoAndHistoryPickWhatTheSourceShows) {
    std::vector<std::string> seen;
    then("open SUB, go to its line 3, look at the history, go", [&] {
        qvtest::when_dialog("Open Record", [this](qvtest::DialogUser& d) {
            d.type(1104, "SUB");
            d.press("OK");
            command(200);
        });
        qvtest::when_dialog("Go To Source", [this](qvtest::DialogUser& d) {
            d.type(1133, "0");
            d.press("OK");
            command(923);
        });
        qvtest::when_dialog("View Source Record History", [&](qvtest::DialogUser& d) {
            seen.push_back("caret " + std::to_string(SourceCaretLine()));  // line number 0: line 0
            const win::HWND list = d.item(1158);
            // The newest record comes first, so SUB, opened just now, stands above MAIN, where the
            // program stopped.
            for (int i = 0; i < 2; ++i) {
                char text[64] = {};
                win::SendMessage(list, win::LB_GETTEXT, static_cast<win::WPARAM>(i),
                                 reinterpret_cast<win::LPARAM>(text));
                seen.emplace_back(text);
            }
            d.choose(1158, "MAIN");
            d.press("OK");
            // Still SUB at this point although MAIN has been chosen.
            seen.push_back(std::string(CachedSourceName()));
            command(300);
        });
        command(100);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    // The history's choice is shown once the dialog has ended.
    EXPECT_EQ(seen, (std::vector<std::string>{"caret 0", "SUB", "MAIN", "SUB"}));
    EXPECT_EQ(CachedSourceName(), "MAIN");
}

// C calls B and B calls A, so the stop in A lists A and then B. The outermost procedure, C, is
// left out, just as the list is empty when the program stops in the outermost one.
TEST_F(Frame, DoubleClickingACallerShowsItsSource) {
    eng().procedure("A", "PROCEDURE A\nX = 1\nRETURN X").procedure("B", "PROCEDURE B\nRETURN A()");
    eng().procedure("C", "PROCEDURE C\nRETURN B()");
    ReadStopState();
    ASSERT_EQ(SetLineBreakpoint("A", 1, 1, 1, 0), 1);
    std::vector<std::string> seen;
    then("double-click B in the call stack, go", [&] {
        seen = CallStackNames();
        const win::TEXTMETRIC tm = hlvtest::fixed_font_metrics(g_dbg.hwndCallStack);
        const int lh = tm.tmHeight + tm.tmExternalLeading;
        // The first click of the double-click puts the caret on the row.
        win::SendMessage(g_dbg.hwndCallStack, win::WM_LBUTTONDOWN, 0, win::MAKELONG(2, lh + 1));
        win::SendMessage(g_dbg.hwndCallStack, win::WM_LBUTTONDBLCLK, 0, win::MAKELONG(2, lh + 1));
        seen.push_back(std::string(CachedSourceName()));
        command(300);
    });
    EXPECT_EQ(run("RUN C"), std::vector<std::string>{"1"});
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "B"}));
}

// The height of one row includes the external leading, so a multiple of it gives the top of a row.
int fixed_line_height(win::HWND hwnd) {
    const win::TEXTMETRIC tm = hlvtest::fixed_font_metrics(hwnd);
    return tm.tmHeight + tm.tmExternalLeading;
}

TEST_F(Frame, ACtrlDoubleClickEditsALocalThroughTheByteEditor) {
    int beeps = 0;
    then("edit X, click below the rows, go", [&] {
        const win::HWND locals = g_dbg.hwndLocals;
        const int lh = fixed_line_height(locals);
        qvtest::when_dialog("Modify Variable", [](qvtest::DialogUser& d) {
            d.set_text(1151, "41");
            d.press("OK");
        });
        // A height of 1 falls into the first row, which holds X. The new value is used when the
        // program goes on: the result is 43, 2 above the 41 typed, in place of the usual 3.
        win::SendMessage(locals, win::WM_LBUTTONDBLCLK, win::MK_CONTROL, win::MAKELONG(2, 1));
        // Taken after the edit, so only the beep for the click below the last row is counted.
        const auto before = user().beeps().size();
        win::SendMessage(locals, win::WM_LBUTTONDBLCLK, 0, win::MAKELONG(2, lh * 5 + 1));
        beeps = static_cast<int>(user().beeps().size() - before);
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"43"});
    EXPECT_EQ(beeps, 1);
}

TEST_F(Frame, FindSearchesTheSourceFromTheCaretWithoutWrapping) {
    std::vector<int> lines;
    then("find z forward twice, back once, then a missing text", [&] {
        qvtest::when_dialog("Find", [](qvtest::DialogUser& d) {
            d.type(1181, "z");
            d.press("Next");
        });
        const win::HWND src = g_dbg.hwndSource;
        win::SendMessage(src, win::WM_COMMAND, 251, 0);
        lines.push_back(SourceCaretLine());
        win::SendMessage(src, win::WM_COMMAND, 252, 0);
        lines.push_back(SourceCaretLine());
        win::SendMessage(src, win::WM_COMMAND, 253, 0);
        lines.push_back(SourceCaretLine());
        // Commands 252 and 253 repeat the search with the stored text and open no dialog, so the
        // text is changed directly in g_find.
        std::snprintf(g_find.text, sizeof g_find.text, "%s", "PROCEDURE");
        user().answer_message_box("The specified text was not found.", win::IDOK, "Find");
        win::SendMessage(src, win::WM_COMMAND, 252, 0);  // line 0 lies behind: no wrap
        lines.push_back(SourceCaretLine());
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 3, 3}));
}

// The arguments after the texts are the start index, the direction and whether case matters. The
// result is an index counted from 0, or -1.
TEST(FindText, CaseAndDirection) {
    EXPECT_EQ(FindText("Abc abc", "ABC", 1, 1, false), 4);
    EXPECT_EQ(FindText("Abc abc", "ABC", 0, 1, true), -1);
    // Going back from 3 reaches only the "Abc" at 0, which differs in case. The match at 4 lies
    // behind the start and is not considered.
    EXPECT_EQ(FindText("Abc abc", "abc", 3, -1, true), -1);
    // The text does not fit at 6 or 5, so the first match going back is at 4.
    EXPECT_EQ(FindText("Abc abc", "abc", 6, -1, false), 4);
    // The two bytes are the upper and lower case of one letter in the Windows ANSI character set,
    // so ignoring case has to reach beyond ASCII.
    EXPECT_EQ(FindText("\xC4rger", "\xE4r", 0, 1, false), 0);
    EXPECT_EQ(FindText("abc", "", 0, 1, false), -1);
}

// "SUBT" is the start of a listed name and is refused, while "SUB" equals one and is taken, so
// only whole names count. The list is fetched once and serves both attempts.
TEST_F(Frame, OpenStoredProcedureTakesOnlyAListedName) {
    std::vector<std::string> asked;
    eng().native("HLVDEBUGPROC", [&](engine::NativeCall& c) {
        asked.push_back(c.arg(1) + " " + c.arg(5));
        // The reply separates its entries with the byte FE and the parts of an entry with
        // asterisks. The name the user enters is the last part.
        c.results.push_back(
            "APP*STPROC*SUB\xFE"
            "APP*STPROC*SUBTOTAL");
    });
    then("open a stored procedure", [&] {
        qvtest::when_dialog("Open Stored Procedure", [this](qvtest::DialogUser& d) {
            d.set_text(1155, "SUBT");
            user().answer_message_box(
                "Invalid system stored procedure or insert record name specified.", win::IDOK);
            d.press("OK");
            d.set_text(1155, "SUB");
            d.press("OK");
            command(300);
        });
        command(920);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(asked, std::vector<std::string>{"GET_REPOS_ENTITIES STPROC"});
    EXPECT_EQ(CachedSourceName(), "SUB");
}

// Hours 0 and 12 both show as 12, with AM and PM telling them apart, and 13 becomes 1. The hour is
// not padded, but minutes and seconds have two digits, and a space leads the text.
TEST(FrameClock, TwelveHourTimeOfDay) {
    EXPECT_EQ(ClockText(12, 5, 0), " 12:05:00 PM");
    EXPECT_EQ(ClockText(0, 5, 9), " 12:05:09 AM");
    EXPECT_EQ(ClockText(13, 0, 0), " 1:00:00 PM");
    EXPECT_EQ(ClockText(11, 59, 59), " 11:59:59 AM");
}

}  // namespace
