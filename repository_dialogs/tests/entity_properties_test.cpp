// Entity Properties, Pointed By, the history log, the notes viewer and the
// text dialog: what they show, who may change what, and the record written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/datatbl.h"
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
using entboxes_test::fm;
using entboxes_test::list_items;
using qvtest::DialogUser;

// These numbers belong to Entity Properties. The text dialog below reuses 8804 to 8807 for other
// fields, so a constant must go with the dialog it was made for.
constexpr int kKey = 8810, kBorrowed = 8808, kInherited = 8809, kAuthor = 8804, kState = 8807,
              kUpdateUser = 8805, kUpdateTime = 8806, kTitle = 8568, kSubKey = 8569,
              kShareable = 8513, kPublishable = 8514, kEvaluate = 8515, kCheckOut = 8815,
              kRecompile = 8516, kAccess = 8600, kUpdate = 8601, kDocument = 8596,
              kDescription = 8602, kPointedBy = 8604, kBrowse = 8605, kHistory = 8603;
constexpr int kText = 8567, kTextId = 8804, kTextTitle = 8805, kTextLabel = 8806,
              kTextIdLabel = 8807;
constexpr char kOrders[] = "SALESAPP*QVWINEXE**ORDERS";

// A full record: values by number over the fixture's.
std::string record_with(std::initializer_list<std::pair<std::size_t, std::string>> values) {
    // Starts from ANN as author and as the one permitted updater, with "Title" in value 27. Values
    // count from 1 and are replaced in the order given; a number past 27, such as 30, lengthens
    // the record with empty values in between.
    std::string r = entboxes_test::entity("ANN", "$PUBLIC", "ANN");
    for (const auto& [n, v] : values) r = engine::replace_field(r, '\xFE', n, v);
    return r;
}

class Properties : public EntboxesTest {
  protected:
    // A missing row and an empty value both give an empty string. The result is copied into a
    // string within the same expression, while the temporary row still exists.
    std::string value(const char* key, std::size_t n) {
        return std::string(
            engine::field(eng->store().read_row("SYSREPOS", key).value_or(""), '\xFE', n));
    }
    // A lock is a row under the entity's own key, and its text names the holder.
    bool locked(const char* key) { return eng->store().read_row("SYSREPOSLOCKS", key).has_value(); }
};

TEST_F(Properties, TheAuthorChangesTitleAndFlagsAndTheRecordIsWrittenWhole) {
    // Value 25 is a day number and seconds since midnight with a point between: 21545 shows as
    // 12/26/26 and 3600 as 01:00:00. Values 20, 21 and 22 feed the shareable, publishable and
    // check-out boxes, and value 30 has no field in the dialog, so it shows whether unseen data
    // survives the write.
    eng.row("SYSREPOS", kOrders,
            record_with({{4, "SUB"},
                         {20, "1"},
                         {21, "0"},
                         {22, "1"},
                         {23, "Not Locked"},
                         {25, "21545.3600"},
                         {26, "BOB"},
                         {28, "Old description"},
                         {30, "kept"}}));
    eng.row("SYSREPOSINHERITED", kOrders, "BASEAPP");
    qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, kKey), kOrders);
        EXPECT_EQ(control_text(d, kAuthor), "ANN");
        EXPECT_EQ(control_text(d, kInherited), "BASEAPP");
        EXPECT_EQ(control_text(d, kBorrowed), "");
        EXPECT_EQ(control_text(d, kUpdateUser), "BOB");
        EXPECT_EQ(control_text(d, kUpdateTime), "12/26/26 01:00:00   ");
        EXPECT_EQ(control_text(d, kState), "Not Locked");
        EXPECT_EQ(control_text(d, kTitle), "Title");
        EXPECT_EQ(control_text(d, kSubKey), "SUB");
        EXPECT_TRUE(win::IsDlgButtonChecked(d.dialog(), kShareable));
        EXPECT_FALSE(win::IsDlgButtonChecked(d.dialog(), kPublishable));
        EXPECT_TRUE(win::IsDlgButtonChecked(d.dialog(), kCheckOut));
        EXPECT_FALSE(enabled(d, kCheckOut));
        EXPECT_FALSE(enabled(d, kPointedBy));  // nobody points here
        EXPECT_TRUE(enabled(d, win::IDOK));
        EXPECT_EQ(win::GetFocus(), d.item(kTitle));
        // The lock is held while the dialog is open for changes and must be gone after it closes,
        // which is checked at the end.
        EXPECT_TRUE(locked(kOrders));
        d.type(kTitle, "Orders window");
        d.press(kShareable);
        d.press(kShareable);  // twice: as it was
        d.press(kPublishable);
        d.press(kRecompile);
        d.press("OK");
    });
    // The first two of the three numbers are 1, 0 for a caller who may change the entity and 0, 1
    // for one who only views it. The third is 1 when the dialog reads the entity from the engine,
    // and 0 when it shows the texts passed in the last four arguments.
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", kOrders, 1, 0, 1, nullptr, nullptr, nullptr,
                         nullptr),
              1);
    EXPECT_EQ(value(kOrders, 27), "Orders window");
    EXPECT_EQ(value(kOrders, 4), "SUB");
    EXPECT_EQ(value(kOrders, 20), "1");
    EXPECT_EQ(value(kOrders, 21), "1");
    EXPECT_EQ(value(kOrders, 29), "1");
    EXPECT_EQ(value(kOrders, 18), "0");  // unchanged flags are written as "1" or "0"
    EXPECT_EQ(value(kOrders, 28), "Old description");
    EXPECT_EQ(value(kOrders, 30), "kept");
    EXPECT_FALSE(locked(kOrders));
    // The engine keeps a line of the change.
    const auto history = eng->store().read_row("SYSREPOSHIST", kOrders).value_or("");
    EXPECT_NE(history.find("\tUpdate\t"), std::string::npos);
}

TEST_F(Properties, WhoMayChangeTheEntity) {
    struct Case {
        const char* user;
        const char* update;
        bool may;
    };
    // Value 3 lists the users who may update, separated by FD, so CAROL and BOB in one value admit
    // BOB. $PUBLIC admits everybody, and the author needs no entry. The CAROL literal is cut
    // because the B of BOB would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"BOB", "ANN", false},
        {"BOB", "$PUBLIC", true},
        {"BOB",
         "CAROL\xFD"
         "BOB",
         true},
        {"ANN", "BOB", true},  // the author, though not in the permits
    };
    for (const Case& c : cases) {
        // Written again for each case, so that no permit or title carries over from the case
        // before.
        eng.row("SYSREPOS", kOrders, entboxes_test::entity("ANN", "$PUBLIC", c.update));
        qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
            EXPECT_EQ(enabled(d, win::IDOK), c.may) << c.user << " " << c.update;
            EXPECT_EQ(control_text(d, win::IDCANCEL), c.may ? "Cancel" : "Close");
            EXPECT_EQ(locked(kOrders), c.may);
            d.type(kTitle, "typed");
            win::SendMessage(d.item(kSubKey), win::WM_LBUTTONDOWN, 0, 0);
            EXPECT_EQ(control_text(d, kTitle), c.may ? "typed" : "Title");
            // Pressed by id, because the button's text is Cancel or Close depending on the case.
            d.press(win::IDCANCEL);
        });
        EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", c.user, kOrders, 1, 0, 1, nullptr, nullptr,
                             nullptr, nullptr),
                  0);
        // Cancel drops even a title that the user was allowed to type, and the lock goes with the
        // dialog.
        EXPECT_EQ(value(kOrders, 27), "Title");
        EXPECT_FALSE(locked(kOrders));
    }
    // View-only callers never change it.
    qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
        EXPECT_FALSE(enabled(d, win::IDOK));
        d.press("Close");
    });
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", kOrders, 0, 1, 1, nullptr, nullptr, nullptr,
                         nullptr),
              0);
}

TEST_F(Properties, ABadTitleKeepsTheDialogOpenAndAMissingEntityIsSaid) {
    qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
        d.type(kTitle, "Ann's");
        d.press("OK");
        EXPECT_EQ(win::GetFocus(), d.item(kTitle));
        // The sub-key is spoiled while the title is being corrected, so the second OK passes the
        // title check and stops at the sub-key. FE would split it over two values of the record,
        // whereas colons and backslashes are accepted.
        d.set_text(kSubKey, "split\xFEsub");
        d.type(kTitle, "Fine");
        d.press("OK");
        EXPECT_EQ(win::GetFocus(), d.item(kSubKey));
        d.set_text(kSubKey, "C:\\PATH\\FILE.TXT");
        d.press("OK");
    });
    user().answer_message_box("The Application/Entity title contains invalid characters.",
                              win::IDOK);
    user().answer_message_box("The sub-key contains invalid character(s).", win::IDOK);
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", kOrders, 1, 0, 1, nullptr, nullptr, nullptr,
                         nullptr),
              1);
    EXPECT_EQ(value(kOrders, 27), "Fine");
    EXPECT_EQ(value(kOrders, 4), "C:\\PATH\\FILE.TXT");

    user().answer_message_box(
        "Entity does not exist or user does not have access rights to this "
        "entity.\r\n( SALESAPP*QVWINEXE**NOSUCH )",
        win::IDOK);
    // A missing entity opens no dialog: the message is everything the user sees, so no script is
    // registered.
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", "SALESAPP*QVWINEXE**NOSUCH", 1, 0, 1,
                         nullptr, nullptr, nullptr, nullptr),
              0);
}

TEST_F(Properties, LockedElsewhereOpensReadOnly) {
    eng.row("SYSREPOSLOCKS", kOrders, "BOB");
    user().answer_message_box(
        "The entity SALESAPP*QVWINEXE**ORDERS \r\nis currently locked.\r\r\nDeletion/updating of "
        "this entity is not allowed.",
        win::IDOK);
    qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
        EXPECT_FALSE(enabled(d, win::IDOK));
        d.press("Close");
    });
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", kOrders, 1, 0, 1, nullptr, nullptr, nullptr,
                         nullptr),
              0);
    // The dialog may release only a lock that it took itself; BOB's has to be there afterwards.
    EXPECT_EQ(eng->store().read_row("SYSREPOSLOCKS", kOrders), "BOB");
}

TEST_F(Properties, WhatTheCallerPassesIsShownWithoutTheEngine) {
    // The stored record still has the title "Title", so a different one on screen can only have
    // come from the caller.
    const std::string record = record_with({{27, "Passed title"}});
    qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
        for (int id :
             {kHistory, kAccess, kUpdate, kDocument, kBrowse, kDescription, kPointedBy, kShareable,
              kPublishable, kEvaluate, kRecompile, static_cast<int>(win::IDOK)})
            EXPECT_FALSE(enabled(d, id)) << id;
        EXPECT_EQ(control_text(d, kTitle), "Passed title");
        EXPECT_EQ(control_text(d, kBorrowed), "LENDER");
        EXPECT_EQ(control_text(d, kInherited), "PARENT");
        EXPECT_EQ(control_text(d, kUpdateTime), "yesterday");
        EXPECT_EQ(win::GetFocus(), d.item(win::IDCANCEL));
        d.press("Close");
    });
    // The inherited text has two values, and the second, PARENT, is the one displayed. The fm()
    // string is a temporary that lives until the end of this full expression, long enough for the
    // dialog to read it.
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", kOrders, 1, 0, 0, record.c_str(), "LENDER",
                         fm({"x", "PARENT"}).c_str(), "yesterday"),
              0);
    EXPECT_TRUE(commands().empty());
}

TEST_F(Properties, TheDescriptionIsEditedInTheTextDialog) {
    eng.row("SYSREPOS", kOrders, record_with({{28, "Old"}}));
    qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
        d.type(kTitle, "New title");
        // The description dialog opens inside this press and receives the title just typed,
        // although nothing has been written yet. The new text is looked for in value 28 after the
        // outer OK.
        d.press(kDescription);
        d.press("OK");
    });
    qvtest::when_dialog("Entity Description", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, kTextLabel), "Description:");
        EXPECT_EQ(control_text(d, kTextIdLabel), "Entity ID:");
        EXPECT_EQ(control_text(d, kTextId), kOrders);
        EXPECT_EQ(control_text(d, kTextTitle), "New title");  // the changed title
        EXPECT_EQ(control_text(d, kText), "Old");
        d.type(kText, "New description");
        d.press("OK");
    });
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", kOrders, 1, 0, 1, nullptr, nullptr, nullptr,
                         nullptr),
              1);
    EXPECT_EQ(value(kOrders, 28), "New description");
}

TEST_F(Properties, PointedByListsThePointerEntities) {
    // Values 13 and 14 are lists that run side by side: OTHER goes with P1 and THIRD with P2. Type
    // and class come from the entity pointed at, which gives OTHER*QVWINEXE**P1.
    eng.row("SYSREPOS", kOrders, record_with({{13, "OTHER\xFDTHIRD"}, {14, "P1\xFDP2"}}));
    qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
        EXPECT_TRUE(enabled(d, kPointedBy));
        d.press(kPointedBy);
        d.press("Cancel");
    });
    qvtest::when_dialog("Entity Pointed By", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, 8804), kOrders);
        EXPECT_EQ(list_items(d, 8549),
                  (std::vector<std::string>{"OTHER*QVWINEXE**P1", "THIRD*QVWINEXE**P2"}));
        d.press("Close");
    });
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", kOrders, 1, 0, 1, nullptr, nullptr, nullptr,
                         nullptr),
              0);
}

class History : public EntboxesTest {};

// Reads the grid through its access cell: DT_SETACCESS moves it to a column and row, and
// DT_GETCELL then reads the text there, so the two messages must stay in this order. The buffer is
// larger than the widest text expected, 500 characters.
std::vector<std::vector<std::string>> grid_cells(win::HWND grid) {
    std::vector<std::vector<std::string>> out;
    const auto rows = win::SendMessage(grid, datatbl::DT_GETROWCOUNT, 0, 0);
    for (long r = 0; r < rows; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 4; ++c) {
            char buffer[1024] = {};
            win::SendMessage(grid, datatbl::DT_SETACCESS, static_cast<win::WPARAM>(c), r);
            win::SendMessage(grid, datatbl::DT_GETCELL, datatbl::DT_AT_ACCESS,
                             reinterpret_cast<win::LPARAM>(buffer));
            row.emplace_back(buffer);
        }
        out.push_back(row);
    }
    return out;
}

TEST_F(History, EachEntryIsARowAndTheRestAfterTheThirdTabIsTheDescription) {
    // The second entry has five tabs: the first three end the columns and the rest stay in the
    // description as "a\tb\tc". The third entry is too long for three of the columns, so 30, 20
    // and 600 characters are cut to 25, 15 and 500.
    eng.row(
        "SYSREPOSHIST", kOrders,
        fm({"12/01/26 10:00:00\tCreate\tANN\tFirst", "12/02/26 11:00:00\tUpdate\tBOB\ta\tb\tc",
            std::string(30, 'T') + "\t" + std::string(20, 'O') + "\tU\t" + std::string(600, 'D')}));
    qvtest::when_dialog("Entity History Log", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, 8804), kOrders);
        const win::HWND grid = d.item(8630);
        char name[32] = {};
        win::GetClassName(grid, name, sizeof name);
        EXPECT_STREQ(name, "EditTbl");
        char title[130] = {};
        win::SendMessage(grid, datatbl::DT_GETCOLTITLE, 1, reinterpret_cast<win::LPARAM>(title));
        EXPECT_STREQ(title, "Operation");
        const auto cells = grid_cells(grid);
        // The test has to stop here on a wrong count, because the rows are indexed below.
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[0],
                  (std::vector<std::string>{"12/01/26 10:00:00", "Create", "ANN", "First"}));
        EXPECT_EQ(cells[1],
                  (std::vector<std::string>{"12/02/26 11:00:00", "Update", "BOB", "a\tb\tc"}));
        // Each cell as wide as its column.
        EXPECT_EQ(cells[2], (std::vector<std::string>{std::string(25, 'T'), std::string(15, 'O'),
                                                      "U", std::string(500, 'D')}));
        d.press("Help");
        d.press("OK");
    });
    EXPECT_EQ(HISTENTITYDLG(0, kOrders), 1);
    EXPECT_EQ(user().help_requests().back().data, 8007u);

    qvtest::when_dialog("Entity History Log", [&](DialogUser& d) {
        EXPECT_TRUE(grid_cells(d.item(8630)).empty());
        d.press("Cancel");
    });
    // An entity without history shows an empty grid and no message. The result is 1 after Cancel
    // just as after OK.
    EXPECT_EQ(HISTENTITYDLG(0, "SALESAPP*STPROC**ADD_ORDER"), 1);
}

class Notes : public EntboxesTest {};

TEST_F(Notes, NotesAreShownOnlyWhenEvaluateIsOne) {
    // Value 18 is the evaluate flag and value 19 holds the notes, whose FD marks become line
    // breaks on screen.
    eng.row("SYSREPOS", kOrders, record_with({{18, "1"}, {19, "first\xFDsecond"}}));
    qvtest::when_dialog("Entity Notes", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, kText), "first\r\nsecond");
        EXPECT_EQ(control_text(d, kTextLabel), "Notes:");
        d.type(kText, "changed");  // read-only
        EXPECT_EQ(control_text(d, kText), "first\r\nsecond");
        d.press("OK");
    });
    ENTNOTES(0, kOrders);

    // The notes are still in value 19, but with the flag at 0 they are reported as not existing
    // and no dialog opens.
    eng.row("SYSREPOS", kOrders, record_with({{18, "0"}, {19, "hidden"}}));
    user().answer_message_box("No notes exist for this entity.\r\n(SALESAPP*QVWINEXE**ORDERS)",
                              win::IDOK);
    ENTNOTES(0, kOrders);
    user().answer_message_box(
        "Entity does not exist or user does not have access rights to this "
        "entity.\r\n( SALESAPP*QVWINEXE**NONE )",
        win::IDOK);
    ENTNOTES(0, "SALESAPP*QVWINEXE**NONE");
}

// The second argument chooses the caption and labels: 2 is the abstract, 3 the check-out
// description, 0 the entity description. A 1 in the third makes the text read-only. The text goes
// in and comes out through the last argument, and the result is 1 only in the run where a changed
// text was accepted.
TEST_F(Notes, TheTextDialogTakesAChangedTextOnly) {
    char* text = QVCDUPSTRING("original");
    qvtest::when_dialog("Application Abstract", [&](DialogUser& d) {
        d.type(kText, "edited");
        d.press("OK");
    });
    EXPECT_EQ(APPABSDLG(0, 2, 1, "APP", "Title", &text), 0);  // read-only
    EXPECT_STREQ(text, "original");

    qvtest::when_dialog("Entity Check-Out Description", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, 8808), "Heading:");
        // The heading shows the first line alone of the two-line text passed as title.
        EXPECT_EQ(control_text(d, kTextTitle), "First line");
        d.press("OK");  // nothing changed
    });
    EXPECT_EQ(APPABSDLG(0, 3, 0, "ID", "First line\r\nSecond", &text), 0);
    EXPECT_STREQ(text, "original");

    qvtest::when_dialog("Entity Description", [&](DialogUser& d) {
        d.type(kText, "with a mark \xFE");
        d.press("OK");                          // refused with a beep
        d.type(kText, std::string(1200, 'x'));  // the field takes 1000
        d.press("OK");
    });
    EXPECT_EQ(APPABSDLG(0, 0, 0, "ID", "T", &text), 1);
    // The one beep belongs to the FE mark, which left the dialog open. The 1200 characters typed
    // next are cut to 1000 without a sound and then accepted.
    EXPECT_EQ(user().beeps().size(), 1u);
    EXPECT_EQ(std::string(text).size(), 1000u);
    // Freed through the pointer as the last call left it, since the dialog takes its address and
    // may have put another block there.
    QVCFREE(text);
}

}  // namespace
