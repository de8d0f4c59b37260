// Copy Entity and New Pointer Entity: what they offer, the commands they send
// and the records the engine keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dynamic_array.h"
#include "entboxes_fixture.h"
#include "outline_user.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

using entboxes_test::control_text;
using entboxes_test::enabled;
using entboxes_test::EntboxesTest;
using entboxes_test::list_items;
using entboxes_test::open_item;
using entboxes_test::outline_items;
using qvtest::DialogUser;

constexpr int kEntities = 8540, kNewName = 8560, kNewNameLabel = 8806, kCopyUses = 8511,
              kTypeClass = 8804, kSource = 8805;

// Adds two probes to the fixture, because a copy has two sides to prove: the exact command the
// dialog sent, and the row the engine then holds.
class CopyEntity : public EntboxesTest {
  protected:
    // A key is application, type, class and name joined by stars; a type without classes leaves
    // the third part empty, hence the double star in SALESAPP*QVWINEXE**ORDERS2. A row with empty
    // text would count as existing too.
    bool exists(const std::string& key) {
        return eng->store().read_row("SYSREPOS", key).has_value();
    }
    // Compares the whole command, so a changed space, quote or argument order fails. The list is
    // kept in a variable because commands() builds a new vector on each call, and begin() and
    // end() have to come from the same one.
    bool sent(const std::string& command) {
        const auto all = commands();
        return std::find(all.begin(), all.end(), command) != all.end();
    }
};

// One dialog run makes three attempts: a plain copy, a name already taken, and a copy with its
// uses. Scripts and message answers are registered before DUPENTITYDLG, because that call returns
// only after the script has closed the dialog.
TEST_F(CopyEntity, CopiesThePreselectedEntityUnderNewNames) {
    eng.row("SYSREPOSUSES", "SALESAPP*QVWINEXE**ORDERS", "SALESAPP*STPROC**ADD_ORDER");
    char* key = QVCDUPSTRING("SALESAPP*QVWINEXE**ORDERS");
    qvtest::when_dialog("Copy Entity", [&](DialogUser& d) {
        // DOC has an empty display name in the fixture, so its own code stands in for it. DBTABLE
        // has entities in SALESAPP as well, yet it is not offered for copying.
        EXPECT_EQ(outline_items(d, 0), (std::vector<std::string>{"DOC=DOC", "QVWINEXE=Window",
                                                                 "STPROC=Stored procedure"}));
        EXPECT_EQ(control_text(d, kSource), "SALESAPP");
        EXPECT_EQ(control_text(d, kTypeClass), "QVWINEXE/");
        EXPECT_EQ(control_text(d, win::IDOK), "Copy");
        EXPECT_EQ(control_text(d, kNewNameLabel), "New Entity:");
        EXPECT_TRUE(win::IsWindowVisible(d.item(kCopyUses)));
        EXPECT_FALSE(enabled(d, win::IDOK));
        char selected[64] = {};
        const auto index = win::SendDlgItemMessage(d.dialog(), kEntities, win::LB_GETCURSEL, 0, 0);
        win::SendDlgItemMessage(d.dialog(), kEntities, win::LB_GETTEXT,
                                static_cast<win::WPARAM>(index),
                                reinterpret_cast<win::LPARAM>(selected));
        EXPECT_STREQ(selected, "ORDERS");
        d.type(kNewName, "orders2");
        EXPECT_TRUE(enabled(d, win::IDOK));
        d.press("Copy");
        EXPECT_EQ(control_text(d, kNewName), "");
        // A name that is there already: asked, and No keeps it.
        d.type(kNewName, "customers");
        d.press("Copy");
        EXPECT_EQ(win::GetFocus(), d.item(kNewName));
        d.type(kNewName, "orders3");
        // The check box changes the verb from COPY to TCOPY; the SYSREPOSUSES row written at the
        // start gives it something to carry over.
        d.check(kCopyUses);
        d.press("Copy");
        d.press("Close");
    });
    user().answer_message_box("Overwrite existing entity?", win::IDNO);
    // The second argument chooses the dialog: 0 for Copy Entity, 3 for New Pointer Entity. The
    // third is the application that receives the entity, the fourth the one it is taken from.
    EXPECT_EQ(DUPENTITYDLG(0, 0, "SALESAPP", "SALESAPP", "ANN", "QVWINEXE", &key), 1);
    EXPECT_TRUE(
        sent("RUN REPOSITORY 'COPY', 'SALESAPP*QVWINEXE**ORDERS2', 'SALESAPP*QVWINEXE**ORDERS'"));
    EXPECT_TRUE(
        sent("RUN REPOSITORY 'TCOPY', 'SALESAPP*QVWINEXE**ORDERS3', 'SALESAPP*QVWINEXE**ORDERS'"));
    // The closing quote ties the search to the end of a quoted argument, so the CUSTOMERS key is
    // found as target or as source; the answer No must leave neither.
    for (const auto& c : commands()) EXPECT_EQ(c.find("CUSTOMERS'"), std::string::npos) << c;
    EXPECT_TRUE(exists("SALESAPP*QVWINEXE**ORDERS2"));
    EXPECT_TRUE(exists("SALESAPP*QVWINEXE**ORDERS3"));
    // The copy uses what the original uses, and has a history of its own.
    EXPECT_EQ(eng->store().read_row("SYSREPOSUSES", "SALESAPP*QVWINEXE**ORDERS3"),
              "SALESAPP*STPROC**ADD_ORDER");
    EXPECT_NE(eng->store().read_row("SYSREPOSHIST", "SALESAPP*QVWINEXE**ORDERS2")->find("\tCopy\t"),
              std::string::npos);
    EXPECT_EQ(take(key), "SALESAPP*QVWINEXE**ORDERS");  // the caller's key is only read
}

TEST_F(CopyEntity, RefusesBadNamesAndAMissingSelection) {
    qvtest::when_dialog("Copy Entity", [&](DialogUser& d) {
        open_item(d, "QVWINEXE");
        // A star would give the key more than its four parts, as in SALESAPP*QVWINEXE**A*B, and a
        // single quote would end the quoted argument of the command early.
        d.type(kNewName, "a*b");
        d.press("Copy");
        d.type(kNewName, "it's");
        d.press("Copy");
        win::SendDlgItemMessage(d.dialog(), kEntities, win::LB_SETCURSEL,
                                static_cast<win::WPARAM>(-1), 0);
        d.type(kNewName, "fine");
        d.press("Copy");
        EXPECT_EQ(win::GetFocus(), d.item(kEntities));
        d.press("Close");
    });
    user().answer_message_box("The entity name contains invalid character(s).", win::IDOK);
    user().answer_message_box("The entity name contains invalid character(s).", win::IDOK);
    user().answer_message_box("No entity selected.", win::IDOK);
    // Accept was used: the result says so, though nothing was copied.
    EXPECT_EQ(DUPENTITYDLG(0, 0, "SALESAPP", "SALESAPP", "ANN", nullptr, nullptr), 1);
    for (const auto& c : commands()) EXPECT_EQ(c.find("COPY"), std::string::npos) << c;
}

// The overwrite question depends on the target: STOCK, where the copy comes from, has no ORDERS,
// but SALESAPP has one. After Yes the command is the same COPY that a free name gets.
TEST_F(CopyEntity, ACopyFromAnotherApplicationAsksBeforeOverwriting) {
    qvtest::when_dialog("Copy Entity", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, kSource), "STOCK");
        open_item(d, "QVWINEXE");
        EXPECT_EQ(list_items(d, kEntities), (std::vector<std::string>{"ITEMS"}));
        d.choose(kEntities, "ITEMS");
        d.type(kNewName, "orders");
        d.press("Copy");
        d.press("Close");
    });
    user().answer_message_box("Overwrite existing entity?", win::IDYES);
    EXPECT_EQ(DUPENTITYDLG(0, 0, "SALESAPP", "STOCK", "ANN", nullptr, nullptr), 1);
    EXPECT_TRUE(
        sent("RUN REPOSITORY 'COPY', 'SALESAPP*QVWINEXE**ORDERS', 'STOCK*QVWINEXE**ITEMS'"));
}

TEST_F(CopyEntity, APointerOnlyToAShareableEntityAndOnlyForAUserOfItsDatabase) {
    qvtest::when_dialog("New Pointer Entity", [&](DialogUser& d) {
        EXPECT_FALSE(win::IsWindowVisible(d.item(kCopyUses)));
        EXPECT_EQ(control_text(d, kNewNameLabel), "Pointer Entity:");
        // Every type of the source application, tables too.
        EXPECT_EQ(outline_items(d, 0), (std::vector<std::string>{"QVWINEXE=Window"}));
        EXPECT_EQ(control_text(d, kNewName), "ITEMS");  // the selected entity's own name
        d.choose(kEntities, "ITEMS");
        d.press("Accept");  // not shareable
        EXPECT_EQ(win::GetFocus(), d.item(kEntities));
        std::string shareable = entboxes_test::entity("BOB");
        shareable = engine::replace_field(shareable, '\xFE', 20, "1");
        // The flag is written while the dialog is open, between two presses of Accept. The second
        // press succeeds, so the flag is read from the engine at that moment and not remembered
        // from the opening. Value 20 is empty in the fixture's records, which counts as not
        // shareable.
        eng.row("SYSREPOS", "STOCK*QVWINEXE**ITEMS", shareable);
        d.type(kNewName, "stock_items");
        d.press("Accept");
        EXPECT_EQ(control_text(d, kNewName), "");
        d.press("Close");
    });
    user().answer_message_box(
        "Entity STOCK*QVWINEXE**ITEMS is not shareable and cannot be referenced by a pointer "
        "entity.",
        win::IDOK);
    EXPECT_EQ(DUPENTITYDLG(0, 3, "SALESAPP", "STOCK", "STOCKDB", nullptr, nullptr), 1);
    EXPECT_TRUE(sent("RUN READ_ROW 'SYSREPOS', 'STOCK*QVWINEXE**ITEMS', 0, 1"));
    EXPECT_TRUE(
        sent("RUN BCREATE_POINTER_ENTITY 'SALESAPP*QVWINEXE**STOCK_ITEMS', "
             "'STOCK*QVWINEXE**ITEMS', 'STOCKDB'"));
    EXPECT_TRUE(exists("SALESAPP*QVWINEXE**STOCK_ITEMS"));
    const std::string source = *eng->store().read_row("SYSREPOS", "STOCK*QVWINEXE**ITEMS");
    // Creating a pointer changes its source as well: value 13 receives the pointing application
    // and value 14 the pointer's name, the pair that the Pointed By dialog lists.
    EXPECT_EQ(engine::field(source, '\xFE', 13), "SALESAPP");
    EXPECT_EQ(engine::field(source, '\xFE', 14), "STOCK_ITEMS");

    // The engine's "0": no rights in the source's database.
    eng.native("BCREATE_POINTER_ENTITY", [](engine::NativeCall& c) { c.results.push_back("0"); });
    qvtest::when_dialog("New Pointer Entity", [&](DialogUser& d) {
        d.type(kNewName, "again");
        d.press("Accept");
        d.press("Close");
    });
    user().answer_message_box("User does not have access rights to the application.\r\n( STOCKDB )",
                              win::IDOK);
    // The result is 0 although Accept was pressed: a pointer the engine turned down does not
    // count, whereas the refused copies above still return 1.
    EXPECT_EQ(DUPENTITYDLG(0, 3, "SALESAPP", "STOCK", "STOCKDB", nullptr, nullptr), 0);
}

TEST_F(CopyEntity, TheCreateChooserReachesThePointerThroughTheApplicationChooser) {
    win::WORD choice = 0;
    char* key = nullptr;
    qvtest::when_dialog("Create New Entity", [](DialogUser& d) {
        d.check(8644);
        d.press("OK");
    });
    qvtest::when_dialog("Select Application", [](DialogUser& d) {
        d.choose(8672, "STOCK");
        d.type(8566, "BOB");
        d.type(8574, "bobpass");
        d.press("OK");
    });
    qvtest::when_dialog("New Pointer Entity", [](DialogUser& d) {
        EXPECT_EQ(control_text(d, kSource), "STOCK");
        d.press("Close");
    });
    EXPECT_EQ(CREATEENTITYDLG(0, "SALESAPP", "SALES", "ANN", "secret1", &key, &choice), 0);
    // The chooser reports 3, the number DUPENTITYDLG takes for its pointer dialog. It is set even
    // though that dialog was closed without creating anything, which the result 0 tells.
    EXPECT_EQ(choice, 3);
    EXPECT_FALSE(logged_anywhere("bobpass"));
}

TEST_F(CopyEntity, AnotherSourceApplicationIsChosenInTheDialog) {
    qvtest::when_dialog("Copy Entity", [&](DialogUser& d) {
        d.press("Select Application...");
        EXPECT_EQ(control_text(d, kSource), "STOCK");
        // The copy outline is not narrowed to what the source holds: STOCK has just a window, yet
        // DOC and STPROC stay listed. The pointer dialog on the same source shows the window type
        // alone.
        EXPECT_EQ(outline_items(d, 0), (std::vector<std::string>{"DOC=DOC", "QVWINEXE=Window",
                                                                 "STPROC=Stored procedure"}));
        open_item(d, "QVWINEXE");
        EXPECT_EQ(list_items(d, kEntities), (std::vector<std::string>{"ITEMS"}));
        d.choose(kEntities, "ITEMS");
        d.type(kNewName, "stock_items");
        d.press("Copy");
        d.press("Close");
    });
    qvtest::when_dialog("Select Application", [](DialogUser& d) {
        d.choose(8672, "STOCK");
        d.type(8566, "BOB");
        d.type(8574, "bobpass");
        d.press("OK");
    });
    EXPECT_EQ(DUPENTITYDLG(0, 0, "SALESAPP", "SALESAPP", "ANN", nullptr, nullptr), 1);
    EXPECT_TRUE(
        sent("RUN REPOSITORY 'COPY', 'SALESAPP*QVWINEXE**STOCK_ITEMS', 'STOCK*QVWINEXE**ITEMS'"));
    EXPECT_TRUE(exists("SALESAPP*QVWINEXE**STOCK_ITEMS"));
    EXPECT_FALSE(logged_anywhere("bobpass"));
}

// EMPTY owns no entities, so there is no type to offer. The message takes the place of the dialog,
// which is why no script is registered.
TEST_F(CopyEntity, WithoutTypesTheDialogSaysSo) {
    eng.row("SYSAPPS", "EMPTY", entboxes_test::application("Empty", "SALES", "ANN", ""));
    user().answer_message_box(
        "No entity types belong to the current ( top ) application.\r\n( EMPTY )", win::IDOK);
    EXPECT_EQ(DUPENTITYDLG(0, 3, "SALESAPP", "EMPTY", "SALES", nullptr, nullptr), 0);
}

}  // namespace
