// A cross-tab over the orders: customers down, the size of the order
// across, the sum of the amounts in the cells, with the "Total" column and
// row.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "report_fixture.h"

namespace lyt_test {
namespace {

void cell(std::vector<BYTE>& cells, int index, DWORD field, SHORT kind, SHORT aggregate, SHORT row,
          SHORT col) {
    auto* c = reinterpret_cast<tagBOXREC*>(cells.data() + index * kCellSize);
    defaults(c->obj, kKindDbBox, kCellSize);
    c->obj.rect = {0, 0, 48, 12};  // 200 by 50 units
    c->fieldId = field;
    std::strcpy(c->obj.picture, "0");
    BYTE* b = reinterpret_cast<BYTE*>(c);
    poke<SHORT>(b, 183, kind);
    poke<SHORT>(b, 185, aggregate);
    poke<SHORT>(b, 187, row);
    poke<SHORT>(b, 189, col);
}

// A cross-tab object of the grid `cells` in `section`.
int put_cross_tab(DWORD job, DWORD section, const std::vector<BYTE>& cells, SHORT rows,
                  SHORT cols) {
    tagCROSSTABREC x{};
    defaults(x.obj, kKindCrossTab, sizeof x);
    x.obj.section = section;
    x.obj.rect = {0, 0, 200, 60};
    x.rows = rows;
    x.cols = cols;
    x.cells.v = far_alloc(cells.size());
    std::memcpy(far_resolve(x.cells.v), cells.data(), cells.size());
    const int ok = TPLPUTOBJECT(job, &x.obj);
    far_free(x.cells.v);
    return ok;
}

TEST_F(PrintFixture, ACrossTabSumsEachRowAndColumnWithTotals) {
    exec("UPDATE ORDERS SET NOTE = CASE WHEN AMOUNT > 30 THEN 'big' ELSE 'small' END");
    const DWORD header = section(kRoleReport | kRoleHeader, 2.0f);
    const DWORD cust = field("CUST"), note = field("NOTE"), amount = field("AMOUNT");
    // A grid of two rows and three columns: the row key, the column key and
    // the data cell, then the totals of a row and of the table.
    std::vector<BYTE> cells(6 * kCellSize);
    cell(cells, 0, cust, 0, 0, 0, 0);
    cell(cells, 1, note, 1, 0, 0, 1);
    cell(cells, 2, amount, 2, 5, 0, 2);
    cell(cells, 3, kNone, 3, 0, 0, 3);
    cell(cells, 4, kNone, 3, 0, 2, 3);
    cell(cells, 5, kNone, 9, 0, 1, 2);
    ASSERT_EQ(put_cross_tab(job_, header, cells, 2, 3), 1);

    const std::string query = TPLGETSQLQUERY(job_);
    // The work file goes into a temporary folder of this test's own, so files
    // other programs make meanwhile do not count.
    struct OwnTemporaryFolder {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("qv-crosstab-" + std::to_string(::getpid()));
        std::string saved;
        bool had = false;
        OwnTemporaryFolder() {
            std::filesystem::create_directories(dir);
            if (const char* old = std::getenv("TMPDIR")) saved = old, had = true;
            ::setenv("TMPDIR", dir.c_str(), 1);
        }
        ~OwnTemporaryFolder() {
            if (had)
                ::setenv("TMPDIR", saved.c_str(), 1);
            else
                ::unsetenv("TMPDIR");
            std::filesystem::remove_all(dir);
        }
    } own_folder;
    auto work_files = [] {
        std::set<std::string> names;
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            if (e.path().filename().string().rfind("xtb", 0) == 0) names.insert(e.path());
        return names;
    };
    const auto before = work_files();
    std::vector<std::string> seen;
    for (const Item& i : print())
        seen.push_back(i.text + "@" + std::to_string(i.left) + "," + std::to_string(i.top));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "CUST@0,0",  "big@200,0",   "small@400,0", "Total@600,0", "Adams@0,50",
                        "50@200,50", "20@400,50",   "70@600,50",   "Baker@0,100", "70@200,100",
                        "0@400,100", "70@600,100",  "Clark@0,150", "0@200,150",   "5@400,150",
                        "5@600,150", "Total@0,200", "145@600,200", "120@200,200", "25@400,200"}));
    // The query is sorted by the row keys only during the pass.
    EXPECT_EQ(TPLGETSQLQUERY(job_), query);
    // The work file is gone with the run.
    EXPECT_EQ(work_files(), before);
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

// The pass sorts by row keys whose names are not plain identifiers, quoted
// as every other name of the statement.
TEST_F(PrintFixture, ACrossTabSortsByARowKeyWhoseNameHasABlank) {
    exec(
        "CREATE TABLE SALES (\"CUST NAME\" VARCHAR(20), KIND VARCHAR(10), AMOUNT DOUBLE);"
        "INSERT INTO SALES VALUES ('Clark', 'a', 5), ('Adams', 'a', 50), ('Baker', 'b', 70),"
        "('Adams', 'b', 20);");
    use_table("C:\\DATA\\SALES.DBF");
    const DWORD header = section(kRoleReport | kRoleHeader, 2.0f);
    std::vector<BYTE> cells(3 * kCellSize);
    cell(cells, 0, field("CUST NAME"), 0, 0, 0, 0);
    cell(cells, 1, field("KIND"), 1, 0, 0, 1);
    cell(cells, 2, field("AMOUNT"), 2, 5, 0, 2);
    ASSERT_EQ(put_cross_tab(job_, header, cells, 1, 3), 1);
    std::vector<std::string> rows;
    for (const Item& i : print())
        if (i.left == 0) rows.push_back(i.text);
    EXPECT_EQ(rows, (std::vector<std::string>{"CUST NAME", "Adams", "Baker", "Clark", "Total"}));
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test
