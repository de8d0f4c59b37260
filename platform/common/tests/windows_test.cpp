// The common library's window helpers, and its engine guard's boxes, on the desktop.
#include <gtest/gtest.h>

#include "common/divirude.h"
#include "engine/test_engine.h"
#include "qvtest/desktop_test.h"
#include "win/dialogs.h"
#include "win/hooks.h"
#include "win/resources.h"
#include "win/user.h"

namespace {

using namespace win;

// Registers a plain window class for each test. Its procedure is DefWindowProc, so the windows in
// these tests show standard behaviour and add none of their own.
class CommonWindows : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "QVCTEST";
        RegisterClass(&wc);
    }
    // A test has to destroy its windows of this class itself, because the class cannot be
    // unregistered while one exists.
    void TearDown() override {
        UnregisterClass("QVCTEST", 0);
        DesktopTest::TearDown();
    }
};

TEST_F(CommonWindows, ControlTextCentringAndActivation) {
    const HWND main =
        CreateWindow("QVCTEST", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    const HWND edit =
        CreateWindow("QVCTEST", "typed", WS_CHILD, 5, 5, 50, 20, main, 101, 0, nullptr);
    ASSERT_TRUE(main && edit);
    char* t = QVCGETCONTROLTEXT(main, 101, "");
    EXPECT_STREQ(t, "typed");
    QVCFREE(t);
    // Id 0 stands for the window itself, so this reads the caption rather than the text of a
    // child.
    t = QVCGETCONTROLTEXT(main, 0, "");
    EXPECT_STREQ(t, "Main");
    QVCFREE(t);
    EXPECT_EQ(QVCGETCONTROLTEXT(main, 999, ""), nullptr);

    // For a popup the parent argument sets the owner. GetParent returns it, so the dialog is
    // centred on the main window and not on the screen.
    const HWND dlg =
        CreateWindow("QVCTEST", "Dialog", WS_POPUP, 0, 0, 100, 50, main, 0, 0, nullptr);
    QVCCENTERDIALOG(dlg, 0);
    RECT r;
    GetWindowRect(dlg, &r);
    // The owner is 400 by 300 and the dialog 100 by 50, so left is (400 - 100) / 2 = 150 and top
    // is (300 - 50) / 2 = 125.
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 125);

    EXPECT_TRUE(QVCACTIVATEWINDOW("QVCTEST"));
    EXPECT_FALSE(QVCACTIVATEWINDOW("NOSUCHCLASS"));
    // DefWindowProc answers WM_QUERYENDSESSION with a nonzero value, which counts as consent to
    // close.
    EXPECT_TRUE(QVCQUERYCLOSE(main));

    const HCURSOR before = GetCursor();
    QVCBEGINWAIT(main);
    EXPECT_EQ(GetCursor(), LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)));
    QVCENDWAIT();
    EXPECT_EQ(GetCursor(), before);
    QVCENDWAIT();  // one too many: nothing happens
    // Takes the child and the owned dialog with it, which leaves the class free to be unregistered
    // in TearDown.
    DestroyWindow(main);
}

TEST_F(CommonWindows, TheEngineGuardShowsWhyWithACaption) {
    engine::TestEngine eng;
    ASSERT_NE(eng.open_session(), 0);
    eng.busy();
    EXPECT_EQ(QVCCHECKENGINE(0, nullptr), -1);  // quiet
    // The answer has to be set up before the call, because a message box does not return until it
    // is answered.
    user().answer_message_box("Engine is busy", IDOK, "Application Manager");
    EXPECT_EQ(QVCCHECKENGINE(0, "Application Manager"), -1);
    eng.ended();
    user().answer_message_box("terminated", IDOK);
    EXPECT_EQ(QVCCHECKENGINE(0, "Application Manager"), -2);
    // Three checks found trouble but two boxes were shown: the one with a null caption stayed
    // quiet.
    ASSERT_EQ(user().message_boxes().size(), 2u);
    EXPECT_EQ(user().message_boxes()[0].style, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

TEST_F(CommonWindows, TheNewUserDialogAddsAUserWithAHashedPassword) {
    engine::TestEngine eng;
    ASSERT_NE(eng.open_session(), 0);
    // Returns the step that fills in the dialog and presses OK. It runs later, from the dialog's
    // own message loop, so it captures the pointers by value; they point to string literals and
    // are still valid then.
    auto fill = [](const char* user, const char* pw, const char* confirm) {
        return [=](HWND dlg) {
            SetDlgItemText(dlg, 101, user);
            SetDlgItemText(dlg, 102, pw);
            SetDlgItemText(dlg, 103, confirm);
            SetDlgItemText(dlg, 104, "2");
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
        };
    };
    // The steps are queued in the order in which the dialog will need them, since QVCNEWUSERDLG
    // returns only after the dialog closes. The first attempt fails on the differing passwords and
    // the dialog stays open, so the second step can correct it.
    user().when_idle(MSGF_DIALOGBOX, "type differing passwords", fill("cy", "secret1", "secret2"));
    user().answer_message_box("The two passwords differ.", IDOK, "New User");
    user().when_idle(MSGF_DIALOGBOX, "type the user", fill("cy", "secret1", "secret1"));
    EXPECT_TRUE(QVCNEWUSERDLG(0, "SALES"));
    // The name was typed as "cy" and is stored in upper case.
    const auto cy = eng->store().user("SALES", "CY");
    ASSERT_TRUE(cy.has_value());
    EXPECT_EQ(cy->level, 2);
    // The password must be readable neither in the stored hash nor, as the loop below checks, in
    // the text of the engine's log, while logging in with it still works.
    EXPECT_EQ(cy->hash.find("secret1"), std::string::npos);
    EXPECT_TRUE(eng->check_login("SALES", "CY", "secret1"));
    for (const auto& e : eng->log()) EXPECT_EQ(e.text.find("secret1"), std::string::npos);

    // The same user again: the engine's refusal is shown and the dialog stays.
    user().when_idle(MSGF_DIALOGBOX, "type the user again", fill("CY", "", ""));
    user().answer_message_box("SSP330 User CY exists in SALES", IDOK, "New User");
    // The refused attempt leaves the dialog open, so a last step has to cancel it for the call to
    // return, here with FALSE.
    user().when_idle(MSGF_DIALOGBOX, "cancel",
                     [](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(QVCNEWUSERDLG(0, "SALES"));
}

TEST_F(CommonWindows, BrowseDirectoryTakesOnlyExistingDirectories) {
    std::filesystem::create_directories(drive_c() / "Data" / "Sub");
    // The buffer works both ways: it gives the directory shown at the start and receives the one
    // chosen.
    char buffer[512] = "C:\\DATA";
    auto type = [](const char* path) {
        return [=](HWND dlg) {
            SetDlgItemText(dlg, 101, path);
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
        };
    };
    // Reads the path field before changing it, to see that the dialog began with the buffer's
    // directory. The missing directory then brings up a box and leaves the dialog open for the
    // next step.
    user().when_idle(MSGF_DIALOGBOX, "check the start and type a missing directory", [](HWND dlg) {
        char shown[64];
        GetDlgItemText(dlg, 101, shown, sizeof shown);
        EXPECT_STREQ(shown, "C:\\DATA");
        SetDlgItemText(dlg, 101, "C:\\NOWHERE");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    user().answer_message_box("The directory does not exist.", IDOK, "Pick");
    user().when_idle(MSGF_DIALOGBOX, "type an existing one", type("c:/data/sub"));
    EXPECT_TRUE(QVCBROWSEDIRECTORY(0, "Pick", buffer));
    // "c:/data/sub" comes back in upper case with backslashes, whatever the spelling on the disk
    // or in the field.
    EXPECT_STREQ(buffer, "C:\\DATA\\SUB");
    user().when_idle(MSGF_DIALOGBOX, "cancel",
                     [](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(QVCBROWSEDIRECTORY(0, "Pick", buffer));
    // Cancelling leaves the earlier choice in the buffer.
    EXPECT_STREQ(buffer, "C:\\DATA\\SUB");
    // No step is queued for this call: without a buffer it must fail before a dialog opens.
    EXPECT_FALSE(QVCBROWSEDIRECTORY(0, "Pick", nullptr));
}

}  // namespace
