// Check-out and check-in: collecting entities, the remote repository they go
// to, the engine's record, and the way back with the change and its history.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/store.h"
#include "selection_fixture.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/timers.h"

namespace {

using namespace entboxes_test;
using namespace selection_test;

// Dialogs share control ids: 8804 is the synopsis in the error dialogs, the user in Check In
// Detail and the entity key in Entity Check Out Information. An id has a meaning only together
// with its dialog.
constexpr int kHeading = 8571, kLocation = 8572, kGrid = 8632, kListGrid = 8633, kErrorGrid = 8631,
              kCopyFrom = 8647, kNoCopy = 8648, kLock = 8518, kSelect = 8607, kSynopsis = 8804;
// kFm parts the fields of a record, kVm the values inside one field.
const char kFm = '\xFE', kVm = '\xFD';

// Fixture for tests that script the dialogs, call an entry point and then read the result from the
// store. A check-out leaves its record in SYSCHECKOUTS and, for a locked entity, a row in
// SYSREPOSCHECKOUTS that maps the entity's key to the check-out's id; the tests follow both tables
// through check-out, edit and check-in.
class Checkout : public EntboxesTest {
  protected:
    // The base fixture goes first, as the drive and the engine used here come from it. REMOTE
    // starts as an empty directory, so a check-out to it must first ask whether to create a
    // repository. The history row lets the round trip show that old history survives.
    void SetUp() override {
        EntboxesTest::SetUp();
        std::filesystem::create_directory(drive_c() / "REMOTE");
        eng.row("SYSREPOSHIST", "SALESAPP*STPROC**ADD_ORDER", "1.100\tCreate\tANN\tFirst version");
    }
    std::filesystem::path remote_file() const { return drive_c() / "REMOTE" / "QVREPOS.QVR"; }
    // The check-out records of the repository, by id.
    std::vector<std::string> checkout_ids() { return eng->store().keys("SYSCHECKOUTS"); }
    // A missing record reads as "(none)", so it can't pass for an empty one.
    std::string record(const std::string& id) {
        return eng->store().read_row("SYSCHECKOUTS", id).value_or("(none)");
    }
    // Returns the n-th part, counted from 1; a part that does not exist comes back empty, just
    // like an empty one. For field("a*b*c", '*', 2) the loop moves at from 0 to 2, the next mark
    // is at 3, and the result is "b".
    static std::string field(const std::string& text, char mark, int n) {
        std::size_t at = 0;
        for (int i = 1; i < n; ++i) {
            at = text.find(mark, at);
            if (at == std::string::npos) return {};
            ++at;
        }
        // For the last part find returns npos; npos - at is still larger than what remains, and
        // substr cuts it to the end of the text.
        return text.substr(at, text.find(mark, at) - at);
    }
    // A row put into the grid as Select Entity... puts one.
    static void add_row(win::HWND grid, const std::string& key, const std::string& text = "") {
        // The slot holds the key from byte 0 and the text from byte 130. The copies bring no
        // terminator, so the zero fill ends both: a key may have at most 129 characters and a text
        // at most 125.
        std::vector<char> slot(256, 0);
        std::memcpy(slot.data(), key.data(), key.size());
        std::memcpy(slot.data() + 130, text.data(), text.size());
        win::SendMessage(grid, datatbl::DT_SETACCESS, 0, -2);
        win::SendMessage(grid, datatbl::DT_INSERTROW, 0,
                         reinterpret_cast<win::LPARAM>(slot.data()));
    }
    // A check-out of ADD_ORDER and README to C:\REMOTE, the repository created there.
    void check_out_to_remote(const char* heading) {
        // The script runs inside the CHKENTDLG call below, so its captured references are still
        // alive when it uses them.
        qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
            // The passed key is the first row, the empty new row after it.
            EXPECT_EQ(grid_rows(d.item(kGrid)),
                      (std::vector<std::string>{"SALESAPP*STPROC**ADD_ORDER|", "|"}));
            // Without a location there is nothing to select for, and the button stays disabled
            // until one is typed. Locking is on from the start.
            EXPECT_FALSE(win::IsWindowEnabled(d.item(kSelect)));
            EXPECT_EQ(win::IsDlgButtonChecked(d.dialog(), kLock), 1u);
            d.type(kHeading, heading);
            // Typed in lower case on purpose: the message box and the stored record show the path
            // as C:\REMOTE.
            d.type(kLocation, "c:\\remote");
            EXPECT_TRUE(win::IsWindowEnabled(d.item(kSelect)));
            add_row(d.item(kGrid), "SALESAPP*DOC*TXT*README", "spelling");
            d.press("OK");
        });
        user().answer_message_box(
            "No repository format exists for the directory\r\n( C:\\REMOTE )\r\nCreate?",
            win::IDYES);
        EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", "SALESAPP*STPROC**ADD_ORDER"), 1);
    }
};

TEST_F(Checkout, RoundTripMovesTheEntitiesAndBringsTheChangeBack) {
    check_out_to_remote("Month end");
    ASSERT_EQ(checkout_ids().size(), 1u);
    const std::string id = checkout_ids()[0];
    // The id starts with the application and the user, parted by stars.
    EXPECT_EQ(field(id, '*', 1), "SALESAPP");
    EXPECT_EQ(field(id, '*', 2), "TUVENK");
    const std::string rec = record(id);
    // Field 1 is the state of the whole check-out: 1 while it is out and 2 once it is back in.
    // Partial failures give -2 at check-out and -4 at check-in, as later tests show.
    EXPECT_EQ(field(rec, kFm, 1), "1");
    EXPECT_EQ(field(rec, kFm, 2), "Month end");
    // Fields 4, 5 and 6 are parallel lists of keys, states and texts, so value n of each belongs
    // to the same entity. State 2 means checked out and turns into 3 after the check-in.
    EXPECT_EQ(field(rec, kFm, 4),
              std::string("SALESAPP*STPROC**ADD_ORDER") + kVm + "SALESAPP*DOC*TXT*README");
    EXPECT_EQ(field(rec, kFm, 5), std::string("2") + kVm + "2");
    // ADD_ORDER has no text, yet its empty value is kept; without the leading mark "spelling"
    // would move to the wrong entity.
    EXPECT_EQ(field(rec, kFm, 6), std::string() + kVm + "spelling");
    EXPECT_EQ(field(rec, kFm, 7), "1");
    // Field 8 tells the direction: 2 for a copy to the remote repository, 1 for a copy from it and
    // 0 for no copy. Fields 9 and 10 go with the remote repository and are empty when nothing is
    // copied.
    EXPECT_EQ(field(rec, kFm, 8), "2");
    EXPECT_EQ(field(rec, kFm, 9), "C:\\REMOTE");
    EXPECT_EQ(field(rec, kFm, 10), "2");
    // The entities are locked here and stand in the second repository.
    EXPECT_EQ(eng->store().read_row("SYSREPOSCHECKOUTS", "SALESAPP*STPROC**ADD_ORDER"), id);
    {
        // The inner scope ends the test's own hold on the remote file before the check-in works
        // with it.
        engine::Store remote(remote_file().string());
        ASSERT_TRUE(remote.read_row("SYSREPOS", "SALESAPP*STPROC**ADD_ORDER"));
        ASSERT_TRUE(remote.read_row("SYSREPOSHIST", "SALESAPP*STPROC**ADD_ORDER"));
        // Changed there.
        std::string changed = *remote.read_row("SYSREPOS", "SALESAPP*STPROC**ADD_ORDER");
        // The last "Title" in the row is replaced, 5 being its length. If the row had no such
        // text, rfind would return npos and replace would throw, so the test can't go on with an
        // unchanged row.
        changed.replace(changed.rfind("Title"), 5, "Changed remotely");
        remote.write_row("SYSREPOS", "SALESAPP*STPROC**ADD_ORDER", changed);
    }
    // Locked while checked out.
    EXPECT_EQ(QVCLOCKENTITY("SALESAPP*STPROC**ADD_ORDER"), 1);

    qvtest::when_dialog("Check In Entity", [&](qvtest::DialogUser& d) {
        const auto rows = grid_rows(d.item(kListGrid));
        // Inside the lambda a failed ASSERT leaves just the script, not the test; it keeps rows[0]
        // from being read when the list is empty.
        ASSERT_EQ(rows.size(), 1u);
        // grid_rows joins the cells of a row with '|', so field can pick a column as well.
        EXPECT_EQ(field(rows[0], '|', 1), "Month end");
        EXPECT_EQ(field(rows[0], '|', 3), "Check-Out");
        d.press("OK");
    });
    EXPECT_EQ(CHECKINDLG(0, 1, "SALESAPP", "TUVENK", nullptr, nullptr), 1);
    const std::string entity_row =
        eng->store().read_row("SYSREPOS", "SALESAPP*STPROC**ADD_ORDER").value_or("");
    EXPECT_NE(entity_row.find("Changed remotely"), std::string::npos);
    // Value 26 of an entity row is the user of the last update, which the check-in sets to the
    // user who brought the entity back.
    EXPECT_EQ(field(entity_row, kFm, 26), "TUVENK");
    const std::string history = take(QVCREPOSREQUEST(20, "SALESAPP*STPROC**ADD_ORDER", nullptr));
    // History entries are fields whose parts are divided by tabs. The old entry keeps its place,
    // and the check-in appends its own, with the action as second part.
    EXPECT_EQ(field(history, kFm, 1), "1.100\tCreate\tANN\tFirst version");
    EXPECT_EQ(field(field(history, kFm, 2), '\t', 2), "Check In");
    // The lock row goes, while the check-out record stays with its new states.
    EXPECT_FALSE(eng->store().read_row("SYSREPOSCHECKOUTS", "SALESAPP*STPROC**ADD_ORDER"));
    EXPECT_EQ(field(record(id), kFm, 1), "2");
    EXPECT_EQ(field(record(id), kFm, 5), std::string("3") + kVm + "3");
    // Nothing left to check in.
    user().answer_message_box("There are no check-outs for the current user.\r\n( TUVENK )",
                              win::IDOK);
    // The record still exists, but a finished check-out no longer counts as one to check in, so
    // the box comes instead of the list.
    EXPECT_EQ(CHECKINDLG(0, 1, "SALESAPP", "TUVENK", nullptr, nullptr), 0);
}

TEST_F(Checkout, TakesAtMostTwoHundredAndFiftyRows) {
    // P0 to P250 make 251 entities, one more than a check-out accepts.
    for (int i = 0; i < 251; ++i)
        eng.row("SYSREPOS", "SALESAPP*STPROC**P" + std::to_string(i), entity("ANN"));
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        // Without a copy no location is needed, so selecting is possible at once, and the lock
        // choice can't be changed.
        d.check(kNoCopy);
        EXPECT_FALSE(win::IsWindowEnabled(d.item(kLock)));
        EXPECT_TRUE(win::IsWindowEnabled(d.item(kSelect)));
        const win::HWND grid = d.item(kGrid);
        // Clearing also removes the empty new row, so row i holds entity P plus i, and row 250 is
        // the one too many.
        win::SendMessage(grid, datatbl::DT_CLEAR, 0, 0);
        for (int i = 0; i < 251; ++i) add_row(grid, "SALESAPP*STPROC**P" + std::to_string(i));
        // The refusal keeps the dialog open with its rows, so the same script can delete one and
        // press OK again.
        d.press("OK");  // refused
        win::SendMessage(grid, datatbl::DT_SETACCESS, 0, 250);
        win::SendMessage(grid, datatbl::DT_DELETEROW, 0, 0);
        d.press("OK");
    });
    user().answer_message_box(
        "Error! Too many entities selected for check-out. Remove entities from those selected and "
        "try again.",
        win::IDOK);
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", nullptr), 1);
    ASSERT_EQ(checkout_ids().size(), 1u);
    const std::string rec = record(checkout_ids()[0]);
    // 250 entities need 249 marks in each of the key, state and text lists, 3 * 249 = 747 in all.
    // The count holds although the texts are empty, since empty values keep their marks.
    EXPECT_EQ(std::count(rec.begin(), rec.end(), kVm), 3 * 249);
    EXPECT_EQ(field(rec, kFm, 8), "0");
    EXPECT_EQ(field(rec, kFm, 9), "");
    EXPECT_EQ(field(rec, kFm, 10), "");
}

TEST_F(Checkout, PointerAndForeignEntitiesAreRefused) {
    // This row makes ADD_ORDER a pointer to an entity of STOCK, though its key starts with
    // SALESAPP.
    eng.row("SYSREPOSBORROWED", "SALESAPP*STPROC**ADD_ORDER", "STOCK*STPROC**ADD_ORDER");
    user().answer_message_box(
        "Entity ITEMS is inherited from another application.  Only entities belong to the current "
        "application SALESAPP can be checked out.",
        win::IDOK);
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        // The passed key of another application is not taken.
        EXPECT_EQ(grid_rows(d.item(kGrid)), (std::vector<std::string>{"|"}));
        d.check(kNoCopy);
        add_row(d.item(kGrid), "SALESAPP*STPROC**ADD_ORDER");
        // ORDERS belongs to the application and is missing from the message below, which names the
        // pointer and GHOST. One refused row is still enough to stop the whole check-out, so the
        // dialog stays open and Cancel ends it.
        add_row(d.item(kGrid), "SALESAPP*QVWINEXE**ORDERS");
        add_row(d.item(kGrid), "SALESAPP*STPROC**GHOST");
        user().answer_message_box(
            "Pointer/inherited entity(s) cannot be checked out from the "
            "repository.\r\r\nSALESAPP*STPROC**ADD_ORDER\r\nSALESAPP*STPROC**GHOST\r\n",
            win::IDOK);
        d.press("OK");
        d.press("Cancel");
    });
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", "STOCK*QVWINEXE**ITEMS"), 0);
    EXPECT_TRUE(checkout_ids().empty());
    // A table's data part is not checked out.
    user().answer_message_box("Can only check out dictionary portion of the table.", win::IDOK);
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        EXPECT_EQ(grid_rows(d.item(kGrid)), (std::vector<std::string>{"|"}));
        d.press("Cancel");
    });
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", "SALESAPP*DBTABLE**ORDERS"), 0);
}

TEST_F(Checkout, AFailedCheckOutListsTheStatesAndContinuesOnRequest) {
    // ORDERS is already held by another check-out's id, so locking it has to fail.
    eng.row("SYSREPOSCHECKOUTS", "SALESAPP*QVWINEXE**ORDERS", "OTHER*ID");
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        d.check(kNoCopy);
        // The quotes must reach the record unchanged; the last checks read the heading back.
        d.type(kHeading, "Two 'quoted' ones");
        add_row(d.item(kGrid), "SALESAPP*QVWINEXE**ORDERS");
        add_row(d.item(kGrid), "SALESAPP*STPROC**ADD_ORDER");
        // The error dialog opens while OK is being handled, so its script must be in place before
        // that press.
        qvtest::when_dialog("Check-Out Error", [&](qvtest::DialogUser& e) {
            EXPECT_NE(window_text(e.item(kSynopsis)).find("SALESAPP*QVWINEXE**ORDERS"),
                      std::string::npos);
            // One failure holds up the rest: ADD_ORDER is still not locked when the dialog
            // appears. Continue then checks it out alone.
            EXPECT_EQ(grid_rows(e.item(kErrorGrid)),
                      (std::vector<std::string>{"SALESAPP*QVWINEXE**ORDERS|Check Out Error",
                                                "SALESAPP*STPROC**ADD_ORDER|Not Locked"}));
            e.press("Continue");
        });
        d.press("OK");
    });
    // A check-out that went through in part still returns 1; the failure shows in the record, as
    // -2 for the whole and for ORDERS, beside 2 for ADD_ORDER.
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", nullptr), 1);
    ASSERT_EQ(checkout_ids().size(), 1u);
    const std::string rec = record(checkout_ids()[0]);
    EXPECT_EQ(field(rec, kFm, 1), "-2");
    EXPECT_EQ(field(rec, kFm, 2), "Two 'quoted' ones");
    EXPECT_EQ(field(rec, kFm, 5), std::string("-2") + kVm + "2");
}

TEST_F(Checkout, EditRetryRemovesEntitiesAndRunsTheCheckOutAgain) {
    check_out_to_remote("To trim");
    const std::string id = checkout_ids()[0];
    // NEWCHKDLG opens a chooser first; button 8641 leads to the edit and retry path.
    qvtest::when_dialog("Check Out", [&](qvtest::DialogUser& d) {
        d.check(8641);
        d.press("OK");
    });
    // The list and the detail dialog have the same title, so the two scripts depend on their
    // order: the first answers the list, the second the detail.
    qvtest::when_dialog("Edit/Retry Check-Out", [&](qvtest::DialogUser& d) {
        EXPECT_FALSE(win::IsWindowEnabled(d.item("Detail...")));
        EXPECT_EQ(field(grid_rows(d.item(kListGrid))[0], '|', 1), "To trim");
        d.press("OK");
    });
    qvtest::when_dialog("Edit/Retry Check-Out", [&](qvtest::DialogUser& d) {
        const win::HWND grid = d.item(kListGrid);
        EXPECT_EQ(grid_rows(grid),
                  (std::vector<std::string>{"SALESAPP*STPROC**ADD_ORDER|Checked Out|",
                                            "SALESAPP*DOC*TXT*README|Checked Out|spelling"}));
        // Where the entities go was settled by the first check-out, so the copy choice is disabled
        // and the location button hidden.
        EXPECT_FALSE(win::IsWindowEnabled(d.item(kCopyFrom)));
        EXPECT_FALSE(win::IsWindowVisible(d.item("Location...")));
        // Row 0 loses its selection and row 1 gets it, so that Remove concerns README alone.
        win::SendMessage(grid, datatbl::DT_SETROWSEL, 0, 0);
        win::SendMessage(grid, datatbl::DT_SETROWSEL, 1, 1);
        // Remove marks the row and leaves it in the grid; the entity drops out after OK and the
        // message box.
        d.press("Remove");
        EXPECT_EQ(field(grid_rows(grid)[1], '|', 2), "Remove");
        d.set_text(kHeading, "Trimmed");
        d.press("OK");
    });
    user().answer_message_box("Remove the selected entities from the current check-out?",
                              win::IDOK);
    // NEWCHKDLG returns 0 here although the edit went through, so success has to be read from the
    // record.
    EXPECT_EQ(NEWCHKDLG(0, "SALESAPP", "SALES", "TUVENK", nullptr), 0);
    const std::string rec = record(id);
    EXPECT_EQ(field(rec, kFm, 2), "Trimmed");
    // Key and state lists shrink together to one value, and the overall state is 1 again after the
    // retry.
    EXPECT_EQ(field(rec, kFm, 4), "SALESAPP*STPROC**ADD_ORDER");
    EXPECT_EQ(field(rec, kFm, 5), "2");
    EXPECT_EQ(field(rec, kFm, 1), "1");
}

TEST_F(Checkout, ARemoteCheckOutIsLoadedAfterItIsChosen) {
    // Leaves a check-out in the remote repository for the second dialog to find.
    check_out_to_remote("Remote work");
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        d.check(kCopyFrom);
        // Choosing to copy from elsewhere empties the grid, the new row included, because its
        // entities must now come from the remote repository.
        EXPECT_EQ(grid_rows(d.item(kGrid)), std::vector<std::string>{});
        d.type(kLocation, "C:\\REMOTE");
        qvtest::when_dialog("Select Check-Out", [&](qvtest::DialogUser& c) {
            EXPECT_EQ(field(grid_rows(c.item(kListGrid))[0], '|', 1), "Remote work");
            c.press("OK");
        });
        d.press("Select Entity...");
        // The chosen check-out comes in when the timer has run.
        EXPECT_EQ(window_text(d.item(kHeading)), "");
        // The load waits for a timer. Moving the test clock makes it due, and the loop below then
        // delivers its message; without both steps the heading would stay empty.
        win::clock::advance(100);
        win::MSG m;
        while (win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
        EXPECT_EQ(window_text(d.item(kHeading)), "Remote work");
        EXPECT_EQ(grid_rows(d.item(kGrid)),
                  (std::vector<std::string>{"SALESAPP*STPROC**ADD_ORDER|",
                                            "SALESAPP*DOC*TXT*README|spelling"}));
        d.press("Cancel");
    });
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", nullptr), 0);
}

TEST_F(Checkout, AFailedCheckInContinuesWithThePartThatCanGo) {
    check_out_to_remote("Half back");
    const std::string id = checkout_ids()[0];
    {
        engine::Store remote(remote_file().string());
        // With its remote row gone, README can't be brought back, while ADD_ORDER still can.
        remote.delete_row("SYSREPOS", "SALESAPP*DOC*TXT*README");
    }
    qvtest::when_dialog("Check In Entity", [&](qvtest::DialogUser& d) {
        qvtest::when_dialog("Check-In Error", [&](qvtest::DialogUser& e) {
            // The engine's text names what cannot come back; nothing has moved.
            EXPECT_NE(window_text(e.item(kSynopsis)).find("SALESAPP*DOC*TXT*README"),
                      std::string::npos);
            EXPECT_EQ(grid_rows(e.item(kErrorGrid)),
                      (std::vector<std::string>{"SALESAPP*STPROC**ADD_ORDER|Checked Out",
                                                "SALESAPP*DOC*TXT*README|Checked Out"}));
            e.press("Continue");
        });
        d.press("OK");
    });
    EXPECT_EQ(CHECKINDLG(0, 1, "SALESAPP", "TUVENK", nullptr, nullptr), 1);
    // The part that came back has state 3 and the failed one -3, in the order of the keys; the
    // whole check-out gets -4.
    EXPECT_EQ(field(record(id), kFm, 1), "-4");
    EXPECT_EQ(field(record(id), kFm, 5), std::string("3") + kVm + "-3");
    // The entity that could not come back stays locked; nothing of it is lost.
    EXPECT_EQ(eng->store().read_row("SYSREPOSCHECKOUTS", "SALESAPP*DOC*TXT*README"), id);
    EXPECT_TRUE(eng->store().read_row("SYSREPOS", "SALESAPP*DOC*TXT*README"));
}

TEST_F(Checkout, CopyFromOffersTheRemoteRepositorysEntities) {
    {
        // The test makes this repository itself and gives it a format, so no question about
        // creating one comes up. It holds no check-out, so Select Entity... leads straight to the
        // entity chooser and not to Select Check-Out.
        engine::Store remote((drive_c() / "QVREPOS.QVR").string());
        remote.set_setting("repository_format", "1");
        remote.write_row("SYSREPOS", "SALESAPP*STPROC**REMOTE_ONLY", entity("BOB"));
    }
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        d.check(kCopyFrom);
        d.type(kLocation, "c:");  // a lone drive is its root
        qvtest::when_dialog("Select Entity", [&](qvtest::DialogUser& e) {
            open_item(e, "STPROC");
            EXPECT_EQ(list_items(e.item(8540)), (std::vector<std::string>{"REMOTE_ONLY"}));
            EXPECT_FALSE(win::IsWindowEnabled(e.item(8610)));  // no properties of remote ones
            e.press("All");
            e.press("OK");
        });
        d.press("Select Entity...");
        EXPECT_EQ(grid_rows(d.item(kGrid)),
                  (std::vector<std::string>{"SALESAPP*STPROC**REMOTE_ONLY|"}));
        d.press("OK");
    });
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", nullptr), 1);
    const std::string rec = record(checkout_ids()[0]);
    // Copying from the remote side gives direction 1, and field 10 matches the format set above;
    // the repository created in the round trip had 2.
    EXPECT_EQ(field(rec, kFm, 8), "1");
    EXPECT_EQ(field(rec, kFm, 9), "C:\\");
    EXPECT_EQ(field(rec, kFm, 10), "1");
    // Copied from there into this repository.
    EXPECT_TRUE(eng->store().read_row("SYSREPOS", "SALESAPP*STPROC**REMOTE_ONLY"));
}

TEST_F(Checkout, EngineAnswersOfTheWrongShapeStopTheCheckOut) {
    // No format answer: the check-out is given up.
    eng->register_native("REPOS_CHECKFORMAT",
                         [](engine::NativeCall&) { throw engine::ProcError{"REP999 broken"}; });
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        d.type(kLocation, "C:\\REMOTE");
        add_row(d.item(kGrid), "SALESAPP*STPROC**ADD_ORDER");
        d.press("OK");
    });
    user().answer_message_box("Retrieve disk format failed.\r\n Check out aborted.", win::IDOK);
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", nullptr), 0);
    // A record answer without an id: nothing is checked out.
    eng->register_native("REPOS_SETCHECKINFO",
                         [](engine::NativeCall& c) { c.results.push_back(""); });
    // The broken format procedure is still registered, but a check-out without a copy gets past
    // it, so this run reaches the empty id.
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        d.check(kNoCopy);
        add_row(d.item(kGrid), "SALESAPP*STPROC**ADD_ORDER");
        d.press("OK");
    });
    user().answer_message_box("No entity selected for checking out.", win::IDOK);
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", nullptr), 0);
    // Neither attempt may leave a record or a lock behind.
    EXPECT_TRUE(checkout_ids().empty());
    EXPECT_FALSE(eng->store().read_row("SYSREPOSCHECKOUTS", "SALESAPP*STPROC**ADD_ORDER"));
}

TEST_F(Checkout, DetailFromTheCheckInListSavesTheHeading) {
    check_out_to_remote("Old heading");
    qvtest::when_dialog("Check In Entity", [&](qvtest::DialogUser& d) {
        qvtest::when_dialog("Check In Detail", [&](qvtest::DialogUser& e) {
            // Opened from the check-in list, the detail dialog offers no way to remove entities.
            EXPECT_FALSE(win::IsWindowVisible(e.item("Remove")));
            EXPECT_EQ(window_text(e.item(8804)), "TUVENK");
            EXPECT_EQ(window_text(e.item(8805)), "Check-Out");
            EXPECT_EQ(window_text(e.item(kLocation)), "C:\\REMOTE");
            e.set_text(kHeading, "New heading");
            e.press("OK");
        });
        d.press("Detail...");
        // The list shows the new heading as soon as the detail dialog closes. The heading is saved
        // at that point, so cancelling the list afterwards does not undo it.
        EXPECT_EQ(field(grid_rows(d.item(kListGrid))[0], '|', 1), "New heading");
        d.press("Cancel");
    });
    EXPECT_EQ(CHECKINDLG(0, 1, "SALESAPP", "TUVENK", nullptr, nullptr), 0);
    EXPECT_EQ(field(record(checkout_ids()[0]), kFm, 2), "New heading");
    EXPECT_EQ(field(record(checkout_ids()[0]), kFm, 1), "1");  // not checked in
}

TEST_F(Checkout, LastModifiedShowsWhoChangedTheEntityAndWhen) {
    const std::string rec = entity("ANN");
    // Values 25 and 26: the time and the user of the last update.
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = rec.find(kFm, at);
        fields.push_back(rec.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    // Index 24 is value 25. The part after the point counts seconds from midnight: 3600 shows as
    // 01:00:00.
    fields[24] = "21000.3600";
    fields[25] = "BOB";
    std::string joined;
    // The mark goes before each field but the first, so the joined row has as many fields as the
    // original and the values keep their numbers.
    for (std::size_t i = 0; i < fields.size(); ++i)
        joined += (i ? std::string(1, kFm) : "") + fields[i];
    eng.row("SYSREPOS", "SALESAPP*STPROC**ADD_ORDER", joined);
    qvtest::when_dialog("Entity Check Out Information", [&](qvtest::DialogUser& d) {
        EXPECT_EQ(window_text(d.item(8804)), "SALESAPP*STPROC**ADD_ORDER");
        EXPECT_EQ(window_text(d.item(8806)), "BOB");
        // The first 17 characters are the date, a space and the time, 8 + 1 + 8; anything after
        // them is left unchecked.
        EXPECT_EQ(window_text(d.item(8805)).substr(0, 17), "06/29/25 01:00:00");
        d.press("Close");
    });
    ENTCHKINFODLG(0, "SALESAPP*STPROC**ADD_ORDER");
}

// Keys and texts longer than the detail grid's cells go back whole when the
// check-out is edited.
TEST_F(Checkout, EditingKeepsKeysAndTextsLongerThanTheirCells) {
    // The prefix has 17 characters, so the whole key has 17 + 110 = 127.
    const std::string name(110, 'K'), key = "SALESAPP*STPROC**" + name;
    const std::string text(115, 't');
    eng.row("SYSREPOS", key, entity("ANN"));
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        d.check(kNoCopy);
        qvtest::when_dialog("Select Entity", [&](qvtest::DialogUser& e) {
            open_item(e, "STPROC");
            e.press("All");
            e.press("OK");
        });
        d.press("Select Entity...");
        EXPECT_EQ(grid_rows(d.item(kGrid)).size(), 2u);
        // Texts are typed into the second column.
        win::SendMessage(d.item(kGrid), datatbl::DT_SETACCESS, 1, 1);
        // DT_AT_ACCESS writes to the cell set just before, column 1 of row 1, counted from 0. That
        // row holds the long key, so in the record the first text is empty and the second is the
        // long one.
        win::SendMessage(d.item(kGrid), datatbl::DT_PUTCELL, datatbl::DT_AT_ACCESS,
                         reinterpret_cast<win::LPARAM>(text.c_str()));
        d.press("OK");
    });
    EXPECT_EQ(CHKENTDLG(0, "SALESAPP", "SALES", "TUVENK", nullptr), 1);
    const std::string id = checkout_ids()[0];
    EXPECT_EQ(field(record(id), kFm, 4), "SALESAPP*STPROC**ADD_ORDER" + std::string(1, kVm) + key);
    EXPECT_EQ(field(record(id), kFm, 6), std::string(1, kVm) + text);
    // OK without a change still runs the save. If the save took keys and texts from the cut cells,
    // the two checks after it would find them shortened.
    qvtest::when_dialog("Check In Detail", [&](qvtest::DialogUser& e) { e.press("OK"); });
    EXPECT_EQ(CHECKINDETAILDLG(0, 1, id.c_str()), 1);
    EXPECT_EQ(field(record(id), kFm, 4), "SALESAPP*STPROC**ADD_ORDER" + std::string(1, kVm) + key);
    EXPECT_EQ(field(record(id), kFm, 6), std::string(1, kVm) + text);
}

// The application manager's road: the author opens the application, checks an
// entity out through the chooser, and checks it in again.
TEST_F(Checkout, TheAuthorChecksOutAndInOnTheApplicationsDatabase) {
    // Just the application is given; the login fills in the database and user that the later calls
    // pass on.
    CallerTexts c("SALESAPP", nullptr, nullptr);
    qvtest::when_dialog("Open Application", [&](qvtest::DialogUser& d) {
        d.type(8566, "ann");
        d.type(8574, "secret1");
        d.press("OK");
    });
    // The rest of the test relies on these texts, so a failed login must end it here.
    ASSERT_EQ(OPENENTBOXES(0, 0, &c.application, &c.database, &c.user, &c.password, &c.entry, 1),
              1);
    // The chooser is left as it opens, and OK leads to a new check-out.
    qvtest::when_dialog("Check Out", [&](qvtest::DialogUser& d) { d.press("OK"); });
    qvtest::when_dialog("Check Out Entity", [&](qvtest::DialogUser& d) {
        d.check(kNoCopy);
        d.type(kHeading, "Author's work");
        // No row is added: the key passed to NEWCHKDLG is already in the grid.
        d.press("OK");
    });
    EXPECT_EQ(NEWCHKDLG(0, c.application, c.database, c.user, "SALESAPP*STPROC**ADD_ORDER"), 0);
    ASSERT_EQ(checkout_ids().size(), 1u);
    const std::string id = checkout_ids()[0];
    // The user was typed as "ann" and appears in the id as ANN. The check-in below must pass the
    // same user to find this check-out.
    EXPECT_EQ(field(id, '*', 2), "ANN");
    EXPECT_EQ(eng->store().read_row("SYSREPOSCHECKOUTS", "SALESAPP*STPROC**ADD_ORDER"), id);
    qvtest::when_dialog("Check In Entity", [&](qvtest::DialogUser& d) { d.press("OK"); });
    EXPECT_EQ(CHECKINDLG(0, 1, c.application, c.user, nullptr, nullptr), 1);
    EXPECT_FALSE(eng->store().read_row("SYSREPOSCHECKOUTS", "SALESAPP*STPROC**ADD_ORDER"));
    EXPECT_EQ(field(record(id), kFm, 1), "2");
}

}  // namespace
