/*
 * Drives a whole program start on a simulated desktop with a test engine behind it. Some tests
 * call one step alone, such as the reading of the command line; the others queue their answers to
 * dialogs, message boxes and idle waits and then call run_quorvue_task, which returns only when
 * that start is over. The answers must therefore be in place before the run. Afterwards the
 * engine's log, the settings file and the recorded message boxes tell what happened. The engine
 * and the main window handle are shared by the whole process, so each test leaves them ready for
 * the next.
 */
#include "startup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app_login.h"
#include "common_api.h"
#include "controls/ctl3d.h"
#include "engine/engine.h"
#include "main_window.h"
#include "manager_bars.h"
#include "object_registry.h"
#include "program_entry.h"
#include "property_request.h"
#include "ps_flags.h"
#include "quorvue_resources.h"
#include "qv/marks.h"
#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "settings_file.h"
#include "win/atoms.h"
#include "win/gdi.h"
#include "win/hooks.h"
#include "win/message_box.h"
#include "win/paint.h"
#include "win/profile.h"
#include "win/resources.h"
#include "win/system_settings.h"
#include "win/tasks.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

// The engine is started on top of the desktop and ended before it, so the two calls in TearDown
// run in the reverse order of SetUp. Every test in this fixture also fails if the engine has noted
// a violation.
class Startup : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        engine_ = &engine::Engine::start({});
    }
    void TearDown() override {
        // This has to be read before shut_down, because engine_ points at the engine which that
        // call ends.
        EXPECT_TRUE(engine_->violations().empty());
        engine::Engine::shut_down();
        qvtest::DesktopTest::TearDown();
    }
    // Keeps the entries of kind "shell" in the order they were logged, so a test can compare the
    // complete sequence of opens, commands and closes with one list.
    std::vector<std::string> shell_log() const {
        std::vector<std::string> texts;
        for (const auto& entry : engine_->log())
            if (entry.kind == "shell") texts.push_back(entry.text);
        return texts;
    }
    // Ends the program when its message loop next waits.
    void close_when_idle() {
        // The close is posted from inside the loop, since nothing after run_quorvue_task can run
        // until the loop ends. The handler reads hwndMain when it is called, by which time the
        // start has created the window.
        user().when_idle(win::MSGF_MAINLOOP, "close the main window",
                         [](win::HWND) { win::PostMessage(hwndMain, win::WM_CLOSE, 0, 0); });
    }
    engine::Engine* engine_ = nullptr;
};

// A std::string must not be built from a null pointer. The marker also keeps a field that was
// never given apart from one that is empty.
std::string text_or_null(const char* text) {
    return text ? text : "<null>";
}

// A switch on the line wins over the setting, and a user counts only when an application is known.
// "/UN=Y" alone therefore yields neither, while the same line with the setting "Z" yields Z and Y.
// ALF_APPANDUSER is set only when both names come from the line, not when a setting supplies one
// of them.
TEST_F(Startup, TheCommandLineFillsTheLoginRecord) {
    struct Case {
        const char* line;
        const char* application_setting;
        const char* user_setting;
        // When nonzero, the settings are left out of account: the settings A and U then give no
        // application and no user.
        win::BOOL no_settings;
        const char* application;
        const char* user;
        const char* password;
        win::WORD flags;
    };
    // The rows share one settings file, so a null has to clear what the row before wrote. The
    // "/PW=pw" row depends on it: it follows a row with the user U and expects no user.
    const Case cases[] = {
        {"/AP=X /UN=Y", nullptr, nullptr, 0, "X", "Y", "<null>", ALF_APPANDUSER},
        {"/UN=Y", nullptr, nullptr, 0, "<null>", "<null>", "<null>", 0},
        {"/UN=Y", "Z", nullptr, 0, "Z", "Y", "<null>", 0},
        {"", "A", "U", 0, "A", "U", "<null>", 0},
        {"", "A", "U", 1, "<null>", "<null>", "<null>", 0},
        {"/AP=X", nullptr, "U", 0, "X", "U", "<null>", 0},
        {"/AP=X /PW=pw /DV", nullptr, nullptr, 0, "X", "<null>", "pw", ALF_DEVELOP},
        {"/DV=1", nullptr, nullptr, 0, "<null>", "<null>", "<null>", ALF_DEVELOP},
        {"/DV=0", nullptr, nullptr, 0, "<null>", "<null>", "<null>", 0},
    };
    for (const Case& c : cases) {
        // Both settings are written before the parse, which reads them to fill whatever the line
        // leaves open.
        write_setting("Application", c.application_setting);
        write_setting("Login User", c.user_setting);
        tagAPPLOGINREC record;
        AM_PARSECOMMANDLINE(&record, c.line, c.no_settings);
        EXPECT_EQ(text_or_null(record.application), c.application) << c.line;
        EXPECT_EQ(text_or_null(record.user), c.user) << c.line;
        EXPECT_EQ(text_or_null(record.password), c.password) << c.line;
        EXPECT_EQ(record.database, nullptr);
        EXPECT_EQ(record.flags, c.flags) << c.line;
        // The record is released only after the comparisons, which still read its texts.
        free_login(record);
    }
}

// The files are created from the last choice to the first, so each new file must displace the
// answer before it: nothing, then QVLOGON.BMP, then the named file in BMPS, then the named file as
// given.
TEST_F(Startup, TheBannerIsLookedForAsGivenThenInBmps) {
    // No program start runs in this test, so the instance and its resources are set up by hand and
    // unregistered at the end.
    hInstQuorvue = win::tasks::instance_of(win::GetCurrentTask());
    register_quorvue_resources(hInstQuorvue);
    // Creates the parent directory first, because an ofstream does not create directories and
    // would otherwise fail without a word.
    auto touch = [&](const std::string& relative) {
        std::filesystem::create_directories((drive_c() / relative).parent_path());
        std::ofstream(drive_c() / relative) << "BM";
    };
    write_setting("LogonBanner_X", "logo.bmp");
    // The setting names a file that does not exist and there is no QVLOGON.BMP yet, so the answer
    // is empty.
    EXPECT_EQ(find_logon_banner("X"), "");
    touch("QVLOGON.BMP");
    EXPECT_EQ(find_logon_banner("X"), "QVLOGON.BMP");
    touch("BMPS/logo.bmp");
    EXPECT_EQ(find_logon_banner("X"), "BMPS\\logo.bmp");
    touch("logo.bmp");
    EXPECT_EQ(find_logon_banner("X"), "logo.bmp");
    write_setting("LogonBanner_X", "");
    // An empty setting counts as no setting: logo.bmp is still there, yet the general banner is
    // chosen. A null application name ends the same way.
    EXPECT_EQ(find_logon_banner("X"), "QVLOGON.BMP");
    EXPECT_EQ(find_logon_banner(nullptr), "QVLOGON.BMP");
    win::resources::unregister(hInstQuorvue);
}

TEST_F(Startup, ANamedApplicationTheRepositoryDoesNotKnowEndsTheProgram) {
    engine_->add_user("DEMO", "TUVENK", "", 1);
    // The start named both application and user: the quiet login finds no
    // application, says so, and the program ends; a failed run of a named
    // application forgets its name and user, so the settings keep theirs.
    write_setting("Application", "KEPT");
    // The answer is queued with the exact text and caption, as the box appears in the middle of
    // the run.
    user().answer_message_box("Application DEMO does not exist in the repository.", win::IDOK,
                              kManagerCaption);
    EXPECT_EQ(run_quorvue_task("/AP=DEMO /UN=JOE"), 0);
    // The session is opened as TUVENK, not as the JOE of the command line; JOE belongs to the
    // login that follows. The whole list is compared, so the repeated READ_ROW and the order of
    // the closing steps both count.
    const std::vector<std::string> expected = {"open DEMO TUVENK",
                                               "RUN READ_ROW 'SYSAPPS', 'DEMO'",
                                               "RUN READ_ROW 'SYSAPPS', 'DEMO'",
                                               "RUN CLOSEALLNOTES ''",
                                               "RUN NOTESTERM ''",
                                               "stop",
                                               "close"};
    EXPECT_EQ(shell_log(), expected);
    // The second argument is what comes back when the setting is missing. "^" for the login user
    // thus means that JOE was never written, while the application still has the value from before
    // the run.
    EXPECT_EQ(read_setting("Application", "^"), "KEPT");
    EXPECT_EQ(read_setting("Login User", "^"), "^");
}

// An application named with its user runs its entry-point window when the
// user's login holds; otherwise the program ends, saying why when the
// application has no entry point.
class NamedApplication : public Startup {
  protected:
    // Runs the command line on an application APP whose entry point is given;
    // answers whether the form was shown.
    bool runs(const char* line, const std::string& entryPoint, int level = 1) {
        // The entry point goes into the thirteenth field of the application's row: twelve field
        // marks stand before it. A mark added or dropped here would move it to another field.
        const std::string FM(1, qv::FIELD_MARK);
        engine_->store().write_row("SYSAPPS", "APP",
                                   "Demo" + FM + "SYSPROG" + FM + FM + FM + FM + "TUVENK" + FM +
                                       FM + FM + FM + FM + FM + FM + entryPoint);
        // The row is written with bars for legibility and then turned into value marks, so no
        // value in it may contain a bar itself.
        std::string form = "FORM||WINDOW||10|10|200|100|The form|1|1|0|0|FORM";
        for (char& c : form)
            if (c == '|') c = qv::VALUE_MARK;
        engine_->store().write_row("QVWINDOWS", "FORM", form);
        // The window entity that running the application executes.
        engine_->store().write_row("SYSREPOSTYPES", "QVWINEXE",
                                   "Window" + FM + "Windows" + FM + "EXECUTE");
        // With an empty entry point no repository row is written, so the application exists but
        // has nothing to start.
        if (!entryPoint.empty())
            engine_->store().write_row("SYSREPOS", "APP*QVWINEXE**" + entryPoint,
                                       "TUVENK" + FM + "$PUBLIC");
        // The stored password is always "secret"; a test gets a failed login by giving another one
        // on the command line.
        engine_->add_user("SYSPROG", "ANN", "secret", level);
        bool shown = false;
        // If the program ends before its loop waits, this handler never runs and shown stays
        // false. The handler would then stay queued with references to locals of this method,
        // which is why such tests call user().clear() afterwards.
        user().when_idle(win::MSGF_MAINLOOP, "look at the form and close", [&](win::HWND) {
            const win::HWND hwnd = find_object("FORM");
            shown = hwnd && win::IsWindowVisible(hwnd);
            win::PostMessage(hwndMain, win::WM_CLOSE, 0, 0);
        });
        // The exit value is 0 for a start that ends early as well, so only shown tells the two
        // outcomes apart.
        EXPECT_EQ(run_quorvue_task(line), 0);
        return shown;
    }
};

TEST_F(NamedApplication, RunsItsEntryWindow) {
    EXPECT_TRUE(runs("/AP=APP /UN=ANN /PW=secret", "FORM"));
    EXPECT_TRUE(user().message_boxes().empty());
    // The login went as a token: the password is in no command.
    for (const auto& entry : engine_->log())
        EXPECT_EQ(entry.text.find("secret"), std::string::npos) << entry.text;
}

TEST_F(NamedApplication, EndsWhenTheLoginBoxIsCancelled) {
    // A wrong password: the quiet try fails and the login box asks; cancelled.
    qvtest::when_dialog("APP - Login", [](qvtest::DialogUser& d) { d.press("Cancel"); });
    EXPECT_FALSE(runs("/AP=APP /UN=ANN /PW=wrong1", "FORM"));
    // The failed quiet login leads straight to the login box; no message box comes before it or
    // after the cancel.
    EXPECT_TRUE(user().message_boxes().empty());
    user().clear();  // the program ended before it could look
}

// Names are sent to the engine inside single quotes, as in READ_ROW 'SYSAPPS', 'DEMO'. A quote
// within the name must not break that command, and the message must show the name unchanged.
TEST_F(NamedApplication, EndsOnAnUnknownApplicationWithAQuoteInItsName) {
    user().answer_message_box("Application O'NE does not exist in the repository.", win::IDOK,
                              kManagerCaption);
    EXPECT_FALSE(runs("/AP=O'NE /UN=ANN /PW=secret", "FORM"));
    user().clear();
}

TEST_F(NamedApplication, ARunTimeUserIsToldThereIsNoEntryPoint) {
    user().answer_message_box(
        "No application entry point defined. Application APP can not be started.", win::IDOK,
        "Application Manager");
    // The empty entry point and the level 0 together bring this message; the login itself holds,
    // as the password is the right one.
    EXPECT_FALSE(runs("/AP=APP /UN=ANN /PW=secret", "", 0));
    // Stops the test here if the count is wrong, because the next line indexes the first box.
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(user().message_boxes()[0].style, win::MB_OK | win::MB_ICONEXCLAMATION);
    user().clear();
}

// The boot user is tried on the named application first. There BOOTER has a password, so the open
// is refused, and the start goes on to SYSPROG, where the password is empty. The log shows both
// attempts in that order.
TEST_F(Startup, FallsBackToSysprogWithTheBootUser) {
    write_setting("Boot User", "BOOTER");
    engine_->add_user("SYSPROG", "BOOTER", "", 1);
    engine_->add_user("NOAPP", "BOOTER", "not empty", 1);
    // Development mode opens the application chooser, which is cancelled.
    qvtest::when_dialog("", [](qvtest::DialogUser& d) { d.press("Cancel"); });
    // Cancelling the chooser does not end the program. It goes on to its message loop and needs
    // this close to return.
    close_when_idle();
    EXPECT_EQ(run_quorvue_task("/AP=NOAPP /UN=JOE /DV"), 0);
    const std::vector<std::string> expected = {"open refused NOAPP BOOTER",
                                               "open SYSPROG BOOTER",
                                               "RUN READ_ROW 'SYSAPPS', 'NOAPP'",
                                               "RUN LIST_KEYS 'SYSAPPS'",
                                               "RUN CLOSEALLNOTES ''",
                                               "RUN NOTESTERM ''",
                                               "stop",
                                               "close"};
    EXPECT_EQ(shell_log(), expected);
}

TEST_F(Startup, ABootFailureSaysSoAndEnds) {
    // NOBODY has not been added to the engine as a user, so the session cannot be opened in
    // SYSPROG either.
    write_setting("Boot User", "NOBODY");
    user().answer_message_box("Quorvex boot up failed.", win::IDOK);
    EXPECT_EQ(run_quorvue_task(""), 0);
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(user().message_boxes()[0].caption, "Quorvex 2.5");
    // The box has no owner window, unlike the messages of a program that is already running.
    EXPECT_EQ(user().message_boxes()[0].owner, 0);
    EXPECT_EQ(user().message_boxes()[0].style, win::MB_OK | win::MB_ICONEXCLAMATION);
    // The failed start has written no application to the settings.
    EXPECT_EQ(read_setting("Application", "^"), "^");
}

TEST_F(Startup, ASecondStartHandsItsCommandLineOver) {
    qvtest::when_dialog("", [](qvtest::DialogUser& d) { d.press("Cancel"); });
    // The second start is nested in the message loop of the first, so the first copy is alive and
    // able to take the command line. This action is queued before the close; in the other order
    // the first copy would be told to end too early.
    user().when_idle(win::MSGF_MAINLOOP, "start Quorvue again",
                     [](win::HWND) { EXPECT_EQ(run_quorvue_task("/AP=OTHER /UN=ANN"), 0); });
    // The first copy runs nothing and has no user: a different user is refused.
    user().answer_message_box(
        "Cannot start a new application when user name is different.\r\n( ANN )", win::IDOK,
        kManagerCaption);
    close_when_idle();
    EXPECT_EQ(run_quorvue_task(""), 0);
    // The text arrives in the first copy as a global atom. It is recorded as handed over even
    // though the start it asks for is refused.
    EXPECT_EQ(last_handover(), "/AP=OTHER /UN=ANN");
    EXPECT_EQ(win::GlobalFindAtom("/AP=OTHER /UN=ANN"), 0);  // read and deleted
}

TEST_F(Startup, ASecondStartWithoutCommandLineOnlySaysSo) {
    qvtest::when_dialog("", [](qvtest::DialogUser& d) { d.press("Cancel"); });
    // An empty command line leaves nothing to hand over, so the second start brings only the
    // message and still returns 0.
    user().when_idle(win::MSGF_MAINLOOP, "start Quorvue again without switches",
                     [](win::HWND) { EXPECT_EQ(run_quorvue_task(""), 0); });
    user().answer_message_box("Cannot start a new application without command line switch.",
                              win::IDOK, kManagerCaption);
    close_when_idle();
    EXPECT_EQ(run_quorvue_task(""), 0);
    ASSERT_EQ(user().message_boxes().size(), 1u);
    // Here the box belongs to a window, whereas the boot failure shows one without an owner.
    EXPECT_NE(user().message_boxes()[0].owner, 0);
}

// The answer of the main window to WM_CTLCOLOR for the title text: the brush's
// colour and the background colour left in the device context.
std::pair<win::COLORREF, win::COLORREF> title_colours() {
    const win::HDC dc = win::GetDC(hwndTitleText);
    // The message is sent before the background colour is read, because its handler sets that
    // colour in the device context. The brush comes back as the result of the message.
    const auto brush = static_cast<win::HBRUSH>(win::SendMessage(
        hwndMain, win::WM_CTLCOLOR, dc, win::MAKELPARAM(hwndTitleText, win::CTLCOLOR_STATIC)));
    win::LOGBRUSH lb{};
    win::GetObject(brush, sizeof lb, &lb);
    const win::COLORREF back = win::GetBkColor(dc);
    win::ReleaseDC(hwndTitleText, dc);
    return {lb.lbColor, back};
}

// The window's own device context counts from the outer corner, so the frame can be read too; a
// client context would leave it out.
win::COLORREF window_pixel(win::HWND hwnd, int x, int y) {
    const win::HDC dc = win::GetWindowDC(hwnd);
    const win::COLORREF c = win::GetPixel(dc, x, y);
    win::ReleaseDC(hwnd, dc);
    return c;
}

// Runs the program twice to show that the CTL3D registration made at the start is given up at the
// end and can be made again.
TEST_F(Startup, ThreeDimensionalControlsAreOnWhileTheProgramRuns) {
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    const win::COLORREF teal = win::RGB(0, 128, 128);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run) {  // a fresh engine: the first run stopped it
            engine::Engine::shut_down();
            engine_ = &engine::Engine::start({});
        }
        qvtest::when_dialog("", [](qvtest::DialogUser& d) { d.press("Cancel"); });
        user().when_idle(win::MSGF_MAINLOOP, "look at the title strip", [&](win::HWND) {
            EXPECT_TRUE(PSFLAGS & PSF_CONTROL3D);
            EXPECT_EQ(PM_OBJECTPROPERTY("SYSTEM", "CONTROL3D", "", PR_GET), "4");
            // The developer's level shows the title strip.
            win::ShowWindow(hwndMain, win::SW_SHOWNORMAL);
            show_bars_for_level(true);
            // The title text takes CTL3D's face; the frame around it is raised.
            EXPECT_EQ(title_colours(), std::make_pair(face, face));
            win::RECT r{};
            win::GetWindowRect(hwndTitleFrame, &r);
            win::UpdateWindow(hwndTitleFrame);
            // The rectangle is in screen coordinates, hence the differences. A light top row and a
            // dark bottom row, both taken at mid-width, are what makes the frame look raised.
            EXPECT_EQ(window_pixel(hwndTitleFrame, (r.right - r.left) / 2, 0),
                      win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
            EXPECT_EQ(window_pixel(hwndTitleFrame, (r.right - r.left) / 2, r.bottom - r.top - 1),
                      win::GetSysColor(win::COLOR_BTNSHADOW));
            // New system colours reach CTL3D through the main window and show
            // when the title is painted again.
            const int index = win::COLOR_BTNFACE;
            win::SetSysColors(1, &index, &teal);
            EXPECT_EQ(title_colours(), std::make_pair(teal, teal));
            win::GetWindowRect(hwndTitleText, &r);
            win::InvalidateRect(hwndTitleText, nullptr, win::TRUE);
            win::UpdateWindow(hwndTitleText);
            // The point lies just inside the lower left corner, where the background shows and not
            // the text.
            EXPECT_EQ(window_pixel(hwndTitleText, 1, r.bottom - r.top - 2), teal);
            // System colours outlast the program, so the old face is put back; the second pass
            // compares with the same value again.
            win::SetSysColors(1, &index, &face);
            // Without CTL3D the title falls back on the light grey brush.
            if (run == 1) {
                // Only the second pass unregisters by hand. The first leaves it to the end of the
                // program, which the checks after the run then prove.
                ASSERT_TRUE(Ctl3dUnregister(hInstQuorvue));
                EXPECT_EQ(title_colours(),
                          std::make_pair(win::RGB(192, 192, 192), win::RGB(193, 193, 193)));
            }
            win::PostMessage(hwndMain, win::WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(run_quorvue_task(""), 0);
        // The end of the program ended its registration: CTL3D has no client.
        EXPECT_FALSE(Ctl3dColorChange());
        // Without a client no brush is returned, so a caller has to bring its own.
        EXPECT_EQ(Ctl3dCtlColorEx(win::WM_CTLCOLOR, 0, win::MAKELPARAM(0, win::CTLCOLOR_STATIC)),
                  0);
    }
}

TEST_F(Startup, F1InADialogOrMenuAsksTheMainWindowForHelp) {
    // The window procedure is a lambda turned into a plain function pointer and cannot capture, so
    // the list is static. It is cleared because it would outlive a first run of the test.
    static std::vector<win::WPARAM> asked;
    asked.clear();
    win::WNDCLASS wc{};
    wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (m == AM_HELPKEY) asked.push_back(w);
        return win::DefWindowProc(h, m, w, l);
    };
    wc.hInstance = win::tasks::instance_of(win::GetCurrentTask());
    wc.lpszClassName = "TestMain";
    ASSERT_TRUE(win::RegisterClass(&wc));
    // The hook addresses the global main window, so a small test window takes its place for this
    // test.
    hwndMain = win::CreateWindow("TestMain", "", 0, 0, 0, 10, 10, 0, 0, wc.hInstance, nullptr);
    win::MSG f1{hwndMain, win::WM_KEYDOWN, win::VK_F1, 0, 0, {}};
    win::MSG other{hwndMain, win::WM_KEYDOWN, win::VK_F2, 0, 0, {}};
    for (int code : {win::MSGF_DIALOGBOX, win::MSGF_MESSAGEBOX, win::MSGF_MENU})
        EXPECT_EQ(AM_MSGFILTERHOOK(code, 0, reinterpret_cast<win::LPARAM>(&f1)), 0);
    AM_MSGFILTERHOOK(win::MSGF_MENU, 0, reinterpret_cast<win::LPARAM>(&other));
    win::MSG msg;
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
    // The request carries the filter code: 0 for a dialog box and 2 for a menu. The message box
    // code 1 is missing because F1 there asks for nothing, and F2 in a menu adds nothing either.
    EXPECT_EQ(asked, (std::vector<win::WPARAM>{0, 2}));
    win::DestroyWindow(hwndMain);
    // The handle is global and must not go on naming a destroyed window. The class goes last,
    // since it cannot be unregistered while a window of it exists.
    hwndMain = 0;
    win::UnregisterClass("TestMain", wc.hInstance);
}

}  // namespace
}  // namespace quorvue::testing

namespace quorvue::testing {
namespace {

// Adds no behaviour, because the test below depends only on class names, parents and control
// numbers.
win::LRESULT plain_proc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    return win::DefWindowProc(h, m, w, l);
}

// The edit part has the number 1001, but its parent is of class ComboBox, so the answer is the
// parent's 5. The inner panel is nested just as deep and keeps its own 8: the class of the parent
// decides, not the depth.
TEST_F(Startup, AComboBoxAnswersForItsEditPart) {
    const win::HINSTANCE instance = win::tasks::instance_of(win::GetCurrentTask());
    for (const char* name : {"ComboBox", "TestPanel"}) {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hInstance = instance;
        wc.lpszClassName = name;
        ASSERT_TRUE(win::RegisterClass(&wc));
    }
    const win::HWND top =
        win::CreateWindow("TestPanel", "", 0, 0, 0, 100, 100, 0, 0, instance, nullptr);
    const win::HWND combo =
        win::CreateWindow("ComboBox", "", win::WS_CHILD, 0, 0, 50, 20, top, 5, instance, nullptr);
    const win::HWND edit = win::CreateWindow("TestPanel", "", win::WS_CHILD, 0, 0, 40, 20, combo,
                                             1001, instance, nullptr);
    const win::HWND panel =
        win::CreateWindow("TestPanel", "", win::WS_CHILD, 0, 0, 40, 20, top, 7, instance, nullptr);
    const win::HWND inner = win::CreateWindow("TestPanel", "", win::WS_CHILD, 0, 0, 40, 20, panel,
                                              8, instance, nullptr);
    EXPECT_EQ(AM_GETCONTROLID(edit), 5);
    EXPECT_EQ(AM_GETCONTROLID(inner), 8);
    EXPECT_EQ(AM_GETCONTROLID(top), 0);
    // Destroying the top window takes its children along, which frees both classes to be
    // unregistered.
    win::DestroyWindow(top);
    win::UnregisterClass("ComboBox", instance);
    win::UnregisterClass("TestPanel", instance);
}

}  // namespace
}  // namespace quorvue::testing
