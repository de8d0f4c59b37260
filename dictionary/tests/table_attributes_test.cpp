// The Table Attributes dialogs driven by the scripted user: checks of the
// sizing numbers, the digit filter, read-only numbers of existing tables, the
// free attribute text; copies of the new-table request.
#include <string>

#include "dictionary.h"
#include "dictkit_fixture.h"
#include "qvtest/dialog_script.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/message_box.h"
#include "win/window.h"

namespace dictkit_test {
namespace {

// These tests run the Table Attributes dialog on a dictionary made from a new-table request, on a
// request itself, or on a dictionary loaded read-only. Each script is registered with when_dialog
// before the call that opens the dialog, because that call returns when the dialog has closed.
// Results are then read from the locked record, the message boxes, the beeps and the last API
// error. The fixture owns one database and one dictionary, which the tests on existing and new
// numbers share through run() and values().
class TableAttributes : public DictkitTest {
  protected:
    void SetUp() override {
        DictkitTest::SetUp();
        db = LOADDATABASE("", "TUVENK", "", nullptr);
        win::HGLOBAL req = win::GlobalAlloc(win::GHND, sizeof(dictkit::tagNEWTBLREC));
        {
            // The lock ends with this block, so the request is unlocked again before its handle
            // goes to CREATEDICT.
            win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
            r->name = win::new_text_block("INVOICES");
            r->type = win::new_text_block("RTP57");
            r->location = win::new_text_block("C:\\DATA");
            r->db = db;
        }
        win::WORD out = 0;
        dict = CREATEDICT(req, &out);
        // The request is closed before the assertion, so it is released even when no dictionary
        // was made.
        CLOSENEWTBL(req);
        ASSERT_NE(dict, 0);
    }
    void TearDown() override {
        // The dictionary goes before the database it was created on.
        CLOSEDICT(dict);
        CLOSEDATABASE(db);
        DictkitTest::TearDown();
    }
    int run() {
        // The record stays locked while the dialog runs, since the dialog works through a plain
        // pointer into it.
        win::GlobalLocked<dictkit::DictionaryRec> d(dict);
        return RUNTBATTRLDLGBOX(0, &*d);
    }
    dictkit::DictionaryRec values() {
        win::GlobalLocked<dictkit::DictionaryRec> d(dict);
        // This copies the record with the block handles in it, and those still belong to the
        // dictionary. Use the copy for its numbers and do not free anything through it.
        return *d;
    }
    HDB db = 0;
    HDICT dict = 0;
};

TEST_F(TableAttributes, NumbersAreCheckedInOrder) {
    std::vector<std::string> texts;
    qvtest::when_dialog("Table Attributes", [&](qvtest::DialogUser& d) {
        d.set_text(11036, "0");
        d.press("OK");
        // This is 2 to the power of 32, one more than 32 bits can hold. A conversion that wrapped
        // would read it as 0, while 4294967295 is the largest value that passes.
        d.set_text(11036, "4294967296");
        d.press("OK");
        d.set_text(11036, "4294967295");
        d.set_text(11040, "255");
        d.press("OK");
        d.set_text(11040, "");
        d.set_text(11042, "abc");  // the filter leaves nothing: no message, stays open
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        d.set_text(11042, "50");
        d.press("OK");
    });
    // The answers are queued before the dialog runs, one for each message expected: rows 0, rows
    // 4294967296 and frame 255.
    for (int i = 0; i < 3; ++i) user().answer_message_box(win::IDOK);
    EXPECT_EQ(run(), 0);
    for (const auto& box : user().message_boxes()) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "The estimated number of rows must be between 1 and 4,294,967,295",
                         "The estimated number of rows must be between 1 and 4,294,967,295",
                         "The framesize mus be between 256 and 10000"}));
    const auto v = values();
    EXPECT_EQ(v.rows, 4294967295u);
    EXPECT_EQ(v.frame, 1024);  // empty: left as it was
    EXPECT_EQ(v.threshold, 50);
}

TEST_F(TableAttributes, ExistingTablesShowTheirNumbersOnly) {
    {
        win::GlobalLocked<dictkit::DictionaryRec> d(dict);
        // The flag is set by hand on a dictionary that was created as new, so no table has to
        // exist for this test.
        d->existing = 1;
    }
    std::string shown;
    qvtest::when_dialog("Table Attributes", [&](qvtest::DialogUser& d) {
        char text[16] = {};
        win::GetDlgItemText(d.dialog(), 11062, text, sizeof text);
        shown = text;
        EXPECT_FALSE(win::IsWindowVisible(win::GetDlgItem(d.dialog(), 11040)));
        // OK does not close the dialog for an existing table, so the script needs Cancel to let
        // run() return.
        d.press("OK");
        EXPECT_TRUE(win::IsWindow(d.dialog()));
        d.press("Cancel");
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(shown, "1024");
}

TEST_F(TableAttributes, FreeTextOfOtherTypes) {
    win::HGLOBAL req = win::GlobalAlloc(win::GHND, sizeof(dictkit::tagNEWTBLREC));
    {
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
        r->name = win::new_text_block("REMOTE");
        r->attributes = win::new_text_block("PAGES=4");
        r->rows = 7;
    }
    // The copy is taken before the edit. If it shared the text block with the request, it would
    // show PAGES=8 below.
    win::HGLOBAL copy = COPYNEWTBLSTRUCT(req);
    {
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
        // No script is registered yet: for this type the call is expected to return 0 without one.
        // The lower case also differs from the RTP57 that SetUp writes.
        EXPECT_EQ(RUNTBLATTRLDLGBOX_NEW(0, &*r, "rtp57"), 0);
        qvtest::when_dialog("Table Attributes", [](qvtest::DialogUser& d) {
            d.set_text(11032, "PAGES=8");
            d.press("OK");
        });
        // The result 1 tells the caller that a new text was stored; the refused and cancelled runs
        // give 0.
        EXPECT_EQ(RUNTBLATTRLDLGBOX_NEW(0, &*r, "SQLSRV"), 1);
        EXPECT_EQ(win::block_text(r->attributes), "PAGES=8");
    }
    {
        win::GlobalLocked<dictkit::tagNEWTBLREC> c(copy);
        EXPECT_EQ(win::block_text(c->attributes), "PAGES=4");
        EXPECT_EQ(win::block_text(c->name), "REMOTE");
        EXPECT_EQ(c->rows, 7u);
    }
    CLOSENEWTBL(copy);
    CLOSENEWTBL(req);
}

// The free text of a dictionary opened read-only is never replaced.
TEST_F(TableAttributes, ReadOnlyDictionaryKeepsItsText) {
    // The table and its attribute row must be in place before LOADDICT, which reads them into the
    // record.
    table("REMOTE", "SRV1:SALES", "SQLSRV");
    eng.row("SYSTABLEATTRS", "REMOTE", "PAGES=4");
    win::WORD out = 0;
    HDICT remote = LOADDICT(db, "REMOTE", 17, &out);
    ASSERT_NE(remote, 0);
    qvtest::when_dialog("Table Attributes", [](qvtest::DialogUser& d) {
        d.set_text(11032, "PAGES=8");
        d.press("OK");
    });
    {
        win::GlobalLocked<dictkit::DictionaryRec> d(remote);
        // OK closes this dialog, yet the result is 0 and the text stays; the last API error tells
        // the reason.
        EXPECT_EQ(RUNTBATTRLDLGBOX(0, &*d), 0);
        EXPECT_EQ(dictkit::view(d->attributes), "PAGES=4");
    }
    EXPECT_EQ(GETLASTAPIERROR(), dictkit::kOutNotAlterable);
    CLOSEDICT(remote);
}

// A separator byte typed into the free text would split the attribute list
// it becomes, and a new table's text that is no list would change the
// command that creates the table: OK beeps and keeps the dialog open, and
// nothing is stored.
TEST_F(TableAttributes, FreeTextRefusesWhatItsCommandCannotCarry) {
    win::HGLOBAL req = win::GlobalAlloc(win::GHND, sizeof(dictkit::tagNEWTBLREC));
    {
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
        r->attributes = win::new_text_block("PAGES=4");
        qvtest::when_dialog("Table Attributes", [](qvtest::DialogUser& d) {
            // One text has a separator byte, one closes a bracket and opens a quote, and one opens
            // a quote that never ends. The escape \xFD stops before the R, which is no hex digit.
            for (const char* text : {"PAGES=8\xFDROWS=2", "PAGES=8],'X", "'PAGES"}) {
                d.set_text(11032, text);
                d.press("OK");
                EXPECT_TRUE(win::IsWindow(d.dialog())) << text;
            }
            d.press("Cancel");
        });
        EXPECT_EQ(RUNTBLATTRLDLGBOX_NEW(0, &*r, "SQLSRV"), 0);
        EXPECT_EQ(win::block_text(r->attributes), "PAGES=4");
    }
    // Three refused texts give three beeps; Cancel adds none.
    EXPECT_EQ(user().beeps().size(), 3u);
    CLOSENEWTBL(req);
}

}  // namespace
}  // namespace dictkit_test
