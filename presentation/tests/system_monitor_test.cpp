// The System Monitor's command line, its command interpreter, the scheduled
// procedure and the commands run when a started program ends.
#include "system_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events.h"
#include "form_fixture.h"
#include "object_registry.h"
#include "property_request.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "qvtest/input.h"
#include "qvtest/scripted_user.h"
#include "request_layer.h"
#include "win/atoms.h"
#include "win/control_constants.h"
#include "win/global_lock.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

class SystemMonitor : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        win::clock::set_virtual_date({2000, 1, 1, 12, 0, 0, 6});
        eng().put_procedure("SHOW", "PROCEDURE SHOW\nPRINT \"working\"\nRETURN \"AB\"");
        eng().register_native("START_QVWIN", [this](engine::NativeCall& call) {
            started.push_back(call.arg(1));
            call.results = {definitions({"MYWIN||WINDOW||20|20|320|240|Mine|1|1",
                                         "MYWIN.OK||PUSHBUTTON|MYWIN|220|10|80|24|OK|1|1"})};
        });
    }
    void TearDown() override {
        eventInDelivery = 0;
        PM_HALT(nullptr);
        FormTest::TearDown();
    }
    // Dispatches every queued message, keys translated as a message loop does.
    static void pump() {
        win::MSG msg;
        while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) {
            win::TranslateMessage(&msg);
            win::DispatchMessage(&msg);
        }
    }
    // Types a line on the command line and presses Enter, as a person does.
    static void type_command(const std::string& text) {
        win::SetWindowText(monitor_command_line(), "");
        win::SetFocus(monitor_command_line());
        qvtest::type_text(text, monitor_command_line());
        qvtest::press_key(win::VK_RETURN, monitor_command_line());
        pump();
    }
    static std::string command_line() {
        char text[128] = {};
        win::GetWindowText(monitor_command_line(), text, sizeof text);
        return text;
    }
    static void set_idle(const std::string& text) {
        PM_OBJECTPROPERTY("SYSTEM", "IDLEPROC", text, PR_SET);
    }
    static void wait(win::DWORD ms) {
        win::clock::advance(ms);
        pump();
    }
    std::vector<std::string> started;
};

TEST_F(SystemMonitor, ATypedEngineCommandRunsInMonitorModeAndEchoes) {
    type_command("run show");
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN SHOW (mode 9)"});
    EXPECT_EQ(monitor_output(), "\r\nrun show\r\nworking\r\nAB\r\n.");
    // The line keeps what was typed, so Enter runs it again.
    EXPECT_EQ(command_line(), "run show");
}

TEST_F(SystemMonitor, TheInterpreterAnswersTheWindowStartedOrNamed) {
    char exec[] = "exec mywin&go";
    const win::HWND first = PM_EXECUTECOMMAND(exec, win::FALSE);
    EXPECT_STREQ(exec, "EXEC MYWIN&GO");  // upper-cased in place
    ASSERT_NE(first, 0);
    EXPECT_EQ(first, find_object("MYWIN"));
    EXPECT_EQ(started, std::vector<std::string>{"MYWIN"});

    char again[] = "exec mywin";  // EXEC builds an open window again
    const win::HWND second = PM_EXECUTECOMMAND(again, win::FALSE);
    EXPECT_NE(second, first);
    EXPECT_FALSE(win::IsWindow(first));

    win::ShowWindow(second, win::SW_HIDE);
    char activate[] = "activate mywin";  // ACTIVATE shows the open one
    EXPECT_EQ(PM_EXECUTECOMMAND(activate, win::FALSE), 0);
    EXPECT_TRUE(win::IsWindowVisible(second));
    EXPECT_EQ(started.size(), 3u);

    // An engine result that names an object answers its window, any other 1,
    // no result 0.
    eng().put_procedure("NAMEIT", "PROCEDURE NAMEIT\nRETURN \"MYWIN.OK\"");
    eng().put_procedure("NOTHING", "PROCEDURE NOTHING\nRETURN");
    char name[] = "run nameit", other[] = "run show", none[] = "run nothing";
    EXPECT_EQ(PM_EXECUTECOMMAND(name, win::FALSE), find_object("MYWIN.OK"));
    EXPECT_EQ(PM_EXECUTECOMMAND(other, win::FALSE), 1);
    EXPECT_EQ(PM_EXECUTECOMMAND(none, win::FALSE), 0);
}

TEST_F(SystemMonitor, ABusyCommandFromTheMonitorIsTriedAgainEveryHalfSecond) {
    eventInDelivery = 1;  // an event is being delivered
    type_command("run show");
    EXPECT_TRUE(logged("create").empty());
    wait(499);
    EXPECT_TRUE(logged("create").empty());
    wait(1);  // still busy: tried again, and again later
    EXPECT_TRUE(logged("create").empty());
    eventInDelivery = 0;
    wait(500);
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN SHOW (mode 9)"});
    EXPECT_EQ(monitor_output(), "\r\nrun show\r\nrun show\r\nrun show\r\nworking\r\nAB\r\n.");
    wait(5000);
    EXPECT_EQ(logged("create").size(), 1u);

    // Not from the monitor (the DDE road): a busy command is dropped.
    eventInDelivery = 1;
    char text[] = "run show";
    EXPECT_EQ(PM_EXECUTECOMMAND(text, win::FALSE), 0);
    eventInDelivery = 0;
    wait(5000);
    EXPECT_EQ(logged("create").size(), 1u);
}

TEST_F(SystemMonitor, StopTypedDuringARequestReleasesItOnceAndHalts) {
    PM_STARTWINDOW("MYWIN", 1);
    ASSERT_NE(find_object("MYWIN"), 0);
    eng().clear_log();
    // The person types STOP while the engine runs the request: the poll loop
    // takes the monitor's keys.
    eng().put_procedure("WAIT", "PROCEDURE WAIT\nA = $U(\"GET_EVENT\")\nRETURN A");
    qvtest::type_text("stop", monitor_command_line());
    qvtest::press_key(win::VK_RETURN, monitor_command_line());
    EXPECT_EQ(PM_SUBMITREQUEST(HSESSION, "RUN WAIT", nullptr, 9, 0), 0);
    EXPECT_EQ(HRQST, NO_HANDLE);
    EXPECT_EQ(monitor_output(), "\r\nstop\r\nPending request halted");
    EXPECT_EQ(find_object("MYWIN"), 0);
    EXPECT_EQ(topLevelWindows, 0);
    // TearDown checks that the engine saw one reply and one release.
}

TEST_F(SystemMonitor, StopByNameAllAndQuit) {
    PM_STARTWINDOW("MYWIN", 1);
    char control[] = "MYWIN.OK", nobody[] = "NOBODY", window[] = "MYWIN";
    EXPECT_EQ(PM_HALT(control), 0u);  // not a WINDOW
    EXPECT_EQ(PM_HALT(nobody), 0u);
    EXPECT_EQ(PM_HALT(window), 1u);
    EXPECT_EQ(find_object("MYWIN"), 0);

    PM_STARTWINDOW("MYWIN", 1);
    set_idle(std::string("TICK") + qv::FIELD_MARK + qv::FIELD_MARK + "13:00:00");
    eng().clear_log();
    type_command("stop all");
    EXPECT_EQ(find_object("MYWIN"), 0);
    // The halt ends the schedule too.
    wait(3600 * 1000);
    EXPECT_TRUE(logged("create").empty());

    win::ShowWindow(monitor_window(), win::SW_SHOW);
    type_command("quit");
    EXPECT_FALSE(win::IsWindowVisible(monitor_window()));
    EXPECT_TRUE(win::IsWindow(monitor_window()));
}

TEST_F(SystemMonitor, TheRunMethodHasTheMonitorRunItsCommand) {
    eng().put_procedure("LATER", "PROCEDURE LATER\nRETURN $U(\"RUN\", \"RUN SHOW\")");
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN LATER", nullptr, 9, 0)), "1");
    wait(199);
    EXPECT_EQ(logged("create").size(), 1u);
    wait(1);
    EXPECT_EQ(logged("create").back(), "RUN SHOW (mode 9)");
}

TEST_F(SystemMonitor, WmUserStartsTheStartWindow) {
    win::SendMessage(monitor_window(), win::WM_USER, 0, 0);
    EXPECT_EQ(command_line(), "RUN START_WINDOW ''");
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN START_WINDOW '' (mode 9)"});
}

TEST_F(SystemMonitor, DelaysUntilATimeAndDate) {
    // The desktop's clock shows 1 January 2000, 12:00:00.
    struct Case {
        const char* time;
        const char* date;
        win::WORD delay;
    };
    const Case cases[] = {
        {"", "", 0},
        {"", "1/2/2000", 0},
        {"12:00:00", "", 0},
        {"11:59:59", "", 0},
        {"12:00:02", "", 2000},
        {"12:01:05", "", 65000},
        {"12:01:06", "", 65535},  // 66,000 ms is more than a timer waits
        {"13", "", 65535},
        {"12:00:05", "1/1/2000", 5000},
        {"12:00:05", "1/1/100", 5000},  // a year above 1900 counts from 1900
        {"12:00:05", "1/2/2000", 65535},
        {"12:00:05", "12/31/1999", 0},
        {"12:00:05", "2/0/2000", 65535},  // (month + 1) x 31 - 1 days: later
    };
    for (const Case& c : cases)
        EXPECT_EQ(PM_DELAYUNTIL(c.time, c.date), c.delay) << c.time << " " << c.date;
}

TEST_F(SystemMonitor, TheScheduledProcedureRunsOnceAtItsTime) {
    eng().put_procedure("TICK", "PROCEDURE TICK(A)\nPRINT A\nRETURN 1");
    set_idle(std::string("TICK") + qv::FIELD_MARK + "now" + qv::FIELD_MARK + "12:00:03");
    wait(2999);
    EXPECT_TRUE(logged("create").empty());
    wait(1);
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN TICK 'now' (mode 1)"});
    EXPECT_EQ(win::GetProp(monitor_window(), "IDLP"), 0);
    wait(100000);
    EXPECT_EQ(logged("create").size(), 1u);
}

TEST_F(SystemMonitor, AFarTimeIsLookedAtAgainEveryTimerAndABusyServerWaits) {
    eng().put_procedure("TICK", "PROCEDURE TICK\nRETURN 1");
    // Tomorrow: looked at again every 65,535 ms; the last look before midnight
    // comes at 23:59:47.565, the next one after it.
    set_idle(std::string("TICK") + qv::FIELD_MARK + qv::FIELD_MARK + "0:00:01" + qv::FIELD_MARK +
             "1/2/2000");
    for (int i = 0; i < 659; ++i) wait(65535);
    EXPECT_TRUE(logged("create").empty());
    eventInDelivery = 1;
    wait(65535);
    EXPECT_TRUE(logged("create").empty());
    wait(1000);  // retried every 200 ms while busy
    EXPECT_TRUE(logged("create").empty());
    eventInDelivery = 0;
    wait(200);
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN TICK (mode 1)"});
}

TEST_F(SystemMonitor, AnEmptyTimeRunsAtOnceAndAProgramStartsThroughTheDesktop) {
    eng().put_procedure("TICK", "PROCEDURE TICK\nRETURN 1");
    set_idle("TICK");
    wait(99);
    EXPECT_TRUE(logged("create").empty());
    wait(1);
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN TICK (mode 1)"});

    set_idle(std::string("!NOTEPAD.EXE notes.txt") + qv::FIELD_MARK + qv::FIELD_MARK + "11:00:00");
    wait(100);
    ASSERT_EQ(user().programs().size(), 1u);
    EXPECT_EQ(user().programs()[0].command_line, "NOTEPAD.EXE notes.txt");
    EXPECT_EQ(user().programs()[0].show, win::SW_SHOW);

    set_idle(std::string("!CALC.EXE") + qv::FIELD_MARK + "7");
    wait(100);
    ASSERT_EQ(user().programs().size(), 2u);
    EXPECT_EQ(user().programs()[1].show, 7u);
    EXPECT_EQ(logged("create").size(), 1u);
}

TEST_F(SystemMonitor, AnExitCommandWaitsForAFreeServerOrAnswersAWaitingEngine) {
    const win::HTASK task = win::tasks::create_task("EDIT.EXE");
    const std::string name = exit_watch_name(task);
    eng().put_procedure("DONE", "PROCEDURE DONE(A, B)\nRETURN A : B");
    win::SetProp(
        monitor_window(), name.c_str(),
        win::new_text_block(std::string("RUN DONE") + qv::FIELD_MARK + "x" + qv::FIELD_MARK + "y"));
    eventInDelivery = 1;
    win::PostMessage(monitor_window(), win::WM_USER + 2, task, 3);
    pump();
    EXPECT_EQ(win::GetWindowWord(server_window(), 0), 3);
    wait(1000);
    EXPECT_TRUE(logged("create").empty());
    eventInDelivery = 0;
    wait(200);
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN DONE 'x','y' (mode 1)"});
    EXPECT_EQ(win::GetWindowWord(server_window(), 0), 3);  // kept over the retries
    EXPECT_EQ(win::GetProp(monitor_window(), name.c_str()), 0);
    win::tasks::end_task(task, 0);
}

TEST_F(SystemMonitor, AnEventCommandOfAnEndedProgramAnswersAnEngineWaitingForTheEvent) {
    const win::HTASK task = win::tasks::create_task("EDIT.EXE");
    const std::string name = exit_watch_name(task);
    win::SetProp(monitor_window(), name.c_str(),
                 win::new_text_block(std::string("RUN RUN_EVENT") + qv::FIELD_MARK + "ENDED"));
    // The exit arrives while the request still runs (the server is busy);
    // it is tried again once the engine waits for the next event.
    win::PostMessage(monitor_window(), win::WM_USER + 2, task, 4);
    eng().put_procedure("WAIT", "PROCEDURE WAIT\nRETURN $U(\"GET_EVENT\")");
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN WAIT", nullptr, 9, 0)), "ENDED");
    EXPECT_EQ(win::GetWindowWord(server_window(), 0), 4);
    EXPECT_EQ(win::GetProp(monitor_window(), name.c_str()), 0);
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN WAIT (mode 9)"});
    win::tasks::end_task(task, 0);
}

}  // namespace
}  // namespace quorvue::testing
