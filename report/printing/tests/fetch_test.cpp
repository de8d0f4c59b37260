// Reading the records table by table along the relations: a customer with
// its notes, and a customer without notes showing none.
#include "report_fixture.h"

extern "C" int TPLPUTRELATION(rpt::DWORD job, rpt::tagRELATIONREC* record);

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
    auto add = [&](const char* name, SHORT kind) {
        std::vector<BYTE> info(1048);
        std::strcpy(reinterpret_cast<char*>(info.data()) + 179, name);
        poke<SHORT>(info.data(), 1040, kind);
        return TPLADDTABLE(job_, info.data());
    };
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
