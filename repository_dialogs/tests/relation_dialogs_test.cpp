// Relating entities, their documents, and browsing the relations.
#include <gtest/gtest.h>

#include "selection_fixture.h"
#include "win/message_box.h"

namespace {

using namespace entboxes_test;
using namespace selection_test;

// Runs the relation, document and browser dialogs against a seeded repository and checks what
// their lists show and which rows they leave behind. A test first registers a script with
// when_dialog and queues the message box answers it needs, then calls the exported dialog
// function; the script plays while that call is running, and stored rows are read after it
// returns. SetUp stores one relation from both sides, which the tests build on.
constexpr int kEntities = 8540, kRelations = 8550, kGroup = 8834, kKey = 8805;
constexpr int kClassCombo = 8673, kDocuments = 8670, kChosen = 8547;
constexpr int kUsedBy = 8541, kUses = 8542, kCurrent = 8804;
const char kOrders[] = "SALESAPP*QVWINEXE**ORDERS";

class RelationDialogs : public EntboxesTest {
  protected:
    void SetUp() override {
        EntboxesTest::SetUp();
        // One relation takes two rows that mirror each other: ORDERS uses README, and README is
        // used by ORDERS. Seeding one alone would leave the removal and browser tests without
        // their other side.
        eng.row("SYSREPOSUSES", kOrders, "SALESAPP*DOC*TXT*README");
        eng.row("SYSREPOSUSEDBY", "SALESAPP*DOC*TXT*README", kOrders);
    }
    // An absent row reads as "(none)" and an empty one as "", so tests can tell a row that was
    // emptied from one that was not written.
    std::string row(const char* table, const std::string& key) {
        return eng->store().read_row(table, key).value_or("(none)");
    }
    static void select(win::HWND list, const std::string& text) {
        const auto at =
            win::SendMessage(list, win::LB_FINDSTRINGEXACT, static_cast<win::WPARAM>(-1),
                             reinterpret_cast<win::LPARAM>(text.c_str()));
        // A miss gives -1, which LB_SETSEL would take as every item, so it has to stop here.
        // ASSERT_GE ends just this helper; the calling script goes on.
        ASSERT_GE(at, 0) << text;
        win::SendMessage(list, win::LB_SETSEL, win::TRUE, at);
    }
};

TEST_F(RelationDialogs, RelatesUsesAndKeepsBothSides) {
    qvtest::when_dialog("Relate Uses Entity", [&](qvtest::DialogUser& d) {
        EXPECT_EQ(window_text(d.item(kGroup)), "Select Uses Entity");
        EXPECT_EQ(window_text(d.item(kKey)), kOrders);
        EXPECT_EQ(list_items(d.item(kRelations)),
                  (std::vector<std::string>{"SALESAPP*DOC*TXT*README"}));
        open_item(d, "STPROC");
        select(d.item(kEntities), "ADD_ORDER");
        d.press("Add");
        // The entity itself is refused.
        open_item(d, "QVWINEXE");
        select(d.item(kEntities), "ORDERS");
        d.press("Add");
        d.press("OK");
    });
    user().answer_message_box(
        "An entity cannot be related to itself.\r\n( SALESAPP*QVWINEXE**ORDERS )", win::IDOK);
    // The third argument picks the side, 0 for Uses and 1 for Used-By; a null list pointer makes
    // the dialog edit the repository rows. The answer 1 reports a change.
    EXPECT_EQ(RELENTITYDLG(0, 0, 0, kOrders, nullptr, 1, "ANN"), 1);
    EXPECT_EQ(row("SYSREPOSUSES", kOrders),
              fm({"SALESAPP*DOC*TXT*README", "SALESAPP*STPROC**ADD_ORDER"}));
    EXPECT_EQ(row("SYSREPOSUSEDBY", "SALESAPP*STPROC**ADD_ORDER"), kOrders);
    // Removing a use takes it off the other side too; the lock is released.
    qvtest::when_dialog("Relate Uses Entity", [&](qvtest::DialogUser& d) {
        select(d.item(kRelations), "SALESAPP*DOC*TXT*README");
        d.press("Remove");
        d.press("OK");
    });
    EXPECT_EQ(RELENTITYDLG(0, 0, 0, kOrders, nullptr, 1, "ANN"), 1);
    EXPECT_EQ(row("SYSREPOSUSES", kOrders), "SALESAPP*STPROC**ADD_ORDER");
    // Empty, not "(none)": taking off the last user leaves the row in place without content.
    EXPECT_EQ(row("SYSREPOSUSEDBY", "SALESAPP*DOC*TXT*README"), "");
    EXPECT_EQ(QVCLOCKENTITY(kOrders), 0);
}

TEST_F(RelationDialogs, APresetListIsEditedInsteadOfTheRepository) {
    // The list goes in and comes back through the same pointer, so it is an allocated copy and not
    // a literal.
    char* preset = QVCDUPSTRING("SALESAPP*STPROC**ADD_ORDER");
    qvtest::when_dialog("Relate Used-By Entity", [&](qvtest::DialogUser& d) {
        EXPECT_EQ(list_items(d.item(kRelations)),
                  (std::vector<std::string>{"SALESAPP*STPROC**ADD_ORDER"}));
        open_item(d, "QVWINEXE");
        select(d.item(kEntities), "CUSTOMERS");
        d.press("Add");
        d.press("OK");
    });
    EXPECT_EQ(RELENTITYDLG(0, 0, 1, kOrders, &preset, 1, "ANN"), 1);
    EXPECT_EQ(take(preset), fm({"SALESAPP*STPROC**ADD_ORDER", "SALESAPP*QVWINEXE**CUSTOMERS"}));
    EXPECT_EQ(row("SYSREPOSUSEDBY", kOrders), "(none)");
    // Nothing changed: OK answers 0.
    qvtest::when_dialog("Relate Uses Entity", [&](qvtest::DialogUser& d) { d.press("OK"); });
    EXPECT_EQ(RELENTITYDLG(0, 0, 0, kOrders, nullptr, 1, "ANN"), 0);
}

TEST_F(RelationDialogs, AUserWithoutUpdateRightsIsTurnedAway) {
    // CAROL is covered by the access list $PUBLIC but not by the update list, which names BOB. No
    // dialog script is registered, because the refusal comes before a dialog opens.
    eng.row("SYSREPOS", "SALESAPP*STPROC**GUARDED", entity("ANN", "$PUBLIC", "BOB"));
    user().answer_message_box(
        "The current user does not have access/update rights to this entity. "
        "\r\n( SALESAPP*STPROC**GUARDED )",
        win::IDOK);
    EXPECT_EQ(RELENTITYDLG(0, 0, 0, "SALESAPP*STPROC**GUARDED", nullptr, 1, "CAROL"), 0);
    EXPECT_EQ(QVCLOCKENTITY("SALESAPP*STPROC**GUARDED"), 0);  // unlocked again
}

TEST_F(RelationDialogs, DocumentsAreChosenByClassAndWrittenAsKeys) {
    eng.row("SYSREPOSDOCS", kOrders, "SALESAPP*DOC*BMP*LOGO");
    qvtest::when_dialog("Relate Document Entity", [&](qvtest::DialogUser& d) {
        EXPECT_EQ(window_text(d.item(kGroup)), "Entity Document");
        // The chosen list shows class, tab and name, while the row holds full keys: "BMP\tLOGO"
        // stands for SALESAPP*DOC*BMP*LOGO.
        EXPECT_EQ(list_items(d.item(kChosen)), (std::vector<std::string>{"BMP\tLOGO"}));
        EXPECT_EQ(list_items(d.item(kDocuments)), (std::vector<std::string>{"LOGO"}));
        d.choose(kClassCombo, "TXT");
        EXPECT_EQ(list_items(d.item(kDocuments)), (std::vector<std::string>{"README"}));
        select(d.item(kDocuments), "README");
        d.press("Add >");
        select(d.item(kDocuments), "README");
        d.press("Add >");  // not twice
        EXPECT_EQ(list_items(d.item(kChosen)),
                  (std::vector<std::string>{"BMP\tLOGO", "TXT\tREADME"}));
        d.press("OK");
    });
    // 0 comes back here although the row was changed, unlike RELENTITYDLG, which answers 1 for a
    // change; the row tells the outcome, not the answer.
    EXPECT_EQ(RELATEDOCDLG(0, kOrders, "SALESAPP", "ANN"), 0);
    EXPECT_EQ(row("SYSREPOSDOCS", kOrders),
              fm({"SALESAPP*DOC*BMP*LOGO", "SALESAPP*DOC*TXT*README"}));
    // The application's documents: class "*" name in and out.
    char* documents = QVCDUPSTRING("TXT*README");
    qvtest::when_dialog("Setup Document", [&](qvtest::DialogUser& d) {
        EXPECT_EQ(list_items(d.item(kChosen)), (std::vector<std::string>{"TXT\tREADME"}));
        select(d.item(kDocuments), "LOGO");
        d.press("Add >");
        d.press("OK");
    });
    EXPECT_EQ(SETDOCDLG(0, 0, &documents, "SALESAPP"), 1);
    // The literal is split after \xFD because a hex escape takes in all hex digits that follow,
    // and the B of BMP is one.
    EXPECT_EQ(take(documents), std::string("TXT*README\xFD"
                                           "BMP*LOGO"));
}

TEST_F(RelationDialogs, TheBrowserWalksRelationsAndBack) {
    qvtest::when_dialog("Entity Relationship Browser", [&](qvtest::DialogUser& d) {
        EXPECT_EQ(window_text(d.item(kCurrent)), kOrders);
        EXPECT_EQ(list_items(d.item(kUses)), (std::vector<std::string>{"SALESAPP*DOC*TXT*README"}));
        EXPECT_TRUE(list_items(d.item(kUsedBy)).empty());
        d.press("Switch");
        EXPECT_EQ(window_text(d.item(kCurrent)), "SALESAPP*DOC*TXT*README");
        EXPECT_EQ(list_items(d.item(kUsedBy)), (std::vector<std::string>{kOrders}));
        d.press("Go back");
        EXPECT_EQ(window_text(d.item(kCurrent)), kOrders);
        d.press("Go back");  // at the first: a beep
        d.press("Close");
    });
    EXPECT_EQ(BRWZENTITYDLG(0, kOrders), 1);
    EXPECT_EQ(user().beeps().size(), 1u);
    // ADD_ORDER has no relation on either side, so a message takes the browser's place and the
    // answer is 0.
    user().answer_message_box(
        "This entity has no relationship to other entities in the "
        "application.\r\n( SALESAPP*STPROC**ADD_ORDER )",
        win::IDOK);
    EXPECT_EQ(BRWZENTITYDLG(0, "SALESAPP*STPROC**ADD_ORDER"), 0);
}

}  // namespace
