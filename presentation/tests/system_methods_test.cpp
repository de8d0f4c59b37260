/*
 * Calls the system methods the way an application does: a small procedure is stored in the engine,
 * run through PM_SUBMITREQUEST, and its $U calls come back to the presentation side, whose reply
 * returns as text. A reply with several parts separates them with field marks, and an empty reply
 * stands for an unknown name or a cancelled dialog. Besides the reply, the tests check what a call
 * left behind, such as windows, flags, properties and started tasks. Dialog answers and registered
 * programs have to be in place before the call, as it returns only when the method is done.
 */
#include "system_methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "form_fixture.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "qvtest/dialog_script.h"
#include "request_fixture.h"
#include "request_layer.h"
#include "system_monitor.h"
#include "win/commdlg.h"
#include "win/cursor.h"
#include "win/resources.h"
#include "win/shell.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

using SystemMethods = RequestTest;

// The list L holds two objects, the window F and its button F.OK, with a field mark between them
// and value marks within each. The slashes in the reply keep the six answers apart, so an empty
// one can still be seen.
TEST_F(SystemMethods, CreateCountAndDestroyWindowsAndControls) {
    // Comes before the first request, because the $U calls inside M need an answer while that
    // request is still running.
    install_callback_answerers();
    eng().put_procedure(
        "M",
        "PROCEDURE M\n"
        "L = \"F\" : VM : VM : \"WINDOW\" : VM : VM : \"0\" : VM : \"0\" : VM : \"100\" : VM : "
        "\"80\""
        " : VM : \"F\" : VM : \"1\" : VM : \"1\" : FM : \"F.OK\" : VM : VM : \"PUSHBUTTON\" : VM : "
        "\"F\""
        " : VM : \"1\" : VM : \"1\" : VM : \"40\" : VM : \"20\" : VM : \"OK\" : VM : \"1\" : VM : "
        "\"1\"\n"
        "A = $U(\"CREATE\", L)\nB = $U(\"WINCOUNT\")\nC = $U(\"DESTROY\", \"F.OK\", 0)\n"
        "D = $U(\"DESTROY\", \"NOBODY\", 0)\nE = $U(\"BEEP\", 0)\nG = $U(\"NO_SUCH_METHOD\")\n"
        "RETURN A : \"/\" : B : \"/\" : C : \"/\" : D : \"/\" : E : \"/\" : G");
    // Read in order: created, one window, button destroyed, nothing for NOBODY, beeped, nothing
    // for the unknown method.
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN M", nullptr, 9, 0)), "1/1/1//1/");
    const win::HWND form = find_object("F");
    ASSERT_NE(form, 0);
    EXPECT_EQ(find_object("F.OK"), 0);
    EXPECT_EQ(user().beeps().size(), 1u);

    eng().put_procedure("N", "PROCEDURE N\nRETURN $U(\"DESTROY\", \"F\", 0) : $U(\"WINCOUNT\")");
    // Two replies joined without a separator: 1 for the destroyed window, then a window count of
    // 0.
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN N", nullptr, 9, 0)), "10");
    EXPECT_FALSE(win::IsWindow(form));
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

// Builds one form with a menu, a button and an edit field. The tests rely on these being its only
// objects: the object lists name them exactly, and the ring of controls has just two members.
class SystemMethodCalls : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        build_form({"F||WINDOW||0|0|300|200|F|1|1|0|0|F||||||||RP",
                    "F.MENU||MENU|F|P^0^F.FILE^&File|I^0^F.OPEN^&Open",
                    "F.OK||PUSHBUTTON|F|10|10|60|24|OK|1|1|0|0|F",
                    "F.ED||EDITFIELD|F|10|40|60|20|x|1|1|0|0|F.OK"});
    }
    // The reply of one $U call written in the engine's language.
    std::string call(const std::string& arguments) {
        // The arguments are pasted into the source as they stand, so texts bring their own quotes
        // and expressions such as FM are evaluated by the engine. Each call replaces the procedure
        // T.
        eng().put_procedure("T", "PROCEDURE T\nRETURN $U(" + arguments + ")");
        return take_text(PM_SUBMITREQUEST(HSESSION, "RUN T", nullptr, 9, 0));
    }
};

// Black has the colour value 0 but is answered as 1. Another colour is answered as its decimal
// value, 0x030201 as 197121, and a cancelled dialog as an empty text.
TEST_F(SystemMethodCalls, TheColourDialogKeepsItsColourAndAnswersBlackAsOne) {
    qvtest::when_dialog("Color", [](qvtest::DialogUser&) { win::commdlg::answer_color(0); });
    EXPECT_EQ(call("\"CHOOSECOLOR\", \"F\", \"1\""), "1");
    qvtest::when_dialog("Color", [](qvtest::DialogUser&) {
        // Checked from within the dialog, since the flag is set only while it is open; the end of
        // the test finds both modal flags clear again.
        EXPECT_NE(PSFLAGS & PSF_MODAL1, 0);
        win::commdlg::answer_color(0x030201);
    });
    EXPECT_EQ(call("\"CHOOSECOLOR\", \"F\""), std::to_string(0x030201));
    qvtest::when_dialog("Color", [](qvtest::DialogUser&) { win::commdlg::cancel(); });
    EXPECT_EQ(call("\"CHOOSECOLOR\", \"F\""), "");
    EXPECT_EQ(PSFLAGS & (PSF_MODAL1 | PSF_MODAL2), 0);
}

// The first field of the last argument chooses the dialog: "0" brings Open and "1" brings Save As.
// An empty path from the dialog gives an empty reply.
TEST_F(SystemMethodCalls, TheFileDialogAnswersThePathChosen) {
    qvtest::when_file_dialog("Open", "C:\\DATA\\A.TXT");
    const std::string chosen = call(
        "\"CHOOSEFILE\", \"F\", \"0\" : FM : \"Text|*.TXT|All|*.*|\" : FM : \"1\" : FM : "
        "\"A.TXT\"");
    EXPECT_NE(chosen.find("A.TXT"), std::string::npos) << chosen;
    qvtest::when_file_dialog("Save As", "");
    EXPECT_EQ(call("\"CHOOSEFILE\", \"F\", \"1\""), "");
}

TEST_F(SystemMethodCalls, MethodsWithTheirReplies) {
    struct Case {
        const char* arguments;
        std::string reply;
    };
    // The two menu items are joined from separate literals because a hexadecimal escape takes
    // every hex digit after it: written as one, the F of F.OPEN would become part of the
    // character.
    const Case cases[] = {
        {"\"CURSOR\", \"H\"", "1"},
        {"\"DRAW\", \"F\", 0", "1"},
        {"\"DRAW\", \"F.OK\", 0", ""},
        {"\"DRAW\", \"NOBODY\", 0", ""},
        {"\"FLUSH\", 0", "0"},
        {"\"OBJECTLIST\", \"F\", \"PUSHBUTTON\"", "F.OK"},
        {"\"OBJECTLIST\", \"F\", \"MENU\"", std::string("F.FILE\xFE") + "F.OPEN"},
        {"\"OBJECTLIST\", \"SYSTEM\", \"WINDOW\"", "F"},
        {"\"OBJECTLIST\", \"F\", \"NOTYPE\"", ""},
        {"\"OBJECTLIST\", \"NOBODY\"", ""},
        {"\"RUN\", \"RUN LATER 'x'\"", "1"},
        {"\"RUNHELP\", \"APP.HLP\", \"F\" : FM : 257 : FM : \"sales\"", "1"},
        {"\"GET_EVENT\", \"F.OK\"", ""},
        {"\"NO_SUCH\"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(call(c.arguments), c.reply) << c.arguments;
    EXPECT_EQ(win::GetCursor(), win::LoadCursor(0, win::MAKEINTRESOURCE(win::IDC_WAIT)));
    // The reply alone would not show this: drawing switched with 0 on the window F has removed its
    // clipping style. The button F.OK gets an empty reply to the same call.
    EXPECT_EQ(win::GetWindowLong(form, win::GWL_STYLE) & win::WS_CLIPCHILDREN, 0);
    char command[32] = {};
    win::GetWindowText(monitor_command_line(), command, sizeof command);
    // RUN leaves its text in the monitor's command line, where it can still be read after the
    // call.
    EXPECT_STREQ(command, "RUN LATER 'x'");
    ASSERT_EQ(user().help_requests().size(), 1u);
    EXPECT_EQ(user().help_requests()[0].command, 257u);
    EXPECT_EQ(user().help_requests()[0].text, "sales");
}

TEST_F(SystemMethodCalls, TextRectMeasuresWithTheWindowsFontOrTheOneGiven) {
    const std::string free =
        call("\"TEXTRECT\", \"\", \"Hello\" : FM : 0 : FM : 200 : FM : \"Arial\" : SM : \"-13\"");
    // Without a mark the second substr would start at 0 and measure the first number again, so the
    // test stops here. Only positive sizes are asked for, as the exact ones depend on the font.
    ASSERT_NE(free.find('\xFE'), std::string::npos);
    EXPECT_GT(std::stoi(free.substr(0, free.find('\xFE'))), 0);
    EXPECT_GT(std::stoi(free.substr(free.find('\xFE') + 1)), 0);
    const std::string inWindow = call("\"TEXTRECT\", \"F.OK\", \"Hi\"");
    EXPECT_NE(inWindow.find('\xFE'), std::string::npos);
}

// While PSF_QUERYEND is set, DESTROY answers 0 and only marks the window with the property DSTF.
// With the flag cleared, the button is really destroyed, and the TBN property of F.ED, now alone
// in the ring, points to itself.
TEST_F(SystemMethodCalls, DestroyMarksWhileWindowsCloseAndTakesControlsOutOfTheRing) {
    PSFLAGS |= PSF_QUERYEND;
    EXPECT_EQ(call("\"DESTROY\", \"F\", 0"), "0");
    EXPECT_EQ(win::GetProp(form, "DSTF"), 1);
    PSFLAGS &= ~PSF_QUERYEND;
    // Both handles are fetched beforehand, because a destroyed control can no longer be found by
    // name.
    const win::HWND ok = find_object("F.OK");
    const win::HWND ed = find_object("F.ED");
    EXPECT_EQ(call("\"DESTROY\", \"F.OK\", 0"), "1");
    EXPECT_FALSE(win::IsWindow(ok));
    EXPECT_EQ(win::GetProp(ed, "TBN"), ed);
}

TEST_F(SystemMethodCalls, RunWinAnswersTheCommandAndItsResults) {
    // No program is found for the name: the command runs as given.
    const std::string reply = call("\"RUNWIN\", \"NOTHERE.EXE data\"");
    EXPECT_EQ(reply.substr(0, reply.find('\xFE')), "NOTHERE.EXE data");
    // Three marks make four fields, the same shape as the reply for a program that is found.
    EXPECT_EQ(std::count(reply.begin(), reply.end(), '\xFE'), 3);
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

class RunWin : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        build_form({"F||WINDOW||0|0|300|200|F|1|1|0|0|F"});
        win::shell::set_executable("C:\\TOOLS\\EDIT.EXE");
        // Stands in for the started program: it notes the task and the command line for the test.
        // The function holds a pointer to this fixture, so TearDown must unregister it.
        win::tasks::register_program("EDIT.EXE", [this](const win::tasks::ProgramStart& start) {
            started = start.task;
            commandLine = start.command_line;
            // Looked at when the program starts, so a test sets endsItself before its call. The
            // timer then ends the task with exit code 5 while the caller waits.
            if (endsItself)
                win::SetTimer(0, 0, 100, [](win::HWND, win::UINT, win::UINT, win::DWORD) {
                    win::tasks::end_task(win::GetCurrentTask(), 5);
                });
        });
    }
    void TearDown() override {
        // A task that a test left running is ended before its program is unregistered.
        if (started && win::IsTask(started)) win::tasks::end_task(started, 0);
        win::tasks::unregister_program("EDIT.EXE");
        win::shell::set_executable("");
        FormTest::TearDown();
    }
    std::string call(const std::string& arguments) {
        eng().put_procedure("T", "PROCEDURE T\nRETURN $U(" + arguments + ")");
        return take_text(PM_SUBMITREQUEST(HSESSION, "RUN T", nullptr, 9, 0));
    }
    win::HTASK started = 0;
    std::string commandLine;
    bool endsItself = false;
};

// The reply has four fields; the first is the command with the full path found for EDIT.EXE, the
// last the task number. The program itself receives only "notes.txt".
TEST_F(RunWin, AProgramStartedWithAnExitCommandRunsItWhenItEnds) {
    eng().put_procedure("DONE",
                        "PROCEDURE DONE(A)\nCALL WRITE_ROW(\"CUSTOMERS\", \"X\", A)\nRETURN 1");
    // The last argument joins the show command 1 and the command to run on exit with a field mark.
    const std::string reply = call("\"RUNWIN\", \"EDIT.EXE notes.txt\", 1 : FM : \"DONE 'ok'\"");
    ASSERT_NE(started, 0);
    EXPECT_EQ(commandLine, "notes.txt");
    const auto parts = qv::split(reply, qv::FIELD_MARK);
    ASSERT_EQ(parts.size(), 4u) << reply;
    EXPECT_EQ(parts[0], "C:\\TOOLS\\EDIT.EXE notes.txt");
    EXPECT_EQ(parts[3], std::to_string(started));
    win::tasks::end_task(started, 7);
    // The notification hands the exit over to the monitor, which runs the
    // exit command.
    pump();
    // The exit code 7 given to end_task has arrived in the server window's first word.
    EXPECT_EQ(win::GetWindowWord(server_window(), 0), 7);
    EXPECT_EQ(logged("create").back(), "RUN DONE 'ok' (mode 1)");
}

TEST_F(RunWin, ANegativeShowCommandWaitsForTheExitCode) {
    // The program ends a little after it started.
    endsItself = true;
    // The reply is the bare exit code instead of the four fields, because the call comes back only
    // after the task has ended.
    EXPECT_EQ(call("\"RUNWIN\", \"EDIT.EXE\", -1"), "5");
    EXPECT_EQ(PSFLAGS & PSF_MODAL1, 0);
    EXPECT_FALSE(win::IsTask(started));
}

}  // namespace
}  // namespace quorvue::testing
