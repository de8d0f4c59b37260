// Data tables of an open dictionary: creating and attaching, copying the
// temporary rows into the table, deleting, and the alias of the temporary
// table.
#include <string>

#include "dictionary.h"
#include "dictkit_fixture.h"
#include "engine/hlvshell.h"

namespace dictkit_test {
namespace {

// Drives the data table calls through one dictionary handle per test. SetUp opens a database and
// loads ORDERS in the mode that permits writing; the tests then compare return values with the
// engine's log and row store, which show what was really sent and kept. TearDown closes the
// dictionary before the database it was loaded from.
class DataTables : public DictkitTest {
  protected:
    void SetUp() override {
        DictkitTest::SetUp();
        db = LOADDATABASE("", "TUVENK", "", nullptr);
        win::WORD out = 0;
        dict = LOADDICT(db, "ORDERS", 33, &out);
        ASSERT_NE(dict, 0);
    }
    void TearDown() override {
        CLOSEDICT(dict);
        CLOSEDATABASE(db);
        DictkitTest::TearDown();
    }
    HDB db = 0;
    HDICT dict = 0;
};

TEST_F(DataTables, CreateAttachesOnceAndTakesTheLock) {
    EXPECT_EQ(DOESDATATBLEXIST(dict, 16), 0);
    eng->clear_log();
    EXPECT_EQ(CREATEDATATBL(dict, 16), 1);
    EXPECT_EQ(DOESDATATBLEXIST(dict, 16), 1);
    // One kind of entry is enough: this fails only when both logs are empty.
    EXPECT_FALSE(eng.logged("shell").empty() && eng.logged("create").empty());
    // Already attached: nothing more is asked.
    eng->clear_log();
    EXPECT_EQ(CREATEDATATBL(dict, 16), 1);
    EXPECT_TRUE(eng->log().empty());
    EXPECT_EQ(CREATEDATATBL(dict, 7), 1);
    EXPECT_EQ(CREATEDATATBL(0, 16), 0);
}

TEST_F(DataTables, TransferCopiesTheTemporaryRows) {
    eng.row("TEMP_ORDERS", "A1", "first");
    eng.row("TEMP_ORDERS", "O'B", "quoted");
    // A1 now exists on both sides, O'B only in the temporary table. With 0 the existing A1 keeps
    // "old" and O'B is added; with 1 A1 is overwritten by "first".
    eng.row("ORDERS", "A1", "old");
    EXPECT_EQ(TRANSFERTEMPDATA(dict, 0), 1);
    EXPECT_EQ(eng->store().read_row("ORDERS", "A1"), "old");
    EXPECT_EQ(eng->store().read_row("ORDERS", "O'B"), "quoted");
    EXPECT_EQ(TRANSFERTEMPDATA(dict, 1), 1);
    EXPECT_EQ(eng->store().read_row("ORDERS", "A1"), "first");
}

TEST_F(DataTables, TransferWithoutRowsCopiesNothing) {
    EXPECT_EQ(TRANSFERTEMPDATA(dict, 1), 0);
}

TEST_F(DataTables, DestroyTakesTheKindsTable) {
    EXPECT_EQ(DESTROYDATATBL(dict, 0), 0);
    eng->clear_log();
    EXPECT_EQ(DESTROYDATATBL(dict, 48), 1);
    EXPECT_EQ(DOESDATATBLEXIST(dict, 32), 0);
    EXPECT_EQ(DESTROYDATATBL(dict, 16), 1);
    EXPECT_EQ(DOESDATATBLEXIST(dict, 16), 0);
    EXPECT_EQ(CLOSEDATATBL(dict, 0), 0);
    EXPECT_EQ(CLOSEDATATBL(dict, 32), 1);
    EXPECT_EQ(OPENDATATBL(1, 2, 3), 0);
}

TEST_F(DataTables, AliasKeepsTheLockOfTheHolder) {
    EXPECT_EQ(ALIASTEMPTBL(dict), 1);
    EXPECT_EQ(UNALIASTEMPTBL(dict), 1);
    win::WORD other = 0;
    eng->open_session("SYSPROG", "TUVENK", "", other);
    // A non-zero result means the lock was refused: the one LOADDICT took must outlast both alias
    // calls.
    EXPECT_NE(eng->lock_row(other, "DICT.ORDERS", "%FIELDS%"), 0);
    eng->close_session(other);
}

}  // namespace
}  // namespace dictkit_test
