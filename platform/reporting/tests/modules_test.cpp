// The report writer's modules: far blocks, the data engine's guards on the
// statements it runs, the script store's file form, and server names.
#include "reporting/modules.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "win/timers.h"

namespace {

using namespace rpt;

TEST(FarBlocks, AddressesResolveWithinTheirBlockOnly) {
    const std::size_t live = far_live_blocks();
    const FARPTR a = far_alloc(10);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a & 0xFFFF, 0u);
    auto* bytes = static_cast<unsigned char*>(far_resolve(a));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0);  // zero-filled
    EXPECT_EQ(far_resolve(a + 9), bytes + 9);
    EXPECT_EQ(far_resolve(a + 10), nullptr);
    EXPECT_EQ(far_size(a + 4), 6u);
    const FARPTR big = far_alloc(200000);  // more than one selector
    EXPECT_EQ(static_cast<unsigned char*>(far_resolve(big + 150000)) -
                  static_cast<unsigned char*>(far_resolve(big)),
              150000);
    // Each selector of a long block reaches to the block's end, and no further.
    EXPECT_EQ(far_size(big), 200000u);
    EXPECT_EQ(far_size(big + 0xFFFF), 200000u - 0xFFFF);
    EXPECT_EQ(far_size(big + 150000), 50000u);
    EXPECT_NE(far_resolve(big + 199999), nullptr);
    EXPECT_EQ(far_resolve(big + 200000), nullptr);
    EXPECT_EQ(far_size(big + 200000), 0u);
    EXPECT_EQ(far_resolve(0), nullptr);
    EXPECT_EQ(far_size(0), 0u);
    far_free(a + 1);  // not a block's address: ignored
    EXPECT_NE(far_resolve(a), nullptr);
    far_free(a);
    far_free(big);
    EXPECT_EQ(far_resolve(a), nullptr);
    EXPECT_EQ(far_size(a), 0u);
    EXPECT_EQ(far_resolve(big + 150000), nullptr);
    EXPECT_EQ(far_resolve(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(far_live_blocks(), live);
    const FARPTR t = far_strdup_in("abc", 10);
    EXPECT_EQ(far_text(t), "abc");
    EXPECT_EQ(far_size(t), 10u);
    far_free(t);
}

class MemoryFile : public ScriptFile {
  public:
    void write(const void* b, std::size_t n) override {
        auto* p = static_cast<const unsigned char*>(b);
        data.insert(data.end(), p, p + n);
    }
    bool read(void* out, std::size_t n) override {
        if (n > data.size() - pos) return false;
        std::memcpy(out, data.data() + pos, n);
        pos += n;
        return true;
    }
    std::size_t remaining() const override { return data.size() - pos; }
    std::vector<unsigned char> data;
    std::size_t pos = 0;
};

TEST(ScriptStore, ReadsBackExactlyWhatItWrote) {
    MemoryFile f;
    const FARPTR text = far_strdup("Sum(ORDERS!AMOUNT)");
    const FARPTR code = far_alloc(9);
    static_cast<unsigned char*>(far_resolve(code))[3] = 7;
    VKBWRITESCRIPT(f, text, code);
    f.write("tail", 4);
    FARPTR t2 = 0, c2 = 0;
    ASSERT_EQ(VKBREADSCRIPT(f, &t2, &c2), 1);
    EXPECT_EQ(far_text(t2), "Sum(ORDERS!AMOUNT)");
    ASSERT_EQ(far_size(c2), 9u);
    EXPECT_EQ(std::memcmp(far_resolve(c2), far_resolve(code), 9), 0);
    EXPECT_EQ(f.remaining(), 4u);  // the file goes on right after the script
    for (FARPTR p : {text, code, t2, c2}) far_free(p);
    // Lengths past the end are refused.
    MemoryFile bad;
    const std::uint32_t huge = 1000;
    bad.write(&huge, 4);
    bad.write("ab", 2);
    EXPECT_EQ(VKBREADSCRIPT(bad, &t2, &c2), 0);
    EXPECT_EQ(t2, 0u);
    EXPECT_EQ(c2, 0u);
}

TEST(ScriptStore, CompilesTheBuiltInsAndRefusesTheRest) {
    std::string error;
    EXPECT_EQ(vkb_compile(nullptr, "Now()", &error), 12);
    EXPECT_EQ(vkb_compile(nullptr, "TimeValue(Time$())", &error), 7);
    EXPECT_EQ(vkb_compile(nullptr, "Page()", &error), 4);
    EXPECT_EQ(vkb_compile(nullptr, "\"a\" & \"b\"", &error), 10);
    EXPECT_EQ(vkb_compile(nullptr, "1 + 2 * (3 - 4) > 0 And Not 0 = 1", &error), 11);
    EXPECT_EQ(vkb_compile(nullptr, "Nope(1)", &error), -1);
    EXPECT_EQ(error, "Unknown function: Nope");
    EXPECT_EQ(vkb_compile(nullptr, "(1 + 2", &error), -1);
    EXPECT_EQ(vkb_compile(nullptr, "", &error), -1);
}

TEST(DataEngine, SqlCriteriaGrammar) {
    for (const char* ok :
         {"ORDERS.TOTAL > 100", "A.B = 'x''y' AND (C < 3 OR D IS NULL)", "NAME LIKE 'A%'",
          "\"ORDER NO\" IN (1, 2, 3)", "UPPER(NAME) = 'A'", "X BETWEEN 1 AND 2"})
        EXPECT_TRUE(dq_is_safe_sql_expression(ok)) << ok;
    for (const char* bad : {"", "1; DROP TABLE T", "A = 1 -- c", "A = 1 /* c */", "A = (SELECT 1)",
                            "A) OR (1=1", "A = ?", "A = :x", "A = 'open", "X UNION SELECT 1"})
        EXPECT_FALSE(dq_is_safe_sql_expression(bad)) << bad;
}

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dq_open_database(":memory:"));
        sqlite3_exec(dq_database(),
                     "CREATE TABLE T (A INTEGER, B TEXT); INSERT INTO T VALUES (1,'x'),(2,'y');",
                     nullptr, nullptr, nullptr);
    }
    void TearDown() override { dq_close_database(); }
};

// A job with one table whose connection holds a statement.
struct OneTable {
    tagJOBREC job{};
    tagSTATUSREC status{};
    FARPTR jobp = 0, node = 0, rec = 0, cursor = 0, conn = 0;
    explicit OneTable(const char* statement) {
        jobp = far_alloc(sizeof(tagJOBREC));
        node = far_alloc(sizeof(tagTABLENODE));
        rec = far_alloc(sizeof(tagTABLEREC));
        cursor = far_alloc(sizeof(tagCURSORREC));
        conn = far_alloc(sizeof(tagCONNECTREC));
        auto* j = static_cast<tagJOBREC*>(far_resolve(jobp));
        j->status.v = far_alloc(sizeof(tagSTATUSREC));
        j->tables.v = node;
        auto* n = static_cast<tagTABLENODE*>(far_resolve(node));
        n->record.v = rec;
        n->cursor.v = cursor;
        static_cast<tagCURSORREC*>(far_resolve(cursor))->connection = conn;
        static_cast<tagCONNECTREC*>(far_resolve(conn))->statement.v = far_strdup(statement);
    }
    ~OneTable() {
        auto* j = static_cast<tagJOBREC*>(far_resolve(jobp));
        far_free(j->status.v);
        auto* c = static_cast<tagCONNECTREC*>(far_resolve(conn));
        far_free(c->statement.v);
        for (FARPTR n : fields) {
            auto* o = static_cast<tagOBJNODE*>(far_resolve(n));
            far_free(o->eval->text.v);
            far_free(o->eval.v);
            far_free(o->record.v);
            far_free(n);
        }
        far_free(c->columns);
        for (FARPTR p : {jobp, node, rec, cursor, conn}) far_free(p);
    }
    // Gives the statement's columns fields to fill: a field with `text_bytes`
    // takes the column's text, one with 0 only its number.
    void take_columns(std::initializer_list<std::size_t> text_bytes) {
        auto* c = static_cast<tagCONNECTREC*>(far_resolve(conn));
        c->columns = far_alloc(4 * text_bytes.size());
        c->columnCount = static_cast<SHORT>(text_bytes.size());
        for (std::size_t bytes : text_bytes) {
            FARPTR n = far_alloc(sizeof(tagOBJNODE));
            auto* o = static_cast<tagOBJNODE*>(far_resolve(n));
            o->eval.v = far_alloc(sizeof(tagEVALREC));
            if (bytes) o->eval->text.v = far_alloc(bytes);
            static_cast<FARPTR*>(far_resolve(c->columns))[fields.size()] = n;
            fields.push_back(n);
        }
    }
    // Makes the fields the table's text fields, so that the statement cuts
    // each column to the text its field holds.
    void as_text_fields() {
        for (FARPTR n : fields) {
            auto* o = static_cast<tagOBJNODE*>(far_resolve(n));
            o->record.v = far_alloc(sizeof(tagDBFIELDREC));
            auto* f = reinterpret_cast<tagDBFIELDREC*>(o->record.get());
            f->obj.kind = kKindDbField;
            f->dataType = 1;
        }
    }
    // The statement's records as the fields took them: each column's text,
    // or its number for a field without text.
    std::vector<std::string> records() {
        std::vector<std::string> out;
        while (DQGETNEXTRECORD(get(), nullptr, nullptr, 0, nullptr) == 0) {
            std::string record;
            for (FARPTR n : fields) {
                const tagEVALREC* ev = static_cast<tagOBJNODE*>(far_resolve(n))->eval.get();
                record += ev->text ? std::string(ev->text.get())
                                   : std::to_string(static_cast<double>(ev->value));
                record += '|';
            }
            out.push_back(record);
        }
        return out;
    }
    std::vector<FARPTR> fields;
    tagJOBREC* get() { return static_cast<tagJOBREC*>(far_resolve(jobp)); }
    int rows() {
        int n = 0;
        while (DQGETNEXTRECORD(get(), nullptr, nullptr, 0, nullptr) == 0) ++n;
        return n;
    }
};

TEST_F(Engine, RunsOneReadingStatementWithBoundValues) {
    OneTable ok("SELECT T.A, T.B FROM C:\\DATA\\T.DBF WHERE (T.B = 'y') ORDER BY T.A DESC ");
    EXPECT_EQ(ok.rows(), 1);
    OneTable two("SELECT T.A FROM C:\\DATA\\T.DBF WHERE (T.A = 1); DELETE FROM T");
    EXPECT_EQ(two.rows(), 0);
    OneTable unknown("SELECT X.A FROM C:\\DATA\\X.DBF");
    EXPECT_EQ(unknown.rows(), 0);
    EXPECT_STREQ(unknown.get()->status->text, "Table not found: C:\\DATA\\X.DBF");
    // Nothing was deleted.
    OneTable all("SELECT T.A FROM C:\\DATA\\T.DBF");
    EXPECT_EQ(all.rows(), 2);
}

// A statement run again on an unchanged database gives the same records
// (from those it gave before); any write between the runs, by the engine's
// connection or another one, is seen by the next run.
TEST(DataEngineAgain, RunsAgainSeeEveryChangeBetweenThem) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qv-dq-again-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "t.db").string();
    ASSERT_TRUE(dq_open_database(file));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    auto exec = [](sqlite3* db, const char* sql) {
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    exec(dq_database(), "CREATE TABLE T (A INTEGER, B TEXT); INSERT INTO T VALUES (2,'y'),(1,'x')");
    struct Case {
        sqlite3* db;
        const char* change;
        std::vector<std::string> then;
    };
    const Case cases[] = {
        {nullptr, "", {"1|x|", "2|y|"}},
        {dq_database(), "UPDATE T SET B = 'w' WHERE A = 1", {"1|w|", "2|y|"}},
        {other, "INSERT INTO T VALUES (3, 'z')", {"1|w|", "2|y|", "3|z|"}},
        // A temporary table of the same name stands in front of the table,
        // with no row changed by the connection.
        {dq_database(),
         "CREATE TEMP TABLE T AS SELECT * FROM main.T WHERE A > 1",
         {"2|y|", "3|z|"}},
        {dq_database(), "DROP TABLE temp.T", {"1|w|", "2|y|", "3|z|"}},
    };
    for (const Case& c : cases) {
        if (c.db) exec(c.db, c.change);
        for (int run = 0; run < 2; ++run) {
            OneTable t("SELECT T.A, T.B FROM C:\\DATA\\T.DBF ORDER BY T.A");
            t.take_columns({16, 8});
            EXPECT_EQ(t.records(), c.then) << c.change << ", run " << run;
        }
    }
    // A write while a run is under way: that run is not answered again.
    {
        OneTable t("SELECT T.A, T.B FROM C:\\DATA\\T.DBF ORDER BY T.A");
        t.take_columns({16, 8});
        ASSERT_EQ(DQGETNEXTRECORD(t.get(), nullptr, nullptr, 0, nullptr), 0);
        exec(other, "DELETE FROM T WHERE A = 3");
        while (DQGETNEXTRECORD(t.get(), nullptr, nullptr, 0, nullptr) == 0) {
        }
        EXPECT_EQ(t.records(), (std::vector<std::string>{"1|w|", "2|y|"}));
    }
    sqlite3_close(other);
    dq_close_database();
    std::filesystem::remove_all(dir);
}

TEST_F(Engine, RunsAgainGiveTheSameRecordsWhateverTheirFieldsTake) {
    sqlite3_exec(dq_database(), "INSERT INTO T VALUES (3, NULL), (NULL, 'zz'), (4.5, 'abc')",
                 nullptr, nullptr, nullptr);
    const char* statement = "SELECT T.A, T.B FROM C:\\DATA\\T.DBF ORDER BY T.B, T.A";
    OneTable numbers(statement), texts(statement);
    numbers.take_columns({0, 0});
    texts.take_columns({16, 3});
    const std::vector<std::string> expected = {"3||", "4.5|ab|", "1|x|", "2|y|", "|zz|"};
    // The numbers' run answers the texts' one, but for the texts of numbers
    // it did not read: those records come from the database.
    EXPECT_EQ(
        numbers.records(),
        (std::vector<std::string>{"3.000000|0.000000|", "4.500000|0.000000|", "1.000000|0.000000|",
                                  "2.000000|0.000000|", "0.000000|0.000000|"}));
    EXPECT_EQ(texts.records(), expected);
    EXPECT_EQ(texts.records(), expected);
    EXPECT_EQ(numbers.records()[1], "4.500000|0.000000|");
    // Records beyond the kept bound are read again, the same.
    const std::size_t before = dq_set_kept_result_limit(64);
    EXPECT_EQ(texts.records(), expected);
    EXPECT_EQ(texts.records(), expected);
    dq_set_kept_result_limit(before);
}

// The engine's cut of a column to its field answers what SQLite's substr
// does for every kind of value: texts of one-byte and longer characters,
// broken ones, zero bytes, numbers, blobs (an empty one is NULL) and NULL.
TEST_F(Engine, TheCutToAFieldIsSqlitesSubstring) {
    sqlite3* db = dq_database();
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE V (X); INSERT INTO V VALUES ('') , ('a'), ('abcdef'), "
                           "('\xC3\xA9t\xC3\xA9'), ('\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA"
                           "\x9E'), ('\xF0\x9F\x98\x80x'), (CAST(X'C3' AS TEXT)), "
                           "(CAST(X'80808061C3' AS TEXT)), (CAST(X'61006263' AS TEXT)), "
                           "(CAST(X'00' AS TEXT)), (12), (-3), (1.5), (0.1 + 0.2), (1e300), "
                           "(9223372036854775807), (NULL), (X''), (X'00'), (X'0001'), "
                           "(X'6162636465666768');"
                           "CREATE TABLE N (K); INSERT INTO N VALUES (-1), (0), (1), (2), (3), "
                           "(4), (5), (40), (2147483647), (NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT count(*), sum(NOT (dq_cut(X, K) IS substr(X, 1, K) AND "
                                 "typeof(dq_cut(X, K)) = typeof(substr(X, 1, K)))) FROM V, N",
                                 -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 210);
    EXPECT_EQ(sqlite3_column_int(st, 1), 0);
    sqlite3_finalize(st);
    // Only a statement itself calls it.
    EXPECT_EQ(
        sqlite3_exec(db, "CREATE VIEW W AS SELECT dq_cut(X, 2) FROM V", nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "SELECT * FROM W", nullptr, nullptr, nullptr), SQLITE_OK);
}

// A column the sort order does not name is answered whole by the statement
// and cut by the fetch; one it names is cut by the statement. Either way
// every kind of value comes to its field and to the callback the same, from
// the database and from the kept records.
TEST_F(Engine, AColumnCutByTheFetchIsCutAsTheStatementCutsIt) {
    sqlite3* db = dq_database();
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE U (A INTEGER, B); INSERT INTO U (B) VALUES (''), ('a'), "
                           "('abcdef'), ('\xC3\xA9t\xC3\xA9'), ('\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA"
                           "\x9E'), ('\xF0\x9F\x98\x80x'), (CAST(X'C3' AS TEXT)), "
                           "(CAST(X'80808061C3' AS TEXT)), (CAST(X'61006263' AS TEXT)), "
                           "(CAST(X'00' AS TEXT)), (12), (-3), (1.5), (0.1 + 0.2), (1e300), "
                           "(9223372036854775807), (NULL), (X''), (X'00'), (X'0001'), "
                           "(X'6162636465666768'), ('12345'), ('9.5e1'), ('7up'), ('ab c'), "
                           "('abc\xC3\xA9'); UPDATE U SET A = rowid;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The report's statements run, as SQLite has them.
    static std::vector<std::string> ran;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void*, void* st, void*) {
            const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
            if (sql.find("ORDER BY") != std::string::npos) ran.push_back(sql);
            return 0;
        },
        nullptr);
    static std::string calls;
    const FETCHPROC seen = [](void* record) {
        const auto* rec = static_cast<tagFETCHREC*>(record);
        calls += std::to_string(rec->column->index) + "=" +
                 std::to_string(static_cast<double>(rec->column->value)) + " ";
        return 0;
    };
    // Each record's field texts and numbers, and what the callback had.
    auto records = [&](OneTable& t) {
        std::string out;
        calls.clear();
        while (DQGETNEXTRECORD(t.get(), reinterpret_cast<void*>(seen), nullptr, 0, nullptr) == 0) {
            for (FARPTR n : t.fields) {
                const tagEVALREC* ev = static_cast<tagOBJNODE*>(far_resolve(n))->eval.get();
                out += (ev->text ? std::string(ev->text.get()) : std::string()) + "|" +
                       std::to_string(static_cast<double>(ev->value)) + "|";
            }
            out += "\n";
        }
        return out + calls;
    };
    for (const std::size_t shown : {1, 2, 3, 4, 5, 40}) {
        OneTable by_fetch("SELECT U.A, U.B FROM C:\\DATA\\U.DBF ORDER BY U.A");
        OneTable by_statement("SELECT U.A, U.B FROM C:\\DATA\\U.DBF ORDER BY U.A, U.B");
        for (OneTable* t : {&by_fetch, &by_statement}) {
            t->take_columns({0, shown + 1});
            t->as_text_fields();
        }
        ran.clear();
        const std::string expected = records(by_statement);
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_NE(ran[0].find("dq_cut(U.B, " + std::to_string(shown) + ")"), std::string::npos)
            << ran[0];
        EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 26);
        ran.clear();
        EXPECT_EQ(records(by_fetch), expected) << shown;
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran[0].find("dq_cut(U.B"), std::string::npos) << ran[0];
        // From the kept records, and from the database again.
        EXPECT_EQ(records(by_fetch), expected) << shown;
        const std::size_t before = dq_set_kept_result_limit(0);
        EXPECT_EQ(records(by_fetch), expected) << shown;
        dq_set_kept_result_limit(before);
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    // The fetch cuts only a column named plainly, where nothing in the
    // statement compares, groups or counts the select list's values or
    // sorts by a column's number.
    struct Case {
        const char* statement;
        bool cut_by_fetch;
    };
    for (const Case c :
         {Case{"SELECT U.A, U.B FROM C:\\DATA\\U.DBF", true},
          Case{"SELECT U.A, U.B FROM C:\\DATA\\U.DBF ORDER BY U.A DESC", true},
          Case{"SELECT U.A, U.B FROM C:\\DATA\\U.DBF ORDER BY U.B DESC", false},
          Case{"SELECT U.A, U.B FROM C:\\DATA\\U.DBF ORDER BY 2", false},
          Case{"SELECT DISTINCT U.A, U.B FROM C:\\DATA\\U.DBF", false},
          Case{"SELECT U.A, upper(U.B) FROM C:\\DATA\\U.DBF", false},
          Case{"SELECT U.A, U.B FROM C:\\DATA\\U.DBF WHERE U.A > 2 ORDER BY U.A", true}}) {
        OneTable t(c.statement);
        t.take_columns({0, 4});
        t.as_text_fields();
        static std::string run;
        run.clear();
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void*, void* st, void*) {
                const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
                if (sql.find("U.A") != std::string::npos) run = sql;
                return 0;
            },
            nullptr);
        t.rows();
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        ASSERT_FALSE(run.empty()) << c.statement;
        EXPECT_EQ(run.find(", dq_cut(") == std::string::npos, c.cut_by_fetch) << c.statement << "\n"
                                                                              << run;
    }
}

// Texts go to their fields up to their first zero byte and cut to the
// field, numbers as they are, whether the record comes from the database or
// from the records kept of the same statement; the callback has each column
// in turn with its number.
TEST_F(Engine, KeptRecordsGiveTheirFieldsWhatTheDatabaseGave) {
    sqlite3_exec(dq_database(),
                 "DELETE FROM T; INSERT INTO T VALUES (1, CAST(X'61620063' AS TEXT)), (2, ''), "
                 "(3, NULL), (4, 'abcdefghij'), (5, 12.5), (6, '7up'), (7, X'00'), (8, '9.5e1');",
                 nullptr, nullptr, nullptr);
    OneTable t("SELECT T.A, T.B FROM C:\\DATA\\T.DBF ORDER BY T.A");
    t.take_columns({0, 5});
    static std::string calls;
    auto seen = [](void* record) {
        const auto* rec = static_cast<tagFETCHREC*>(record);
        calls += std::to_string(rec->column->index) + "=" +
                 std::to_string(static_cast<double>(rec->column->value)) + " ";
        return 0;
    };
    const FETCHPROC proc = seen;
    auto records = [&] {
        std::vector<std::string> out;
        calls.clear();
        while (DQGETNEXTRECORD(t.get(), reinterpret_cast<void*>(proc), nullptr, 0, nullptr) == 0) {
            const auto* b = static_cast<tagOBJNODE*>(far_resolve(t.fields[1]))->eval.get();
            out.push_back(std::string(b->text.get()) + "|" +
                          std::to_string(static_cast<double>(b->value)));
        }
        return out;
    };
    const std::vector<std::string> expected = {"ab|0.000000",   "|0.000000",      "|0.000000",
                                               "abcd|0.000000", "12.5|12.500000", "7up|7.000000",
                                               "|0.000000",     "9.5e|95.000000"};
    const std::vector<std::string> first = records();
    const std::string first_calls = calls;
    EXPECT_EQ(first, expected);
    EXPECT_EQ(first_calls.substr(0, 36), "0=1.000000 1=0.000000 0=2.000000 1=0");
    EXPECT_EQ(records(), expected);
    EXPECT_EQ(calls, first_calls);
    const std::size_t before = dq_set_kept_result_limit(0);
    EXPECT_EQ(records(), expected);
    EXPECT_EQ(calls, first_calls);
    dq_set_kept_result_limit(before);
}

// Kept records fill block after block, a record longer than a block takes
// one of its own, and the records of a statement beyond the kept bound are
// read from the database again: whichever way, the same records come.
TEST_F(Engine, KeptRecordsOfEveryLengthComeBackWhole) {
    sqlite3* db = dq_database();
    ASSERT_EQ(sqlite3_exec(db,
                           "DELETE FROM T; WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 "
                           "FROM N WHERE I < 3000) INSERT INTO T SELECT I, printf('%0*d', I % 400, "
                           "I) FROM N; INSERT INTO T VALUES (3001, replace(hex(zeroblob(150000)), "
                           "'00', 'ab')), (3002, NULL), (3003, 'last');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // How many times the report's statement was run.
    static int runs = 0;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void*, void*, void* sql) {
            if (std::strstr(static_cast<const char*>(sql), "ORDER BY")) ++runs;
            return 0;
        },
        nullptr);
    const std::size_t kept_limit = dq_set_kept_result_limit(0);
    dq_set_kept_result_limit(kept_limit);
    OneTable t("SELECT T.A, T.B FROM C:\\DATA\\T.DBF ORDER BY T.A");
    t.take_columns({0, 400000});
    const std::vector<std::string> first = t.records();
    ASSERT_EQ(first.size(), 3003u);
    for (int i = 1; i <= 3000; ++i) {
        std::string text = std::to_string(i);
        if (text.size() < static_cast<std::size_t>(i % 400))
            text.insert(0, i % 400 - text.size(), '0');
        ASSERT_EQ(first[i - 1], std::to_string(i) + ".000000|" + text + "|");
    }
    std::string long_text;
    for (int k = 0; k < 150000; ++k) long_text += "ab";
    EXPECT_EQ(first[3000], "3001.000000|" + long_text + "|");
    EXPECT_EQ(first[3001], "3002.000000||");
    EXPECT_EQ(first[3002], "3003.000000|last|");
    struct Case {
        std::size_t limit;
        int runs;
    };
    for (const Case c : {Case{kept_limit, 0}, Case{400000, 1}, Case{0, 1}}) {
        dq_set_kept_result_limit(c.limit);
        EXPECT_EQ(t.records(), first) << c.limit;  // kept when it may be
        runs = 0;
        EXPECT_EQ(t.records(), first) << c.limit;
        EXPECT_EQ(runs, c.runs) << c.limit;
    }
    dq_set_kept_result_limit(kept_limit);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

// A connection that no longer holds a statement gives no record, even in
// the middle of a fetch; given its statement back, the fetch goes on.
TEST_F(Engine, AFetchTakesNoRecordWhileItsConnectionHoldsNoStatement) {
    OneTable t("SELECT T.A FROM C:\\DATA\\T.DBF ORDER BY T.A");
    t.take_columns({0});
    auto* conn = static_cast<tagCONNECTREC*>(far_resolve(t.conn));
    const auto value = [&] {
        return static_cast<double>(static_cast<tagOBJNODE*>(far_resolve(t.fields[0]))->eval->value);
    };
    ASSERT_EQ(DQGETNEXTRECORD(t.get(), nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(value(), 1);
    const FARPTR statement = conn->statement.v;
    conn->statement.v = 0;
    EXPECT_EQ(DQGETNEXTRECORD(t.get(), nullptr, nullptr, 0, nullptr), -1);
    conn->statement.v = statement;
    ASSERT_EQ(DQGETNEXTRECORD(t.get(), nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(value(), 2);
    EXPECT_EQ(DQGETNEXTRECORD(t.get(), nullptr, nullptr, 0, nullptr), 1);
}

// A statement whose functions may answer otherwise when run again is run
// again.
TEST_F(Engine, StatementsThatMayNotRepeatAreRunAgain) {
    sqlite3_exec(dq_database(),
                 "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 40)"
                 " INSERT INTO T SELECT I, 'n' FROM N",
                 nullptr, nullptr, nullptr);
    OneTable t("SELECT random() FROM C:\\DATA\\T.DBF");
    t.take_columns({24});
    const std::vector<std::string> first = t.records();
    EXPECT_EQ(first.size(), 42u);
    EXPECT_NE(t.records(), first);
}

// The fields of a statement's columns are found once for a fetch and kept
// while they stay as they were: a field changed between two records, in any
// way, takes the records that follow, whether they come from the database
// or from the records kept of the statement, and the field it replaced
// keeps what it had.
TEST_F(Engine, FieldsChangedDuringAFetchTakeTheRecordsThatFollow) {
    sqlite3_exec(dq_database(), "INSERT INTO T VALUES (3, 'zzzzzz')", nullptr, nullptr, nullptr);
    const char* statement = "SELECT T.A, T.B FROM C:\\DATA\\T.DBF ORDER BY T.A";
    struct Spare {
        FARPTR node = far_alloc(sizeof(tagOBJNODE));
        FARPTR eval = far_alloc(sizeof(tagEVALREC));
        FARPTR text = far_alloc(8);
        FARPTR list = far_alloc(8);
        FARPTR conn = far_alloc(sizeof(tagCONNECTREC));
        Spare() {
            static_cast<tagOBJNODE*>(far_resolve(node))->eval.v = far_alloc(sizeof(tagEVALREC));
            static_cast<tagOBJNODE*>(far_resolve(node))->eval->text.v = far_alloc(8);
            static_cast<tagEVALREC*>(far_resolve(eval))->text.v = far_alloc(8);
        }
        ~Spare() {
            for (FARPTR n : {node, eval}) {
                auto* ev = n == node ? static_cast<tagOBJNODE*>(far_resolve(n))->eval.get()
                                     : static_cast<tagEVALREC*>(far_resolve(n));
                if (ev) far_free(ev->text.v);
            }
            if (auto* o = static_cast<tagOBJNODE*>(far_resolve(node))) far_free(o->eval.v);
            for (FARPTR p : {node, eval, text, list, conn}) far_free(p);
        }
    };
    using Change = void (*)(OneTable&, Spare&);
    struct Case {
        const char* what;
        Change change;
    };
    static auto conn_of = [](OneTable& t) {
        return static_cast<tagCONNECTREC*>(
            far_resolve(static_cast<tagCURSORREC*>(far_resolve(t.cursor))->connection));
    };
    static auto ev_of = [](FARPTR node) {
        return static_cast<tagOBJNODE*>(far_resolve(node))->eval.get();
    };
    const Case cases[] = {
        {"nothing", [](OneTable&, Spare&) {}},
        {"the list names another node",
         [](OneTable& t, Spare& s) {
             static_cast<FARPTR*>(far_resolve(conn_of(t)->columns))[1] = s.node;
         }},
        {"another list",
         [](OneTable& t, Spare& s) {
             auto* list = static_cast<FARPTR*>(far_resolve(s.list));
             list[0] = t.fields[0];
             list[1] = s.node;
             conn_of(t)->columns = s.list;
         }},
        {"another evaluation block",
         [](OneTable& t, Spare& s) {
             static_cast<tagOBJNODE*>(far_resolve(t.fields[1]))->eval.v = s.eval;
         }},
        {"another text buffer", [](OneTable& t, Spare& s) { ev_of(t.fields[1])->text.v = s.text; }},
        {"a text buffer grown",
         [](OneTable& t, Spare&) {
             tagEVALREC* ev = ev_of(t.fields[1]);
             ev->text.v = far_realloc(ev->text.v, 16);
         }},
        {"another connection",
         [](OneTable& t, Spare& s) {
             auto* c = static_cast<tagCONNECTREC*>(far_resolve(s.conn));
             std::memcpy(c, conn_of(t), sizeof *c);
             auto* list = static_cast<FARPTR*>(far_resolve(s.list));
             list[0] = t.fields[0];
             list[1] = s.node;
             c->columns = s.list;
             static_cast<tagCURSORREC*>(far_resolve(t.cursor))->connection = s.conn;
         }},
    };
    for (const Case& c : cases) {
        for (const bool kept : {false, true}) {
            OneTable t(statement);
            t.take_columns({0, 4});
            if (kept)
                t.records();
            else
                dq_set_kept_result_limit(dq_set_kept_result_limit(0));
            Spare spare;
            // What the change may replace, put back afterwards for the table
            // to free its own.
            tagCONNECTREC* conn = conn_of(t);
            const FARPTR list = conn->columns;
            FARPTR& slot = static_cast<FARPTR*>(far_resolve(list))[1];
            auto* node = static_cast<tagOBJNODE*>(far_resolve(t.fields[1]));
            const FARPTR eval = node->eval.v;
            tagEVALREC* ev = node->eval.get();
            const FARPTR text = ev->text.v;
            // The second column's text as the field the list names now took it.
            std::vector<std::string> texts;
            while (DQGETNEXTRECORD(t.get(), nullptr, nullptr, 0, nullptr) == 0) {
                const auto* now = static_cast<const FARPTR*>(far_resolve(conn_of(t)->columns));
                texts.push_back(ev_of(now[1])->text.get());
                if (texts.size() == 1) c.change(t, spare);
            }
            // A field changed takes the whole text: its buffer holds it.
            const char* last = c.change == cases[0].change ? "zzz" : "zzzzzz";
            EXPECT_EQ(texts, (std::vector<std::string>{"x", "y", last}))
                << c.what << (kept ? ", kept" : "");
            const bool grown = ev->text.v != text && ev->text.v != spare.text;
            if (c.change != cases[0].change && !grown) {
                EXPECT_STREQ(static_cast<const char*>(far_resolve(text)), "x") << c.what;
            }
            static_cast<tagCURSORREC*>(far_resolve(t.cursor))->connection = t.conn;
            conn->columns = list;
            slot = t.fields[1];
            node->eval.v = eval;
            if (!grown) ev->text.v = text;
        }
    }
}

TEST(Kt, ServerNamesAreTheTextAfterTheTab) {
    char parsed[64];
    EXPECT_EQ(PARSENOTESNAME("SERVER\tCUSTOMERS", nullptr, parsed, nullptr, nullptr), 1);
    EXPECT_STREQ(parsed, "CUSTOMERS");
    PARSENOTESNAME(std::string(100, 'x').c_str(), nullptr, parsed, nullptr, nullptr);
    EXPECT_EQ(std::strlen(parsed), 63u);
}

}  // namespace

namespace {

TEST(Kt, OnlyTheOwnerReleasesALock) {
    using namespace rpt;
    kt_set_user("ANNA");
    ASSERT_EQ(kt_lock_report("SALES"), 1);
    kt_set_user("BERT");
    EXPECT_EQ(kt_lock_report("SALES"), 0);
    EXPECT_EQ(KTUNLOCKREPORT("SALES"), 0);
    EXPECT_TRUE(kt_report_locked("SALES"));
    kt_set_user("ANNA");
    EXPECT_EQ(KTUNLOCKREPORT("SALES"), 1);
    EXPECT_FALSE(kt_report_locked("SALES"));
    EXPECT_EQ(KTUNLOCKQUERY("NOT LOCKED.KTQ"), 1);
    EXPECT_EQ(KTUNLOCKQUERY(""), 0);
    kt_set_user(nullptr);
}

}  // namespace

namespace {

TEST(ScriptStore, NowIsTheDesktopsDate) {
    using namespace rpt;
    win::clock::use_virtual(0);
    win::clock::set_virtual_date({1995, 10, 28, 18, 0, 0, 6});
    auto run = [](const char* script) {
        const std::size_t n = std::strlen(script);
        const FARPTR code = far_alloc(6 + n);
        auto* b = static_cast<unsigned char*>(far_resolve(code));
        poke<WORD>(b, 4, static_cast<WORD>(n));
        std::memcpy(b + 6, script, n);
        tagOBJNODE node{};
        node.eval.v = far_alloc(sizeof(tagEVALREC));
        EXPECT_EQ(VKBRUNSCRIPT(nullptr, code, &node), 1);
        const double v = node.eval->value;
        far_free(node.eval.v);
        far_free(code);
        return v;
    };
    // 28 October 1995 is day 35000; six in the evening is three quarters.
    EXPECT_EQ(run("Now()"), 35000.75);
    EXPECT_EQ(run("Year(Now())"), 1995);
    EXPECT_EQ(run("TimeValue(Time$())"), 0.75);
    win::clock::use_real();
}

}  // namespace

namespace {

// Formulas nested past a limit are refused with a message when compiled and
// fail when run, instead of taking the whole stack.
TEST(ScriptStore, DeeplyNestedFormulasAreRefused) {
    using namespace rpt;
    auto nested = [](const std::string& open, const std::string& close, int levels) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += open;
        s += "1";
        for (int i = 0; i < levels; ++i) s += close;
        return s;
    };
    auto run = [](const std::string& script) {
        const FARPTR code = far_alloc(6 + script.size());
        auto* b = static_cast<unsigned char*>(far_resolve(code));
        poke<WORD>(b, 4, static_cast<WORD>(script.size()));
        std::memcpy(b + 6, script.data(), script.size());
        tagOBJNODE node{};
        node.eval.v = far_alloc(sizeof(tagEVALREC));
        const int ok = VKBRUNSCRIPT(nullptr, code, &node);
        far_free(node.eval.v);
        far_free(code);
        return ok;
    };
    struct Case {
        std::string open, close;
    };
    const Case cases[] = {{"(", ")"}, {"Abs(", ")"}, {"Not ", ""}, {"-", ""}, {"- (", ")"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        std::string error;
        EXPECT_GE(vkb_compile(nullptr, nested(c.open, c.close, 50), &error), 0) << error;
        EXPECT_EQ(run(nested(c.open, c.close, 50)), 1);
        const std::string deep = nested(c.open, c.close, 20000);
        EXPECT_EQ(vkb_compile(nullptr, deep, &error), -1);
        EXPECT_EQ(error, "The formula is nested too deeply.");
        EXPECT_EQ(run(deep.substr(0, 0xFFFF)), 0);
    }
}

}  // namespace
