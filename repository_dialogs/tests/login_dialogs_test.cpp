// Logging in to an application: the quiet try, the login box of a named
// application and the application chooser in its modes.
#include <gtest/gtest.h>

#include <algorithm>

#include "entboxes_fixture.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/message_box.h"
#include "win/window.h"

namespace {

using entboxes_test::CallerTexts;
using entboxes_test::EntboxesTest;

constexpr int kUser = 8566, kPassword = 8574, kApps = 8672, kTitle = 8804;

class Login : public EntboxesTest {};

TEST_F(Login, QuietTryLogsInWithoutADialogAndKeepsThePasswordOutOfTheLog) {
    // The caller passes application, user and password; the database and the entry are filled in
    // by the call.
    CallerTexts c("SALESAPP", "ANN", "secret1");
    // A last argument of 0 tries the given user and password first and shows the box only when
    // that does not do. The tests that pass 1 go straight to the box.
    EXPECT_EQ(RUNENTBOXES(0, "SALESAPP", &c.database, &c.user, &c.password, &c.entry, 0), 1);
    EXPECT_TRUE(user().message_boxes().empty());
    EXPECT_EQ(CallerTexts::s(c.database), "SALES");
    EXPECT_EQ(CallerTexts::s(c.entry), "ORDERS");
    EXPECT_EQ(CallerTexts::s(c.user), "ANN");
    HSESSION s = 0;
    // The returned texts alone would not prove a login, so the session itself is checked for the
    // new database and application.
    HSHELLGETSESSION(&s);
    EXPECT_EQ(eng->session(s)->database, "SALES");
    EXPECT_EQ(eng->session(s)->application, "SALESAPP");
    EXPECT_FALSE(logged_anywhere("secret1"));

    // The chooser's quiet try does the same.
    CallerTexts o("STOCK", "BOB", "bobpass");
    // The second argument is the mode. As the titles awaited in these tests show, 0 opens, 1
    // deletes, 2 runs and 3 selects an application.
    EXPECT_EQ(OPENENTBOXES(0, 0, &o.application, &o.database, &o.user, &o.password, &o.entry, 0),
              1);
    EXPECT_EQ(CallerTexts::s(o.database), "STOCKDB");
    EXPECT_EQ(CallerTexts::s(o.entry), "ITEMS");
    EXPECT_FALSE(logged_anywhere("bobpass"));
}

TEST_F(Login, AFailedQuietTryShowsTheLoginBox) {
    CallerTexts c("SALESAPP", "ANN", "wrong12");
    qvtest::when_dialog("SALESAPP - Login", [](qvtest::DialogUser& d) {
        EXPECT_EQ(win::GetFocus(), d.item(kPassword));  // the user name was given
        d.type(kPassword, "secret1");
        d.press("OK");
    });
    EXPECT_EQ(RUNENTBOXES(0, "SALESAPP", &c.database, &c.user, &c.password, &c.entry, 0), 1);
    // The failed quiet try is silent: the user sees the login box but no message about the
    // password passed in.
    EXPECT_TRUE(user().message_boxes().empty());
    // The password typed in the box replaces the wrong one in the caller's text.
    EXPECT_EQ(CallerTexts::s(c.password), "secret1");
    EXPECT_EQ(CallerTexts::s(c.entry), "ORDERS");
    EXPECT_FALSE(logged_anywhere("secret1"));
    EXPECT_FALSE(logged_anywhere("wrong12"));
}

TEST_F(Login, RefusalsShowTheirMessagesAndKeepTheBoxOpen) {
    // One refusal: what is typed for which application, the message expected and the control that
    // must have the focus afterwards.
    struct Case {
        const char* application;
        const char* user;
        const char* password;
        const char* message;
        int focus;
    };
    // The length cases lie just outside the limits: "short" has 5 characters and the run of digits
    // 41. "has blank" has 9, so only its blank can be at fault. An empty password has a message of
    // its own instead of the one on length.
    const Case cases[] = {
        {"SALESAPP", "ANN", "wrong12", "The password for user ANN is not valid.", kPassword},
        {"SALESAPP", "ANN", "", "The password is needed for user ANN.", kPassword},
        {"SALESAPP", "NOBODY", "secret1",
         "NOBODY is not a valid user in database SALES or \r\nUser name contains invalid "
         "character(s).",
         kUser},
        {"SALESAPP", "LOCKED", "lockedpw", "LOCKED does not have access rights to database SALES.",
         kUser},
        {"NODB", "ANN", "secret1", "Database template NOWHERE is missing in SYSENV table", kUser},
        {"SALESAPP", "", "", "User name needed for verifying identification.", kUser},
        {"SALESAPP", "ANN", "short", "Password has to be within 6 to 40 characters.", kPassword},
        {"SALESAPP", "ANN", "12345678901234567890123456789012345678901",
         "Password has to be within 6 to 40 characters.", kPassword},
        {"SALESAPP", "ANN", "has blank", "The password contains invalid characters.", kPassword},
    };
    for (const Case& k : cases) {
        CallerTexts c(nullptr, nullptr, nullptr);
        // The application changes from case to case, so the script names only the part of the
        // title that all of them share.
        qvtest::when_dialog("- Login", [&](qvtest::DialogUser& d) {
            d.type(kUser, k.user);
            d.type(kPassword, k.password);
            d.press("OK");
            // Checked between OK and Cancel, while the refused box is still open. Cancel then
            // closes it and makes the call return 0.
            EXPECT_EQ(win::GetFocus(), d.item(k.focus)) << k.message;
            d.press("Cancel");
        });
        user().answer_message_box(k.message, win::IDOK, "Application Manager");
        EXPECT_EQ(RUNENTBOXES(0, k.application, &c.database, &c.user, &c.password, &c.entry, 1), 0);
        // Calling back() on an empty list is undefined, so the test must stop here if no message
        // came up.
        ASSERT_FALSE(user().message_boxes().empty());
        EXPECT_EQ(user().message_boxes().back().text, k.message);
        EXPECT_EQ(user().message_boxes().back().style, win::MB_ICONINFORMATION);
        // The caller passed no password, and the refused one must not be handed back after Cancel.
        EXPECT_EQ(c.password, nullptr);
        EXPECT_FALSE(logged_anywhere("wrong12"));
    }
}

TEST_F(Login, PasswordsOfSixAndFortyCharactersAreTaken) {
    // These lengths, 40 and 6, are the two ends of the permitted range. The refusals above cover
    // 41 and 5.
    eng.user("SALES", "MAX", std::string(40, 'x'), 1);
    eng.user("SALES", "MIN", "abcdef", 1);
    for (const std::string name : {"MAX", "MIN"}) {
        const std::string password = name == "MAX" ? std::string(40, 'x') : "abcdef";
        CallerTexts c(nullptr, name.c_str(), nullptr);
        qvtest::when_dialog("SALESAPP - Login", [&](qvtest::DialogUser& d) {
            d.type(kPassword, password);
            d.press("OK");
        });
        EXPECT_EQ(RUNENTBOXES(0, "SALESAPP", &c.database, &c.user, &c.password, &c.entry, 1), 1);
        EXPECT_EQ(CallerTexts::s(c.password), password);
    }
}

TEST_F(Login, AnApplicationMissingFromTheRepositoryEndsTheLoginBox) {
    CallerTexts c(nullptr, nullptr, nullptr);
    // Only the message is answered and no dialog script is set, so the call has to return 0
    // without any typing or button.
    user().answer_message_box("Application GHOST does not exist in the repository.", win::IDOK);
    EXPECT_EQ(RUNENTBOXES(0, "GHOST", &c.database, &c.user, &c.password, &c.entry, 1), 0);
}

TEST_F(Login, ChooserListsApplicationsAndShowsTitles) {
    CallerTexts c("SALESAPP", "ANN", nullptr);
    qvtest::when_dialog("Open Application", [](qvtest::DialogUser& d) {
        EXPECT_EQ(win::SendMessage(d.item(kApps), win::CB_GETCOUNT, 0, 0), 3);
        char title[64] = {};
        win::GetWindowText(d.item(kTitle), title, sizeof title);
        // The caller's SALESAPP is chosen from the start, so its title shows before anything is
        // picked.
        EXPECT_STREQ(title, "Sales");
        // Another application empties the user name and password.
        d.choose(kApps, "STOCK");
        win::GetWindowText(d.item(kTitle), title, sizeof title);
        EXPECT_STREQ(title, "");  // it has none
        win::GetWindowText(d.item(kUser), title, sizeof title);
        EXPECT_STREQ(title, "");
        d.type(kUser, "bob");  // upper-cased
        d.type(kPassword, "bobpass");
        d.press("OK");
    });
    EXPECT_EQ(OPENENTBOXES(0, 0, &c.application, &c.database, &c.user, &c.password, &c.entry, 1),
              1);
    // All four texts now describe STOCK. The application and user passed in, SALESAPP and ANN,
    // have been replaced by those chosen in the box.
    EXPECT_EQ(CallerTexts::s(c.application), "STOCK");
    EXPECT_EQ(CallerTexts::s(c.user), "BOB");
    EXPECT_EQ(CallerTexts::s(c.database), "STOCKDB");
    EXPECT_EQ(CallerTexts::s(c.entry), "ITEMS");
}

TEST_F(Login, ChooserFollowsWhatIsTypedAndOpensItsHelp) {
    // Stands in for the designer's window. It must live until the chooser closes, because the help
    // request is expected to carry this handle and not that of the chooser.
    const win::HWND designer =
        win::CreateWindow("Static", "Quorvue", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
    EXPECT_EQ(SETAPPDSNRHANDLE(designer), designer);
    CallerTexts c(nullptr, nullptr, nullptr);
    qvtest::when_dialog("Run Application", [](qvtest::DialogUser& d) {
        char title[64] = {};
        // The start of a name is not enough to show a title. The full name is, even in lower case,
        // as the next step shows.
        d.type(kApps, "sal");
        win::GetWindowText(d.item(kTitle), title, sizeof title);
        EXPECT_STREQ(title, "");
        d.type(kApps, "salesapp");
        win::GetWindowText(d.item(kTitle), title, sizeof title);
        EXPECT_STREQ(title, "Sales");
        d.press("Help");
        d.press("Abstract...");
        d.press("Cancel");
    });
    // The abstract, shown and not to be changed.
    qvtest::when_dialog("Application Abstract", [](qvtest::DialogUser& d) {
        char text[64] = {};
        win::GetWindowText(d.item(8567), text, sizeof text);
        EXPECT_STREQ(text, "The abstract");
        // In this box id 8804 holds the application name and 8805 its title, whereas in the
        // chooser 8804 (kTitle) holds the title.
        win::GetWindowText(d.item(8804), text, sizeof text);
        EXPECT_STREQ(text, "SALESAPP");
        win::GetWindowText(d.item(8805), text, sizeof text);
        EXPECT_STREQ(text, "Sales");
        d.press("OK");
    });
    EXPECT_EQ(OPENENTBOXES(0, 2, &c.application, &c.database, &c.user, &c.password, &c.entry, 1),
              0);
    // Guards the [0] below. Help and "Abstract..." both leave the chooser open, so the 0 returned
    // above comes from Cancel.
    ASSERT_EQ(user().help_requests().size(), 1u);
    EXPECT_EQ(user().help_requests()[0].hwnd, designer);
    EXPECT_EQ(user().help_requests()[0].file, "QUORVUE.HLP");
    EXPECT_EQ(user().help_requests()[0].data, 8015u);
    // Clears the stored handle before the window goes, so that later tests do not meet a handle to
    // a destroyed window.
    SETAPPDSNRHANDLE(0);
    win::DestroyWindow(designer);
}

TEST_F(Login, ChooserRefusesAnUnknownApplication) {
    CallerTexts c(nullptr, "ANN", nullptr);
    qvtest::when_dialog("Open Application", [](qvtest::DialogUser& d) {
        d.type(kApps, "nosuch");
        d.type(kPassword, "secret1");
        d.press("OK");
        const win::HWND focus = win::GetFocus();
        // The focus inside a combo box usually sits on its edit control, a child window, so either
        // one is accepted.
        EXPECT_TRUE(focus == d.item(kApps) || win::IsChild(d.item(kApps), focus));
        d.press("Cancel");
    });
    // The name was typed as "nosuch"; the message shows it in upper case.
    user().answer_message_box("Application does not exist.\r\n( NOSUCH )", win::IDOK);
    EXPECT_EQ(OPENENTBOXES(0, 0, &c.application, &c.database, &c.user, &c.password, &c.entry, 1),
              0);
}

TEST_F(Login, DeleteModeDeletesOnlyTheAuthorsApplication) {
    {
        CallerTexts c("SALESAPP", "BOB", nullptr);
        qvtest::when_dialog("Delete Application", [](qvtest::DialogUser& d) {
            // The application to delete is fixed by the caller and cannot be changed in the box.
            EXPECT_FALSE(win::IsWindowEnabled(d.item(kApps)));
            d.type(kPassword, "bobpass");
            d.press("OK");
        });
        // No Cancel is scripted for BOB: unlike a refused login, this refusal ends the dialog, and
        // the call returns 0 with the application still in SYSAPPS.
        user().answer_message_box("Insufficent authority to delete the application.", win::IDOK);
        EXPECT_EQ(
            OPENENTBOXES(0, 1, &c.application, &c.database, &c.user, &c.password, &c.entry, 1), 0);
        EXPECT_TRUE(eng->store().read_row("SYSAPPS", "SALESAPP"));
    }
    CallerTexts c("SALESAPP", "ANN", "secret1");
    qvtest::when_dialog("Delete Application", [](qvtest::DialogUser& d) {
        d.type(kPassword, "secret1");
        d.press("OK");
    });
    // The quiet try never deletes: the box is shown.
    EXPECT_EQ(OPENENTBOXES(0, 1, &c.application, &c.database, &c.user, &c.password, &c.entry, 0),
              1);
    EXPECT_FALSE(eng->store().read_row("SYSAPPS", "SALESAPP"));
    // The deletion reaches beyond SYSAPPS to the application's entities in SYSREPOS. The STOCK row
    // checked last shows that other applications keep theirs.
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "SALESAPP*QVWINEXE**ORDERS"));
    // Each command is searched for from the start of the list, so the test proves that they were
    // sent but not in which order.
    const auto sent = commands();
    for (const char* text : {"RUN LIST_KEYS 'SYSAPPS'", "RUN SWAP_DATABASE 'SALES'",
                             "RUN SETAPPID 'SALESAPP'", "RUN DEL_APP 'SALESAPP'"})
        EXPECT_NE(std::find(sent.begin(), sent.end(), text), sent.end()) << text;
    EXPECT_TRUE(eng->store().read_row("SYSREPOS", "STOCK*QVWINEXE**ITEMS"));
}

TEST_F(Login, SelectModeChecksTheUserWithoutSwitching) {
    CallerTexts c("STOCK", "ANN", nullptr);
    qvtest::when_dialog("Select Application", [](qvtest::DialogUser& d) {
        // Looked up by its caption, the button exists in this mode too but is hidden.
        EXPECT_FALSE(win::IsWindowVisible(d.item("Abstract...")));
        d.type(kPassword, "secret1");
        d.press("OK");
    });
    EXPECT_EQ(OPENENTBOXES(0, 3, &c.application, &c.database, &c.user, &c.password, &c.entry, 1),
              1);
    EXPECT_EQ(CallerTexts::s(c.database), "STOCKDB");
    // Select mode hands back the database but no entry, since the application is not entered.
    EXPECT_EQ(c.entry, nullptr);
    HSESSION s = 0;
    HSHELLGETSESSION(&s);
    // STOCKDB is only reported to the caller; the session itself still stands on SYSPROG.
    EXPECT_EQ(eng->session(s)->database, "SYSPROG");
}

}  // namespace
