// The Application Properties dialog: what it shows of the record, what it
// enables for whom, and the record it writes back on OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "entboxes_fixture.h"
#include "outline_user.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/profile.h"
#include "win/window.h"

namespace {

using entboxes_test::control_text;
using entboxes_test::enabled;
using entboxes_test::EntboxesTest;
using entboxes_test::fm;
using entboxes_test::list_items;
using qvtest::DialogUser;

constexpr int kTitle = 8562, kCompany = 8565, kDatabase = 8675, kAuthor = 8806, kEntryPoint = 8807,
              kBanner = 8808, kPermits = 8543, kDocuments = 8544, kMaintainColumns = 8525,
              kAbstract = 8590, kSetEntryPoint = 8591, kSetBanner = 8592, kCreatePermission = 8595,
              kRelateDocument = 8593;
constexpr char kCaption[] = "Application Properties";

// The entry selected in the database combo box, read from its list; "(none)" when nothing is
// selected, where CB_GETCURSEL answers a negative index.
std::string combo_text(DialogUser& d) {
    char buffer[256] = {};
    win::GetWindowText(d.item(kDatabase), buffer, sizeof buffer);
    const auto at = win::SendDlgItemMessage(d.dialog(), kDatabase, win::CB_GETCURSEL, 0, 0);
    if (at < 0) return "(none)";
    win::SendDlgItemMessage(d.dialog(), kDatabase, win::CB_GETLBTEXT, static_cast<win::WPARAM>(at),
                            reinterpret_cast<win::LPARAM>(buffer));
    return buffer;
}

// Opens the dialog on one seeded application, SALESAPP, whose author is ANN. Tests queue their
// dialog scripts and message box answers first and then call open, which returns only once the
// dialog has closed; after that they check the stored record, the commands and `database`.
class AppProperties : public EntboxesTest {
  protected:
    void SetUp() override {
        EntboxesTest::SetUp();
        // The positions matter to stored(n): 1 title, 2 database, 5 company, 6 author, 7 permits,
        // 8 abstract, 9 documents, 13 entry point, 14 the maintain-columns setting and 15 the
        // banner. Permits and documents are lists joined by 0xFD inside their field.
        eng.row("SYSAPPS", "SALESAPP",
                fm({"Sales", "SALES", "BASE", "", "Acme", "ANN", fm({"ANN", "BOB"}, '\xFD'),
                    "The abstract", fm({"DOC*README", "DOC*LOGO"}, '\xFD'), "", "", "", "ORDERS",
                    "0", "SPLASH"}));
        // SPLASH is the banner the record already names; NIGHT is there for the banner test to
        // switch to.
        eng.row("SYSREPOS", "SALESAPP*IMAGE*BMP*SPLASH", entboxes_test::entity("ANN"));
        eng.row("SYSREPOS", "SALESAPP*IMAGE*BMP*NIGHT", entboxes_test::entity("ANN"));
        // Cleared after seeding, so that the log starts with what the dialog does.
        eng->clear_log();
    }
    // Field n, counted from 1, of the row as it now stands in the store. A row that is not there
    // gives "(none)", which fails a comparison instead of reading through an empty optional.
    std::string stored(int n) {
        const auto row = eng->store().read_row("SYSAPPS", "SALESAPP");
        return row ? std::string(engine::field(*row, engine::FIELD_MARK, n)) : "(none)";
    }
    // Passes the address of `database` because the dialog may put another text there.
    int open(const char* user, win::WORD read_only = 0) {
        return APPPROPDLG(0, "SALESAPP", &database, user, "secret1", read_only);
    }
    // Made anew for each test and freed in TearDown through the same pointer, so a text swapped in
    // by the dialog is the one released.
    char* database = QVCDUPSTRING("SALES");
    void TearDown() override {
        QVCFREE(database);
        EntboxesTest::TearDown();
    }
};

TEST_F(AppProperties, ShowsTheRecordAndWritesNothingWhenNothingChanged) {
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        EXPECT_EQ(control_text(d, kTitle), "Sales");
        EXPECT_EQ(control_text(d, kCompany), "Acme");
        EXPECT_EQ(control_text(d, kAuthor), "ANN");
        EXPECT_EQ(control_text(d, kEntryPoint), "ORDERS");
        EXPECT_EQ(control_text(d, kBanner), "SPLASH");
        EXPECT_EQ(combo_text(d), "SALES");
        EXPECT_EQ(list_items(d, kPermits), (std::vector<std::string>{"ANN", "BOB"}));
        // Document keys are stored with "*" between type and name but listed with a tab:
        // "DOC*README" shows as "DOC\tREADME".
        EXPECT_EQ(list_items(d, kDocuments),
                  (std::vector<std::string>{"DOC\tREADME", "DOC\tLOGO"}));
        EXPECT_FALSE(win::IsDlgButtonChecked(d.dialog(), kMaintainColumns));
        for (int id : {kTitle, kCompany, kSetEntryPoint, kCreatePermission, kRelateDocument,
                       kDatabase, kMaintainColumns, kSetBanner, kAbstract})
            EXPECT_TRUE(enabled(d, id)) << id;
        d.press("OK");
    });
    EXPECT_EQ(open("ANN"), 0);
    // A result of 0 alone would not prove that nothing was written, so the commands are searched
    // as well.
    for (const auto& c : commands()) EXPECT_EQ(c.find("ADD_REPOS_APP"), std::string::npos) << c;
    EXPECT_EQ(stored(1), "Sales");
}

TEST_F(AppProperties, WritesTheChangedItemsWithQuotesDoubledOnce) {
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        d.type(kTitle, "Sales 2");
        d.type(kCompany, "O'Brien & Co");
        d.check(kMaintainColumns);
        // The inner script is queued before the button press, because the press opens the second
        // modal dialog and returns only after it has closed.
        qvtest::when_dialog("Setup Application Main Entry Point", [](DialogUser& e) {
            e.choose(8548, "CUSTOMERS");
            e.press("OK");
        });
        d.press(kSetEntryPoint);
        EXPECT_EQ(control_text(d, kEntryPoint), "CUSTOMERS");
        qvtest::when_dialog("User Create Permission", [](DialogUser& p) {
            p.press(8599);  // Add All >
            p.press("OK");
        });
        d.press(kCreatePermission);
        // Add All yields the single entry $PUBLIC in place of the user names.
        EXPECT_EQ(list_items(d, kPermits), (std::vector<std::string>{"$PUBLIC"}));
        d.press("OK");
    });
    EXPECT_EQ(open("ANN"), 1);
    EXPECT_EQ(stored(1), "Sales 2");
    EXPECT_EQ(stored(5), "O'Brien & Co");
    EXPECT_EQ(stored(7), "$PUBLIC");
    EXPECT_EQ(stored(13), "CUSTOMERS");
    EXPECT_EQ(stored(14), "1");
    // The abstract and banner were not touched, so the rewritten record must carry their old
    // values.
    EXPECT_EQ(stored(8), "The abstract");
    EXPECT_EQ(stored(15), "SPLASH");
    bool added = false, synched = false;
    for (const auto& c : commands()) {
        // rfind from position 0 is a test for a prefix.
        if (c.rfind("RUN ADD_REPOS_APP 'SALESAPP', 'Sales 2", 0) == 0) {
            added = true;
            EXPECT_NE(c.find("O''Brien"), std::string::npos) << c;
            // Doubled once, O'Brien reads O''Brien in the command. Doubled twice it would read
            // O''''Brien, which contains O''' and is caught here.
            EXPECT_EQ(c.find("O'''"), std::string::npos) << c;
            // The last five characters are the comma, the space and the quoted 0 of the closing
            // argument.
            EXPECT_EQ(c.substr(c.size() - 5), ", '0'");
        }
        if (c == "RUN SYNCH_REPOS_DATABASE '', 1") synched = true;
    }
    EXPECT_TRUE(added && synched);
}

TEST_F(AppProperties, ABadTitleIsRefusedAndTheDialogStays) {
    // One title for each refused kind: single quote, double quote, tab, the DEL character 0x7F and
    // the byte 0xFE.
    for (const char* bad : {"Sa'les", "Sa\"les", "Sa\tles", "Sa\x7Fles", "Sa\xFEles"}) {
        eng->clear_log();
        qvtest::when_dialog(kCaption, [&](DialogUser& d) {
            d.set_text(kTitle, bad);
            user().answer_message_box("The Application/Entity title contains invalid characters.",
                                      win::IDOK);
            d.press("OK");
            // The refusal must leave the dialog open with the focus back in the title. The script
            // then has to press Cancel itself, or open would not return.
            EXPECT_TRUE(win::IsWindow(d.dialog()));
            EXPECT_EQ(win::GetFocus(), d.item(kTitle));
            d.press("Cancel");
        });
        EXPECT_EQ(open("ANN"), 0) << bad;
        EXPECT_EQ(stored(1), "Sales") << bad;
        for (const auto& c : commands()) EXPECT_EQ(c.find("ADD_REPOS_APP"), std::string::npos);
    }
}

TEST_F(AppProperties, TheBannerIsStoredWithItsStartUpSetting) {
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        qvtest::when_dialog("Setup Application Logon Banner", [](DialogUser& e) {
            e.choose(8548, "NIGHT");
            e.press("OK");
        });
        d.press(kSetBanner);
        EXPECT_EQ(control_text(d, kBanner), "NIGHT");
        d.press("OK");
    });
    EXPECT_EQ(open("ANN"), 1);
    EXPECT_EQ(stored(15), "NIGHT");
    char buffer[256] = {};
    // "^" is the default handed back when the key does not exist, so any other answer proves that
    // the dialog wrote LogonBanner_SALESAPP, whatever its value.
    win::GetPrivateProfileString("Application Manager", "LogonBanner_SALESAPP", "^", buffer,
                                 sizeof buffer, "Quorvue.ini");
    EXPECT_STRNE(buffer, "^");
}

TEST_F(AppProperties, ReadOnlyForOthersAndWhenAsked) {
    struct Case {
        const char* user;
        win::WORD read_only;
    };
    // BOB is among the permits in field 7 but is not the author, and that alone makes the dialog
    // read-only. ANN is the author and gets the same only through the flag.
    for (const Case& c : {Case{"BOB", 0}, Case{"ANN", 1}}) {
        qvtest::when_dialog(kCaption, [&](DialogUser& d) {
            for (int id : {kTitle, kCompany, kSetEntryPoint, kCreatePermission, kRelateDocument,
                           kDatabase, kMaintainColumns, kSetBanner})
                EXPECT_FALSE(enabled(d, id)) << c.user << " " << id;
            // The abstract button stays usable in both cases.
            EXPECT_TRUE(enabled(d, kAbstract));
            d.press("OK");
        });
        EXPECT_EQ(open(c.user, c.read_only), 0) << c.user;
    }
    EXPECT_EQ(stored(1), "Sales");
}

TEST_F(AppProperties, AnotherDatabaseAskedAboutAndRefusedKeepsTheOld) {
    qvtest::when_dialog(kCaption, [this](DialogUser& d) {
        // The answer is queued before the choice, since choosing the entry raises the question
        // straight away. With No the combo box returns to SALES, and the later OK finds nothing
        // changed and answers 0.
        user().answer_message_box("Swapping database might cause unexpected result.", win::IDNO);
        d.choose(kDatabase, "STOCKDB");
        EXPECT_EQ(combo_text(d), "SALES");
        d.press("OK");
    });
    EXPECT_EQ(open("ANN"), 0);
    EXPECT_STREQ(database, "SALES");
    EXPECT_EQ(stored(2), "SALES");
}

TEST_F(AppProperties, AnotherDatabaseEmptiesThePermitsAndAsksForNewOnes) {
    qvtest::when_dialog(kCaption, [this](DialogUser& d) {
        user().answer_message_box("Swapping database might cause unexpected result.", win::IDYES);
        // This dialog opens from within the choice of the database, not from its own button. Its
        // chosen list (8546) must start empty although the record permits ANN and BOB, who are
        // both offered again in 8545.
        qvtest::when_dialog("User Create Permission", [](DialogUser& p) {
            EXPECT_TRUE(list_items(p, 8546).empty());
            EXPECT_EQ(list_items(p, 8545), (std::vector<std::string>{"ANN", "BOB"}));
            p.choose(8545, "BOB");
            p.press(8597);  // Add >
            p.press("OK");
        });
        d.choose(kDatabase, "STOCKDB");
        EXPECT_EQ(combo_text(d), "STOCKDB");
        EXPECT_EQ(list_items(d, kPermits), (std::vector<std::string>{"BOB"}));
        d.press("OK");
    });
    EXPECT_EQ(open("ANN"), 1);
    // The caller's text is replaced at once.
    EXPECT_STREQ(database, "STOCKDB");
    EXPECT_EQ(stored(2), "STOCKDB");
    EXPECT_EQ(stored(7), "BOB");
}

TEST_F(AppProperties, ADatabaseTheUserMayNotUseIsRefused) {
    // The test adds only BOB to OTHERDB, while the dialog runs as ANN.
    eng.user("OTHERDB", "BOB", "bobpass", 1);
    qvtest::when_dialog(kCaption, [this](DialogUser& d) {
        user().answer_message_box(win::IDOK);
        d.choose(kDatabase, "OTHERDB");
        EXPECT_EQ(combo_text(d), "SALES");
        d.press("OK");
    });
    EXPECT_EQ(open("ANN"), 0);
    EXPECT_STREQ(database, "SALES");
    // Exactly one box: the refusal is not accompanied by a second question or message.
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(stored(2), "SALES");
}

TEST_F(AppProperties, TheAbstractIsEditedInItsOwnDialog) {
    qvtest::when_dialog(kCaption, [](DialogUser& d) {
        qvtest::when_dialog("Application Abstract", [](DialogUser& a) {
            EXPECT_EQ(control_text(a, 8567), "The abstract");
            // The apostrophe has to come through the write command as a single character, which
            // the stored abstract shows below.
            a.type(8567, "Ann's sales");
            a.press("OK");
        });
        d.press(kAbstract);
        d.press("OK");
    });
    EXPECT_EQ(open("ANN"), 1);
    EXPECT_EQ(stored(8), "Ann's sales");
    EXPECT_EQ(stored(1), "Sales");
}

TEST_F(AppProperties, AFailedSynchronisationIsShownAfterTheRecordIsWritten) {
    // Takes the place of the synchronisation routine and fails with a known text, so that the
    // message box can be matched exactly.
    eng->register_native("SYNCH_REPOS_DATABASE", [](engine::NativeCall&) {
        throw engine::ProcError{"REP300 The columns could not be synchronised"};
    });
    qvtest::when_dialog(kCaption, [this](DialogUser& d) {
        d.check(kMaintainColumns);
        user().answer_message_box("REP300 The columns could not be synchronised", win::IDOK);
        d.press("OK");
    });
    // The failure undoes nothing: the result is still 1 and field 14 holds the new setting.
    EXPECT_EQ(open("ANN"), 1);
    EXPECT_EQ(stored(14), "1");
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(user().message_boxes()[0].caption, "Application Manager");
}

// No dialog script is queued, only a message box answer: open has to give up with 0 before the
// dialog appears.
TEST_F(AppProperties, ABusyEngineKeepsItShut) {
    eng.busy();
    user().answer_message_box(win::IDOK);
    EXPECT_EQ(open("ANN"), 0);
    eng.idle();
}

}  // namespace
