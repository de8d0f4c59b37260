// Dictionary handles: loading read-only and for writing, sharing by reference
// count, the %FIELDS% lock, saving back through the temporary dictionary, new
// tables, and the names and attribute texts they carry.
#include "dictionary.h"

#include <functional>
#include <string>
#include <vector>

#include "columns.h"
#include "dictkit_fixture.h"
#include "engine/hlvshell.h"
#include "messages.h"
#include "module_state.h"
#include "win/global_lock.h"
#include "win/tasks.h"

namespace dictkit_test {
namespace {

// Follows dictionary handles through loading, sharing, saving and closing, against the engine's
// stored rows. A load in mode 17 gives a read-only handle without a lock; mode 33 takes the lock
// on the %FIELDS% row and works on a TEMP_ copy, which SAVEDICT writes back and the last CLOSEDICT
// removes. The fixture keeps one database open for each test, and its helpers count the columns in
// a handle and probe the lock from a second session. Tests for new tables derive from it and add a
// request block for CREATEDICT.
class Dictionary : public DictkitTest {
  protected:
    void SetUp() override {
        DictkitTest::SetUp();
        db = LOADDATABASE("", "TUVENK", "", nullptr);
        ASSERT_NE(db, 0);
    }
    void TearDown() override {
        CLOSEDATABASE(db);
        DictkitTest::TearDown();
    }

    static int column_count(HDICT h) {
        win::GlobalLocked<dictkit::DictionaryRec> d(h);
        int n = 0;
        // The columns form a chain of memory handles that ends at 0. The next handle is read while
        // the current column is still locked.
        for (win::HGLOBAL c = d->first_column; c;) {
            win::GlobalLocked<dictkit::ColumnRec> col(c);
            ++n;
            c = col->next;
        }
        return n;
    }

    // Whether another session is kept off the table's %FIELDS% row.
    bool fields_row_held() {
        HSESSION mine = 0;
        HSHELLGETSESSION(&mine);
        // WORD is declared further down in the class; member function bodies see the complete
        // class, so the order does not matter here.
        WORD other = 0;
        eng->open_session("SYSPROG", "TUVENK", "", other);
        // lock_row returns 0 when the lock is granted, so a non-zero result means that somebody
        // else holds it.
        const bool held = eng->lock_row(other, "DICT.ORDERS", "%FIELDS%") != 0;
        if (!held) eng->unlock_row(other, "DICT.ORDERS", "%FIELDS%");
        eng->close_session(other);
        return held;
    }

    using WORD = win::WORD;
    HDB db = 0;
};

TEST_F(Dictionary, ReadOnlyLoadReadsTheTable) {
    // Starts at a value that is not a success, so the 0 expected below proves that LOADDICT wrote
    // it.
    WORD out = 99;
    HDICT h = LOADDICT(db, "orders", 17, &out);
    ASSERT_NE(h, 0);
    EXPECT_EQ(out, 0);
    {
        win::GlobalLocked<dictkit::DictionaryRec> d(h);
        EXPECT_EQ(dictkit::view(d->table_name), "ORDERS");
        EXPECT_EQ(dictkit::view(d->location), "C:\\DATA");
        EXPECT_EQ(dictkit::view(d->table_type), "RTP57");
        EXPECT_EQ(d->attached_change, 1);
        EXPECT_EQ(d->rows, 500u);
        EXPECT_EQ(d->average_row, 64);
        EXPECT_EQ(d->read_only, 1);
        EXPECT_EQ(d->temp_name.text, nullptr);
        // The items are rows, average row, third, frame and threshold, in this order.
        EXPECT_EQ(dictkit::view(d->attributes), "['500','64','1','1024','80']");
        EXPECT_EQ(d->next_key_part, 3);
        EXPECT_EQ(d->next_position, 2);
    }
    EXPECT_EQ(column_count(h), 3);
    EXPECT_EQ(ISNONMODIFIABLE(h), 1);
    EXPECT_EQ(GETDICT("ORDERS", 17), h);
    // Mode 49 is 17 | 33 and finds a handle of either sort, while 33 alone does not find a
    // read-only one.
    EXPECT_EQ(GETDICT("ORDERS", 49), h);
    EXPECT_EQ(GETDICT("ORDERS", 33), 0);
    EXPECT_FALSE(fields_row_held());
    EXPECT_EQ(CLOSEDICT(h), 1);
}

TEST_F(Dictionary, WritingSharesOneHandleAndKeepsTheLock) {
    WORD out = 99;
    HDICT h = LOADDICT(db, "ORDERS", 33, &out);
    ASSERT_NE(h, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(ISDICTMODIFIABLE(h), 1);
    // The second load returns the same handle and counts one more reference, so two closes are
    // needed below.
    EXPECT_EQ(LOADDICT(db, "ORDERS", 33, &out), h);
    EXPECT_TRUE(eng->store().read_row("DICT.TEMP_ORDERS", "AMOUNT").has_value());
    EXPECT_TRUE(fields_row_held());

    EXPECT_EQ(CLOSEDICT(h), 1);
    // After the first close one reference is left, so the temporary dictionary must still be
    // there. The second close removes its catalogue entry and its rows and gives the lock back.
    EXPECT_TRUE(eng->store().read_row("SYSTABLES", "DICT.TEMP_ORDERS").has_value());
    EXPECT_EQ(CLOSEDICT(h), 1);
    EXPECT_FALSE(eng->store().read_row("SYSTABLES", "DICT.TEMP_ORDERS").has_value());
    EXPECT_TRUE(eng->store().keys("DICT.TEMP_ORDERS").empty());
    EXPECT_FALSE(fields_row_held());
    EXPECT_EQ(GETDICT("ORDERS", 49), 0);
}

TEST_F(Dictionary, AnotherTaskCannotWrite) {
    WORD out = 0;
    HDICT h = LOADDICT(db, "ORDERS", 33, &out);
    ASSERT_NE(h, 0);
    const win::HTASK other = win::tasks::create_task("TOOL.EXE");
    // Sharing a handle for writing works within one task. The second task gets no handle, and its
    // own code tells this case from a lock held by another session.
    win::tasks::run_as(other, [&] {
        EXPECT_EQ(LOADDICT(db, "ORDERS", 33, &out), 0);
        EXPECT_EQ(out, dictkit::kOutReadWrite);
    });
    win::tasks::end_task(other, 0);
    CLOSEDICT(h);
}

TEST_F(Dictionary, LockedElsewhereIsInUse) {
    WORD other = 0;
    eng->open_session("SYSPROG", "TUVENK", "", other);
    // Taken before the load, so LOADDICT meets a lock that is not its own.
    ASSERT_EQ(eng->lock_row(other, "DICT.ORDERS", "%FIELDS%"), 0);
    WORD out = 0;
    EXPECT_EQ(LOADDICT(db, "ORDERS", 33, &out), 0);
    EXPECT_EQ(out, dictkit::kOutInUse);
    // Read-only needs no lock.
    HDICT h = LOADDICT(db, "ORDERS", 17, &out);
    EXPECT_NE(h, 0);
    CLOSEDICT(h);
    eng->unlock_row(other, "DICT.ORDERS", "%FIELDS%");
    eng->close_session(other);
}

TEST_F(Dictionary, BadArgumentsAndUnknownTables) {
    WORD out = 0;
    EXPECT_EQ(LOADDICT(0, "ORDERS", 17, &out), 0);
    EXPECT_EQ(out, dictkit::kOutBadArgument);
    EXPECT_EQ(LOADDICT(db, "", 17, &out), 0);
    EXPECT_EQ(out, dictkit::kOutBadArgument);
    EXPECT_EQ(LOADDICT(db, "NOSUCH", 17, &out), 0);
    EXPECT_EQ(out, dictkit::kOutAttach);
    // A failed load for writing gives the lock back.
    EXPECT_EQ(LOADDICT(db, "NOSUCH", 33, &out), 0);
    WORD other = 0;
    eng->open_session("SYSPROG", "TUVENK", "", other);
    EXPECT_EQ(eng->lock_row(other, "DICT.NOSUCH", "%FIELDS%"), 0);
    eng->close_session(other);
    // A type the database does not list fails.
    table("ODD", "C:\\DATA", "XYZ");
    EXPECT_EQ(LOADDICT(db, "ODD", 17, &out), 0);
    EXPECT_EQ(out, dictkit::kOutAttach);
    EXPECT_EQ(CLOSEDICT(0), 0);
    EXPECT_EQ(ISDICTCHANGED(0), 0);
    // A null handle counts as not modifiable, so a caller that checks this first will not try to
    // write through it.
    EXPECT_EQ(ISNONMODIFIABLE(0), 1);
}

TEST_F(Dictionary, SaveCopiesTheTemporaryDictionaryBack) {
    WORD out = 0;
    HDICT h = LOADDICT(db, "ORDERS", 33, &out);
    ASSERT_NE(h, 0);
    // A table tool writes a column into the copy.
    eng.row("DICT.TEMP_ORDERS", "CITY", column("F", "2", ""));
    EXPECT_FALSE(eng->store().read_row("DICT.ORDERS", "CITY").has_value());
    // Bit 1 writes the copy back to DICT.ORDERS and bit 2 reads the columns into the handle again.
    // With both set, the handle ends up in step with the table and is not marked as changed.
    EXPECT_EQ(SAVEDICT(h, 1 | 2), 0);
    EXPECT_TRUE(eng->store().read_row("DICT.ORDERS", "CITY").has_value());
    EXPECT_EQ(column_count(h), 4);
    EXPECT_EQ(ISDICTCHANGED(h), 0);
    // Saving does not end the editing: the lock stays until the handle is closed.
    EXPECT_TRUE(fields_row_held());
    // Reloading alone marks it changed.
    EXPECT_EQ(SAVEDICT(h, 2), 0);
    EXPECT_EQ(ISDICTCHANGED(h), 1);
    CLOSEDICT(h);
    // The next load sees the saved column.
    h = LOADDICT(db, "ORDERS", 17, &out);
    EXPECT_EQ(column_count(h), 4);
    CLOSEDICT(h);
}

// Saving renumbers the key: a single key column is key part 0; several key
// parts count from 1, in their order. Calculated columns and columns off the
// key are left as they are.
TEST_F(Dictionary, SaveRenumbersTheKeyParts) {
    // The texts are what the row holds: the position in field 2 and the key part in field 5, both
    // empty for a calculated column.
    struct Column {
        const char* name;
        const char* type;
        const char* position;
        const char* key_part;
        const char* saved;  // key part after the save
    };
    struct Case {
        const char* label;
        std::vector<Column> columns;
        // The value the handle must hold after the save: one more than the highest key part, or 1
        // if there is no key.
        int next_key_part;
    };
    // With several parts, gaps are kept and a part moves up only where it has to. Parts 0, 2, 5
    // become 1, 2, 5 and the next is 6; parts 0, 1, 2 all move and become 1, 2, 3, with 4 next. A
    // single part becomes 0 whatever it was, and the next is 1.
    const Case cases[] = {
        {"single key", {{"NAME", "F", "0", "1", "0"}, {"AMOUNT", "F", "1", "", ""}}, 1},
        {"single key beside a calculated column",
         {{"NAME", "F", "0", "2", "0"}, {"TOTAL", "S", "", "", ""}},
         1},
        {"single key already 0", {{"NAME", "F", "0", "0", "0"}}, 1},
        {"several parts with gaps",
         {{"A", "F", "0", "0", "1"}, {"B", "F", "0", "2", "2"}, {"C", "F", "0", "5", "5"}},
         6},
        {"several parts from 0 without gaps",
         {{"C", "F", "0", "2", "3"}, {"A", "F", "0", "0", "1"}, {"B", "F", "0", "1", "2"}},
         4},
        {"several parts from 1", {{"A", "F", "0", "1", "1"}, {"B", "F", "0", "3", "3"}}, 4},
        {"no key", {{"AMOUNT", "F", "1", "", ""}, {"TOTAL", "S", "", "", ""}}, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a table of its own, KEYS1, KEYS2 and so on, so that no columns are left
        // over from the case before.
        const std::string name = "KEYS" + std::to_string(++n);
        table(name, "C:\\DATA", "RTP57");
        for (const Column& col : c.columns)
            eng.row("DICT." + name, col.name, column(col.type, col.position, col.key_part));
        WORD out = 0;
        HDICT h = LOADDICT(db, name.c_str(), 33, &out);
        ASSERT_NE(h, 0) << c.label;
        // Bit 1 without a reload: the counter checked next must be brought up to date by the save
        // itself.
        EXPECT_EQ(SAVEDICT(h, 1), 0) << c.label;
        {
            win::GlobalLocked<dictkit::DictionaryRec> d(h);
            EXPECT_EQ(d->next_key_part, c.next_key_part) << c.label;
        }
        CLOSEDICT(h);
        for (const Column& col : c.columns) {
            const auto row = eng->store().read_row("DICT." + name, col.name);
            ASSERT_TRUE(row.has_value()) << c.label << " " << col.name;
            // Read from the real dictionary after the close, when the temporary copy is gone.
            EXPECT_EQ(std::string(qv::field(*row, qv::FIELD_MARK, 5)), col.saved)
                << c.label << " " << col.name;
            // Renumbering may touch the key part only, so the position must come back as it was
            // written.
            EXPECT_EQ(std::string(qv::field(*row, qv::FIELD_MARK, 2)), col.position)
                << c.label << " " << col.name;
        }
    }
}

// A dictionary opened read-only is never written through: every road that
// writes is refused before anything reaches the engine, and the last status
// says that the dictionary cannot be changed.
TEST_F(Dictionary, ReadOnlyHandlesRefuseEveryWrite) {
    WORD out = 0;
    HDICT h = LOADDICT(db, "ORDERS", 17, &out);
    ASSERT_NE(h, 0);
    // The return value for a refusal differs from call to call: some return a status code, others
    // return 0 where 1 would be success. The last status is therefore what the roads have in
    // common, and it is checked for each of them.
    struct Road {
        const char* name;
        std::function<int(HDICTITEM)> write;
        int refused;
    };
    const Road roads[] = {
        {"save", [&](HDICTITEM) { return SAVEDICT(h, 1 | 2); }, dictkit::kOutBadArgument},
        {"save column", [](HDICTITEM item) { return SAVEDICTITEM(item, 1); }, 0},
        {"update column", [](HDICTITEM item) { return UPDATEDICTITEM(item, "INTEGER"); }, 0},
        {"create column",
         [&](HDICTITEM) {
             return CREATEDICTITEM(h, "NOTE", "VARCHAR", 0, static_cast<WORD>(-1), 1);
         },
         0},
        {"destroy column", [](HDICTITEM item) { return DESTROYDICTITEM(item); }, 0},
        {"destroy column, not the data column",
         [](HDICTITEM item) { return DESTROYDICTITEMNOCLOSE(item); }, 0},
        {"rename", [&](HDICTITEM) { return RENAMEDICT(h, "BILLS"); }, dictkit::kOutExists},
        {"foreign name", [&](HDICTITEM) { return SETDICTFOREIGNNAME(h, "ORD"); },
         dictkit::kOutNotAlterable},
        {"create data table", [&](HDICTITEM) { return CREATEDATATBL(h, 16); }, 0},
        {"destroy data table", [&](HDICTITEM) { return DESTROYDATATBL(h, 16); }, 0},
        {"copy temporary rows", [&](HDICTITEM) { return TRANSFERTEMPDATA(h, 1); }, 0},
        {"alias the temporary table", [&](HDICTITEM) { return ALIASTEMPTBL(h); }, 0},
    };
    for (const Road& road : roads) {
        // Loaded anew for each road, because the destroying ones use the column up. It happens
        // before the log is cleared, so that whatever the load sends is not counted against the
        // road.
        HDICTITEM item = LOADDICTITEM(h, "AMOUNT");
        ASSERT_NE(item, 0) << road.name;
        eng->clear_log();
        // Reset so that the status left by the road before cannot satisfy the check below.
        dictkit::module().last_status = 0;
        EXPECT_EQ(road.write(item), road.refused) << road.name;
        // The message is built only when the check fails, so front() is not reached on an empty
        // log.
        EXPECT_TRUE(eng->log().empty()) << road.name << ": " << eng->log().front().text;
        EXPECT_EQ(GETLASTAPIERROR(), dictkit::kOutNotAlterable) << road.name;
        // The destroying roads close the column themselves.
        if (!std::string(road.name).starts_with("destroy column")) CLOSEDICTITEM(item);
    }
    // After all the roads together, the stored rows and the record in memory must still be as they
    // were loaded.
    EXPECT_TRUE(eng->store().read_row("DICT.ORDERS", "AMOUNT").has_value());
    EXPECT_FALSE(eng->store().read_row("DICT.ORDERS", "NOTE").has_value());
    {
        win::GlobalLocked<dictkit::DictionaryRec> d(h);
        EXPECT_EQ(dictkit::view(d->table_name), "ORDERS");
        EXPECT_EQ(dictkit::view(d->foreign_name), "");
        EXPECT_EQ(d->table_attached, 0);
    }
    EXPECT_EQ(column_count(h), 3);
    CLOSEDICT(h);
}

// Adds the request block that describes a table which does not exist yet. A test hands it to
// CREATEDICT and then releases it with CLOSENEWTBL, whether the creation worked or not.
class NewTable : public Dictionary {
  protected:
    win::HGLOBAL request(const char* name) {
        // GHND zeroes the block, so the fields not set here, among them attributes and
        // foreign_name, start as null handles.
        win::HGLOBAL h = win::GlobalAlloc(win::GHND, sizeof(dictkit::tagNEWTBLREC));
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(h);
        r->name = win::new_text_block(name);
        r->type = win::new_text_block("RTP57");
        r->location = win::new_text_block("C:\\DATA");
        r->db = db;
        r->attached_change = 1;
        r->third = 1;
        return h;
    }
};

TEST_F(NewTable, CreateSaveAndReload) {
    win::HGLOBAL req = request("invoices");
    WORD out = 99;
    HDICT h = CREATEDICT(req, &out);
    ASSERT_NE(h, 0);
    EXPECT_EQ(out, 0);
    {
        win::GlobalLocked<dictkit::DictionaryRec> d(h);
        EXPECT_EQ(dictkit::view(d->table_name), "INVOICES");
        EXPECT_EQ(dictkit::view(d->temp_name), "TEMP_INVOICES");
        EXPECT_EQ(dictkit::view(d->attributes), "['1','1','1','1024','80']");
        EXPECT_EQ(d->existing, 0);
        // A new table is opened for writing at once: it has its temporary twin but is not marked
        // as existing until it is saved.
        EXPECT_EQ(d->rw_attached, 1);
    }
    EXPECT_TRUE(eng->store().read_row("SYSTABLES", "DICT.TEMP_INVOICES").has_value());
    // The request's texts were taken over.
    {
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
        // CREATEDICT sets the handles it took to 0, so that closing the request does not free
        // texts the dictionary now owns.
        EXPECT_EQ(r->name, 0);
        EXPECT_EQ(r->type, 0);
    }
    CLOSENEWTBL(req);
    // A second request for the same name: its temporary twin exists.
    win::HGLOBAL again = request("INVOICES");
    // INVOICES itself has not been saved yet. The name is taken all the same, because
    // DICT.TEMP_INVOICES belongs to the first request.
    EXPECT_EQ(CREATEDICT(again, &out), 0);
    EXPECT_EQ(out, dictkit::kOutExists);
    CLOSENEWTBL(again);

    // The column goes in before the two renames and must still reach DICT.INVOICES when the table
    // is saved.
    eng.row("DICT.TEMP_INVOICES", "NO", column("F", "0", "1"));
    EXPECT_EQ(RENAMEDICT(h, "BILLS"), 0);
    // Back to the first name, which the checks after the save rely on.
    EXPECT_EQ(RENAMEDICT(h, "INVOICES"), 0);
    EXPECT_EQ(SAVEDICT(h, 1 | 2), 0);
    EXPECT_TRUE(eng->store().read_row("DICT.INVOICES", "NO").has_value());
    // The attributes are stored as fields without quotes or brackets, unlike the list text in the
    // handle.
    EXPECT_EQ(eng->store().read_row("SYSTABLEATTRS", "INVOICES"),
              fm({"1", "1", "1", "1024", "80"}));
    // Now existing: no more renaming.
    EXPECT_EQ(RENAMEDICT(h, "OTHER"), dictkit::kOutExists);
    CLOSEDICT(h);
}

// The free attribute text of a new table is the list argument of the
// CREATE_TABLE command: what it holds must stay inside that one argument. A
// list is written again with its items quoted as commands quote values; a
// text that is no list is refused before anything is sent.
TEST_F(NewTable, TheFreeAttributeTextStaysOneArgumentOfTheCommand) {
    struct Case {
        const char* text;
        const char* command_tail;  // the attribute argument and what follows; null: refused
        std::string stored;
    };
    // The first text shows the danger: put between brackets it would read ['A'],'X',['B'], which
    // is three arguments. A bracket closed too early, an open quote or text after the list is
    // refused as well. A doubled quote stays doubled in the command but is stored as one, so
    // 'it''s' is kept as it's. Blanks around items are dropped, and an empty text gives an empty
    // list.
    const Case cases[] = {
        {"'A'],'X',['B'", nullptr, ""},
        {"1]", nullptr, ""},
        {"'open", nullptr, ""},
        {"[A] B", nullptr, ""},
        {"#1", nullptr, ""},
        {"'it''s'", "['it''s'],''", "it's"},
        {"[ 'A' , 'B' ]", "['A','B'],''", std::string("A") + qv::FIELD_MARK + "B"},
        {"SIZE=10, COMPRESS", "[SIZE=10,COMPRESS],''",
         std::string("SIZE=10") + qv::FIELD_MARK + "COMPRESS"},
        {"", "[],''", ""},
    };
    for (const Case& c : cases) {
        win::HGLOBAL req = request("FLATFILE");
        {
            win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
            // The text from request() is freed first, since its only handle is overwritten on the
            // next line.
            win::GlobalFree(r->type);
            r->type = win::new_text_block("FLAT");
            r->attributes = win::new_text_block(c.text);
        }
        eng->clear_log();
        WORD out = 0;
        HDICT h = CREATEDICT(req, &out);
        // Released before the branch, so that refused cases do not leave the request behind.
        CLOSENEWTBL(req);
        if (!c.command_tail) {
            EXPECT_EQ(h, 0) << c.text;
            EXPECT_EQ(out, dictkit::kOutBadArgument) << c.text;
            EXPECT_TRUE(eng->log().empty()) << c.text;
            continue;
        }
        ASSERT_NE(h, 0) << c.text;
        std::string create;
        // Creating a table may send several shell commands, so the one to check is picked by its
        // beginning.
        for (const auto& text : eng.logged("shell"))
            if (text.starts_with("RUN CREATE_TABLE")) create = text;
        // Comparing the end of the command, from the database name on, shows that nothing was
        // added behind the list.
        EXPECT_TRUE(create.ends_with(std::string(",'") + "SYSPROG" + "'," + c.command_tail))
            << c.text << " -> " << create;
        // The table is not saved, so its attributes are under the temporary name.
        EXPECT_EQ(eng->store().read_row("SYSTABLEATTRS", "TEMP_FLATFILE"), c.stored) << c.text;
        // The close also clears away the temporary twin; otherwise the next case would find
        // FLATFILE already taken.
        CLOSEDICT(h);
    }
}

TEST(DictionaryNames, TemporaryNames) {
    EXPECT_EQ(dictkit::temp_name("orders"), "TEMP_ORDERS");
    EXPECT_EQ(dictkit::temp_name("DICT.Orders"), "DICT.TEMP_ORDERS");
    // The prefix goes on the last part, behind the qualifier, and the name is put in upper case.
    EXPECT_EQ(dictkit::temp_name("VOL1.ORDERS"), "VOL1.TEMP_ORDERS");
    win::HGLOBAL name = win::new_text_block("DICT.Orders");
    // The result is a new block that the caller has to free, separately from the name passed in.
    win::HGLOBAL temp = CREATETEMPNAME(name);
    EXPECT_EQ(win::block_text(temp), "DICT.TEMP_ORDERS");
    win::GlobalFree(temp);
    win::GlobalFree(name);
    EXPECT_EQ(CREATETEMPNAME(0), 0);
}

TEST(DictionaryNames, RowCounts) {
    struct Case {
        const char* text;
        bool valid;
        win::DWORD value;
    };
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 123x" gives 123; without a digit the text is invalid. 4294967295 is the largest 32-bit
    // value, one more fails, and the last text is too large even for 64 bits.
    const Case cases[] = {{"  123x", true, 123},    {"", false, 0},
                          {"abc", false, 0},        {"4294967295", true, 4294967295u},
                          {"4294967296", false, 0}, {"99999999999999999999", false, 0}};
    for (const auto& c : cases) {
        win::DWORD v = 0;
        EXPECT_EQ(dictkit::ParseRowCount(c.text, v), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DictionaryNames, Rtp57AttributesLeaveZerosOut) {
    // All other fields are zero, rows and average_row included; these two come out as empty items,
    // so the later ones keep their places.
    dictkit::DictionaryRec d{};
    d.third = 1;
    d.frame = 1024;
    d.threshold = 80;
    EXPECT_EQ(dictkit::rtp57_attributes(d), "['','','1','1024','80']");
}

// Table names, foreign names and the texts of a new-table request go into
// engine commands: a separator byte in one is refused before anything is sent
// or kept.
TEST_F(Dictionary, SeparatorBytesAreRefusedInNames) {
    WORD out = 0;
    eng->clear_log();
    // The escape ends before the R, which is no hex digit: the name is O, R, D, 0xFE, R, S. A
    // letter from A to F in that place would become part of the escape.
    EXPECT_EQ(LOADDICT(db, "ORD\xFERS", 17, &out), 0);
    EXPECT_EQ(out, dictkit::kOutBadArgument);
    EXPECT_TRUE(eng->log().empty());

    HDICT h = LOADDICT(db, "ORDERS", 33, &out);
    ASSERT_NE(h, 0);
    EXPECT_EQ(SETDICTFOREIGNNAME(h, "ORD\xFDRS"), dictkit::kOutBadArgument);
    {
        win::GlobalLocked<dictkit::DictionaryRec> d(h);
        EXPECT_EQ(dictkit::view(d->foreign_name), "");
    }
    // The same call with a plain name succeeds, so the refusal above was due to the byte.
    EXPECT_EQ(SETDICTFOREIGNNAME(h, "ORDERS_NATIVE"), dictkit::kOutDone);
    CLOSEDICT(h);
}

TEST_F(NewTable, SeparatorBytesAreRefusedInTheRequest) {
    using Field = win::HGLOBAL dictkit::tagNEWTBLREC::*;
    // One case for each text field of the request, each with a separator byte in it; the other
    // fields keep the valid values from request().
    const std::pair<Field, const char*> cases[] = {
        {&dictkit::tagNEWTBLREC::name, "INV\xFDOICES"},
        {&dictkit::tagNEWTBLREC::type, "RTP57\xFEX"},
        {&dictkit::tagNEWTBLREC::location, "C:\\DATA\xFDSQLSRV"},
        {&dictkit::tagNEWTBLREC::attributes, "['1'\xFF]"},
        {&dictkit::tagNEWTBLREC::foreign_name, "INV\xFC"},
    };
    for (const auto& [field, text] : cases) {
        win::HGLOBAL req = request("INVOICES");
        {
            win::GlobalLocked<dictkit::tagNEWTBLREC> r(req);
            win::HGLOBAL& h = (*r).*field;
            // Name, type and location already hold a text that must be freed; attributes and
            // foreign_name are still 0.
            if (h) win::GlobalFree(h);
            h = win::new_text_block(text);
        }
        eng->clear_log();
        WORD out = 0;
        EXPECT_EQ(CREATEDICT(req, &out), 0) << text;
        EXPECT_EQ(out, dictkit::kOutBadArgument) << text;
        EXPECT_TRUE(eng->log().empty()) << text;
        CLOSENEWTBL(req);
    }
    // None of the refused requests may have created the temporary dictionary, so the valid one
    // that follows can still use the name.
    EXPECT_FALSE(eng->store().read_row("SYSTABLES", "DICT.TEMP_INVOICES").has_value());

    win::HGLOBAL req = request("invoices");
    WORD out = 0;
    HDICT h = CREATEDICT(req, &out);
    CLOSENEWTBL(req);
    ASSERT_NE(h, 0);
    // Renaming is another way for a name to come in, so it makes the same check, and a refusal
    // keeps the old name.
    EXPECT_EQ(RENAMEDICT(h, "BI\xFELLS"), dictkit::kOutBadArgument);
    {
        win::GlobalLocked<dictkit::DictionaryRec> d(h);
        EXPECT_EQ(dictkit::view(d->table_name), "INVOICES");
    }
    CLOSEDICT(h);
}

}  // namespace
}  // namespace dictkit_test
