// A report built through the exports: its SQL statement, a run of it on the
// data engine, and its Report Template file written, read back and written
// again.
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "internal.h"

namespace tpl_test {
namespace {

// Reads a whole file in binary mode, so that no byte is translated or skipped. A file that cannot
// be opened gives an empty vector, which would make two missing files look equal; callers
// therefore assert that the write succeeded first.
std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds ids, not pointers. They are good for the job that build_example made and lose their
// meaning when that job is closed.
struct Example {
    DWORD job, cust, orders, name, amount, id_field, custid_field, relation, sort;
};

// The worked example: NAME of CUST and AMOUNT of ORDERS fetched, CUST.ID
// joined to ORDERS.CUSTID, SQL criteria, NAME sorted descending.
Example build_example(ReportFixture& f) {
    Example e{};
    e.job = f.new_report();
    e.cust = add_table(e.job, "C:\\DATA\\CUST.DBF", 1);
    e.orders = add_table(e.job, "C:\\DATA\\ORDERS.DBF", 1);
    EXPECT_NE(e.cust, 0u);
    EXPECT_NE(e.orders, 0u);
    // Only NAME and AMOUNT stay fetched; the join names ID and CUSTID.
    TPLDELETEOBJECT(e.job, field_id(e.job, e.cust, "ID"));
    TPLDELETEOBJECT(e.job, field_id(e.job, e.orders, "CUSTID"));
    TPLDELETEOBJECT(e.job, field_id(e.job, e.orders, "TOTAL"));
    e.name = field_id(e.job, e.cust, "NAME");
    e.amount = field_id(e.job, e.orders, "AMOUNT");
    // These two calculated fields stand in for the columns deleted above, so the relation has an
    // id for each end. Their script value 0 is not used in the join; the statement takes their
    // names and writes CUST.ID = ORDERS.CUSTID.
    e.id_field = put_calc(e.job, "ID", "0");
    e.custid_field = put_calc(e.job, "CUSTID", "0");
    e.relation = put_relation(e.job, e.cust, e.id_field, e.orders, e.custid_field);
    // Kind 1 is SQL text, which names columns with a dot. TOTAL can be tested here even though it
    // is no longer fetched.
    EXPECT_EQ(put_criteria(e.job, 1, "ORDERS.TOTAL > 100"), 1);
    // The key stands at position 0, and the last argument 0 makes it descending; ascending keys
    // pass 1.
    e.sort = put_sort_key(e.job, e.name, 0, 0);
    return e;
}

// The blank after DESC belongs to the statement. An ascending key adds neither the word nor the
// blank, as the statements further down show.
constexpr const char* kExampleSql =
    "SELECT CUST.NAME, ORDERS.AMOUNT FROM C:\\DATA\\CUST.DBF, C:\\DATA\\ORDERS.DBF WHERE "
    "(CUST.ID = ORDERS.CUSTID) AND (ORDERS.TOTAL > 100) ORDER BY CUST.NAME DESC ";

struct Rows {
    std::vector<std::string> texts;
};

TEST_F(ReportFixture, StatementOfTheWorkedExampleAndItsRun) {
    const Example e = build_example(*this);
    ASSERT_NE(TPLGETSQLQUERY(e.job), nullptr);
    EXPECT_STREQ(TPLGETSQLQUERY(e.job), kExampleSql);
    tagJOBREC* job = GETJOB(e.job);
    EXPECT_EQ(+job->printer->separateFetch, 0);
    // Columns count from 1 in the order of the SELECT list. A fetch uses this number to bring each
    // value to its field.
    EXPECT_EQ(+TPLGETOBJECT(e.job, e.name)->node->eval->column, 1);
    EXPECT_EQ(+TPLGETOBJECT(e.job, e.amount)->node->eval->column, 2);

    // The data engine runs it: Baker 70 (300), Clark 5 (101), Adams 50 (150).
    std::vector<std::string> rows;
    // The evaluation records are looked up once, before the loop, because each fetch writes the
    // new values into the same records.
    tagEVALREC* name_eval = TPLGETOBJECT(e.job, e.name)->node->eval.get();
    tagEVALREC* amount_eval = TPLGETOBJECT(e.job, e.amount)->node->eval.get();
    while (rpt::DQGETNEXTRECORD(job, nullptr, nullptr, 0, nullptr) == 0)
        rows.push_back(std::string(rpt::far_text(name_eval->text.v)) + " " +
                       std::to_string(static_cast<int>(amount_eval->value)));
    EXPECT_EQ(rows, (std::vector<std::string>{"Clark 5", "Baker 70", "Adams 50"}));
    // A call without a job fails, and the statement of the open job is not affected.
    EXPECT_EQ(TPLPUTSQLQUERY(0, 0), 0);
    EXPECT_STREQ(TPLGETSQLQUERY(e.job), kExampleSql);
}

// One job is taken through several states, and the statement is compared after each change. Each
// step relies on the one before having been undone, which is why the criteria are cleared and the
// group's sort key is deleted along the way.
TEST_F(ReportFixture, StatementEdgeCases) {
    const DWORD job = new_report();
    EXPECT_EQ(TPLGETSQLQUERY(job), nullptr);  // no tables
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    EXPECT_STREQ(TPLGETSQLQUERY(job), "SELECT CUST.ID, CUST.NAME FROM C:\\DATA\\CUST.DBF");
    // Criteria without relations.
    ASSERT_EQ(put_criteria(job, 1, "CUST.ID >= 2"), 1);
    EXPECT_STREQ(TPLGETSQLQUERY(job),
                 "SELECT CUST.ID, CUST.NAME FROM C:\\DATA\\CUST.DBF WHERE (CUST.ID >= 2)");
    // An empty text removes the stored criteria, so the statements below have no WHERE part.
    ASSERT_EQ(put_criteria(job, 1, ""), 1);
    // A group whose field has no sort key gets one, last and ascending;
    // putting it again adds none.
    tagGROUPREC g{};
    defaults(g.obj, rpt::kKindGroup, sizeof g);
    g.fieldId = field_id(job, cust, "ID");
    // The group has no header and no footer section.
    g.headerId = g.footerId = 0xFFFFFFFFu;
    ASSERT_EQ(TPLPUTOBJECT(job, &g.obj), 1);
    EXPECT_EQ(objects(job, rpt::kKindSortKey).size(), 1u);
    EXPECT_STREQ(TPLGETSQLQUERY(job),
                 "SELECT CUST.ID, CUST.NAME FROM C:\\DATA\\CUST.DBF ORDER BY CUST.ID");
    // The first put wrote the id into g, so this one replaces the group instead of adding a second
    // one.
    ASSERT_EQ(TPLPUTOBJECT(job, &g.obj), 1);
    EXPECT_EQ(objects(job, rpt::kKindSortKey).size(), 1u);
    // Sort keys at positions 0 and 2 but none at 1: only the first is written.
    TPLDELETEOBJECT(job, objects(job, rpt::kKindSortKey)[0]->id);
    put_sort_key(job, field_id(job, cust, "NAME"), 0, 1);
    put_sort_key(job, field_id(job, cust, "ID"), 2, 0);
    // The keys are looked up by position starting at 0, and the search stops at the first gap. The
    // key on ID at position 2 is not reached.
    EXPECT_STREQ(TPLGETSQLQUERY(job),
                 "SELECT CUST.ID, CUST.NAME FROM C:\\DATA\\CUST.DBF ORDER BY CUST.NAME");
}

// A column name with a blank or a quote is put in double quotes, and a quote inside it is doubled:
// Q"T is written as "Q""T". The same form must appear in the SELECT list and in ORDER BY, or the
// data engine would not find the column.
TEST_F(ReportFixture, NamesThatAreNotPlainAreQuotedEverywhere) {
    exec("CREATE TABLE ITEMS (\"ORDER NO\" INTEGER, \"Q\"\"T\" INTEGER);");
    const DWORD job = new_report();
    const DWORD items = add_table(job, "C:\\DATA\\ITEMS.DBF", 1);
    put_sort_key(job, field_id(job, items, "ORDER NO"), 0, 1);
    EXPECT_STREQ(TPLGETSQLQUERY(job),
                 "SELECT ITEMS.\"ORDER NO\", ITEMS.\"Q\"\"T\" FROM C:\\DATA\\ITEMS.DBF ORDER BY "
                 "ITEMS.\"ORDER NO\"");
    tagJOBREC* j = GETJOB(job);
    int rows = 0;
    while (rpt::DQGETNEXTRECORD(j, nullptr, nullptr, 0, nullptr) == 0) ++rows;
    EXPECT_EQ(rows, 0);
    // A statement that fails would end the loop with 0 rows as well, so only the empty status text
    // shows that the data engine accepted the quoted names.
    EXPECT_EQ(std::string(j->status->text), "");
}

// Criteria are placed between parentheses in the WHERE part, so a text must not reach beyond them.
// For instance, ID = 1) OR (1=1 would give WHERE (ID = 1) OR (1=1), which selects all rows. The
// other texts start a second statement, a comment or a subquery, or contain a parameter mark.
TEST_F(ReportFixture, CriteriaThatWouldChangeTheStatementAreRefused) {
    const DWORD job = new_report();
    add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const char* const hostile[] = {"1=1; DROP TABLE CUST", "ID = 1 -- x",    "ID = (SELECT 1)",
                                   "ID = 1) OR (1=1",      "ID = 1 /* x */", "ID = ?"};
    for (const char* text : hostile) {
        EXPECT_EQ(put_criteria(job, 1, text), 0) << text;
        EXPECT_STREQ(TPLGETSQLQUERY(job), "SELECT CUST.ID, CUST.NAME FROM C:\\DATA\\CUST.DBF")
            << text;
    }
    // A literal with a quote stays a literal: it is bound, not spliced.
    ASSERT_EQ(put_criteria(job, 1, "CUST.NAME = 'O''Brien'"), 1);
    tagJOBREC* j = GETJOB(job);
    // No customer has this name, so the first fetch already finds nothing.
    EXPECT_NE(rpt::DQGETNEXTRECORD(j, nullptr, nullptr, 0, nullptr), 0);
    // A test of SQL criteria leaves the job's criteria and statement as they were.
    const std::string before = TPLGETSQLQUERY(job);
    EXPECT_EQ(BASTESTFILTERSCRIPT(job, "CUST.ID = 2", 1), 1);
    EXPECT_EQ(TPLGETSQLQUERY(job), before);
    EXPECT_EQ(BASTESTFILTERSCRIPT(job, "x; DELETE FROM CUST", 1), 0);
    EXPECT_EQ(TPLGETSQLQUERY(job), before);
}

// Adds objects of many kinds to the worked example, so that a written report has to carry each
// layout. The function returns void because the ASSERT macros require it. A failed assertion
// leaves this function only, and the calling test goes on.
void add_report_objects(ReportFixture& f, const Example& e, DWORD detail) {
    put_box(e.job, e.name, rpt::kKindDbBox, detail);
    put_box(e.job, e.amount, rpt::kKindDbBox, detail);
    tagTEXTBLOCKREC t{};
    defaults(t.obj, rpt::kKindTextBlock, sizeof t);
    t.obj.section = detail;
    // The text is allocated for the put alone and freed right after it, so the library has to keep
    // a copy of its own.
    t.text.v = rpt::far_strdup("Orders over 100");
    ASSERT_EQ(TPLPUTOBJECT(e.job, &t.obj), 1);
    rpt::far_free(t.text.v);
    // A text block without any text keeps a null pointer. The round trip later expects null again,
    // not an empty string.
    tagTEXTBLOCKREC empty{};
    defaults(empty.obj, rpt::kKindTextBlock, sizeof empty);
    ASSERT_EQ(TPLPUTOBJECT(e.job, &empty.obj), 1);
    // An embedded file and a picture.
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the put uses its path. The blank after \x02 is needed: without it the b
        // would be read as another hexadecimal digit.
        std::ofstream(f.path("logo.bin"), std::ios::binary) << "embedded\x01\x02 bytes";
        // The record is a raw buffer because the path lies at an offset behind the common object
        // part. The path is copied without a length check and must fit into what remains of the
        // 300 bytes.
        std::vector<BYTE> emb(300);
        auto* r = reinterpret_cast<tagTPLOBJREC*>(emb.data());
        defaults(*r, rpt::kKindEmbedded, emb.size());
        std::strcpy(reinterpret_cast<char*>(emb.data()) + rpt::kEmbeddedPathOffset,
                    f.path("logo.bin").c_str());
        ASSERT_EQ(TPLPUTOBJECT(e.job, r), 1);
        std::vector<BYTE> pic(220);
        auto* p = reinterpret_cast<tagTPLOBJREC*>(pic.data());
        defaults(*p, rpt::kKindPicture, pic.size());
        std::strcpy(reinterpret_cast<char*>(pic.data()) + rpt::kPictureNameOffset,
                    "C:\\PICS\\LOGO.BMP");
        ASSERT_EQ(TPLPUTOBJECT(e.job, p), 1);
    }
    // A cross-tab of 2 x 2 cells showing AMOUNT.
    {
        // The cells form one block, with a complete box record every kCellSize bytes. Each has its
        // own object header and shows the AMOUNT field.
        std::vector<BYTE> cells(4 * rpt::kCellSize);
        for (int i = 0; i < 4; ++i) {
            auto* c = reinterpret_cast<rpt::tagBOXREC*>(cells.data() + i * rpt::kCellSize);
            defaults(c->obj, rpt::kKindDbBox, rpt::kCellSize);
            c->fieldId = e.amount;
        }
        tagCROSSTABREC x{};
        defaults(x.obj, rpt::kKindCrossTab, sizeof x);
        x.rows = 2;
        x.cols = 2;
        x.cells.v = rpt::far_alloc(cells.size());
        std::memcpy(rpt::far_resolve(x.cells.v), cells.data(), cells.size());
        ASSERT_EQ(TPLPUTOBJECT(e.job, &x.obj), 1);
        // As with the text above, the put has copied the cells and the caller frees its own block.
        rpt::far_free(x.cells.v);
    }
    // A group on NAME with a header and footer, and a summary field.
    tagGROUPREC g{};
    defaults(g.obj, rpt::kKindGroup, sizeof g);
    g.fieldId = e.name;
    g.level = 0;
    // The sections are put before the group, because the group's record stores their ids.
    g.headerId = put_section(e.job, rpt::kRoleGroup | rpt::kRoleHeader, 0);
    g.footerId = put_section(e.job, rpt::kRoleGroup | rpt::kRoleFooter, 0);
    ASSERT_EQ(TPLPUTOBJECT(e.job, &g.obj), 1);
    EXPECT_NE(put_calc(e.job, "TOTALAMOUNT", "Sum(ORDERS!AMOUNT)", 0, rpt::kKindSummary), 0u);
    // This is kind 0, a script, and is kept beside the SQL criteria of kind 1 from build_example.
    // The round trip has to bring back both texts.
    EXPECT_EQ(put_criteria(e.job, 0, "AMOUNT > 10"), 1);
    tagINFOREC info{};
    info.leftMargin = 1.0f;
    info.columns = 2;
    TPLPUTINFO(e.job, &info);
}

// Writes a full report, closes it, opens it again and compares what came back, then checks that
// further writing gives a stable file. The objects are counted before the job is closed, as
// nothing can be asked of it afterwards.
TEST_F(ReportFixture, ReportTemplateRoundTripGivesTheSameBytes) {
    const Example e = build_example(*this);
    const DWORD detail = put_section(e.job, rpt::kRoleDetail);
    put_section(e.job, rpt::kRoleReport | rpt::kRoleHeader);
    put_section(e.job, rpt::kRolePage | rpt::kRoleFooter);
    add_report_objects(*this, e, detail);
    const std::string first = path("first.rpt"), second = path("second.rpt");
    ASSERT_EQ(TPLWRITEREPORT(e.job, first.c_str()), 1);
    const auto kinds_before = objects(e.job, 0xFFFFFFFFu).size();
    ASSERT_EQ(DOCLOSEREPORT(e.job, 0), 1);
    forget(e.job);
    // The designer's file that was embedded is not the library's to delete.
    EXPECT_TRUE(std::filesystem::exists(path("logo.bin")));

    const DWORD job = keep(DOOPENREPORT(first.c_str(), 0, 0, nullptr, nullptr, 0));
    ASSERT_NE(job, 0u);
    // Everything came back.
    EXPECT_EQ(objects(job, 0xFFFFFFFFu).size(), kinds_before);
    EXPECT_EQ(TPLTABLECOUNT(job), 2);
    static int relations, sections;
    relations = sections = 0;
    TPLENUMRELATIONS(
        job, [](tagRELATIONREC*, DWORD) { ++relations; }, 0);
    EXPECT_EQ(relations, 1);
    TPLENUMSECTIONS(
        job, [](tagTPLSECREC*, DWORD) { ++sections; }, 0);
    // Detail, report header and page footer from this test, plus the header and footer of the
    // group.
    EXPECT_EQ(sections, 5);
    tagCRITERIAREC c{};
    c.kind = 1;
    ASSERT_EQ(TPLGETCRITERIA(job, &c), 1);
    EXPECT_EQ(rpt::far_text(c.text.v), "ORDERS.TOTAL > 100");
    c.kind = 0;
    ASSERT_EQ(TPLGETCRITERIA(job, &c), 1);
    EXPECT_EQ(rpt::far_text(c.text.v), "AMOUNT > 10");
    tagINFOREC info{};
    TPLGETINFO(job, &info);
    EXPECT_EQ(info.columns, 2);
    // The boxes show the fields they showed, and the text block has its text.
    for (tagTPLOBJREC* r : objects(job, rpt::kKindDbBox)) {
        tagTPLOBJREC* shown = TPLGETOBJECT(job, reinterpret_cast<rpt::tagBOXREC*>(r)->fieldId);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(+shown->kind, rpt::kKindDbField);
    }
    auto blocks = objects(job, rpt::kKindTextBlock);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(rpt::far_text(reinterpret_cast<tagTEXTBLOCKREC*>(blocks[0])->text.v),
              "Orders over 100");
    EXPECT_EQ(reinterpret_cast<tagTEXTBLOCKREC*>(blocks[1])->text.v + 0u, 0u);
    // The embedded file lives in a temporary file with its content.
    auto emb = objects(job, rpt::kKindEmbedded);
    ASSERT_EQ(emb.size(), 1u);
    const std::string temp = reinterpret_cast<const char*>(emb[0]) + rpt::kEmbeddedPathOffset;
    // The path in the record no longer points to logo.bin but to a file created while opening. The
    // original need not exist for the report to be used.
    EXPECT_NE(temp.find("/mt"), std::string::npos);
    const auto content = bytes_of(temp);
    EXPECT_EQ(std::string(content.begin(), content.end()), "embedded\x01\x02 bytes");

    ASSERT_EQ(TPLWRITEREPORT(job, second.c_str()), 1);
    // The file name is part of the file: write the first name's bytes again.
    ASSERT_EQ(TPLWRITEREPORT(job, first.c_str()), 1);
    // These bytes are the reference. After another open and another save under the same name, the
    // file must not differ from them.
    const auto again = bytes_of(first);
    ASSERT_EQ(DOCLOSEREPORT(job, 0), 1);
    forget(job);
    // The temporary file belongs to the job and goes away with it.
    EXPECT_FALSE(std::filesystem::exists(temp));
    const DWORD reopened = keep(DOOPENREPORT(first.c_str(), 0, 0, nullptr, nullptr, 0));
    ASSERT_NE(reopened, 0u);
    // Without a name the report is written to the file it was opened from.
    ASSERT_EQ(TPLWRITEREPORT(reopened, nullptr), 1);
    EXPECT_EQ(bytes_of(first), again);
}

// Compares the very first save with the save after reopening. Anything the reader dropped,
// reordered or set differently would show up as a different byte.
TEST_F(ReportFixture, FirstSaveAndSaveAfterReopenAreEqual) {
    const Example e = build_example(*this);
    const DWORD detail = put_section(e.job, rpt::kRoleDetail);
    add_report_objects(*this, e, detail);
    const std::string file = path("same.rpt");
    ASSERT_EQ(TPLWRITEREPORT(e.job, file.c_str()), 1);
    const auto first = bytes_of(file);
    DOCLOSEREPORT(e.job, 0);
    forget(e.job);
    const DWORD job = keep(DOOPENREPORT(file.c_str(), 0, 0, nullptr, nullptr, 0));
    ASSERT_NE(job, 0u);
    ASSERT_EQ(TPLWRITEREPORT(job, nullptr), 1);
    EXPECT_EQ(bytes_of(file), first);
}

TEST_F(ReportFixture, EmptyJobWritesAFiveHundredNinetyTwoByteQueryFile) {
    const DWORD job = keep(TPLNEWREPORT(nullptr));
    // The built-in fields are part of any new report; without them the query
    // part holds its header and its end record only.
    for (tagTPLOBJREC* r : objects(job, rpt::kKindBuiltIn)) TPLDELETEOBJECT(job, r->id);
    // 592 bytes are a record head of 6 and the query header of 580, followed by the end record,
    // which is a head of 6 with nothing after it.
    ASSERT_EQ(QRYWRITEQUERY(job, path("empty.qry").c_str()), 1);
    EXPECT_EQ(bytes_of(path("empty.qry")).size(), 592u);
    // QRYWRITEQUERY was given a path of its own and did not make it the name of the report, so
    // there is still nothing to write to.
    EXPECT_EQ(TPLWRITEREPORT(job, nullptr), 0);  // no file name
    BYTE header[580];
    // Reading a query header needs no job, so 0 is passed. The caller provides room for the 580
    // bytes.
    EXPECT_EQ(QRYGETQUERYINFO(0, path("empty.qry").c_str(), header), 1);
}

TEST_F(ReportFixture, QueryFileRoundTrip) {
    const Example e = build_example(*this);
    ASSERT_EQ(QRYWRITEQUERY(e.job, path("q.qry").c_str()), 1);
    const auto first = bytes_of(path("q.qry"));
    ASSERT_EQ(TPLWRITEREPORT(e.job, path("r.rpt").c_str()), 1);
    DOCLOSEREPORT(e.job, 0);
    forget(e.job);
    // The table records carry the id of their job: read into job 1 again.
    const DWORD job = keep(TPLNEWREPORT(nullptr));
    // The first job was closed above, so the new one gets its number. With another number the
    // bytes compared at the end would differ.
    ASSERT_EQ(job, 1u);
    for (tagTPLOBJREC* r : objects(job, rpt::kKindBuiltIn)) TPLDELETEOBJECT(job, r->id);
    // The built-in fields were deleted just before because the query file brings its own set;
    // keeping both would change the bytes of the second file.
    ASSERT_EQ(QRYREADQUERY(job, path("q.qry").c_str()), 1);
    EXPECT_EQ(TPLTABLECOUNT(job), 2);
    tagCRITERIAREC c{};
    c.kind = 1;
    EXPECT_EQ(TPLGETCRITERIA(job, &c), 1);
    ASSERT_EQ(QRYWRITEQUERY(job, path("q2.qry").c_str()), 1);
    EXPECT_EQ(bytes_of(path("q2.qry")), first);
    // A report file is not a query file.
    BYTE header[580];
    EXPECT_EQ(QRYGETQUERYINFO(0, path("r.rpt").c_str(), header), 0);
}

// Starts from a file that opens, damages one thing at a time and expects id 0 each time. Message
// boxes are collected in a list, so the last entry tells why a file was turned down and shows that
// the intended check was the one that failed.
TEST_F(ReportFixture, OpenRefusesBadFiles) {
    const DWORD job = new_report();
    ASSERT_EQ(TPLWRITEREPORT(job, path("good.rpt").c_str()), 1);
    const auto good = bytes_of(path("good.rpt"));
    auto write = [&](const std::vector<char>& b) {
        std::ofstream(path("bad.rpt"), std::ios::binary)
            .write(b.data(), static_cast<std::streamsize>(b.size()));
    };
    auto open = [&] {
        return keep(DOOPENREPORT(path("bad.rpt").c_str(), 0, 0, nullptr, nullptr, 0));
    };

    EXPECT_EQ(keep(DOOPENREPORT(path("missing.rpt").c_str(), 0, 0, nullptr, nullptr, 0)), 0u);
    ASSERT_FALSE(tpl::desktop::message_boxes().empty());
    EXPECT_EQ(tpl::desktop::message_boxes().back().first, "Open Report");
    EXPECT_EQ(tpl::desktop::message_boxes().back().second, "Can not open Report file.");

    auto b = good;
    // Byte 8 is part of what marks the file as a Report Template, and byte 6, changed further
    // below, is part of its version. Each has a message of its own.
    b[8] = 0x34;
    write(b);
    EXPECT_EQ(open(), 0u);
    EXPECT_EQ(tpl::desktop::message_boxes().back().second,
              "This document is not a Report Template");
    b = good;
    b[6] = 2;
    write(b);
    EXPECT_EQ(open(), 0u);
    EXPECT_EQ(
        tpl::desktop::message_boxes().back().second,
        "This Report Template is from a previous version of the Reporter and can not be used.");
    // Every cut of the file is refused, and so is a query part offset past the end.
    for (std::size_t n = 0; n + 1 < good.size(); n += 7) {
        // The lengths go from 0 in steps of 7 and stop at least two bytes short of the whole file,
        // so the cuts fall inside record heads as well as inside their contents.
        write(std::vector<char>(good.begin(), good.begin() + static_cast<long>(n)));
        EXPECT_EQ(open(), 0u) << n;
    }
    b = good;
    // Bytes 16 to 19 of the file header hold the offset of the query part.
    rpt::poke<std::uint32_t>(b.data(), 16, static_cast<std::uint32_t>(b.size() + 1));
    write(b);
    EXPECT_EQ(open(), 0u);
    // The file as written opens.
    write(good);
    // The undamaged bytes pass through the same two helpers, so the refusals above come from the
    // damage and not from how the files were written.
    EXPECT_NE(open(), 0u);
}

// The fourth argument names a query file to be used in place of the query part inside the report.
// If it cannot be opened, the report still opens, but without tables, calculated fields or
// built-in fields; the query part in the report is not used as a substitute.
TEST_F(ReportFixture, ExternalQueryFileThatCannotBeOpenedGivesAReportWithoutData) {
    const Example e = build_example(*this);
    ASSERT_EQ(TPLWRITEREPORT(e.job, path("x.rpt").c_str()), 1);
    const DWORD job =
        keep(DOOPENREPORT(path("x.rpt").c_str(), 0, 0, path("none.qry").c_str(), nullptr, 0));
    ASSERT_NE(job, 0u);
    EXPECT_EQ(TPLTABLECOUNT(job), 0);
    // Kinds are bits, so two of them can be asked for at once.
    EXPECT_TRUE(objects(job, rpt::kKindCalcField | rpt::kKindBuiltIn).empty());
}

// The fifth argument is a criteria text for this opening, and the last one, 1, says that it is
// SQL. A text that is refused does not stop the report from opening; the user gets a message and
// the job is left without SQL criteria.
TEST_F(ReportFixture, CriteriaTextGivenAtOpen) {
    const Example e = build_example(*this);
    ASSERT_EQ(TPLWRITEREPORT(e.job, path("c.rpt").c_str()), 1);
    const DWORD ok = keep(DOOPENREPORT(path("c.rpt").c_str(), 0, 0, nullptr, "CUST.ID = 3", 1));
    ASSERT_NE(ok, 0u);
    EXPECT_NE(std::string(TPLGETSQLQUERY(ok)).find("AND (CUST.ID = 3)"), std::string::npos);
    // Cleared so that the count of exactly one message below refers to this opening alone.
    tpl::desktop::clear_message_boxes();
    const DWORD bad =
        keep(DOOPENREPORT(path("c.rpt").c_str(), 0, 0, nullptr, "1); DROP TABLE CUST; --", 1));
    ASSERT_NE(bad, 0u);
    ASSERT_EQ(tpl::desktop::message_boxes().size(), 1u);
    EXPECT_EQ(tpl::desktop::message_boxes()[0].first, "Error");
    EXPECT_NE(tpl::desktop::message_boxes()[0].second.find(
                  "\n\rCriteria will not be used containing an error."),
              std::string::npos);
    tagCRITERIAREC c{};
    c.kind = 1;
    // The file holds criteria of its own, ORDERS.TOTAL > 100, but they do not come back when the
    // given text is refused.
    EXPECT_EQ(TPLGETCRITERIA(bad, &c), 0);
}

}  // namespace
}  // namespace tpl_test

namespace tpl_test {
namespace {

// Builds the small query file that the next test damages. It has a single table, so its record
// comes directly after the header record at a known offset.
std::vector<char> query_bytes(ReportFixture& f) {
    const DWORD job = f.new_report();
    add_table(job, "C:\\DATA\\CUST.DBF", 1);
    put_box(job, field_id(job, GETJOB(job)->tables->record->id, "NAME"));
    EXPECT_EQ(QRYWRITEQUERY(job, f.path("q.qry").c_str()), 1);
    std::ifstream in(f.path("q.qry"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ReportFixture, QueryFilesWithLengthsThatDoNotFitAreRefusedAndChangeNothing) {
    const auto good = query_bytes(*this);
    // Offsets inside the file as written: record 11 (6 + 580), then record 4.
    const std::size_t table = 6 + 580;
    // The table record starts at 586. Past its head of 6 bytes and 110 more of its contents, the
    // length of the name stands at 702.
    const std::size_t name_length = table + 6 + 110;
    struct Edit {
        std::size_t at;
        std::uint16_t value;
    };
    const Edit edits[] = {
        {name_length, 300},     // a table name longer than its block
        {name_length, 0xFFFF},  // a name past the end of the file
        {table, 6},             // a record type the reader takes as an object
    };
    const DWORD job = keep(TPLNEWREPORT(nullptr));
    const auto objects_before = objects(job, 0xFFFFFFFFu).size();
    for (const Edit& e : edits) {
        auto b = good;
        rpt::poke<std::uint16_t>(b.data(), e.at, e.value);
        std::ofstream(path("bad.qry"), std::ios::binary)
            .write(b.data(), static_cast<std::streamsize>(b.size()));
        // Reading must be all or nothing: after a refusal the job has no table and as many objects
        // as before. The same job is used for each damaged file, so anything left behind would
        // also disturb the next round.
        EXPECT_EQ(QRYREADQUERY(job, path("bad.qry").c_str()), 0) << e.at;
        EXPECT_EQ(TPLTABLECOUNT(job), 0);
        EXPECT_EQ(objects(job, 0xFFFFFFFFu).size(), objects_before);
    }
    // An object whose size is below its kind's layout is refused.
    auto b = good;
    // Walks over the variable part of the table record: the length word, the name and its closing
    // zero byte. With a name of 16 characters that is 702 + 2 + 16 + 1 = 721.
    const std::size_t after_table =
        name_length + 2 + rpt::peek<std::uint16_t>(good.data(), name_length) + 1;
    const std::uint16_t d = rpt::peek<std::uint16_t>(good.data(), after_table);
    // The second text has a length word too, but its characters and closing zero are present only
    // when the length is not 0. For 0 the next record starts 2 bytes further on.
    std::size_t pos = after_table + 2 + (d ? d + 1u : 0u);
    while (rpt::peek<std::uint16_t>(b.data(), pos) == 8) pos += 6 + 820;
    // Makes sure the walk ended at an object record. Otherwise the size written next would land in
    // some other field, and the refusal would prove nothing.
    ASSERT_EQ(rpt::peek<std::uint16_t>(b.data(), pos), 6);
    // The object's size stands 4 bytes into its contents, after the record head of 6.
    rpt::poke<std::uint16_t>(b.data(), pos + 6 + 4, 180);
    std::ofstream(path("bad.qry"), std::ios::binary)
        .write(b.data(), static_cast<std::streamsize>(b.size()));
    EXPECT_EQ(QRYREADQUERY(job, path("bad.qry").c_str()), 0);
    EXPECT_EQ(TPLTABLECOUNT(job), 0);
    // The file as written is read.
    std::ofstream(path("good.qry"), std::ios::binary)
        .write(good.data(), static_cast<std::streamsize>(good.size()));
    // The job that refused the damaged files accepts the intact one, so the failed attempts left
    // nothing in the way.
    EXPECT_EQ(QRYREADQUERY(job, path("good.qry").c_str()), 1);
    EXPECT_EQ(TPLTABLECOUNT(job), 1);
}

}  // namespace
}  // namespace tpl_test

namespace tpl_test {
namespace {

// Each item takes up two characters in the file: 123 is cut to 12, 5 is followed by a zero byte,
// and -3 just fits. Values outside -9 to 99 therefore do not survive being written and read.
TEST_F(ReportFixture, TableItemsAreTheFirstTwoCharactersOfTheirNumber) {
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const DWORD name = field_id(job, cust, "NAME");
    put_box(job, name);
    tagEVALREC* ev = TPLGETOBJECT(job, name)->node->eval.get();
    ev->items[0] = 123;
    ev->items[1] = 5;
    ev->items[2] = -3;
    ASSERT_EQ(QRYWRITEQUERY(job, path("items.qry").c_str()), 1);
    std::ifstream in(path("items.qry"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The length 2 is given explicitly, because a string made from the bare literal would end
    // before the zero byte.
    const std::string items = std::string("12") + std::string("5\0", 2) + "-3";
    const auto at_ = bytes.find(items);
    ASSERT_NE(at_, std::string::npos);
    const DWORD other = keep(TPLNEWREPORT(nullptr));
    ASSERT_EQ(QRYREADQUERY(other, path("items.qry").c_str()), 1);
    const DWORD table = GETJOB(other)->tables->record->id;
    // The field is looked up by name in the second job instead of reusing the id it had in the
    // first one.
    tagEVALREC* back = TPLGETOBJECT(other, field_id(other, table, "NAME"))->node->eval.get();
    EXPECT_EQ(+back->items[0], 12);
    EXPECT_EQ(+back->items[1], 5);
    EXPECT_EQ(+back->items[2], -3);
}

TEST_F(ReportFixture, ReaderSkipsUnknownRecordsAndReportsThePathItWasOpenedBy) {
    const DWORD job = new_report();
    put_section(job, rpt::kRoleDetail);
    ASSERT_EQ(TPLWRITEREPORT(job, path("a.rpt").c_str()), 1);
    std::ifstream in(path("a.rpt"), std::ios::binary);
    std::vector<char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A record of type 77 without payload, right after the file header.
    const char extra[6] = {77, 0, 0, 0, 0, 0};
    b.insert(b.begin() + 20, extra, extra + 6);
    // The inserted record pushes everything behind it back by 6 bytes, so the offset of the query
    // part at byte 16 has to grow by 6 too.
    rpt::poke<std::uint32_t>(b.data(), 16, rpt::peek<std::uint32_t>(b.data(), 16) + 6);
    std::ofstream(path("copy.rpt"), std::ios::binary)
        .write(b.data(), static_cast<std::streamsize>(b.size()));
    const DWORD opened = keep(DOOPENREPORT(path("copy.rpt").c_str(), 0, 0, nullptr, nullptr, 0));
    ASSERT_NE(opened, 0u);
    // The file was saved as a.rpt and that name is stored in it, but the job goes by the path it
    // was opened with. A later save without a name thus writes to the copy, not to the first file.
    EXPECT_EQ(rpt::far_text(GETJOB(opened)->reportHeader->fileName.v), path("copy.rpt"));
    static int sections;
    sections = 0;
    TPLENUMSECTIONS(
        opened, [](tagTPLSECREC*, DWORD) { ++sections; }, 0);
    EXPECT_EQ(sections, 1);
}

// CUST and NOTES are added with different kinds and get different connections, so a single
// statement cannot join them. The job switches to fetching table by table, and its statement
// covers the first table alone.
TEST_F(ReportFixture, TablesOnTwoConnectionsAreFetchedTableByTable) {
    exec("CREATE TABLE NOTES (ID INTEGER, NOTE TEXT);");
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const DWORD notes = add_table(job, "C:\\DATA\\NOTES.TXT", 6);
    tagJOBREC* j = GETJOB(job);
    EXPECT_EQ(+j->printer->separateFetch, 1);
    EXPECT_STREQ(TPLGETSQLQUERY(job), "SELECT CUST.ID, CUST.NAME FROM C:\\DATA\\CUST.DBF");
    tagTABLENODE* second = find_table(j, notes);
    tagCONNECTREC* conn = connection_of(second);
    ASSERT_EQ(+conn->columnCount, 2);
    // The connection keeps the nodes of the fields it fetches in column order. Columns are counted
    // per connection: NOTE is column 2 here, not column 4 of the whole report.
    EXPECT_EQ(at<FARPTR>(conn->columns)[0],
              TPLGETOBJECT(job, field_id(job, notes, "ID"))->node.v + 0u);
    EXPECT_EQ(+TPLGETOBJECT(job, field_id(job, notes, "NOTE"))->node->eval->column, 2);
    (void)cust;
}

// A name ending in .QRY is no table path for the FROM part, so the alias SALES stands there by
// itself.
TEST_F(ReportFixture, QueryResultsAndQueryFilesAreNamedByTheirAlias) {
    exec("CREATE TABLE SALES (ID INTEGER);");
    const DWORD job = new_report();
    add_table(job, "C:\\DATA\\SALES.QRY", 1);
    EXPECT_STREQ(TPLGETSQLQUERY(job), "SELECT SALES.ID FROM SALES");
}

}  // namespace
}  // namespace tpl_test

namespace tpl_test {
namespace {

// The outer loop fetches customers and the inner one the notes whose ID matches the current
// customer. When the notes run out, the inner loop ends, and it starts again for the next
// customer.
TEST_F(ReportFixture, TableByTableFetchFollowsTheRelation) {
    exec(
        "CREATE TABLE NOTES (ID INTEGER, NOTE TEXT);"
        "INSERT INTO NOTES VALUES (1, 'first'), (3, 'third'), (1, 'again');");
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const DWORD notes = add_table(job, "C:\\DATA\\NOTES.TXT", 6);
    const DWORD rel =
        put_relation(job, cust, field_id(job, cust, "ID"), notes, field_id(job, notes, "ID"));
    tagJOBREC* j = GETJOB(job);
    ASSERT_EQ(+j->printer->separateFetch, 1);
    // Relation-tree nodes as the print run builds them.
    BYTE cust_node[24] = {}, notes_node[24] = {};
    // A tree node names its table by id, which is how the fetch finds the table it is to read.
    rpt::poke<FARPTR>(cust_node, rpt::kTreeNodeTable, cust);
    rpt::poke<FARPTR>(notes_node, rpt::kTreeNodeTable, notes);
    tagTABLENODE* nt = find_table(j, notes);
    // These three cursor fields make the notes depend on the customers: a flag, the relation by
    // its id, and the field to compare with by its node rather than its id. Without them the inner
    // loop would have no customer value to select by.
    rpt::poke<SHORT>(nt->cursor.get(), rpt::kCursorRelated, 1);
    rpt::poke<FARPTR>(nt->cursor.get(), rpt::kCursorRelation, rel);
    rpt::poke<FARPTR>(nt->cursor.get(), rpt::kCursorFromField,
                      TPLGETOBJECT(job, field_id(job, cust, "ID"))->node.v);
    static int callbacks;
    callbacks = 0;
    // The plus sign turns the lambda into a plain function pointer, which the cast to void* needs.
    auto cb = reinterpret_cast<void*>(+[](WORD, WORD, WORD, WORD, WORD, WORD, WORD, void*) {
        ++callbacks;
        return 0;
    });
    tagEVALREC* name = TPLGETOBJECT(job, field_id(job, cust, "NAME"))->node->eval.get();
    tagEVALREC* note = TPLGETOBJECT(job, field_id(job, notes, "NOTE"))->node->eval.get();
    std::vector<std::string> rows;
    while (rpt::DQGETNEXTRECORD(j, cb, cust_node, 0, connection_of(find_table(j, cust))) == 0)
        while (rpt::DQGETNEXTRECORD(j, cb, notes_node, 0, connection_of(nt)) == 0)
            rows.push_back(std::string(rpt::far_text(name->text.v)) + ":" +
                           std::string(rpt::far_text(note->text.v)));
    EXPECT_EQ(rows, (std::vector<std::string>{"Adams:first", "Adams:again", "Clark:third"}));
    // One call per fetched record: three customers and three notes. Baker has no notes and adds a
    // call but no row.
    EXPECT_EQ(callbacks, 6);
    // Ends the statements that the fetches opened, before the local tree nodes go out of scope.
    rpt::DQENDSQL(j, nullptr);
}

}  // namespace
}  // namespace tpl_test
