// Running scripts: what a formula gives for a record, read from the job's
// fields, and what it gives once the fields, their values or the script
// itself have changed since it last ran.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "reporting/modules.h"

namespace {

using namespace rpt;

// A job with two tables and its fields in far memory, as the report
// libraries leave it for a run: ORDERS has AMOUNT, CUST and NOTE, ITEMS has
// AMOUNT and QTY, and TWICE is a calculated field.
class ScriptJob : public ::testing::Test {
  protected:
    ScriptJob() {
        job_ = far_alloc(sizeof(tagJOBREC));
        job()->printState.v = far_alloc(kPrintStateSize);
        orders_ = table("C:\\DATA\\ORDERS.DBF");
        items_ = table("C:\\DATA\\ITEMS.DBF");
        amount_ = db_field(orders_, "AMOUNT", 7);
        cust_ = db_field(orders_, "CUST", 10);
        note_ = db_field(orders_, "NOTE", 10);
        item_amount_ = db_field(items_, "AMOUNT", 7);
        qty_ = db_field(items_, "QTY", 3);
        twice_ = calc_field("TWICE", 7);
        target_ = calc_field("TARGET", 7);
        set_value(amount_, 12.5);
        set_text(cust_, "Ann");
        set_text(note_, "");
        set_value(item_amount_, 99);
        set_value(qty_, 4);
        set_value(twice_, 25);
    }
    ~ScriptJob() override {
        for (const FARPTR p : blocks_) far_free(p);
        for (FARPTR n = job()->objects.v; n;) {
            auto* node = static_cast<tagOBJNODE*>(far_resolve(n));
            const FARPTR next = node->next.v;
            if (node->eval) far_free(node->eval->text.v);
            far_free(node->eval.v);
            far_free(node->record.v);
            far_free(n);
            n = next;
        }
        far_free(job()->printState.v);
        far_free(job_);
    }

    tagJOBREC* job() { return static_cast<tagJOBREC*>(far_resolve(job_)); }

    FARPTR table(const char* name) {
        const FARPTR rec = keep(far_alloc(sizeof(tagTABLEREC)));
        static_cast<tagTABLEREC*>(far_resolve(rec))->name.v = keep(far_strdup(name));
        const FARPTR node = keep(far_alloc(sizeof(tagTABLENODE)));
        static_cast<tagTABLENODE*>(far_resolve(node))->record.v = rec;
        return node;
    }
    // A node at the end of the job's object list.
    tagOBJNODE* append(FARPTR record) {
        const FARPTR n = far_alloc(sizeof(tagOBJNODE));
        auto* node = static_cast<tagOBJNODE*>(far_resolve(n));
        node->record.v = record;
        node->eval.v = far_alloc(sizeof(tagEVALREC));
        FARSLOT* slot = &job()->objects.v;
        while (*slot) slot = &static_cast<tagOBJNODE*>(far_resolve(*slot))->next.v;
        *slot = n;
        return node;
    }
    tagOBJNODE* db_field(FARPTR table_node, const char* name, SHORT type) {
        const FARPTR r = far_alloc(sizeof(tagDBFIELDREC));
        auto* f = static_cast<tagDBFIELDREC*>(far_resolve(r));
        f->obj.kind = kKindDbField;
        f->name.v = keep(far_strdup(name));
        f->dataType = type;
        f->tableId = table_node;
        return append(r);
    }
    tagOBJNODE* calc_field(const char* name, SHORT type) {
        const FARPTR r = far_alloc(sizeof(tagCALCFIELDREC));
        auto* f = static_cast<tagCALCFIELDREC*>(far_resolve(r));
        f->obj.kind = kKindCalcField;
        f->name.v = keep(far_strdup(name));
        f->dataType = type;
        return append(r);
    }
    static void set_value(tagOBJNODE* n, double v) { n->eval->value = v; }
    static void set_text(tagOBJNODE* n, const std::string& t) {
        far_free(n->eval->text.v);
        n->eval->text.v = far_strdup(t);
    }
    // A compiled script block holding `script`.
    FARPTR code(const std::string& script) {
        const FARPTR c = keep(far_alloc(6 + script.size()));
        auto* b = static_cast<unsigned char*>(far_resolve(c));
        poke<WORD>(b, 4, static_cast<WORD>(script.size()));
        std::memcpy(b + 6, script.data(), script.size());
        return c;
    }
    FARPTR keep(FARPTR p) {
        blocks_.push_back(p);
        return p;
    }

    // What a script gives into the TARGET field: "fails" when it does not
    // run, the text it gives, or its number.
    std::string result(const std::string& script) {
        tagEVALREC* ev = target_->eval.get();
        ev->value = -12345;
        far_free(ev->text.v);
        ev->text.v = 0;
        if (VKBRUNSCRIPT(job(), code(script), target_) != 1) return "fails";
        if (ev->text) return "text " + std::string(far_text(ev->text.v));
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", ev->value);
        return b;
    }
    // The number a script block gives into the TARGET field, -1 when it
    // does not run.
    double number(FARPTR script) {
        target_->eval->value = 0;
        return VKBRUNSCRIPT(job(), script, target_) == 1 ? target_->eval->value : -1.0;
    }
    // Gives a field another name (the blocks of names are freed at the end).
    void rename(tagOBJNODE* field, const char* name) {
        reinterpret_cast<tagDBFIELDREC*>(field->record.get())->name.v = keep(far_strdup(name));
    }

    // The filter's verdict: 0 keeps the record, 1 skips it.
    int verdict(const std::string& script) {
        job()->printState.get()[24] = 7;
        VKBRUNSCRIPT(job(), code(script), nullptr);
        return job()->printState.get()[24];
    }

    FARPTR job_ = 0, orders_ = 0, items_ = 0;
    tagOBJNODE *amount_ = nullptr, *cust_ = nullptr, *note_ = nullptr, *item_amount_ = nullptr,
               *qty_ = nullptr, *twice_ = nullptr, *target_ = nullptr;
    std::vector<FARPTR> blocks_;
};

TEST_F(ScriptJob, FormulasGiveTheirValues) {
    struct Case {
        const char* script;
        const char* gives;
    };
    const Case cases[] = {
        // Fields: by name in any case, the first of a name, or by table.
        {"AMOUNT", "12.5"},
        {"amount * 2", "25"},
        {"ITEMS!AMOUNT", "99"},
        {"orders!amount + items!qty", "16.5"},
        {"NOPE!AMOUNT", "fails"},
        {"MISSING", "fails"},
        {"AMOUN", "fails"},
        {"AMOUNTS", "fails"},
        {"CUST", "text Ann"},
        {"TWICE / 5", "5"},
        // Arithmetic from left to right, precedence, signs and division by 0.
        {"1 + 2 * 3 - 4", "3"},
        {"(1 + 2) * 3", "9"},
        {"10 / 4 / 5", "0.5"},
        {"7 / 0", "0"},
        {"- - 3", "3"},
        {"-AMOUNT + 1", "-11.5"},
        {"1.5.5 + 1", "2.5"},
        {".", "0"},
        // Texts, joined and compared; numbers joined as texts.
        {"\"a\" & \"b\" & 1.25", "text ab1.25"},
        {"CUST + \"!\"", "text Ann!"},
        {"CUST + 1", "1"},
        {"\"3\" * 2", "6"},
        {"\"abc\" < \"abd\"", "-1"},
        {"CUST = \"Ann\"", "-1"},
        {"CUST <> \"Ann\"", "0"},
        {"2 >= 3", "0"},
        {"2 <= 3 = -1", "fails"},
        {"1/3 & \"\"", "text 0.333333333333333"},
        // Logic: And, Or, Not; a text is true when it is not empty.
        {"1 And 0 Or 1", "-1"},
        {"Not 1 Or Not 0", "-1"},
        {"not CUST", "0"},
        {"NOTE Or 0", "0"},
        {"1 and 2 AND 3", "-1"},
        // Functions, in any case; arguments beyond the given count are 0.
        {"Len(CUST & \"xy\")", "5"},
        {"Left$(\"abcdef\", 2) & Right$(\"abcdef\", 10)", "text ababcdef"},
        {"Mid$(\"abcdef\", 2, 3) & Mid$(\"abcdef\", 5) & Mid$(\"abc\", 9)", "text bcdef"},
        {"UCase$(CUST) & LCase$(\"XY\")", "text ANNxy"},
        {"\"[\" & Trim$(\"  a b  \") & \"]\"", "text [a b]"},
        {"Abs(-2.5) + Int(-1.5)", "0.5"},
        {"Round(2.345, 2)", "2.3500000000000001"},
        {"Round(2.5)", "3"},
        {"IIf(AMOUNT > 10, \"big\", \"small\")", "text big"},
        {"Val(\"12abc\") + Str$(1)", "13"},
        {"Year(35000) * 10000 + Month(35000) * 100 + Day(35000)", "19951028"},
        // Counts and day serials past any text or calendar are held in range.
        {"Mid$(\"abc\", "
         "444444444444444444444444444444444444444444444444444444444444444444444444444444) & "
         "Mid$(\"abc\", 2, "
         "444444444444444444444444444444444444444444444444444444444444444444444444444444) & "
         "Left$(\"abc\", "
         "444444444444444444444444444444444444444444444444444444444444444444444444444444)",
         "text bcabc"},
        {"Right$(\"abc\", "
         "-444444444444444444444444444444444444444444444444444444444444444444444444444444) & "
         "Mid$(\"abc\", "
         "-444444444444444444444444444444444444444444444444444444444444444444444444444444, 1)",
         "text a"},
        {"Year(444444444444444444444444444444444444444444444444444444444444444444444444444444) * "
         "10000 + "
         "Month(-444444444444444444444444444444444444444444444444444444444444444444444444444444) * "
         "100 + "
         "Day(444444444444444444444444444444444444444444444444444444444444444444444444444444)",
         "18991230"},
        {"Page()", "0"},
        {"Str$(Len())", "text 1"},  // Len of the missing argument, 0 as a text
        // Unknown functions give their first argument, as aggregates do.
        {"Whatever(AMOUNT, 1)", "12.5"},
        {"Sum(AMOUNT) + 1", "13.5"},
        {"Whatever(AMOUNT)", "12.5"},
        {" sum( amount ) ", "12.5"},
        {"Sum(ITEMS!AMOUNT)", "99"},
        {"Sum(CUST)", "text Ann"},
        {"Sum(MISSING)", "fails"},
        // What is not a formula.
        {"", "fails"},
        {"1 +", "fails"},
        {"(1", "fails"},
        {"1 2", "fails"},
        {"\"open", "fails"},
        {"#", "fails"},
        {"Abs(1, ", "fails"},
        {"IIf(1, MISSING, 2)", "fails"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(result(c.script), c.gives);
    }
}

TEST_F(ScriptJob, FilterVerdicts) {
    EXPECT_EQ(verdict("AMOUNT > 10"), 0);
    EXPECT_EQ(verdict("AMOUNT > 20"), 1);
    EXPECT_EQ(verdict("CUST"), 0);
    EXPECT_EQ(verdict("NOTE"), 1);
    EXPECT_EQ(verdict("MISSING > 1"), 1);
    EXPECT_EQ(verdict("1 +"), 1);
    EXPECT_EQ(verdict("Sum(AMOUNT)"), 0);
    EXPECT_EQ(verdict("Count(CUST)"), 0);
    EXPECT_EQ(verdict("Count(NOTE)"), 1);
    EXPECT_EQ(verdict("Sum(MISSING)"), 1);
}

// Aggregates accumulate into the field that holds the script, each in its
// own way; a condition that is false leaves the record out.
TEST_F(ScriptJob, AggregatesAccumulate) {
    struct Case {
        const char* script;
        double gives;
    };
    const double values[] = {3, 1, 2};
    const Case cases[] = {
        {"Sum(AMOUNT)", 6},
        {"SumReport(AMOUNT)", 6},
        {"  min(AMOUNT)", 1},
        {"MaxCond(AMOUNT, AMOUNT < 3)", 2},
        {"Avg(AMOUNT)", 2},
        {"CountReport(AMOUNT)", 3},
        {"CountCond(AMOUNT, AMOUNT > 1)", 2},
        {"Variance(AMOUNT)", 1},
        {"StdDev(AMOUNT * 2)", 2},
        {"Sum (AMOUNT)", 1},  // "sum " is no aggregate it knows: the variance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        tagEVALREC* ev = target_->eval.get();
        *ev = tagEVALREC{};
        ev->aggFlag = 0x8000;
        const FARPTR script = code(c.script);
        for (const double v : values) {
            set_value(amount_, v);
            EXPECT_EQ(VKBRUNSCRIPT(job(), script, target_), 1);
        }
        EXPECT_DOUBLE_EQ(ev->value, c.gives);
    }
}

// An aggregate of a text field accumulates the number the text begins
// with; one of a field that is not there leaves the aggregate as it was.
TEST_F(ScriptJob, AggregatesOfTextsAndMissingFields) {
    tagEVALREC* ev = target_->eval.get();
    ev->aggFlag = 0x8000;
    const FARPTR sum = code("Sum(NOTE)");
    for (const char* text : {"2.5", "1e1x", "none"}) {
        set_text(note_, text);
        EXPECT_EQ(VKBRUNSCRIPT(job(), sum, target_), 1);
    }
    EXPECT_EQ(double{ev->value}, 12.5);
    EXPECT_EQ(SHORT{ev->counter}, 3);
    EXPECT_EQ(VKBRUNSCRIPT(job(), code("Sum(MISSING)"), target_), 0);
    EXPECT_EQ(double{ev->value}, 12.5);
    EXPECT_EQ(SHORT{ev->counter}, 3);
}

// The same script block run again after its fields, their values or its
// own text changed gives what the changed job and text say.
TEST_F(ScriptJob, ChangesBetweenRunsAreSeen) {
    const FARPTR script = code("AMOUNT + QTY");
    const auto run = [&] { return number(script); };
    EXPECT_EQ(run(), 16.5);
    set_value(amount_, 1);
    EXPECT_EQ(run(), 5);
    // A field renamed: the name now finds the other table's field.
    rename(amount_, "PRICE");
    EXPECT_EQ(run(), 103);
    // A new field of the name earlier in the list would be found first; one
    // at the end is not.
    db_field(orders_, "AMOUNT", 7)->eval->value = 1000;
    EXPECT_EQ(run(), 103);
    item_amount_->record->kind = kKindDbBox;
    EXPECT_EQ(run(), 1004);
    // The text of the block rewritten in place.
    auto* b = static_cast<unsigned char*>(far_resolve(script));
    std::memcpy(b + 6, "QTY  *  2   ", 12);
    EXPECT_EQ(run(), 8);
    poke<WORD>(b, 4, 3);
    EXPECT_EQ(run(), 4);
    // A field that goes away makes the script fail again.
    qty_->record->kind = kKindDbBox;
    target_->eval->value = 0;
    EXPECT_EQ(VKBRUNSCRIPT(job(), script, target_), 0);
    // Another job with none of these fields.
    EXPECT_EQ(VKBRUNSCRIPT(nullptr, code("AMOUNT"), target_), 0);
}

// While a print run keeps the objects, the field a formula found is taken
// again as long as it still holds the name; a run's start and end forget it.
TEST_F(ScriptJob, KeptFieldsAreTakenAgainWhileTheyHoldTheirNames) {
    const FARPTR script = code("AMOUNT");
    const auto run = [&] { return number(script); };
    vkb_keep_fields(true);
    EXPECT_EQ(run(), 12.5);
    set_value(amount_, 3);
    EXPECT_EQ(run(), 3);
    rename(amount_, "PRICE");
    EXPECT_EQ(run(), 99);
    item_amount_->record->kind = kKindDbBox;
    EXPECT_EQ(run(), -1.0);
    // The next run finds a field given the name again.
    rename(amount_, "amount");
    vkb_keep_fields(false);
    vkb_keep_fields(true);
    EXPECT_EQ(run(), 3);
    // A job of another id looks for its own field.
    job()->jobId = 2;
    set_value(amount_, 4);
    EXPECT_EQ(run(), 4);
    vkb_keep_fields(false);
    EXPECT_EQ(run(), 4);
}

// While the objects are kept, an aggregate of one field takes the field it
// found again only while its name block still holds the name, and gives a
// field's text as a number once the field holds texts.
TEST_F(ScriptJob, KeptAggregateFieldsFollowTheirNamesAndTypes) {
    tagEVALREC* ev = target_->eval.get();
    ev->aggFlag = 0x8000;
    const FARPTR sum = code("Sum(AMOUNT)");
    vkb_keep_fields(true);
    EXPECT_EQ(VKBRUNSCRIPT(job(), sum, target_), 1);
    EXPECT_EQ(double{ev->value}, 12.5);
    // The name rewritten in its own block: the other table's field is found.
    char* name = static_cast<char*>(
        far_resolve(reinterpret_cast<tagDBFIELDREC*>(amount_->record.get())->name.v));
    std::memcpy(name, "AMOUNX", 6);
    EXPECT_EQ(VKBRUNSCRIPT(job(), sum, target_), 1);
    EXPECT_EQ(double{ev->value}, 111.5);
    // The field found now holds texts.
    reinterpret_cast<tagDBFIELDREC*>(item_amount_->record.get())->dataType = 10;
    set_text(item_amount_, "0.5");
    EXPECT_EQ(VKBRUNSCRIPT(job(), sum, target_), 1);
    EXPECT_EQ(double{ev->value}, 112);
    EXPECT_EQ(SHORT{ev->counter}, 3);
    vkb_keep_fields(false);
}

// A kept field whose node is taken out of the list and freed is looked for
// again, not taken from where it was.
TEST_F(ScriptJob, AKeptFieldFreedWithItsNodeIsLookedForAgain) {
    const FARPTR script = code("AMOUNT");
    vkb_keep_fields(true);
    // The field found is the other table's, fourth in the list.
    std::memcpy(far_resolve(reinterpret_cast<tagDBFIELDREC*>(amount_->record.get())->name.v),
                "AMOUNX", 6);
    EXPECT_EQ(number(script), 99);
    const FARPTR item = note_->next.v;
    ASSERT_EQ(far_resolve(item), static_cast<void*>(item_amount_));
    note_->next.v = item_amount_->next.v;
    far_free(item_amount_->eval.v);
    far_free(item_amount_->record.v);
    far_free(item);
    EXPECT_EQ(number(script), -1.0);
    vkb_keep_fields(false);
}

// The record loop's kept aggregate gives what running its script gives, and
// runs the script again once the far heap, the scripts or the run changed,
// once a slot on the way to the field changed in place, and while the field
// holds texts.
TEST_F(ScriptJob, KeptScriptsRunAgainOnceTheirCountsOrSlotsChange) {
    tagEVALREC* ev = target_->eval.get();
    ev->aggFlag = 0x8000;
    auto* amount = reinterpret_cast<tagDBFIELDREC*>(amount_->record.get());
    auto* sum_at = static_cast<unsigned char*>(far_resolve(code("Sum(AMOUNT)")));
    const FARPTR sum = blocks_.back();
    set_text(amount_, "3");
    KeptScript kept;
    const auto run = [&] {
        ev->value = ev->work1 = ev->work2 = 0;
        ev->counter = 0;
        EXPECT_EQ(vkb_run_kept(job(), sum, target_, kept), 1);
        return double{ev->value};
    };
    vkb_keep_fields(true);
    EXPECT_EQ(run(), 12.5);
    EXPECT_EQ(kept.compiled, sum);
    set_value(amount_, 2);
    EXPECT_EQ(run(), 2);
    // The script's text rewritten in place, then a script compiled.
    std::memcpy(sum_at + 6, "Sum(QTY)   ", 11);
    EXPECT_EQ(vkb_compile(job(), "1", nullptr), 7);
    EXPECT_EQ(run(), 4);
    std::memcpy(sum_at + 6, "Sum(AMOUNT)", 11);
    EXPECT_EQ(vkb_compile(job(), "1", nullptr), 7);
    EXPECT_EQ(run(), 2);
    // The field now holds texts: its text's number.
    amount->dataType = 10;
    EXPECT_EQ(run(), 3);
    amount->dataType = 7;
    EXPECT_EQ(run(), 2);
    // The name rewritten in place, then anything allocated and freed: the
    // other table's field is found, and kept while it has the name.
    std::memcpy(far_resolve(amount->name.v), "AMOUNX", 6);
    far_free(far_alloc(1));
    EXPECT_EQ(run(), 99);
    std::memcpy(far_resolve(amount->name.v), "AMOUNT", 6);
    EXPECT_EQ(run(), 99);
    // A new run finds the first field of the name again.
    vkb_keep_fields(false);
    vkb_keep_fields(true);
    EXPECT_EQ(run(), 2);
    // The name slot pointed at another field's name block.
    const FARPTR name = amount->name.v;
    amount->name.v = reinterpret_cast<tagDBFIELDREC*>(qty_->record.get())->name.v;
    EXPECT_EQ(run(), 99);
    amount->name.v = name;
    vkb_keep_fields(false);
    // Outside a run nothing is kept.
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(kept.compiled, 0u);
    // Any other script is kept as one that runs in full, and sees what it
    // sees each time.
    const FARPTR plus = code("AMOUNT + QTY");
    KeptScript other;
    vkb_keep_fields(true);
    EXPECT_EQ(vkb_run_kept(job(), plus, twice_, other), 1);
    EXPECT_TRUE(other.inFull);
    EXPECT_EQ(double{twice_->eval->value}, 6);
    set_value(qty_, 5);
    std::memcpy(far_resolve(amount->name.v), "AMOUNX", 6);
    EXPECT_EQ(vkb_run_kept(job(), plus, twice_, other), 1);
    EXPECT_EQ(double{twice_->eval->value}, 104);
    vkb_keep_fields(false);
}

// A script block is run by the program read from the text it holds, also
// after so many other scripts have run that the store of programs started
// again.
TEST_F(ScriptJob, ScriptsRunAfterTheStoreOfProgramsStartsAgain) {
    const FARPTR script = code("AMOUNT + 1");
    EXPECT_EQ(number(script), 13.5);
    for (int i = 0; i < 1100; ++i) {
        const FARPTR other = code("AMOUNT + " + std::to_string(i));
        ASSERT_EQ(number(other), 12.5 + i);
        far_free(other);
        blocks_.pop_back();
    }
    EXPECT_EQ(number(script), 13.5);
    std::memcpy(static_cast<unsigned char*>(far_resolve(script)) + 6, "AMOUNT * 2", 10);
    EXPECT_EQ(number(script), 25);
}

}  // namespace
