// The New Application dialog: what it shows and enables, the record and the
// commands it sends, its refusals, and the rollback of a failed creation.
#include <gtest/gtest.h>

#include <string>

#include "engine/hlvshell.h"
#include "entboxes_fixture.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/message_box.h"
#include "win/window.h"

namespace {

using entboxes_test::CallerTexts;
using entboxes_test::EntboxesTest;
using entboxes_test::fm;
using qvtest::DialogUser;

// Ids by which the scripts find the controls of the New Application dialog. The name gates the
// other fields, and the author gates kPassword and kCompany as well, so the tests fill them in
// that order.
constexpr int kName = 8561, kTitle = 8562, kInheritance = 8671, kAuthor = 8563, kPassword = 8564,
              kCompany = 8565, kAbstract = 8593;
// This field belongs to the Application Abstract dialog that opens on top, so it is looked up
// through that dialog's own DialogUser and not through the New Application one.
constexpr int kAbstractText = 8567;

bool enabled(DialogUser& d, int id) {
    return win::IsWindowEnabled(d.item(id)) != 0;
}

// The zeroed buffer holds up to 255 characters and the terminator, and a longer text would come
// back cut. The texts compared here are far shorter.
std::string text(DialogUser& d, int id) {
    char buffer[256] = {};
    win::GetWindowText(d.item(id), buffer, sizeof buffer);
    return buffer;
}

// The public members let expect_cloned_from_system, a free function outside the fixture, run the
// dialog and read the commands, the engine and the session through a pointer.
class NewApplication : public EntboxesTest {
  public:
    // Hands over the addresses of the caller's three text pointers, so the dialog can put new
    // texts in their place. The tests expect 1 after a creation and 0 when the dialog ends without
    // one.
    int create(CallerTexts& c) { return NEWENTBOXES(0, &c.application, &c.user, &c.password); }
    std::vector<std::string> sent() { return commands(); }
    engine::TestEngine& engine() { return eng; }
    // Asks for the handle at every call instead of keeping one, because a successful creation is
    // expected to leave a session with another user and database. The handle starts at 0 in case
    // the call fills in nothing.
    HSESSION current_session() {
        HSESSION s = 0;
        HSHELLGETSESSION(&s);
        return s;
    }
};

TEST_F(NewApplication, OpensWithTheInheritanceListAndEnablesAsTheUserTypes) {
    CallerTexts c(nullptr, nullptr, nullptr);
    // The script has to be registered before create() is called, since it runs while that call is
    // still inside the dialog. It captures c by reference, which works because c outlives the
    // call.
    qvtest::when_dialog("New Application", [&](DialogUser& d) {
        EXPECT_EQ(win::GetFocus(), d.item(kName));
        const int n =
            static_cast<int>(win::SendMessage(d.item(kInheritance), win::CB_GETCOUNT, 0, 0));
        EXPECT_EQ(n, 4);  // the three applications and the default entry added
        EXPECT_EQ(win::SendMessage(d.item(kInheritance), win::CB_GETCURSEL, 0, 0), 0);
        char last[64] = {};
        // Index 3 is the last of the four entries, so the default entry is expected behind the
        // applications, while the selection starts at index 0.
        win::SendMessage(d.item(kInheritance), win::CB_GETLBTEXT, 3,
                         reinterpret_cast<win::LPARAM>(last));
        EXPECT_STREQ(last, "<Default Inheritance>");
        for (int id : {kTitle, kInheritance, kAuthor, kPassword, kCompany, kAbstract})
            EXPECT_FALSE(enabled(d, id)) << id;
        EXPECT_TRUE(enabled(d, kName));

        d.type(kName, "abc");
        for (int id : {kTitle, kInheritance, kAuthor, kAbstract}) EXPECT_TRUE(enabled(d, id)) << id;
        // A name alone is not enough for these two: they wait for an author, because the password
        // and the company are entered only once there is one.
        EXPECT_FALSE(enabled(d, kPassword));
        EXPECT_FALSE(enabled(d, kCompany));
        d.type(kAuthor, "carol");
        EXPECT_TRUE(enabled(d, kPassword));
        EXPECT_TRUE(enabled(d, kCompany));
        // Emptying the author has to close the two dependent fields again, and the focus must
        // still be in the author field afterwards.
        d.set_text(kAuthor, "");
        EXPECT_FALSE(enabled(d, kPassword));
        EXPECT_FALSE(enabled(d, kCompany));
        EXPECT_EQ(win::GetFocus(), d.item(kAuthor));
        // The author is already empty here, so kPassword and kCompany are off before this step;
        // the loop checks the four fields that depend on the name alone.
        d.set_text(kName, "");
        for (int id : {kTitle, kInheritance, kAuthor, kAbstract})
            EXPECT_FALSE(enabled(d, id)) << id;
        EXPECT_EQ(win::GetFocus(), d.item(kName));
        // The name field takes eight characters.
        d.type(kName, "ABCDEFGHIJ");
        EXPECT_EQ(text(d, kName), "ABCDEFGH");
        d.press("Help");
        d.press("Cancel");
    });
    EXPECT_EQ(create(c), 0);
    ASSERT_FALSE(user().help_requests().empty());
    EXPECT_EQ(c.application, nullptr);
    // Reading the list is the one command sent. Typing, Help and Cancel must not reach the engine.
    EXPECT_EQ(commands(), std::vector<std::string>{"RUN LIST_KEYS 'SYSAPPS'"});
}

TEST_F(NewApplication, ASystemApplicationInTheListIsShownAsTheDefault) {
    eng.row("SYSAPPS", "SysProg", fm({"System", "SYSPROG"}));
    CallerTexts c(nullptr, "ann", nullptr);
    qvtest::when_dialog("New Application", [&](DialogUser& d) {
        // The three applications, the added row and a separate default entry would make five. Four
        // shows that the added row takes the place of the default entry.
        EXPECT_EQ(win::SendMessage(d.item(kInheritance), win::CB_GETCOUNT, 0, 0), 4);
        // A start index of -1 searches the list from its top, and a failed search returns a
        // negative value, so >= 0 means the entry was found.
        EXPECT_EQ(win::SendMessage(d.item(kInheritance), win::CB_FINDSTRINGEXACT,
                                   static_cast<win::WPARAM>(-1),
                                   reinterpret_cast<win::LPARAM>("<Default Inheritance>")) >= 0,
                  true);
        EXPECT_EQ(text(d, kAuthor), "ann");  // the caller's user name
        d.press("Cancel");
    });
    EXPECT_EQ(create(c), 0);
    EXPECT_EQ(CallerTexts::s(c.user), "ann");
}

// Follows one creation from typed fields to engine commands, stored row, cloned database, new
// session and the texts handed back. Name and author are typed in lower case to show that they are
// stored in upper case, while title and company keep their spelling.
TEST_F(NewApplication, CreatesTheRowAndTheDatabaseAndReopensTheSessionAsTheAuthor) {
    CallerTexts c(nullptr, nullptr, nullptr);
    qvtest::when_dialog("New Application", [&](DialogUser& d) {
        d.type(kName, "newapp");
        d.type(kTitle, "New orders");
        d.choose(kInheritance, "STOCK");
        d.type(kAuthor, "carol");
        d.type(kPassword, "carolpw1");
        d.type(kCompany, "Acme Ltd");
        // Registered before the Abstract button is pressed, because that press opens the second
        // dialog and runs this script before it returns.
        qvtest::when_dialog("Application Abstract", [](DialogUser& a) {
            a.type(kAbstractText, "Carol's orders");
            a.press("OK");
        });
        d.press("Abstract...");
        d.press("OK");
    });
    EXPECT_EQ(create(c), 1);
    EXPECT_TRUE(user().message_boxes().empty());
    // The second value is the database, named like the application itself. The author appears
    // twice, and the apostrophe in the abstract stands once, as it must be in the stored row.
    const std::string record =
        fm({"New orders", "NEWAPP", "STOCK", "", "Acme Ltd", "CAROL", "CAROL", "Carol's orders"});
    const auto sent = commands();
    // Guards the indexes 1 to 3 below. Entry 0 is the reading of the application list, which the
    // first test checks.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[1], "RUN GETAPPID ''");
    // Inside the quoted command the apostrophe is doubled, Carol''s, so that it does not end the
    // string; the row read back further down has it once again.
    EXPECT_EQ(sent[2], "RUN ADD_REPOS_APP 'NEWAPP', '" +
                           fm({"New orders", "NEWAPP", "STOCK", "", "Acme Ltd", "CAROL", "CAROL",
                               "Carol''s orders"}) +
                           "', 1");
    // The application id is switched after the row has been added, so the session names an
    // application that already exists in the repository.
    EXPECT_EQ(sent[3], "RUN SETAPPID 'NEWAPP'");
    bool cloned = false;
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // The source is STOCKDB, the database of the chosen application, not its name STOCK. The text
    // after the #PW# mark is left unchecked.
    for (const auto& s : sent)
        cloned = cloned || s.rfind("RUN CREATESWAP_NEWDB 'STOCKDB', 'CAROL', '#PW#", 0) == 0;
    EXPECT_TRUE(cloned);
    // A missing row turns into an empty string and so fails the comparison, instead of being read
    // as a value that is not there.
    EXPECT_EQ(eng->store().read_row("SYSAPPS", "NEWAPP").value_or(""), record);
    // The new database has the source's users and the author as its owner.
    ASSERT_TRUE(eng->store().user("NEWAPP", "CAROL"));
    EXPECT_EQ(eng->store().user("NEWAPP", "CAROL")->level, 2);
    EXPECT_TRUE(eng->store().user("NEWAPP", "BOB"));
    // The session is looked up again after the creation and must now belong to the author and
    // stand in the new database.
    const auto* s = eng->session(current_session());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->database, "NEWAPP");
    EXPECT_EQ(s->user, "CAROL");
    EXPECT_EQ(s->application, "NEWAPP");
    EXPECT_EQ(CallerTexts::s(c.application), "NEWAPP");
    EXPECT_EQ(CallerTexts::s(c.user), "CAROL");
    EXPECT_EQ(CallerTexts::s(c.password), "carolpw1");
    // The caller gets the password back in plain text, but no log may contain it.
    EXPECT_FALSE(logged_anywhere("carolpw1"));
}

// Creates ABCDEFGH as DAVE with no password, inheriting from the choice; the
// database it was cloned from.
void expect_cloned_from_system(NewApplication* t, const char* choice, const char* inherited);

TEST_F(NewApplication, TheDefaultInheritanceClonesTheSystemDatabaseAndAnEmptyPasswordOpens) {
    // The entry's display text must not end up in the row: the inheritance is stored as SYSPROG.
    expect_cloned_from_system(this, "<Default Inheritance>", "SYSPROG");
}

TEST_F(NewApplication, InheritingFromMasterClonesTheSystemDatabase) {
    // MASTER has a database of its own, MASTERDB, yet the clone is expected from SYSPROG. The row
    // still records MASTER as the application inherited from.
    eng.row("SYSAPPS", "MASTER", fm({"M", "MASTERDB"}));
    expect_cloned_from_system(this, "MASTER", "MASTER");
}

TEST_F(NewApplication, RefusalsShowTheirMessagesAndKeepTheDialogOpen) {
    // Holds the field texts to type and what must follow: the message and its style, the field
    // that gets the focus, and in emptied whether the dialog clears that field.
    struct Case {
        const char *name, *author, *password, *title, *company, *message;
        int focus;
        bool emptied;
        win::UINT style;
    };
    // Every case breaks one rule and keeps the earlier ones, so the order of checks matters.
    // "short" has five characters and fails the lower limit of six, while "has blank" has nine,
    // passes the length and fails on the blank. The byte \xFE separates the fields of a record and
    // so cannot be part of a title.
    const Case cases[] = {
        {"", "carol", "", "", "", "An application name is required.", kName, false,
         win::MB_ICONINFORMATION},
        {"salesapp", "carol", "", "", "",
         "Application SALESAPP is already defined in the repository.\r\nPlease specify a "
         "different application name.",
         kName, true, win::MB_OK},
        {"A-B", "carol", "", "", "", "The application name contains invalid characters.", kName,
         true, win::MB_ICONINFORMATION},
        {"NEWAPP", "", "", "", "", "The author of this application needs\r\nto be specified.",
         kAuthor, false, win::MB_ICONINFORMATION},
        {"NEWAPP", "ca rol", "", "", "", "The author name contains invalid characters.", kAuthor,
         false, win::MB_ICONINFORMATION},
        {"NEWAPP", "carol", "short", "", "", "Password has to be within 6 to 40 characters.",
         kPassword, false, win::MB_ICONINFORMATION},
        {"NEWAPP", "carol", "has blank", "", "", "The password contains invalid characters.",
         kPassword, true, win::MB_ICONINFORMATION},
        {"NEWAPP", "carol", "", "Bob's", "",
         "The Application/Entity title contains invalid characters.", kTitle, true,
         win::MB_ICONINFORMATION},
        {"NEWAPP", "carol", "", "Mark \xFE", "",
         "The Application/Entity title contains invalid characters.", kTitle, true,
         win::MB_ICONINFORMATION},
        {"NEWAPP", "carol", "", "", "\"Acme\"", "The company name contains invalid characters.",
         kCompany, true, win::MB_ICONINFORMATION},
    };
    for (const Case& k : cases) {
        CallerTexts c(nullptr, nullptr, nullptr);
        qvtest::when_dialog("New Application", [&](DialogUser& d) {
            // The answer must be waiting before OK is pressed, because the message box comes up
            // during that press.
            user().answer_message_box(k.message, win::IDOK, "Application Manager");
            d.type(kName, k.name);
            d.type(kTitle, k.title);
            d.type(kAuthor, k.author);
            d.type(kPassword, k.password);
            d.type(kCompany, k.company);
            d.press("OK");
            EXPECT_EQ(win::GetFocus(), d.item(k.focus)) << k.message;
            // The focused field is empty if the dialog cleared it or if the case left it blank.
            // For "ca rol" the flag is false and both name and author were typed, so the text must
            // still be there for the user to correct.
            EXPECT_EQ(text(d, k.focus).empty(),
                      k.emptied || std::string(k.name).empty() || std::string(k.author).empty())
                << k.message;
            // A refusal leaves the dialog open, so it takes this Cancel to end create(), which
            // then returns 0.
            d.press("Cancel");
        });
        EXPECT_EQ(create(c), 0) << k.message;
        ASSERT_FALSE(user().message_boxes().empty()) << k.message;
        EXPECT_EQ(user().message_boxes().back().text, k.message);
        EXPECT_EQ(user().message_boxes().back().style, k.style) << k.message;
        EXPECT_FALSE(eng->store().read_row("SYSAPPS", "NEWAPP")) << k.message;
    }
}

TEST_F(NewApplication, AFailedCloneTakesTheRowBackAndLetsTheUserTryAgain) {
    CallerTexts c(nullptr, nullptr, nullptr);
    qvtest::when_dialog("New Application", [&](DialogUser& d) {
        user().answer_message_box("NOWHERE", win::IDOK, "Application Manager");
        d.type(kName, "NEWAPP");
        d.choose(kInheritance, "NODB");  // its database is not there
        d.type(kAuthor, "carol");
        d.type(kPassword, "carolpw1");
        d.press("OK");
        // Nothing is left of the try, and the dialog is still open.
        EXPECT_FALSE(eng->store().read_row("SYSAPPS", "NEWAPP"));
        EXPECT_FALSE(eng->store().user("NEWAPP", "CAROL"));
        // Setting the application and cloning both come after the row is written, so undoing the
        // row is not enough: the session must be back at its earlier application and database too.
        const auto* s = eng->session(current_session());
        EXPECT_EQ(s->application, "SALESAPP");
        EXPECT_EQ(s->database, "SYSPROG");
        // The caller's pointers may change only when the creation succeeds. This is checked
        // between the two tries, before the second one sets them.
        EXPECT_EQ(c.application, nullptr);
        EXPECT_EQ(c.user, nullptr);
        EXPECT_EQ(win::IsWindow(d.dialog()), win::TRUE);
        // Only the inheritance is chosen anew. Name, author and password must have survived the
        // failure, or this OK would be refused.
        d.choose(kInheritance, "SALESAPP");
        d.press("OK");
    });
    EXPECT_EQ(create(c), 1);
    // One box for two tries: the second went through without a message. The check also guards the
    // index 0 below.
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_NE(user().message_boxes()[0].text.find("NOWHERE"), std::string::npos);
    EXPECT_EQ(user().message_boxes()[0].style, win::MB_OK);
    // The row must be removed by a command of its own, which is looked for anywhere in the log
    // because its position is not what matters here.
    bool undone = false;
    for (const auto& s : commands())
        undone = undone || s == "RUN DELETE_ROW 'SYSAPPS', 'NEWAPP', 0";
    EXPECT_TRUE(undone);
    EXPECT_TRUE(eng->store().read_row("SYSAPPS", "NEWAPP"));
    EXPECT_TRUE(eng->store().user("NEWAPP", "ANN"));  // cloned from SALES
    EXPECT_EQ(CallerTexts::s(c.application), "NEWAPP");
}

TEST_F(NewApplication, ARowTheRepositoryRefusesStopsBeforeTheClone) {
    // Another application of that name came in after the list was read.
    CallerTexts c(nullptr, nullptr, nullptr);
    qvtest::when_dialog("New Application", [&](DialogUser& d) {
        user().answer_message_box("LATE", win::IDOK, "Application Manager");
        // The row is added from inside the script, when the dialog has already read its list. The
        // dialog cannot know the name is taken, so the refusal has to come from the engine.
        eng.row("SYSAPPS", "LATE", fm({"Other", "LATEDB"}));
        d.type(kName, "late");
        d.type(kAuthor, "carol");
        d.press("OK");
        d.press("Cancel");
    });
    EXPECT_EQ(create(c), 0);
    ASSERT_EQ(user().message_boxes().size(), 1u);
    for (const auto& s : commands()) EXPECT_EQ(s.find("CREATESWAP_NEWDB"), std::string::npos);
    // The other application's row must be intact. An undo that deleted the row by its name,
    // without having written it, would destroy it.
    EXPECT_EQ(eng->store().read_row("SYSAPPS", "LATE").value_or(""), fm({"Other", "LATEDB"}));
    EXPECT_EQ(c.application, nullptr);
}

TEST_F(NewApplication, EngineRefusalsShowTheEngineTextAndLeaveNoRow) {
    // A null login_as keeps the session the fixture opened; otherwise the case runs as that user.
    struct Case {
        const char *login_as, *name, *message;
    };
    const Case cases[] = {
        // A database of that name is already there.
        {nullptr, "SALES", "SSP334 Database SALES already exists"},
        // A user who may not change the repository's applications.
        {"ANN", "ANNAPP", "SSP340 User ANN may not change rows of SYSAPPS"},
    };
    for (const Case& k : cases) {
        // The old session is closed before the new one opens, and the application is set to
        // SALESAPP again, because the check after the dialog expects exactly that value.
        if (k.login_as) {
            HSHELLCLOSESESSION();
            ASSERT_NE(eng.open_session("SALES", k.login_as, "secret1"), 0);
            SETAPPID("SALESAPP");
        }
        CallerTexts c(nullptr, nullptr, nullptr);
        qvtest::when_dialog("New Application", [&](DialogUser& d) {
            user().answer_message_box(k.message, win::IDOK, "Application Manager");
            d.type(kName, k.name);
            d.choose(kInheritance, "<Default Inheritance>");
            d.type(kAuthor, "carol");
            d.press("OK");
            d.press("Cancel");
        });
        EXPECT_EQ(create(c), 0) << k.message;
        ASSERT_FALSE(user().message_boxes().empty());
        // The engine's text may stand within a longer message, so it is searched for and not
        // compared whole.
        EXPECT_NE(user().message_boxes().back().text.find(k.message), std::string::npos)
            << user().message_boxes().back().text;
        EXPECT_FALSE(eng->store().read_row("SYSAPPS", k.name)) << k.message;
        EXPECT_EQ(eng->session(current_session())->application, "SALESAPP") << k.message;
        EXPECT_EQ(c.application, nullptr);
    }
}

void expect_cloned_from_system(NewApplication* t, const char* choice, const char* inherited) {
    CallerTexts c(nullptr, nullptr, nullptr);
    qvtest::when_dialog("New Application", [&](DialogUser& d) {
        // Eight characters is the most the name field takes, so this also tries the longest name
        // in the row, the commands and the database.
        d.type(kName, "ABCDEFGH");  // eight characters
        d.choose(kInheritance, choice);
        d.type(kAuthor, "dave");
        // No password was typed, and OK must still create the application and open a session in
        // its database.
        d.press("OK");
    });
    EXPECT_EQ(t->create(c), 1);
    bool from_system = false;
    for (const auto& s : t->sent())
        from_system = from_system || s.rfind("RUN CREATESWAP_NEWDB 'SYSPROG', 'DAVE', ", 0) == 0;
    EXPECT_TRUE(from_system);
    // Title, company and abstract were left out and are stored as empty values, which keeps the
    // later ones in their places.
    EXPECT_EQ(t->engine()->store().read_row("SYSAPPS", "ABCDEFGH").value_or(""),
              fm({"", "ABCDEFGH", inherited, "", "", "DAVE", "DAVE", ""}));
    EXPECT_EQ(t->engine()->session(t->current_session())->database, "ABCDEFGH");
    EXPECT_EQ(CallerTexts::s(c.password), "");
}

}  // namespace
