// Reports and queries stored in the data engine's repository and read back,
// their lists and existence, and starting the report designer program.
#include <unistd.h>

#include <fstream>

#include "fixture.h"
#include "internal.h"
#include "win/tasks.h"

namespace {

using namespace tpl_test;

std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Item names an enumeration handed out.
std::vector<std::string>& names() {
    static std::vector<std::string> n;
    return n;
}
void collect_name(char* name, DWORD) {
    names().emplace_back(name);
}

class RepositoryFixture : public ReportFixture {
  public:
    void SetUp() override {
        ReportFixture::SetUp();
        rpt::dq_close_repository();
        names().clear();
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
        // External files are made in the current directory.
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
        rpt::kt_set_user("ME");
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(cwd_.c_str()), 0);
        rpt::dq_close_repository();
        ReportFixture::TearDown();
    }
    // A report with a table and `boxes` boxes, written to a file.
    std::string report_file(const std::string& name, int boxes, DWORD* job_out = nullptr) {
        const DWORD job = new_report();
        const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
        const DWORD id = field_id(job, cust, "ID");
        for (int i = 0; i < boxes; ++i) put_box(job, id);
        const std::string file = path(name);
        EXPECT_EQ(TPLWRITEREPORT(job, file.c_str()), 1);
        if (job_out) *job_out = job;
        return file;
    }
    std::string last_box() const {
        const auto& boxes = tpl::desktop::message_boxes();
        return boxes.empty() ? "" : boxes.back().first + ": " + boxes.back().second;
    }
    std::string cwd_;
};

TEST_F(RepositoryFixture, ReportStoredInlineReadsBackByteForByte) {
    DWORD job = 0;
    const std::string file = report_file("sales.rpt", 3, &job);
    // A picture of the report is registered with the stored item.
    std::vector<BYTE> pic(220);
    auto* p = reinterpret_cast<tagTPLOBJREC*>(pic.data());
    defaults(*p, rpt::kKindPicture, pic.size());
    std::strcpy(reinterpret_cast<char*>(pic.data()) + rpt::kPictureNameOffset,
                "C:\\PICS\\LOGO.BMP");
    ASSERT_EQ(TPLPUTOBJECT(job, p), 1);
    ASSERT_EQ(TPLWRITEREPORT(job, file.c_str()), 1);
    ASSERT_LE(bytes_of(file).size(), 65000u);

    ASSERT_EQ(TPLWRITEEMBEDDED(job, "Sales \"Q1\" it's", file.c_str()), 1);
    EXPECT_EQ(TPLREPORTEXISTS("Sales \"Q1\" it's"), 1);
    EXPECT_EQ(TPLQUERYEXISTS("Sales \"Q1\" it's"), 0);
    EXPECT_EQ(rpt::dq_repository_graphics("Sales \"Q1\" it's"), "C:\\PICS\\LOGO.BMP\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Sales \"Q1\" it's.rpv"));

    const std::string back = path("back.rpt");
    ASSERT_EQ(TPLREADEMBEDDED("Sales \"Q1\" it's", back.c_str(), 0), 1);
    EXPECT_EQ(bytes_of(back), bytes_of(file));
    EXPECT_NE(keep(DOOPENREPORT(back.c_str(), 0, 0, "", "", 0)), 0u);
    // The repository connection was opened once and is kept.
    int repository_connections = 0;
    for (FARPTR c = lib().connections; c; c = at<tagCONNECTREC>(c)->next)
        if (at<tagCONNECTREC>(c)->kind == 3 && at<tagCONNECTREC>(c)->connClass == 3)
            ++repository_connections;
    EXPECT_EQ(repository_connections, 1);
    EXPECT_TRUE(tpl::desktop::message_boxes().empty()) << last_box();
}

TEST_F(RepositoryFixture, LargeReportGoesToAnExternalFileAndReadsBack) {
    DWORD job = 0;
    const std::string file = report_file("big.rpt", 400, &job);
    ASSERT_GT(bytes_of(file).size(), 65000u);
    ASSERT_EQ(TPLWRITEEMBEDDED(job, "C:\\REPORTS\\Big.rpt", file.c_str()), 1);
    const std::string rpv = (dir_ / "Big.rpv").string();
    EXPECT_EQ(bytes_of(rpv), bytes_of(file));
    EXPECT_EQ(rpt::dq_repository_external_path("C:\\REPORTS\\Big.rpt"), rpv);

    const std::string back = path("back.rpt");
    ASSERT_EQ(TPLREADEMBEDDED("C:\\REPORTS\\Big.rpt", back.c_str(), 0), 1);
    EXPECT_EQ(bytes_of(back), bytes_of(file));

    // Reading the item into its own external file leaves the file whole.
    ASSERT_EQ(TPLREADEMBEDDED("C:\\REPORTS\\Big.rpt", "Big.rpv", 0), 1);
    EXPECT_EQ(bytes_of(rpv), bytes_of(file));

    // Storing the external file itself again leaves it whole.
    ASSERT_EQ(TPLWRITEEMBEDDED(job, "C:\\REPORTS\\Big.rpt", rpv.c_str()), 1);
    EXPECT_EQ(bytes_of(rpv), bytes_of(file));

    // An external file cut short still copies, and the copy is refused
    // when it is opened as a report.
    std::vector<char> cut = bytes_of(rpv);
    cut.resize(cut.size() / 2);
    write_bytes(rpv, cut);
    ASSERT_EQ(TPLREADEMBEDDED("C:\\REPORTS\\Big.rpt", back.c_str(), 0), 1);
    EXPECT_EQ(bytes_of(back), cut);
    EXPECT_EQ(keep(DOOPENREPORT(back.c_str(), 0, 0, "", "", 0)), 0u);

    // An external file that cannot be made stores nothing.
    tpl::desktop::clear_message_boxes();
    std::filesystem::create_directory(dir_ / "Blocked.rpv");
    EXPECT_EQ(TPLWRITEEMBEDDED(job, "Blocked", file.c_str()), 0);
    EXPECT_EQ(last_box(), "Save/Save As: Temporary File Error.");
    EXPECT_EQ(TPLREPORTEXISTS("Blocked"), 0);

    // A missing external file is a clear failure.
    tpl::desktop::clear_message_boxes();
    std::filesystem::remove(rpv);
    EXPECT_EQ(TPLREADEMBEDDED("C:\\REPORTS\\Big.rpt", back.c_str(), 0), 0);
    EXPECT_EQ(last_box(), "Open: External Repository File Error.");
}

TEST_F(RepositoryFixture, QueriesAreStoredWholeWhateverTheirSize) {
    const DWORD job = new_report();
    add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const std::string qry = path("orders.qry");
    ASSERT_EQ(QRYWRITEQUERY(job, qry.c_str()), 1);
    ASSERT_EQ(TPLWRITEEMBEDDED(job, "Orders.ktq", qry.c_str()), 1);
    EXPECT_EQ(TPLQUERYEXISTS("Orders.ktq"), 1);
    EXPECT_EQ(TPLREPORTEXISTS("Orders.ktq"), 0);
    const std::string back = path("back.qry");
    ASSERT_EQ(TPLREADEMBEDDED("Orders.ktq", back.c_str(), 0), 1);
    EXPECT_EQ(bytes_of(back), bytes_of(qry));

    // A query past the inline limit is still a query, stored whole; a name
    // without the query extension is tried as a report, then as a query.
    std::vector<char> big = bytes_of(qry);
    big.resize(70000, 'x');
    const std::string big_file = path("big.qry");
    write_bytes(big_file, big);
    ASSERT_EQ(TPLWRITEEMBEDDED(job, "Everything", big_file.c_str()), 1);
    EXPECT_EQ(TPLQUERYEXISTS("Everything"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Everything.rpv"));
    ASSERT_EQ(TPLREADEMBEDDED("Everything", back.c_str(), 0), 1);
    EXPECT_EQ(bytes_of(back), big);
}

TEST_F(RepositoryFixture, EnumerationsListEveryItemByName) {
    DWORD job = 0;
    const std::string file = report_file("r1.rpt", 1, &job);
    for (const char* name : {"Zeta", "alpha", "Mid report"})
        ASSERT_EQ(TPLWRITEEMBEDDED(job, name, file.c_str()), 1);
    const std::string qry = path("q.qry");
    ASSERT_EQ(QRYWRITEQUERY(job, qry.c_str()), 1);
    ASSERT_EQ(TPLWRITEEMBEDDED(job, "Open orders.ktq", qry.c_str()), 1);
    // Storing under an existing name (in any case) replaces the item.
    ASSERT_EQ(TPLWRITEEMBEDDED(job, "ZETA", file.c_str()), 1);

    ASSERT_EQ(TPLENUMREPORTS(collect_name, 0), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Mid report", "Zeta"}));
    names().clear();
    ASSERT_EQ(TPLENUMQUERIES(collect_name, 0), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Open orders.ktq"}));
    EXPECT_EQ(TPLREPORTEXISTS("mid REPORT"), 1);
    EXPECT_EQ(TPLREPORTEXISTS("Nothing"), 0);
    EXPECT_EQ(TPLREPORTEXISTS(nullptr), 0);
}

TEST_F(RepositoryFixture, ItemListsWalkTheirSeparators) {
    // Empty items are skipped, a name ends at its TAB, a name longer than the
    // callback's area is cut to it, and nothing is read past the text.
    const std::string long_name(300, 'L');
    walk_item_list(std::string("\xFE") + "One\tReport\xFE\xFE" + "Two\t\xFE\t\xFE" + long_name,
                   collect_name, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"One", "Two", std::string(259, 'L')}));

    // Names that could not come back out of a list are refused at the store.
    DWORD job = 0;
    const std::string file = report_file("r.rpt", 1, &job);
    EXPECT_EQ(TPLWRITEEMBEDDED(job, "Tab\tname", file.c_str()), 0);
    EXPECT_EQ(TPLWRITEEMBEDDED(job, "Sep\xFEname", file.c_str()), 0);
    names().clear();
    ASSERT_EQ(TPLENUMREPORTS(collect_name, 0), 1);
    EXPECT_TRUE(names().empty());
}

TEST_F(RepositoryFixture, BadInputFailsClearly) {
    DWORD job = 0;
    const std::string file = report_file("r.rpt", 1, &job);
    const std::string out = path("out.rpt");
    struct Case {
        const char* what;
        int result;
        const char* message;
    };
    // The item is not there, or another user holds its lock.
    ASSERT_EQ(TPLWRITEEMBEDDED(job, "Locked", file.c_str()), 1);
    rpt::kt_set_user("OTHER");
    ASSERT_EQ(rpt::kt_lock_report("Locked"), 1);
    rpt::kt_set_user("ME");
    const Case cases[] = {
        {"missing", TPLREADEMBEDDED("Missing", out.c_str(), 0),
         "Open: The report or query is locked by another user."},
        {"locked", TPLREADEMBEDDED("Locked", out.c_str(), 0),
         "Open: The report or query is locked by another user."},
        {"no destination", TPLREADEMBEDDED("Locked", "", 0), ""},
        {"null destination", TPLREADEMBEDDED("Locked", nullptr, 0), ""},
        {"destination cannot be made", TPLREADEMBEDDED("Missing", path("no/such/dir/x").c_str(), 0),
         "Open: The report or query is locked by another user."},
        {"no job", TPLWRITEEMBEDDED(0x12345, "X", file.c_str()), ""},
        {"no source", TPLWRITEEMBEDDED(job, "X", path("none.rpt").c_str()), ""},
        {"store locked", TPLWRITEEMBEDDED(job, "Locked", file.c_str()), ""},
        {"empty name", TPLWRITEEMBEDDED(job, "", file.c_str()), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, 0) << c.what;
    rpt::kt_set_user("OTHER");
    EXPECT_EQ(TPLUNLOCKREPORT("Locked"), 1);
    rpt::kt_set_user("ME");
    EXPECT_EQ(TPLREPORTEXISTS("X"), 0);
    EXPECT_FALSE(std::filesystem::exists(out));

    // A stored item whose file cannot be created is not reported as read.
    tpl::desktop::clear_message_boxes();
    ASSERT_EQ(TPLWRITEEMBEDDED(job, "Good", file.c_str()), 1);
    EXPECT_EQ(TPLREADEMBEDDED("Good", path("no/such/dir/x").c_str(), 0), 0);
    EXPECT_EQ(last_box(), "Open: Temporary File Error.");
}

TEST_F(RepositoryFixture, DesignerCommandLine) {
    struct Case {
        const char* report;
        const char* query;
        SHORT mode, quit;
        const char* line;  // empty: nothing is started
    };
    const Case cases[] = {
        {"Sales", "", 1, 0, "Reporter.exe  /RPT=Sales /PRINT"},
        {"Sales", "Orders.ktq", 2, 1, "Reporter.exe  /RPT=Sales /KTQ=Orders.ktq /EDIT /QUIT"},
        {"", "Orders.ktq", 0, 0, "Reporter.exe  /KTQ=Orders.ktq /PREVIEW"},
        {nullptr, nullptr, 7, 5, "Reporter.exe  /PREVIEW /QUIT"},
        {"C:\\R\\X.RPT", "", 1, 1, "Reporter.exe  /RPT=C:\\R\\X.RPT /PRINT /QUIT"},
        {"Two words", "", 1, 0, ""},
        {"a/b", "", 1, 0, ""},
        {"", "q\"uote", 1, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(designer_command_line(c.report, c.query, c.mode, c.quit), c.line)
            << (c.report ? c.report : "(null)");
    EXPECT_EQ(designer_command_line(std::string(1100, 'x').c_str(), "", 1, 0), "");
}

TEST_F(RepositoryFixture, PrintStartsTheDesignerWithItsCommandLine) {
    std::vector<std::pair<std::string, win::UINT>> started;
    win::tasks::register_program("REPORTER.EXE", [&](const win::tasks::ProgramStart& s) {
        started.emplace_back(s.command_line, s.show);
        win::tasks::end_task(s.task, 0);
    });
    EXPECT_EQ(TPLPRINT(0, "Sales", "Orders.ktq", 1, 1, 5), 1);
    EXPECT_EQ(TPLPRINT(0, "Two words", "", 1, 1, 5), 0);
    win::tasks::unregister_program("REPORTER.EXE");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "/RPT=Sales /KTQ=Orders.ktq /PRINT /QUIT");
    EXPECT_EQ(started[0].second, 5u);
}

}  // namespace

namespace {

using namespace tpl_test;

TEST_F(ReportFixture, CalculatedFieldsOfTheDataEngineAreCataloguedAsSymbolicColumns) {
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    tagCALCFIELDREC c{};
    defaults(c.obj, rpt::kKindCalcField, sizeof c);
    c.name.v = rpt::far_strdup("DOUBLED");
    c.script.v = rpt::far_strdup("ID * 2");
    c.calcClass = 2;
    c.tableId = cust;
    ASSERT_EQ(TPLPUTOBJECT(job, &c.obj), 1);
    rpt::far_free(c.name.v);
    rpt::far_free(c.script.v);
    EXPECT_EQ(rpt::dq_symbolic_catalogue(), "CUST!DOUBLED=ID * 2\n");
    // A plain calculated field is not catalogued.
    ASSERT_NE(put_calc(job, "PLAIN", "ID + 1"), 0u);
    EXPECT_EQ(rpt::dq_symbolic_catalogue(), "CUST!DOUBLED=ID * 2\n");
    // Rebuilding the calculated fields catalogues them again.
    rpt::DQUNCATALOGSYMBOLIC("CUST", "DOUBLED");
    ASSERT_EQ(REBUILDCALCFIELDS(GETJOB(job)), 1);
    EXPECT_EQ(rpt::dq_symbolic_catalogue(), "CUST!DOUBLED=ID * 2\n");
    // Closing the report removes the column.
    forget(job);
    ASSERT_EQ(TPLCLOSEREPORT(job), 1);
    EXPECT_EQ(rpt::dq_symbolic_catalogue(), "");
}

}  // namespace
