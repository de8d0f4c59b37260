// The File Open dialog, driven by the scripted user: the table list and the
// opening of the chosen table, with read-only as the fallback.
#include "open_table.h"

#include <string>
#include <vector>

#include "dictionary.h"
#include "dictkit_fixture.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/messages.h"
#include "win/tasks.h"

namespace dictkit_test {
namespace {

// Opens tables through the File Open dialog, with a script choosing from the list. SetUp plants a
// temporary table with a partner and one without before the database is loaded. RUNOPENTBLDLGBOX
// returns a dictionary handle, which the test closes, or 0, and reports through its out word. That
// word is preset to 9 in several tests, so that a 0 is known to have been written.
class OpenTable : public DictkitTest {
  protected:
    void SetUp() override {
        DictkitTest::SetUp();
        table("A", "C:\\DATA", "RTP57");
        table("TEMP_A", "C:\\DATA", "RTP57");
        table("TEMP_B", "C:\\DATA", "RTP57");
        db = LOADDATABASE("", "TUVENK", "", nullptr);
    }
    void TearDown() override {
        CLOSEDATABASE(db);
        DictkitTest::TearDown();
    }
    static std::vector<std::string> listed(win::HWND dialog) {
        std::vector<std::string> out;
        win::HWND list = win::GetDlgItem(dialog, 101);
        const auto n = win::SendMessage(list, win::LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char text[80] = {};
            win::SendMessage(list, win::LB_GETTEXT, i, reinterpret_cast<win::LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    HDB db = 0;
};

// TEMP_A is hidden because a table A exists, while TEMP_B has no B and stays. ACCESSIBLE_COLUMNS
// is left out by its whole name, so XACCESSIBLE_COLUMNS remains.
TEST_F(OpenTable, ListsTablesWithoutTemporaryTwins) {
    std::vector<std::string> shown;
    qvtest::when_dialog("File Open", [&](qvtest::DialogUser& d) {
        shown = listed(d.dialog());
        d.press("Cancel");
    });
    win::WORD out = 9;
    EXPECT_EQ(RUNOPENTBLDLGBOX(0, db, 0x11, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "ORDERS", "TEMP_B", "XACCESSIBLE_COLUMNS"}));
}

TEST_F(OpenTable, ChosenTableOpensForWriting) {
    qvtest::when_dialog("File Open", [](qvtest::DialogUser& d) {
        d.choose(101, "ORDERS");
        d.press("OK");
    });
    win::WORD out = 9;
    HDICT h = RUNOPENTBLDLGBOX(0, db, 0x21, &out);
    ASSERT_NE(h, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(ISDICTMODIFIABLE(h), 1);
    CLOSEDICT(h);
}

TEST_F(OpenTable, HeldElsewhereFallsBackToReadOnly) {
    win::WORD out = 0;
    const win::HTASK other = win::tasks::create_task("TOOL.EXE");
    // A second task takes ORDERS for writing, so the dialog's own attempt finds it held.
    HDICT held = win::tasks::run_as(other, [&] { return LOADDICT(db, "ORDERS", 33, &out); });
    ASSERT_NE(held, 0);
    qvtest::when_dialog("File Open", [](qvtest::DialogUser& d) {
        d.choose(101, "ORDERS");
        d.press("OK");
    });
    // Mode 0x31 joins the bits of 0x21, used above for writing, and 0x11. The open succeeds
    // read-only, and the nonzero out word tells the caller so.
    HDICT h = RUNOPENTBLDLGBOX(0, db, 0x31, &out);
    ASSERT_NE(h, 0);
    EXPECT_EQ(out, 0x102);
    EXPECT_EQ(ISNONMODIFIABLE(h), 1);
    CLOSEDICT(h);
    // The handle is closed as the task that opened it, and before that task ends.
    win::tasks::run_as(other, [&] { CLOSEDICT(held); });
    win::tasks::end_task(other, 0);
}

// OK with nothing chosen gives the same result as Cancel. A null database is told apart by out
// being 1, and no dialog is scripted for it.
TEST_F(OpenTable, OkWithoutSelectionOpensNothing) {
    qvtest::when_dialog("File Open", [](qvtest::DialogUser& d) { d.press("OK"); });
    win::WORD out = 9;
    EXPECT_EQ(RUNOPENTBLDLGBOX(0, db, 0x11, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(RUNOPENTBLDLGBOX(0, 0, 0x11, &out), 0);
    EXPECT_EQ(out, 1);
}

}  // namespace
}  // namespace dictkit_test
