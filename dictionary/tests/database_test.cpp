// Database handles: opening on a session, table types, the current database of
// each task, the table list in two calls, the engine shell's delimiters.
#include "database.h"

#include <cstring>
#include <vector>

#include "dictkit_fixture.h"
#include "engine/hlvshell.h"
#include "records.h"
#include "win/global_lock.h"
#include "win/tasks.h"

namespace dictkit_test {
namespace {

// Exercises database handles from LOADDATABASE to CLOSEDATABASE and looks into the record behind
// the handle as well as at the results. Loading makes the handle the current database of the
// calling task and closing clears it again, so the tests close what they load. Table names are
// fetched by asking for a size first and passing a buffer second, and engine state that a test
// changes, such as delimiters or busy, is put back before the close.
class Database : public DictkitTest {};

TEST_F(Database, EmptyNameTakesTheSessionsDatabase) {
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    ASSERT_NE(db, 0);
    {
        // The inner block ends this lock on the record before CLOSEDATABASE gets the handle.
        win::GlobalLocked<dictkit::DatabaseRec> rec(db);
        EXPECT_STREQ(rec->name, "SYSPROG");
        EXPECT_EQ(rec->session_given, 0);
        EXPECT_EQ(rec->type_count, 2);
    }
    EXPECT_EQ(GETCURRENTDATABASE(), db);
    CLOSEDATABASE(db);
    EXPECT_EQ(GETCURRENTDATABASE(), 0);
}

TEST_F(Database, NameIsComparedWithoutCaseAndHeldInUpperCase) {
    HSESSION s = eng.open_session();
    HDB db = LOADDATABASE("sysprog", nullptr, nullptr, &s);
    ASSERT_NE(db, 0);
    {
        win::GlobalLocked<dictkit::DatabaseRec> rec(db);
        EXPECT_STREQ(rec->name, "SYSPROG");
        EXPECT_EQ(rec->session_given, 1);
        EXPECT_EQ(rec->session, s);
    }
    CLOSEDATABASE(db);
    // A given session is detached, not closed.
    EXPECT_NE(eng->session(s), nullptr);
    // The caller still owns the session it passed in, so the test attaches it again and closes it
    // itself.
    HSHELLATTACHSESSION(s);
    HSHELLCLOSESESSION();
}

TEST_F(Database, OtherDatabaseOrNoNameFails) {
    // A null name is an error, unlike the empty name, which takes the session's database.
    EXPECT_EQ(LOADDATABASE(nullptr, "TUVENK", "", nullptr), 0);
    // From here the engine reports PAYROLL as its database, so the login works but the requested
    // SYSPROG no longer matches.
    eng.native("GET_SYSINFO", [](engine::NativeCall& c) { c.results.push_back("PAYROLL"); });
    EXPECT_EQ(LOADDATABASE("SYSPROG", "TUVENK", "", nullptr), 0);
    // The session opened for the call is closed again.
    HSESSION s = 0;
    EXPECT_NE(HSHELLGETSESSION(&s), 0);
}

TEST_F(Database, RefusedLoginLeavesTheStatus) {
    EXPECT_EQ(LOADDATABASE("SYSPROG", "NOBODY", "x", nullptr), 0);
    EXPECT_NE(GETLASTAPIERROR(), 0);
}

TEST_F(Database, BusyEngineSendsNothing) {
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    eng.busy();
    eng->clear_log();
    EXPECT_EQ(GETTBLNAMES(db, nullptr, 0, ","), 0u);
    // Compared as a signed 16-bit value: -2 is the bit pattern 0xFFFE, which would read as 65534
    // unsigned.
    EXPECT_EQ(static_cast<win::SHORT>(GETLASTAPIERROR()), -2);
    EXPECT_TRUE(eng.logged("shell").empty());
    eng.idle();
    CLOSEDATABASE(db);
}

TEST_F(Database, TwentyFiveTypesFillTwenty) {
    // These 23 rows, T10 to T32, join the two types already listed, which makes 25. They must be
    // in place before LOADDATABASE, which fills the type list.
    for (int i = 0; i < 23; ++i) eng.row("SYSTABLETYPES", "T" + std::to_string(10 + i), fm({"x"}));
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    ASSERT_NE(db, 0);
    {
        win::GlobalLocked<dictkit::DatabaseRec> rec(db);
        EXPECT_EQ(rec->type_count, 25);
        win::GlobalLocked<dictkit::tagTBLTYPEREC> types(rec->types);
        const auto* t = &*types;
        int filled = 0;
        // Adds 1 for each entry that has a name. The count in the record stays 25 while the last
        // five entries have a zero name handle, so a reader of the list must check the name and
        // not rely on type_count alone.
        for (int i = 0; i < 25; ++i) filled += t[i].name != 0;
        EXPECT_EQ(filled, 20);
        // The types come in the engine's order: RTP57 first.
        EXPECT_EQ(win::block_text(t[0].name), "RTP57");
        EXPECT_EQ(win::block_text(t[0].description), "Local table");
        EXPECT_EQ(t[0].as_list, 0);
        EXPECT_EQ(t[0].attached_change, 1);
    }
    CLOSEDATABASE(db);
}

TEST_F(Database, ShellDelimitersArePutBack) {
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    // Delimiters the calling program might have chosen; GETTBLNAMES has to leave both as it found
    // them.
    HSHELLSETROWDELIM("|");
    HSHELLSETFIELDDELIM(";");
    EXPECT_GT(GETTBLNAMES(db, nullptr, 0, ","), 0u);
    char row[8], field[8];
    HSHELLGETROWDELIM(row);
    HSHELLGETFIELDDELIM(field);
    EXPECT_STREQ(row, "|");
    EXPECT_STREQ(field, ";");
    char list[128];
    GETTBLNAMES(db, list, sizeof list, ",");  // takes the cached list
    // Neither "|" nor ";" is left in effect for the close and what follows.
    HSHELLSETROWDELIM(qv::kFieldMarkText);
    HSHELLSETFIELDDELIM(qv::kFieldMarkText);
    CLOSEDATABASE(db);
}

TEST_F(Database, TableNamesInTwoCalls) {
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    const win::DWORD size = GETTBLNAMES(db, nullptr, 0, ",");
    // ACCESSIBLE_COLUMNS is taken out, the size is not reduced.
    const std::string full = "ACCESSIBLE_COLUMNS,ORDERS,XACCESSIBLE_COLUMNS";
    // The full list has 18 + 1 + 6 + 1 + 19 = 45 characters, so the size is 46 with the
    // terminating zero.
    EXPECT_EQ(size, full.size() + 1);
    // One byte less than the reported size is refused, although the 26 characters that remain
    // after the removal would fit in these 45 bytes.
    std::vector<char> small(size - 1, 'x');
    EXPECT_EQ(GETTBLNAMES(db, small.data(), size - 1, ","), 0u);
    std::vector<char> buffer(size, 'x');
    // The result is again the reported size, 46, and not the length of the text.
    // XACCESSIBLE_COLUMNS stays because only a whole item matches.
    EXPECT_EQ(GETTBLNAMES(db, buffer.data(), size, ","), size);
    EXPECT_STREQ(buffer.data(), "ORDERS,XACCESSIBLE_COLUMNS");
    EXPECT_EQ(take(WINGETTBLNAMES(db, ",")), "ORDERS,XACCESSIBLE_COLUMNS");
    CLOSEDATABASE(db);
}

TEST_F(Database, ZeroSeparatedTableNames) {
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    const win::DWORD size = GETTBLNAMES(db, nullptr, 0, "");
    // An empty delimiter separates the names by zero bytes and ends the list with a second zero:
    // 45 + 2 = 47.
    EXPECT_EQ(size, std::strlen("ACCESSIBLE_COLUMNS,ORDERS,XACCESSIBLE_COLUMNS") + 2);
    std::vector<char> buffer(size, 'x');
    ASSERT_EQ(GETTBLNAMES(db, buffer.data(), size, ""), size);
    // The length is given because the text holds zero bytes and would otherwise end after ORDERS:
    // 6 + 1 + 19 + 2 = 28.
    const std::string want("ORDERS\0XACCESSIBLE_COLUMNS\0\0", 28);
    EXPECT_EQ(std::string(buffer.data(), want.size()), want);
    CLOSEDATABASE(db);
}

TEST_F(Database, RemoveListItemCases) {
    struct Case {
        std::string list, item;
        char delimiter;
        std::string want;
    };
    // The item may stand in the middle, first, last or alone, and its neighbouring delimiter goes
    // with it; BB is not a match for B. In the zero-separated cases the bytes set free at the end
    // must be zero, so that the list still ends in a double zero.
    const Case cases[] = {
        {"A,B,C", "B", ',', "A,C"},
        {"A,B,C", "A", ',', "B,C"},
        {"A,B,C", "C", ',', "A,B"},
        {"A,BB,C", "B", ',', "A,BB,C"},
        {"B", "B", ',', ""},
        {std::string("A\0B\0\0", 5), "B", '\0', std::string("A\0\0\0\0", 5)},
        {std::string("B\0A\0\0", 5), "B", '\0', std::string("A\0\0\0\0", 5)},
    };
    for (const auto& c : cases) {
        std::string buf = c.list;
        // Two extra zero bytes terminate the comma lists inside the size that is passed on.
        buf.resize(c.list.size() + 2, '\0');
        dictkit::RemoveListItem(buf.data(), static_cast<win::DWORD>(buf.size()), c.item.c_str(),
                                c.delimiter);
        // A delimited list is compared up to its first zero. A zero-separated one has to be
        // compared over the full expected length, or the comparison would stop after the first
        // item.
        if (c.delimiter)
            EXPECT_EQ(std::string(buf.c_str()), c.want) << c.list;
        else
            EXPECT_EQ(buf.substr(0, c.want.size()), c.want);
    }
}

TEST_F(Database, CurrentDatabaseIsKeptPerTask) {
    std::vector<win::HTASK> tasks;
    for (int i = 0; i < 33; ++i) tasks.push_back(win::tasks::create_task("TOOL.EXE"));
    // The values 100 to 132 are mere numbers: the calls under test keep a handle for a task
    // without opening it.
    for (int i = 0; i < 33; ++i)
        win::tasks::run_as(tasks[i], [&] { SETCURRENTDATABASE(static_cast<HDB>(100 + i)); });
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(win::tasks::run_as(tasks[i], [] { return GETCURRENTDATABASE(); }), 100 + i);
    // There is room for 32 tasks. The 33rd is turned away without an error, and reads back 0.
    EXPECT_EQ(win::tasks::run_as(tasks[32], [] { return GETCURRENTDATABASE(); }), 0);
    // Clearing one task's entry frees its place, which the 33rd task can then take.
    win::tasks::run_as(tasks[3], [] { CLEARCURRENTDATABASE(); });
    win::tasks::run_as(tasks[32], [] { SETCURRENTDATABASE(7); });
    EXPECT_EQ(win::tasks::run_as(tasks[32], [] { return GETCURRENTDATABASE(); }), 7);
    // Each task clears its own entry while it still exists, so none stays behind to use up places
    // in later tests.
    for (auto t : tasks) win::tasks::run_as(t, [] { CLEARCURRENTDATABASE(); });
    for (auto t : tasks) win::tasks::end_task(t, 0);
}

TEST_F(Database, PrimaryTableWithoutOneIsNothing) {
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    // No primary table was set, so both forms return 0, just as they do for a null database
    // handle.
    EXPECT_EQ(GETPRIMARYTABLE(db, nullptr, 0), 0u);
    EXPECT_EQ(WINGETPRIMARYTABLE(db), 0);
    EXPECT_EQ(SETPRIMARYTABLE(0, 0), 0);
    EXPECT_EQ(GETPRIMARYTABLE(0, nullptr, 0), 0u);
    CLOSEDATABASE(db);
}

}  // namespace
}  // namespace dictkit_test
