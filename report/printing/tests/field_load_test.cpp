// The data engine's callback for a fetched column: the number goes to the
// field at the column's place in the connection's column list, the field is
// marked loaded, and a record's first column finds the list afresh.
#include "report_fixture.h"

namespace lyt_test {
namespace {

class FieldLoad : public PrintFixture {
  protected:
    // The column block and fetch record the data engine hands over.
    struct Column {
        FARPTR block = far_alloc(sizeof(tagFETCHCOLREC));
        ~Column() { far_free(block); }
        int load(int index, double value) {
            auto* col = static_cast<tagFETCHCOLREC*>(far_resolve(block));
            *col = tagFETCHCOLREC{};
            col->index = static_cast<WORD>(index);
            col->value = value;
            tagFETCHREC rec{};
            rec.column.v = block;
            return lyt::CBLOADFLDDATA(&rec);
        }
    };
    tagCONNECTREC* connection() {
        tagJOBREC* job = GETJOB(job_);
        return static_cast<tagCONNECTREC*>(far_resolve(job->tables->cursor->connection));
    }
    tagEVALREC* eval_of(FARPTR node) {
        return static_cast<tagOBJNODE*>(far_resolve(node))->eval.get();
    }
    // A report of two number fields A and B, printed; its connection.
    tagCONNECTREC* print_two_fields() {
        exec("CREATE TABLE N (A DOUBLE, B DOUBLE); INSERT INTO N VALUES (1, 2);");
        use_table("C:\\DATA\\N.DBF");
        const DWORD detail = section(kRoleDetail);
        box(field("A"), detail, {0, 0, 60, 12}, "0");
        box(field("B"), detail, {100, 0, 160, 12}, "0");
        print(3300, false, true);
        return connection();
    }
    // The packed record's fields, read out.
    double value_of(FARPTR node) { return eval_of(node)->value; }
    int loaded(FARPTR node) { return eval_of(node)->loaded; }
};

TEST_F(FieldLoad, EachRecordsFirstColumnFindsTheColumnListAfresh) {
    tagCONNECTREC* conn = print_two_fields();
    ASSERT_EQ(conn->columnCount, 2);
    const auto* list = static_cast<const FARPTR*>(far_resolve(conn->columns));
    const FARPTR a = list[0], b = list[1];
    const FARPTR other = far_alloc(8);
    // The other list names the fields in this order.
    auto names = [&](FARPTR first, FARPTR second) {
        auto* slots = static_cast<FARPTR*>(far_resolve(other));
        slots[0] = first;
        slots[1] = second;
    };
    const FARPTR original = conn->columns;

    lyt::PrintRun& r = lyt::run();
    r.fetchJob = GETJOB(job_);
    Column column;
    auto record = [&](double first, double second) {
        column.load(0, first);
        column.load(1, second);
    };
    for (tagEVALREC* ev : {eval_of(a), eval_of(b)}) ev->loaded = 0;
    record(10, 20);
    EXPECT_EQ(value_of(a), 10);
    EXPECT_EQ(value_of(b), 20);
    EXPECT_EQ(loaded(a), 1);
    EXPECT_EQ(loaded(b), 1);
    // The next record comes through another list: its columns go by it.
    names(b, a);
    conn->columns = other;
    record(30, 40);
    EXPECT_EQ(value_of(b), 30);
    EXPECT_EQ(value_of(a), 40);
    // And when the same list names other fields, by them.
    names(a, b);
    record(31, 41);
    EXPECT_EQ(value_of(a), 31);
    EXPECT_EQ(value_of(b), 41);
    // A column past the list, and one past a shorter list, is not taken.
    column.load(2, 50);
    conn->columnCount = 1;
    record(60, 70);
    EXPECT_EQ(value_of(a), 60);
    EXPECT_EQ(value_of(b), 41);
    conn->columnCount = 2;
    // Outside a fetch the run's job is found by its id.
    r.fetchJob = nullptr;
    conn->columns = original;
    column.load(1, 80);
    EXPECT_EQ(value_of(b), 80);
    far_free(other);
    end();
    win::diag::take_printed_documents();
}

// A field's evaluation block replaced between records takes the next
// record's value; the block it replaced is not written again.
TEST_F(FieldLoad, AFieldsNewEvaluationBlockTakesTheNextRecord) {
    tagCONNECTREC* conn = print_two_fields();
    ASSERT_EQ(conn->columnCount, 2);
    const FARPTR a = static_cast<const FARPTR*>(far_resolve(conn->columns))[0];
    lyt::PrintRun& r = lyt::run();
    r.fetchJob = GETJOB(job_);
    Column column;
    column.load(0, 10);
    column.load(1, 20);
    EXPECT_EQ(value_of(a), 10);
    auto* node = static_cast<tagOBJNODE*>(far_resolve(a));
    const FARPTR old = node->eval.v;
    const FARPTR fresh = far_alloc(sizeof(tagEVALREC));
    std::memcpy(far_resolve(fresh), far_resolve(old), sizeof(tagEVALREC));
    node->eval.v = fresh;
    column.load(0, 30);
    column.load(1, 40);
    EXPECT_EQ(value_of(a), 30);
    EXPECT_EQ(static_cast<double>(static_cast<tagEVALREC*>(far_resolve(old))->value), 10);
    node->eval.v = old;
    far_free(fresh);
    r.fetchJob = nullptr;
    end();
    win::diag::take_printed_documents();
}

// A record's columns after the first take the fields its first column found
// only while the run lasts: once it ended, a column handed in turn is not
// taken into a field found during the run.
TEST_F(FieldLoad, TheFieldsFoundForARecordEndWithTheRun) {
    tagCONNECTREC* conn = print_two_fields();
    ASSERT_EQ(conn->columnCount, 2);
    const FARPTR b = static_cast<const FARPTR*>(far_resolve(conn->columns))[1];
    lyt::PrintRun& r = lyt::run();
    r.fetchJob = GETJOB(job_);
    Column column;
    column.load(0, 10);
    column.load(1, 20);
    column.load(0, 30);
    r.fetchJob = nullptr;
    end();
    win::diag::take_printed_documents();
    const double before = value_of(b);
    column.load(1, 99);
    EXPECT_EQ(value_of(b), before);
}

}  // namespace
}  // namespace lyt_test
