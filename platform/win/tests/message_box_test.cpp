/*
 * Checks how message boxes, beeps, program starts and help calls behave when a scripted user
 * answers in place of a person. A test queues steps on user(), calls the platform function and
 * then reads what user() recorded. MessageBox takes the next step, which either names an answer or
 * runs a lambda while the box is up. With no step, or one meant for another box, the call raises a
 * test failure and returns the box's escape answer, so steps must be queued before the call that
 * uses them.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/display.h"
#include "win/tasks.h"
#include "win/user.h"

using namespace win;

class MessageBoxes : public qvtest::DesktopTest {};

TEST_F(MessageBoxes, ScriptedAnswerIsReturnedAndRecorded) {
    HWND main = qvtest::create_test_window("Application Manager", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    bool owner_enabled_while_shown = true;
    // The lambda runs inside the MessageBox call below, while the owner is still disabled, and its
    // return value becomes the answer. It writes to a local by reference, so the box has to be
    // shown before this test returns.
    user().add(
        {"message box", "press No, checking the owner", nullptr, [&](const qvtest::Request& r) {
             owner_enabled_while_shown = IsWindowEnabled(r.window);
             return IDNO;
         }});
    EXPECT_EQ(MessageBox(main, "Delete the application?", "Application Manager",
                         MB_YESNO | MB_DEFBUTTON2),
              IDNO);
    EXPECT_FALSE(owner_enabled_while_shown);
    EXPECT_TRUE(IsWindowEnabled(main));
    // The string is looked for anywhere in the box's text: the text below starts with a line
    // break, so comparing only its beginning would not match.
    user().answer_message_box("Local heap", IDOK);
    EXPECT_EQ(MessageBox(0, "\r\nLocal heap is too low", nullptr,
                         MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL),
              IDOK);

    const auto& shown = user().message_boxes();
    // An ASSERT, so that a wrong count ends the test before shown[0] and shown[1] are indexed.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, main);
    EXPECT_EQ(shown[0].caption, "Application Manager");
    EXPECT_EQ(shown[0].text, "Delete the application?");
    EXPECT_EQ(shown[0].style, MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(shown[0].answer, IDNO);
    EXPECT_EQ(shown[1].caption, "Error");  // the caption of a box without one
    // MB_TASKMODAL (0x2000) + MB_ICONEXCLAMATION (0x30) + MB_OK (0): the style is recorded with
    // all its flags.
    EXPECT_EQ(shown[1].style, 0x2030u);
    DestroyWindow(main);
}

TEST_F(MessageBoxes, AnUnscriptedBoxFailsAtOnceAndIsClosed) {
    int answer = 0;
    // The macro passes only if the statement raises exactly one non-fatal failure containing this
    // text. The call still returns, so its answer can be checked afterwards.
    EXPECT_NONFATAL_FAILURE(answer = MessageBox(0, "Save changes?", "Editor", MB_YESNOCANCEL),
                            "message box \"Editor\": \"Save changes?\"");
    EXPECT_EQ(answer, IDCANCEL);
    // A step for another box fails the same way and is kept.
    user().answer_message_box("Overwrite", IDYES);
    EXPECT_NONFATAL_FAILURE(answer = MessageBox(0, "Delete?", "Editor", MB_YESNO),
                            "the next step is");
    // MB_YESNO has no Cancel button, so closing the box gives IDNO instead of the IDCANCEL seen
    // above.
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(MessageBox(0, "Overwrite the file?", "Editor", MB_YESNO), IDYES);
}

TEST_F(MessageBoxes, ButtonsOfEveryStyle) {
    struct Case {
        UINT style;
        std::vector<int> buttons;
        // MB_DEFBUTTON2 picks the second entry of buttons, so OK/Cancel gives IDCANCEL; without
        // such a flag it is the first entry.
        int default_button;
        // In each row below this is the last button: Cancel where there is one, otherwise OK, No
        // or Ignore.
        int escape;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDIGNORE},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, IDNO},
        {MB_RETRYCANCEL | MB_SYSTEMMODAL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK},  // no third button: the first
    };
    for (const Case& c : cases) {
        // Three slots hold the largest sets in the table; n tells how many were filled, and only
        // those are compared.
        int b[3];
        const int n = message_box_buttons(c.style, b);
        EXPECT_EQ(std::vector<int>(b, b + n), c.buttons) << c.style;
        EXPECT_EQ(message_box_default_button(c.style), c.default_button) << c.style;
        EXPECT_EQ(message_box_escape_answer(c.style), c.escape) << c.style;
    }
    // An answer the box does not offer counts as closing it.
    user().answer_message_box(IDYES);
    EXPECT_EQ(MessageBox(0, "x", "y", MB_OKCANCEL), IDCANCEL);
}

TEST_F(MessageBoxes, BeepsProgramsAndHelpAreRecorded) {
    MessageBeep(0);
    MessageBeep(0xFFFF);
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(user().beeps(), (std::vector<UINT>{0, 0xFFFF, MB_ICONEXCLAMATION}));
    EXPECT_EQ(WinExec("NOTES.EXE report.txt", SW_SHOW), 33u);
    // Replaces the default result of 33, a success because it is above 32, for the WinExec call
    // that follows.
    user().set_program_result(2);
    EXPECT_EQ(WinExec("C:\\BIN\\XTU.EXE -x", SW_SHOWNORMAL), 2u);
    // The start that returned 2 is recorded too, although 2 is an error result.
    ASSERT_EQ(user().programs().size(), 2u);
    EXPECT_EQ(user().programs()[0].command_line, "NOTES.EXE report.txt");
    EXPECT_EQ(user().programs()[0].show, SW_SHOW);
    EXPECT_TRUE(WinHelp(0, "QUORVUE.HLP", HELP_PARTIALKEY, std::string_view("")));
    EXPECT_TRUE(WinHelp(0, "QUORVUE.HLP", HELP_CONTEXT, 1234));
    ASSERT_EQ(user().help_requests().size(), 2u);
    EXPECT_EQ(user().help_requests()[0].command, HELP_PARTIALKEY);
    EXPECT_EQ(user().help_requests()[1].data, 1234u);
}

// A task-modal box without an owner: the task's other top-level windows take
// no input while it is up. A click on one of them (on a child of it, too) only
// beeps; afterwards exactly the windows the box disabled are enabled again.
TEST_F(MessageBoxes, TaskModalBoxDisablesTheTasksWindowsUntilItEnds) {
    HWND main = qvtest::create_test_window("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(main, 0, 0, 0, 300, 200, SWP_NOZORDER);
    HWND main_field = qvtest::create_test_window("", WS_CHILD | WS_VISIBLE, main, 1);
    SetWindowPos(main_field, 0, 10, 10, 100, 20, SWP_NOZORDER);
    HWND form = qvtest::create_test_window("Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Form spans x 320 to 620 and Main 0 to 300, so a click aimed at one cannot land on the other.
    SetWindowPos(form, 0, 320, 0, 300, 200, SWP_NOZORDER);
    HWND form_field = qvtest::create_test_window("", WS_CHILD | WS_VISIBLE, form, 1);
    SetWindowPos(form_field, 0, 10, 10, 100, 20, SWP_NOZORDER);
    HWND already_disabled = qvtest::create_test_window("Off", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(already_disabled, 0, 0, 250, 100, 100, SWP_NOZORDER);
    EnableWindow(already_disabled, FALSE);
    const HTASK other = tasks::create_task("NOTES.EXE");
    HWND other_window = tasks::run_as(other, [] { return qvtest::create_test_window("Notes"); });
    // Focusing the child activates its top-level window, although Form was created later. The
    // checks after the box rely on this starting point.
    SetFocus(main_field);
    ASSERT_EQ(GetActiveWindow(), main);

    auto screen_point = [](HWND h) {
        POINT p{5, 5};
        ClientToScreen(h, &p);
        return p;
    };
    // Filled in while the box is up and checked after it has returned, when the box has already
    // enabled its windows again.
    struct During {
        bool main, form, already_disabled, other;
    } during{};
    user().add({"message box", "click the form's field and its caption", nullptr,
                [&](const qvtest::Request&) {
                    during = {IsWindowEnabled(main) != 0, IsWindowEnabled(form) != 0,
                              IsWindowEnabled(already_disabled) != 0,
                              IsWindowEnabled(other_window) != 0};
                    RECT r{};
                    GetWindowRect(form, &r);
                    // The three points hit the field, the form's client area at (5, 5), just
                    // outside the field that starts at (10, 10), and the caption 8 pixels below
                    // the top edge. One beep for each gives the three zeros expected below.
                    for (POINT at : {screen_point(form_field), screen_point(form),
                                     POINT{r.left + 100, r.top + 8}}) {
                        display::mouse_event(WM_LBUTTONDOWN, at, 1000);
                        display::mouse_event(WM_LBUTTONUP, at, 1010);
                    }
                    // The box's own loop handles what came meanwhile.
                    MSG m;
                    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
                        TranslateMessage(&m);
                        DispatchMessage(&m);
                    }
                    // Has to be checked before the lambda returns, because the box's end restores
                    // activation and focus and would hide a wrong change.
                    EXPECT_NE(GetActiveWindow(), form);
                    EXPECT_NE(GetFocus(), form_field);
                    return IDOK;
                }});
    // Drops what window creation and SetFocus logged, so the empty-log checks below cover only the
    // time of the box.
    qvtest::clear_message_log();
    EXPECT_EQ(MessageBox(0, "Engine is busy.", "Busy", MB_OK | MB_ICONHAND | MB_TASKMODAL), IDOK);
    EXPECT_FALSE(during.main);
    EXPECT_FALSE(during.form);
    EXPECT_FALSE(during.already_disabled);
    EXPECT_TRUE(during.other);  // another task's window is not the box's business
    EXPECT_EQ(user().beeps(), (std::vector<UINT>{0, 0, 0}));
    // WM_NCLBUTTONDOWN is what the caption click would have caused, WM_LBUTTONDOWN the one in the
    // client area.
    EXPECT_TRUE(qvtest::logged(form, {WM_LBUTTONDOWN, WM_NCLBUTTONDOWN}).empty());
    EXPECT_TRUE(qvtest::logged(form_field, {WM_LBUTTONDOWN, WM_SETFOCUS}).empty());

    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(form));
    EXPECT_FALSE(IsWindowEnabled(already_disabled));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main_field);  // the focus comes back where it was
    // Ending the task also destroys other_window, so it needs no DestroyWindow of its own.
    tasks::end_task(other, 0);
    DestroyWindow(form);
    DestroyWindow(already_disabled);
    DestroyWindow(main);
}
