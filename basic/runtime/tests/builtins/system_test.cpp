// System built-ins: versions and directories, the default printer's
// orientation through its driver, the media control interface, sleep on the
// desktop's clock and exclusive.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "qvtest/test_window.h"
#include "script_fixture.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/mmsystem.h"
#include "win/printer_driver.h"
#include "win/profile.h"
#include "win/shell.h"
#include "win/system_settings.h"
#include "win/timers.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::testing {
namespace {

using Probes = std::vector<std::string>;

// Clears the records of the printer driver and the media interface before each test, because the
// tests compare whole lists of requests and commands and would otherwise see those of the test
// before.
class SystemBuiltins : public DriveTest {
  protected:
    // The base fixture is set up first; the resets then apply to its environment.
    void SetUp() override {
        DriveTest::SetUp();
        win::printer_driver::reset();
        win::mmsystem::reset();
    }
};

// beep has nothing to probe: it only has to run without an error.
TEST_F(SystemBuiltins, VersionsAndDirectories) {
    ScriptRun r = run_main(
        "probes NBVersion$\n probe NBOS\n probes SystemWindowsVersion$\n"
        " probes SystemWindowsDirectory$\n probes NBHomeDir$\n beep");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, (Probes{"1.1a", "0", "3.10", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"}));
}

TEST_F(SystemBuiltins, PrinterOrientationGoesThroughTheDriver) {
    // The entry holds the device name, its driver and its port, separated by commas. The driver
    // later gets the first and the last of them.
    win::WriteProfileString("windows", "device", "PDF Printer,PSCRIPT,FILE:");
    // 1 is portrait and 2 is landscape. A 3 is refused with error 310, which RESUME NEXT leaves in
    // Err for the last probe.
    ScriptRun r = run_main(
        "probe PrinterGetOrientation\n PrinterSetOrientation 2\n probe PrinterGetOrientation\n"
        " ON ERROR RESUME NEXT\n PrinterSetOrientation 3\n probe Err");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, (Probes{"1", "2", "310"}));
    EXPECT_EQ(win::printer_driver::orientation("PDF Printer"), 2);
    // Each use asks the size first, then copies or updates the default.
    const auto& asked = win::printer_driver::requests();
    // Get, set and get make three uses of two requests each. The refused 3 adds none, so it is
    // turned down before the driver is asked.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[0].mode, 0);
    EXPECT_EQ(asked[1].mode, win::DM_COPY);
    // Request 2 is the size query of the set, and request 3 is the change itself. Its fields name
    // the orientation alone, so the driver leaves the other settings as they are.
    EXPECT_EQ(asked[3].mode, win::DM_IN_BUFFER | win::DM_UPDATE);
    EXPECT_EQ(asked[3].in_fields, win::DM_ORIENTATION);
    EXPECT_EQ(asked[3].in_orientation, 2);
    EXPECT_EQ(asked[3].device, "PDF Printer");
    EXPECT_EQ(asked[3].port, "FILE:");
}

TEST_F(SystemBuiltins, PrinterWithoutADriverOrADefault) {
    // A null value deletes the entry, which leaves no default printer. Reading then gives 0 and
    // setting passes without an error.
    win::WriteProfileString("windows", "device", nullptr);
    ScriptRun none = run_main("probe PrinterGetOrientation\n PrinterSetOrientation 1");
    EXPECT_TRUE(none.errors.empty());
    EXPECT_EQ(none.probes, (Probes{"0"}));
    win::WriteProfileString("windows", "device", "Laser,NOSUCH,LPT1:");
    ScriptRun missing = run_main("ON ERROR RESUME NEXT\n probe PrinterGetOrientation\n probe Err");
    // The failed read raises error 340 and its probe statement is skipped, so the single value
    // comes from probe Err.
    EXPECT_EQ(missing.probes, (Probes{"340"}));
    EXPECT_TRUE(win::printer_driver::requests().empty());
}

TEST_F(SystemBuiltins, MediaCommandsAndTheirErrors) {
    win::mmsystem::set_answer("status cd mode", 0, "stopped");
    // Each call overwrites both texts: success fills t$ and empties e$, and a failure empties t$
    // and fills e$. Starting both with "old" shows that neither is just left alone. 261 is the
    // media interface's code for an unrecognized command. The last call leaves the error text out.
    ScriptRun r = run_main(
        "t$ = \"old\"\n e$ = \"old\"\n probe mci(\"status cd mode\", t$, e$)\n"
        " probes t$\n probes \"[\" + e$ + \"]\"\n"
        " probe mci(\"dance cd\", t$, e$)\n probes \"[\" + t$ + \"]\"\n probes e$\n"
        " probe mci(\"open cd\", t$)");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, (Probes{"0", "stopped", "[]", "261", "[]", "Unknown command.", "0"}));
    EXPECT_EQ(win::mmsystem::commands(),
              (std::vector<std::string>{"status cd mode", "dance cd", "open cd"}));
}

TEST_F(SystemBuiltins, SleepWaitsOnTheDesktopsClockAndHandlesMessages) {
    // The clock moves on whenever the pump finds no message, so the sleep passes without real
    // waiting.
    win::clock::set_idle_advance(true);
    const win::DWORD before = win::GetCurrentTime();
    // Neither a negative time nor 0 may hang or raise an error: the program has to reach probe 2.
    ScriptRun r = run_main("sleep 1000\n probe 1\n sleep -5\n sleep 0\n probe 2");
    EXPECT_EQ(r.probes, (Probes{"1", "2"}));
    // The difference is unsigned, so it also holds if the tick count wraps around in between.
    EXPECT_GE(win::GetCurrentTime() - before, 1000u);
    win::clock::set_idle_advance(false);
}

TEST_F(SystemBuiltins, AQuitDuringSleepEndsTheRun) {
    win::clock::set_idle_advance(true);
    // The message is posted before the program starts and lies in the queue until sleep looks for
    // messages, so probe 1 is not reached.
    win::PostQuitMessage(3);
    ScriptRun r = run_main("sleep 100000\n probe 1");
    EXPECT_TRUE(r.probes.empty());
    win::clock::set_idle_advance(false);
    // The quit goes back to the host's queue.
    win::MSG msg{};
    ASSERT_TRUE(win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE));
    EXPECT_EQ(msg.message, win::WM_QUIT);
}

TEST_F(SystemBuiltins, ExclusiveStopsTheMessagePump) {
    // A timer falls due only as the pump looks for messages (the clock moves
    // on when it finds none): while the program runs exclusively nothing
    // looks, so the timer's message comes after exclusive 0.
    win::clock::set_idle_advance(true);
    const win::HWND w = qvtest::create_test_window("Target");
    std::vector<std::size_t> probes_at_timer;
    // Notes how many probes the program had made when each timer message arrived. A 0 would mean
    // that the message came through during the exclusive part.
    qvtest::on_message(w, [&](win::HWND, win::UINT msg, win::WPARAM, win::LPARAM) {
        if (msg == win::WM_TIMER) probes_at_timer.push_back(active_script()->probes.size());
        return std::optional<win::LRESULT>(0);
    });
    win::SetTimer(w, 1, 200, nullptr);
    // The same loop runs in both parts, so the second differs from the first just in having the
    // pump on.
    const std::string loop = " FOR i% = 1 TO 400\n NEXT i%\n";
    ScriptRun r = run_main("exclusive 1\n" + loop + " probe 1\n exclusive 0\n" + loop + " probe 2");
    EXPECT_EQ(r.probes, (Probes{"1", "2"}));
    ASSERT_FALSE(probes_at_timer.empty());
    // One probe had been made: the first timer message came after probe 1 and before probe 2.
    EXPECT_EQ(probes_at_timer[0], 1u);
    win::KillTimer(w, 1);
    win::DestroyWindow(w);
    win::clock::set_idle_advance(false);
}

TEST_F(SystemBuiltins, MouseTrailsGoToTheScreenAndEveryWindowHearsOfIt) {
    const win::HWND w = qvtest::create_test_window("Listener");
    std::vector<std::string> sections;
    // lParam points to the name of the changed section. It is copied into a string at once, as the
    // pointer need not outlast the message.
    qvtest::on_message(w, [&](win::HWND, win::UINT msg, win::WPARAM, win::LPARAM lParam) {
        if (msg == win::WM_WININICHANGE)
            sections.emplace_back(reinterpret_cast<const char*>(lParam));
        return std::optional<win::LRESULT>(0);
    });
    // The trails are switched by an Escape call to the screen, which shows up among the recorded
    // drawing calls.
    win::diag::start_drawing_record();
    ScriptRun r = run_main("SystemMouseTrails 1\n SystemMouseTrails 0");
    std::vector<std::string> trails;
    for (const std::string& line : win::diag::drawing_record())
        if (line.find("MOUSETRAILS") != std::string::npos)
            trails.push_back(line.substr(line.find(':') + 2));
    win::diag::stop_drawing_record();
    win::diag::clear_drawing_record();
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    // The script's 1 reaches the driver as -1, and its 0 as 0.
    EXPECT_EQ(trails,
              (std::vector<std::string>{"Escape(MOUSETRAILS,-1)", "Escape(MOUSETRAILS,0)"}));
    EXPECT_EQ(sections, (std::vector<std::string>{"windows", "windows"}));
    win::DestroyWindow(w);
}

TEST_F(SystemBuiltins, PrintFileAsksTheShellInTheFilesDirectory) {
    // Empties the list of calls, so that the two below are the only ones counted.
    win::shell::take_calls();
    win::shell::set_execute_result(42);
    // Both names become full paths in capitals before the shell sees them: the ".." takes docs
    // away and leaves C:\REPORT.TXT, and memo.txt is completed with the current directory, C:\.
    ScriptRun r =
        run_main("probe PrintFile(\"c:\\docs\\..\\report.txt\")\n probe PrintFile(\"memo.txt\")");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, (Probes{"42", "42"}));
    const std::vector<win::shell::Call> calls = win::shell::take_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "print");
    EXPECT_EQ(calls[0].file, "C:\\REPORT.TXT");
    EXPECT_EQ(calls[0].directory, "C:\\");
    EXPECT_EQ(calls[0].show, win::SW_SHOWMINNOACTIVE);
    EXPECT_EQ(calls[1].file, "C:\\MEMO.TXT");
    // Puts back a result that means success; ShellExecute reports errors as values up to 32.
    win::shell::set_execute_result(33);
}

TEST_F(SystemBuiltins, ColourSchemesFromControlIni) {
    // The values are hexadecimal and go to the colours in the scheme's own order. Odd forms are
    // mixed in to show how far each is read.
    win::WritePrivateProfileString("color schemes", "Dusk",
                                   "808080,00FF0000,0xFF,x1,0000000000ABCDEF1234", "CONTROL.INI");
    // The button face comes after the five colours given here and has to keep this value.
    const win::COLORREF window_before = win::GetSysColor(win::COLOR_BTNFACE);
    // The second name has no entry in the file: it raises no error and changes nothing.
    ScriptRun r = run_main("DesktopSetColors \"Dusk\"\n DesktopSetColors \"Nothing\"");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(win::GetSysColor(win::COLOR_BACKGROUND), 0x808080u);
    EXPECT_EQ(win::GetSysColor(win::COLOR_APPWORKSPACE), 0xFF0000u);
    EXPECT_EQ(win::GetSysColor(win::COLOR_WINDOW), 0u);         // stops at the x
    EXPECT_EQ(win::GetSysColor(win::COLOR_WINDOWTEXT), 0u);     // no digit at all
    // The ten leading zeros do not count towards the nine. ABCDEF123 has 36 bits, and the upper
    // four, the A, fall out of the 32-bit value.
    EXPECT_EQ(win::GetSysColor(win::COLOR_MENU), 0xBCDEF123u);  // nine digits taken
    // The scheme has five values: the other colours stay.
    EXPECT_EQ(win::GetSysColor(win::COLOR_BTNFACE), window_before);
}

TEST_F(SystemBuiltins, WallpaperRestartMemoryResourcesAndTheNetworkUser) {
    win::system_settings::set_free_resources(73);
    // An empty name is written to the profile as "(None)". The two memory comparisons probe -1,
    // which is true. NetGetUser$ raises error 346 as long as no network user is set, so its own
    // probe is skipped.
    ScriptRun r = run_main(
        "DesktopSetWallPaper \"C:\\WINDOWS\\ARCHES.BMP\", 1\n"
        " probes ReadINI$(\"desktop\", \"Wallpaper\") + \" \" + ReadINI$(\"desktop\", "
        "\"TileWallPaper\")\n"
        " DesktopSetWallPaper \"\", 0\n"
        " probes ReadINI$(\"desktop\", \"Wallpaper\") + \" \" + ReadINI$(\"desktop\", "
        "\"TileWallPaper\")\n"
        " SystemRestart\n probe SystemFreeResources\n"
        " probe SystemTotalMemory - SystemFreeMemory >= 0\n probe SystemFreeMemory > 0\n"
        " ON ERROR RESUME NEXT\n probes NetGetUser$\n probe Err");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.probes, (Probes{"C:\\WINDOWS\\ARCHES.BMP 1", "(None) 0", "73", "-1", "-1", "346"}));
    // The system itself is given the empty name and not the "(None)" of the profile.
    EXPECT_EQ(win::system_settings::wallpaper(), "");
    // The restart is just recorded here, and the program goes on to its later probes.
    EXPECT_EQ(win::system_settings::exit_requests(),
              std::vector<win::UINT>{win::EW_RESTARTWINDOWS});
    win::system_settings::set_network_user("ADA");
    ScriptRun user = run_main("probes NetGetUser$");
    EXPECT_EQ(user.probes, (Probes{"ADA"}));
}

// The size of the bitmap SnapShot left on the clipboard.
win::SIZE clipboard_bitmap_size() {
    // Stays 0 by 0 if the clipboard cannot be opened or holds no bitmap, which matches none of the
    // expected sizes.
    win::SIZE size{0, 0};
    if (!win::OpenClipboard(0)) return size;
    if (const win::HANDLE bitmap = win::GetClipboardData(win::CF_BITMAP)) {
        win::BITMAP bm{};
        win::GetObject(bitmap, sizeof bm, &bm);
        size = {bm.bmWidth, bm.bmHeight};
    }
    // Emptied after each look, so that a SnapShot that copies nothing cannot pass with the bitmap
    // of the case before.
    win::EmptyClipboard();
    win::CloseClipboard();
    return size;
}

TEST_F(SystemBuiltins, SnapShotsOfTheScreenAndOfTheFocusWindow) {
    const win::HWND top = qvtest::create_test_window("Snapped");
    win::MoveWindow(top, 10, 20, 200, 100, win::TRUE);
    win::ShowWindow(top, win::SW_SHOW);
    // The focus goes to a child of 50 by 20. The expected sizes are those of its top-level window,
    // so SnapShot must climb from the focus to that one.
    const win::HWND child = qvtest::create_test_window("", win::WS_CHILD | win::WS_VISIBLE, top, 7);
    win::MoveWindow(child, 5, 5, 50, 20, win::TRUE);
    win::SetFocus(child);
    win::RECT client{};
    win::GetClientRect(top, &client);
    // Area 0 is the screen of 640 by 480, 1 and 3 give the client area of the window, and 2 and 4
    // the whole window with its frame.
    struct Case {
        int area;
        win::SIZE size;
    } cases[] = {
        {0, {640, 480}}, {1, {client.right, client.bottom}},
        {2, {200, 100}}, {3, {client.right, client.bottom}},
        {4, {200, 100}},
    };
    for (const Case& c : cases) {
        ScriptRun r = run_main("SnapShot " + std::to_string(c.area));
        EXPECT_TRUE(r.errors.empty()) << c.area;
        const win::SIZE size = clipboard_bitmap_size();
        EXPECT_EQ(size.cx, c.size.cx) << c.area;
        EXPECT_EQ(size.cy, c.size.cy) << c.area;
    }
    // Without an argument the whole screen is taken, as with 0.
    ScriptRun whole = run_main("SnapShot");
    EXPECT_EQ(clipboard_bitmap_size().cx, 640);
    // 5 is the first value behind the range and is refused with error 310.
    ScriptRun wrong = run_main("ON ERROR RESUME NEXT\n SnapShot 5\n probe Err");
    EXPECT_EQ(wrong.probes, (Probes{"310"}));
    win::DestroyWindow(top);
}

// Windows 3.0 lacks what some built-ins use: they refuse or take its paths.
TEST_F(SystemBuiltins, OnWindows30) {
    // The low byte is the major version and the high byte the minor one, so 0x0003 reads as 3.00.
    win::system_settings::set_version(0x0003);
    win::system_settings::set_free_resources(50);
    const struct {
        const char* statements;
        Probes probes;
    } cases[] = {
        {"probes SystemWindowsVersion$", {"3.00"}},
        {"ON ERROR RESUME NEXT\n SystemMouseTrails 1\n probe Err", {"309"}},
        {"ON ERROR RESUME NEXT\n t$ = \"\"\n probe mci(\"open cd\", t$)\n probe Err", {"309"}},
        {"probe SystemFreeResources", {"50"}},
        {"DesktopSetWallPaper \"C:\\ARCHES.BMP\", 0\n probes ReadINI$(\"desktop\", \"Wallpaper\")",
         {"C:\\ARCHES.BMP"}},
    };
    // Each row runs as a program of its own, so an error trap set in one does not reach the next.
    for (const auto& c : cases) EXPECT_EQ(run_main(c.statements).probes, c.probes) << c.statements;
    EXPECT_EQ(win::system_settings::wallpaper(), "C:\\ARCHES.BMP");
    // mci raised error 309 before its command was passed on.
    EXPECT_TRUE(win::mmsystem::commands().empty());
}

}  // namespace
}  // namespace vekrun::testing
