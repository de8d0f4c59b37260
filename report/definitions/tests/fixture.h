// A data engine database with two tables, and helpers that build report
// records the way a designer program does.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop.h"
#include "reporting/modules.h"
#include "tpl/tpl.h"
#include "win/dos_paths.h"
#include "win/gdi.h"
#include "win/profile.h"

namespace tpl_test {

using namespace tpl;

// Returns void because ASSERT_EQ needs that. A failed statement ends this helper but not the
// function that called it.
inline void exec(const char* sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(rpt::dq_database(), sql, nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "");
}

// Gives each test its own in-memory database, directory and drive C, and checks afterwards that
// the library gave back its far blocks and GDI objects.
class ReportFixture : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(rpt::dq_open_database(":memory:"));
        // Adams has two orders and the others one each, so a join on the customer id gives four
        // rows; AMOUNT adds up to 70 for Adams and 145 over the whole table.
        exec(
            "CREATE TABLE CUST (ID INTEGER, NAME VARCHAR(30));"
            "CREATE TABLE ORDERS (CUSTID INTEGER, AMOUNT DOUBLE, TOTAL DOUBLE);"
            "INSERT INTO CUST VALUES (1, 'Adams'), (2, 'Baker'), (3, 'Clark');"
            "INSERT INTO ORDERS VALUES (1, 50, 150), (1, 20, 90), (2, 70, 300), (3, 5, 101);");
        tpl::desktop::clear_message_boxes();
        tagSETTINGSREC s{};
        s.defaultClass = 1;
        TPLCONFIG(&s);
        // Process id and test name keep tests that run at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("tpl-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "WINDOWS");
        // The default printer of WIN.INI.
        win::dos::map_drive('C', dir_);
        win::WriteProfileString("windows", "device", "PDF,pdf,FILE:");
        // Counted last, so blocks that the setup itself still holds belong to the baseline.
        blocks_before_ = rpt::far_live_blocks();
    }
    // The order matters: jobs are closed, then the library is shut down, and after that the leak
    // counts mean something. The database and the directory outlast both.
    void TearDown() override {
        for (DWORD j : jobs_) DOCLOSEREPORT(j, 0);
        TPLDISABLE();
        EXPECT_EQ(rpt::far_live_blocks(), blocks_before_) << "far blocks leaked";
        // Closed jobs leave no font, brush or pen behind, and the patterns
        // went with TPLDISABLE.
        for (win::HGDIOBJ o : win::diag::live_gdi_objects())
            ADD_FAILURE() << "GDI object left: " << win::diag::describe_gdi_object(o);
        rpt::dq_close_database();
        win::dos::map_drive('C', {});
        std::filesystem::remove_all(dir_);
    }
    // Registers the job for closing in TearDown. Reports made this way in one test share the file
    // name r.rpt.
    DWORD new_report() {
        const DWORD j = TPLNEWREPORT(path("r.rpt").c_str());
        jobs_.push_back(j);
        return j;
    }
    // Can be wrapped around a call that returns a job: the value passes through, and a 0 is not
    // registered.
    DWORD keep(DWORD job) {
        if (job) jobs_.push_back(job);
        return job;
    }
    // For a job the test closes itself, so that TearDown does not close it a second time.
    void forget(DWORD job) { std::erase(jobs_, job); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
    std::vector<DWORD> jobs_;
    std::size_t blocks_before_ = 0;
};

// Sets the non-zero starting values; the caller passes a zeroed record. The helpers below return
// the id found in the record after the put, in place of the 0xFFFFFFFF set here.
inline void defaults(tagTPLOBJREC& r, DWORD kind, std::size_t size) {
    r.kind = kind;
    r.size = static_cast<WORD>(size);
    r.id = 0xFFFFFFFFu;
    r.section = 0xFFFFFFFFu;
    r.brushStyle = 1;
    r.brushColor = 0x00FFFFFF;
    r.borderWidth = 1;
    r.borderValue87 = 1;
    r.borderValue95 = 1;
}

// The block starts zeroed, and strcpy does not check the length, so the name has to fit the 260
// bytes of its field.
inline DWORD add_table(DWORD job, const char* name, SHORT kind) {
    std::vector<BYTE> info(kTableInfoSize);
    std::strcpy(reinterpret_cast<char*>(info.data()) + kTableInfoName, name);
    rpt::poke<SHORT>(info.data(), kTableInfoKind, kind);
    return TPLADDTABLE(job, info.data());
}

// Holds the pointers the callback was given, not copies, so they are good only while the library
// keeps those records.
struct Found {
    std::vector<tagTPLOBJREC*> records;
};

// Callbacks get a 32-bit user value: tests pass the index of their collector.
inline std::vector<Found*>& collectors() {
    static std::vector<Found*> c;
    return c;
}
// The first collector gets 0, the next 1. Entries are not removed, so an index must not be used
// once its Found is gone.
inline DWORD user_of(Found& f) {
    collectors().push_back(&f);
    return static_cast<DWORD>(collectors().size() - 1);
}
inline void collect(tagTPLOBJREC* r, DWORD user) {
    collectors()[user]->records.push_back(r);
}

// The id of the database field of a table with a name.
inline DWORD field_id(DWORD job, DWORD table, const char* name) {
    // The collector is local, which is enough because its index is used just for this enumeration.
    // The first field with the name wins; 0 means there is none.
    Found f;
    TPLENUMDBFIELDS(job, table, collect, user_of(f));
    for (tagTPLOBJREC* r : f.records)
        if (rpt::far_text(reinterpret_cast<tagDBFIELDREC*>(r)->name.v) == name) return r->id;
    return 0;
}

inline std::vector<tagTPLOBJREC*> objects(DWORD job, DWORD mask) {
    Found f;
    TPLENUMRPTOBJECTS(job, collect, user_of(f), mask);
    return f.records;
}

// The two far strings stay the helper's own: they are freed after the put whether it worked or
// not, or the block count in TearDown would be off.
inline DWORD put_calc(DWORD job, const char* name, const char* script, SHORT cls = 0,
                      DWORD kind = rpt::kKindCalcField) {
    tagCALCFIELDREC c{};
    defaults(c.obj, kind, sizeof c);
    c.name.v = rpt::far_strdup(name);
    c.script.v = rpt::far_strdup(script);
    c.calcClass = cls;
    const int ok = TPLPUTOBJECT(job, &c.obj);
    rpt::far_free(c.name.v);
    rpt::far_free(c.script.v);
    return ok ? c.obj.id : 0;
}

inline DWORD put_box(DWORD job, DWORD field, DWORD kind = rpt::kKindDbBox,
                     DWORD section = 0xFFFFFFFFu) {
    rpt::tagBOXREC b{};
    defaults(b.obj, kind, sizeof b);
    b.fieldId = field;
    b.obj.section = section;
    b.obj.rect = {10, 10, 100, 30};
    std::strcpy(b.obj.faceName, "Arial");
    b.obj.fontSize = 10;
    // With this picture a value of 1234.5 is written as 1,234.50.
    std::strcpy(b.obj.picture, "#,##0.00");
    return TPLPUTOBJECT(job, &b.obj) ? b.obj.id : 0;
}

inline DWORD put_sort_key(DWORD job, DWORD field, SHORT position, SHORT ascending) {
    tagSORTKEYREC k{};
    defaults(k.obj, rpt::kKindSortKey, sizeof k);
    k.fieldId = field;
    k.position = position;
    k.ascending = ascending;
    return TPLPUTOBJECT(job, &k.obj) ? k.obj.id : 0;
}

inline DWORD put_relation(DWORD job, DWORD t1, DWORD f1, DWORD t2, DWORD f2, SHORT cmp = 1) {
    tagRELATIONREC r{};
    defaults(r.obj, rpt::kKindRelation, sizeof r);
    r.table1 = t1;
    r.field1 = f1;
    r.table2 = t2;
    r.field2 = f2;
    r.comparison = cmp;
    return TPLPUTRELATION(job, &r) ? r.obj.id : 0;
}

// A null text is passed on as a zero far pointer. The result is that of the put, not an id.
inline int put_criteria(DWORD job, SHORT kind, const char* text) {
    tagCRITERIAREC c{};
    c.kind = kind;
    c.text.v = text ? rpt::far_strdup(text) : 0;
    const int ok = TPLPUTCRITERIA(job, &c);
    rpt::far_free(c.text.v);
    return ok;
}

inline DWORD put_section(DWORD job, WORD role, SHORT level = 0) {
    tagTPLSECREC s{};
    s.id = 0xFFFFFFFFu;
    s.role = role;
    s.level = level;
    s.visible = 1;
    s.height = 0.5f;
    s.brushStyle = 1;
    s.brushColor = 0x00FFFFFF;
    if (!TPLPUTSECTION(job, &s)) return 0;
    // The record now carries the id from the first put, so this second put addresses the same
    // section instead of asking for a new one.
    TPLPUTSECTION(job, &s);
    return s.id;
}

}  // namespace tpl_test
