// Reading the records table by table along the relations: a customer with
// its notes, and a customer without notes showing none.
#include "report_fixture.h"

namespace lyt_test {
namespace {

TEST_F(PrintFixture, TablesFetchedOneByOneFollowTheirRelation) {
    exec(
        "CREATE TABLE CUST (ID INTEGER, NAME VARCHAR(30));"
        "INSERT INTO CUST VALUES (1, 'Adams'), (2, 'Baker'), (3, 'Clark');"
        "CREATE TABLE NOTES (ID INTEGER, NOTE TEXT);"
        "INSERT INTO NOTES VALUES (1, 'first'), (3, 'third'), (1, 'again');");
    DOCLOSEREPORT(job_, 0);
    job_ = TPLNEWREPORT((dir_ / "two.rpt").string().c_str());
    auto add = [&](const char* name, SHORT kind) { return add_table(name, kind); };
    const DWORD cust = add("C:\\DATA\\CUST.DBF", 1);
    const DWORD notes = add("C:\\DATA\\NOTES.TXT", 6);
    ASSERT_NE(cust, 0u);
    ASSERT_NE(notes, 0u);
    table_ = cust;
    const DWORD id1 = field("ID"), name = field("NAME");
    table_ = notes;
    const DWORD id2 = field("ID"), note = field("NOTE");
    tagRELATIONREC rel{};
    defaults(rel.obj, kKindRelation, sizeof rel);
    rel.table1 = cust;
    rel.field1 = id1;
    rel.table2 = notes;
    rel.field2 = id2;
    rel.comparison = 1;
    ASSERT_EQ(TPLPUTRELATION(job_, &rel), 1);
    ASSERT_EQ(+GETJOB(job_)->printer->separateFetch, 1);

    const DWORD detail = section(kRoleDetail);
    box(name, detail, {0, 0, 60, 12});
    box(note, detail, {100, 0, 160, 12});
    std::vector<std::string> rows;
    for (const Item& i : print()) {
        if (i.left == 0)
            rows.push_back(i.text);
        else
            rows.back() += "/" + i.text;
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Adams/first", "Adams/again", "Baker", "Clark/third"}));
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

TEST_F(PrintFixture, RelationsIntoOneTableAreOrderedByKeyPositionHighestFirst) {
    exec(
        "CREATE TABLE CUST (ID INTEGER, NAME VARCHAR(30));"
        "INSERT INTO CUST VALUES (1, 'Adams');"
        "CREATE TABLE PAIRS (A INTEGER, B INTEGER, NOTE TEXT, PRIMARY KEY (A, B));"
        "INSERT INTO PAIRS VALUES (1, 1, 'one');");
    DOCLOSEREPORT(job_, 0);
    job_ = TPLNEWREPORT((dir_ / "pairs.rpt").string().c_str());
    auto add = [&](const char* name, SHORT kind) { return add_table(name, kind); };
    const DWORD cust = add("C:\\DATA\\CUST.DBF", 1);
    const DWORD pairs = add("C:\\DATA\\PAIRS.TXT", 6);
    table_ = cust;
    const DWORD id = field("ID");
    table_ = pairs;
    const DWORD a = field("A"), b = field("B");
    for (DWORD second : {a, b}) {
        tagRELATIONREC rel{};
        defaults(rel.obj, kKindRelation, sizeof rel);
        rel.table1 = cust;
        rel.field1 = id;
        rel.table2 = pairs;
        rel.field2 = second;
        rel.comparison = 1;
        ASSERT_EQ(TPLPUTRELATION(job_, &rel), 1);
    }
    const DWORD detail = section(kRoleDetail);
    box(field("NOTE"), detail, {0, 0, 60, 12});
    const auto items = print(3300, false, true);
    // A table reached twice still ends: one record, one page.
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(page_count(), 1u);
    std::vector<DWORD> order;
    for (tagLISTELEM* e = GETJOB(job_)->relations.get(); e; e = e->next.get())
        order.push_back(DWORD{static_cast<tagRELATIONREC*>(far_resolve(e->record))->field2});
    EXPECT_EQ(order, (std::vector<DWORD>{b, a}));
    end();
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

// Values longer than their field are cut to it by the database, before the
// records are sorted: texts equal as far as the field shows them sort as
// equal, and a megabyte value costs no more than the field's share of it.
TEST_F(PrintFixture, TextsAreCutToTheirFieldBeforeTheyAreSorted) {
    exec(
        "CREATE TABLE BIG (NAME VARCHAR(10), NOTE VARCHAR(8));"
        "INSERT INTO BIG VALUES ('n1', 'samesame' || 'b'), ('n2', 'samesame' || 'a'),"
        "('n3', printf('%.*c', 1000000, 'x'));");
    use_table("C:\\DATA\\BIG.DBF");
    const DWORD detail = section(kRoleDetail);
    const DWORD header = section(kRoleGroup | kRoleHeader);
    group(field("NOTE"), 0, header, kNone);
    group(field("NAME"), 1, kNone, kNone);
    text_block(header, {0, 0, 60, 12}, "group");
    box(field("NOTE"), detail, {0, 0, 60, 12});
    box(field("NAME"), detail, {100, 0, 160, 12});
    std::vector<std::string> seen;
    for (const Item& i : print()) seen.push_back(i.text);
    EXPECT_EQ(seen, (std::vector<std::string>{"group", "samesame", "n1", "samesame", "n2", "group",
                                              "xxxxxxxx", "n3"}));
    win::diag::take_printed_documents();
}

// The report's records are read twice in a run (totals first, then the
// records): a report printed again after its table changed shows the table
// as it is now, and one whose records are too many to keep between its two
// readings prints the same as one whose records are kept.
TEST_F(PrintFixture, AReportPrintedAgainShowsItsTableAsItIsNow) {
    const DWORD header = section(kRoleGroup | kRoleHeader);
    const DWORD detail = section(kRoleDetail);
    const DWORD footer = section(kRoleGroup | kRoleFooter);
    group(field("CUST"), 0, header, footer);
    box(field("CUST"), header, {0, 0, 60, 12});
    box(field("NOTE"), detail, {100, 0, 160, 12});
    box(field("AMOUNT"), detail, {200, 0, 260, 12}, "0.00");
    box(calc("T", "Sum(AMOUNT)"), footer, {400, 0, 460, 12}, "0.00", kKindCalcBox);
    auto texts = [&] {
        std::vector<std::string> seen;
        for (const Item& i : print()) seen.push_back(i.text);
        win::diag::take_printed_documents();
        return seen;
    };
    const std::vector<std::string> before = {"Adams", "a",     "50.00", "b",     "20.00",
                                             "70.00", "Baker", "c",     "70.00", "70.00",
                                             "Clark", "d",     "5.00",  "5.00"};
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(texts(), before);
    const std::size_t limit = dq_set_kept_result_limit(100);
    EXPECT_EQ(texts(), before);
    dq_set_kept_result_limit(limit);
    exec("UPDATE ORDERS SET AMOUNT = 1 WHERE NOTE = 'b'; DELETE FROM ORDERS WHERE CUST = 'Baker'");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Adams", "a", "50.00", "b", "1.00", "51.00",
                                                 "Clark", "d", "5.00", "5.00"}));
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

// A table name that would end its item of the table list early is quoted
// there, and the data engine reads it back whole.
TEST_F(PrintFixture, ATableNameWithACommaOrAQuoteIsQuotedInTheTableList) {
    struct Case {
        const char* table;
        const char* path;
        const char* from;
    };
    const Case cases[] = {
        {"\"A,B\"", "C:\\DATA\\A,B.DBF", " FROM \"C:\\DATA\\A,B.DBF\""},
        {"\"Q\"\"T\"", "C:\\DATA\\Q\"T.DBF", " FROM \"C:\\DATA\\Q\"\"T.DBF\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        exec(("CREATE TABLE " + std::string(c.table) + " (NAME VARCHAR(10)); INSERT INTO " +
              c.table + " VALUES ('one'), ('two');")
                 .c_str());
        use_table(c.path);
        ASSERT_NE(table_, 0u);
        box(field("NAME"), section(kRoleDetail), {0, 0, 60, 12});
        EXPECT_NE(std::string(TPLGETSQLQUERY(job_)).find(c.from), std::string::npos)
            << TPLGETSQLQUERY(job_);
        std::vector<std::string> seen;
        for (const Item& i : print()) seen.push_back(i.text);
        EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
        win::diag::take_printed_documents();
    }
}

}  // namespace
}  // namespace lyt_test
