// A report built through TPL's exports over a small data engine table, and a
// print view that drives LYT's print exports in the framework's order on a
// printer device context, collecting the pages' display items.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lyt/lyt.h"
#include "report_records.h"
#include "reporting/modules.h"
#include "run.h"
#include "tpl/exports.h"
#include "win/dos_paths.h"
#include "win/gdi.h"
#include "win/profile.h"

namespace lyt_test {

using namespace rpt;

// A new record carries this value as its id until TPL stores it. Tests also pass it as the footer
// id of a group that has no footer.
constexpr DWORD kNone = 0xFFFFFFFFu;

// Returns void because ASSERT_EQ needs that. A failing statement ends this function only: the test
// is marked failed with SQLite's message and the caller runs on.
inline void exec(const char* sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(dq_database(), sql, nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "");
}

using report_records::object_defaults;
inline void defaults(tagTPLOBJREC& r, DWORD kind, std::size_t size) {
    object_defaults(r, kind, size);
}

// One item of a built page: its text and where it stands.
struct Item {
    int page;
    std::string text;
    int left, top, bottom;
    bool operator==(const Item&) const = default;
};
// GoogleTest prints an Item through this when a comparison fails, for instance p1 "Adams"
// @0,75-125 for a box 50 units high at the top of the second 75-unit row.
inline std::ostream& operator<<(std::ostream& o, const Item& i) {
    return o << "p" << i.page << " \"" << i.text << "\" @" << i.left << "," << i.top << "-"
             << i.bottom;
}

// Gives a test an open job on a table of four orders and looks afterwards for far blocks and GDI
// objects left behind. A test adds sections first, then the objects that name them by id, and then
// calls print(). The members are public because free functions such as build_grouped work on the
// fixture from outside.
class PrintFixture : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(dq_open_database(":memory:"));
        exec(
            "CREATE TABLE ORDERS (CUST VARCHAR(20), AMOUNT DOUBLE, NOTE VARCHAR(200));"
            "INSERT INTO ORDERS VALUES ('Adams', 50, 'a'), ('Adams', 20, 'b'), "
            "('Baker', 70, 'c'), ('Clark', 5, 'd');");
        tagSETTINGSREC s{};
        s.defaultClass = 1;
        TPLCONFIG(&s);
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories.
        dir_ = std::filesystem::temp_directory_path() /
               ("lyt-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "WINDOWS");
        win::dos::map_drive('C', dir_);
        win::WriteProfileString("windows", "device", "PDF,pdf,FILE:");
        win::gdi::set_print_directory(dir_.string());
        // Counted after TPLCONFIG and before the job exists, so that TearDown's comparison covers
        // what the job allocates but not what was already there.
        blocks_before_ = far_live_blocks();
        job_ = TPLNEWREPORT((dir_ / "r.rpt").string().c_str());
        ASSERT_NE(job_, 0u);
        table_ = add_table("C:\\DATA\\ORDERS.DBF");
        ASSERT_NE(table_, 0u);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, so there may be no job. The
        // job is closed and TPL disabled before the count, otherwise blocks they still hold would
        // be reported as leaks.
        if (job_) DOCLOSEREPORT(job_, 0);
        TPLDISABLE();
        EXPECT_EQ(far_live_blocks(), blocks_before_) << "far blocks leaked";
        for (win::HGDIOBJ o : win::diag::live_gdi_objects())
            ADD_FAILURE() << "GDI object left: " << win::diag::describe_gdi_object(o);
        dq_close_database();
        win::dos::map_drive('C', {});
        std::filesystem::remove_all(dir_);
    }

    // A table of a new job, in the table information record's layout.
    DWORD add_table(const char* path, SHORT kind = 1) {
        // The buffer starts zeroed, so fields not set here are 0. The path begins at offset 179
        // and the kind stands at 1040, which leaves room for 860 characters and the terminator.
        std::vector<BYTE> info(1048);
        std::strcpy(reinterpret_cast<char*>(info.data()) + 179, path);
        poke<SHORT>(info.data(), 1040, kind);
        return TPLADDTABLE(job_, info.data());
    }
    // Replaces the job by a new one on the one table at `path`.
    void use_table(const char* path) {
        // Sections and objects belong to the job that is closed here, so a test calls this before
        // it builds anything. TearDown then closes the new job.
        DOCLOSEREPORT(job_, 0);
        job_ = TPLNEWREPORT((dir_ / "other.rpt").string().c_str());
        table_ = add_table(path);
    }
    DWORD field(const char* name) { return report_records::field_id(job_, table_, name); }
    DWORD section(WORD role, float height = 0.25f, WORD layout = 0) {
        tagTPLSECREC s = report_records::section_record(role, height, layout);
        EXPECT_EQ(TPLPUTSECTION(job_, &s), 1);
        // The record goes in with an id of all ones; the id read here is the one the put wrote
        // back.
        return s.id;
    }
    DWORD calc(const char* name, const char* script) {
        tagCALCFIELDREC c{};
        defaults(c.obj, kKindCalcField, sizeof c);
        c.name.v = far_strdup(name);
        c.script.v = far_strdup(script);
        const int ok = TPLPUTOBJECT(job_, &c.obj);
        // Both strings are blocks owned by this function and are released whether or not the put
        // succeeded, so a refused script does not also show up as a leak.
        far_free(c.name.v);
        far_free(c.script.v);
        EXPECT_EQ(ok, 1) << script;
        return c.obj.id;
    }
    // A box in points: left, top, right, bottom.
    DWORD box(DWORD source, DWORD sec, SRECT rect, const char* picture = "",
              DWORD kind = kKindDbBox, SHORT can_grow = 0) {
        tagBOXREC b{};
        // The defaults come first: they set the section to all ones and would overwrite the one
        // assigned below. The kind has to suit the source, kKindDbBox for a data field and
        // kKindCalcBox for a calculated one.
        defaults(b.obj, kind, sizeof b);
        b.fieldId = source;
        b.obj.section = sec;
        b.obj.rect = rect;
        b.w183 = can_grow;
        std::strcpy(b.obj.picture, picture);
        EXPECT_EQ(TPLPUTOBJECT(job_, &b.obj), 1);
        return b.obj.id;
    }
    DWORD text_block(DWORD sec, SRECT rect, const char* text) {
        tagTEXTBLOCKREC t{};
        defaults(t.obj, kKindTextBlock, sizeof t);
        t.obj.section = sec;
        t.obj.rect = rect;
        t.text.v = far_strdup(text);
        const int ok = TPLPUTOBJECT(job_, &t.obj);
        far_free(t.text.v);
        EXPECT_EQ(ok, 1);
        return t.obj.id;
    }
    DWORD group(DWORD source, SHORT level, DWORD header, DWORD footer) {
        tagGROUPREC g{};
        defaults(g.obj, kKindGroup, sizeof g);
        g.fieldId = source;
        // Level 0 is the outermost group; a group at level 1 opens and closes inside it.
        g.level = level;
        g.headerId = header;
        g.footerId = footer;
        EXPECT_EQ(TPLPUTOBJECT(job_, &g.obj), 1);
        return g.obj.id;
    }
    DWORD object(DWORD kind, DWORD sec, SRECT rect, SHORT shape = 0) {
        std::vector<BYTE> rec(200);
        auto* r = reinterpret_cast<tagTPLOBJREC*>(rec.data());
        defaults(*r, kind, rec.size());
        r->section = sec;
        r->rect = rect;
        poke<SHORT>(rec.data(), 179, shape);
        EXPECT_EQ(TPLPUTOBJECT(job_, r), 1);
        return r->id;
    }

    // Prints every page the way a framework's print loop does, into a PDF;
    // returns the pages' text items. With `keep_open` the run is not ended,
    // so that tests can ask for pages again.
    std::vector<Item> print(int page_height = 3300, bool preview = false, bool keep_open = false) {
        dc_.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
        dc_.m_hAttribDC = dc_.m_hDC;
        EXPECT_NE(dc_.m_hDC, 0);
        // A fresh record for each run, so that a second print() in the same test does not start
        // from the page numbers and flags the first one left.
        info_ = lyt::CPrintInfo{};
        info_.m_bPreview = preview;
        EXPECT_EQ(prepare_printing(), 1);
        EXPECT_EQ(lyt::LYTONBEGINPRINTING(job_, &dc_, &info_), 1);
        win::DOCINFO doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = "report";
        const std::string pdf = (dir_ / "out.pdf").string();
        doc.lpszOutput = pdf.c_str();
        win::StartDoc(dc_.m_hDC, &doc);
        // The bound ends the loop after 199 pages if a faulty layout keeps asking for more.
        for (unsigned page = 1; page < 200; ++page) {
            info_.m_nCurPage = page;
            EXPECT_EQ(lyt::LYTONPREPAREDC(job_, &dc_, &info_), 1);
            // Tested after LYTONPREPAREDC, which is told the page number first, and before
            // StartPage, so that a page past the end is not begun on the printer.
            if (!info_.m_bContinuePrinting || page > info_.m_nMaxPage) break;
            win::StartPage(dc_.m_hDC);
            // At 300 dots per inch the default area is 8.5 by 11 inches. Tests pass a smaller
            // height to force page breaks: 225 holds three sections of 75 units.
            info_.m_rectDraw = {0, 0, 2550, page_height};
            EXPECT_EQ(lyt::LYTONPRINT(job_, &dc_, &info_), 1);
            win::EndPage(dc_.m_hDC);
        }
        win::EndDoc(dc_.m_hDC);
        // Copied out while the run is still open, because the items are read from the run's own
        // page list.
        std::vector<Item> items = collect();
        if (!keep_open) end();
        return items;
    }
    int prepare_printing() {
        lyt::tagPRINTREQREC request{};
        request.statusWindow = status_window_;
        request.printToFile = print_to_file_;
        // The request is zeroed and one byte less than the field is copied, so an overlong path is
        // cut but still terminated.
        std::strncpy(request.path, output_path_.c_str(), sizeof request.path - 1);
        return lyt::LYTONPREPAREPRINTING(job_, &info_, &request);
    }
    void end() {
        // The run is ended while its device context still exists. A test that printed with
        // keep_open calls this itself, or TearDown finds the context left over.
        EXPECT_EQ(lyt::LYTONENDPRINTING(job_, &dc_, &info_), 1);
        win::DeleteDC(dc_.m_hDC);
        dc_ = {};
    }
    static std::vector<Item> collect() {
        std::vector<Item> items;
        lyt::PrintRun& r = lyt::run();
        // Without a page list the result is empty. Items of other kinds and boxes with no text are
        // passed over, so a blank value does not appear in a test's expected list.
        if (!r.pages) return items;
        for (const lyt::PageEntry& e : *r.pages)
            for (const auto& i : e.items)
                if (i->kind == lyt::kItemObject && !i->text.empty())
                    items.push_back({e.number, i->text, i->rect.left, i->rect.top, i->rect.bottom});
        return items;
    }
    std::size_t page_count() const { return lyt::run().pages ? lyt::run().pages->size() : 0; }

    std::filesystem::path dir_;
    std::size_t blocks_before_ = 0;
    DWORD job_ = 0, table_ = 0;
    lyt::CDC dc_;
    lyt::CPrintInfo info_;
    rpt::WORD status_window_ = 0;
    // Print to file: the request's word and output path.
    rpt::WORD print_to_file_ = 0;
    std::string output_path_;
};

// 0.25 inch sections are 75 device units at 300 dots per inch; boxes of
// 12 points are 50 units high, and 150 points from the left is 625 units.
struct Grouped {
    DWORD header, group_header, detail, group_footer, report_footer;
};

inline Grouped build_grouped(PrintFixture& f) {
    Grouped g{};
    g.header = f.section(kRolePage | kRoleHeader);
    g.detail = f.section(kRoleDetail);
    g.group_header = f.section(kRoleGroup | kRoleHeader);
    g.group_footer = f.section(kRoleGroup | kRoleFooter);
    g.report_footer = f.section(kRoleReport | kRoleFooter);
    const DWORD cust = f.field("CUST"), amount = f.field("AMOUNT");
    const DWORD total = f.calc("TOTAL", "Sum(AMOUNT)");
    const DWORD grand = f.calc("GRAND", "SumReport(AMOUNT)");
    f.text_block(g.header, {0, 0, 100, 12}, "Orders");
    // The group refers to its header and footer by id, so both sections are created before it.
    // SetUp's rows add up to 70, 70 and 5 by customer and to 145 in all.
    f.group(cust, 0, g.group_header, g.group_footer);
    f.box(cust, g.group_header, {0, 0, 100, 12});
    f.box(amount, g.detail, {150, 0, 250, 12}, "#,##0.00");
    f.box(total, g.group_footer, {150, 0, 250, 12}, "#,##0.00", kKindCalcBox);
    f.box(grand, g.report_footer, {150, 0, 250, 12}, "#,##0.00", kKindCalcBox);
    return g;
}

}  // namespace lyt_test
