// The report designer program's stand-in, started by TPLPRINT on a report
// stored in the repository: its command line, the report it prints to PDF,
// the reports it keeps open, and the runs it refuses.
#include <cstdio>

#include "designer.h"
#include "report_fixture.h"
#include "win/tasks.h"

namespace lyt_test {
namespace {

constexpr WORD kShow = 1;

// The text of a PDF file.
std::string pdf_text(const std::string& file) {
    // The single quotes carry blanks in the path through the shell, so the path itself must hold
    // no single quote. Error output is joined to the text, so a failed conversion leaves
    // pdftotext's own message in what a failing check prints.
    FILE* p = ::popen(("pdftotext -layout '" + file + "' - 2>&1").c_str(), "r");
    if (!p) return {};
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) text += buf;
    ::pclose(p);
    return text;
}

TEST(DesignerCommandLine, SwitchesAreReadOrTheLineIsRefused) {
    using reporter::Mode;
    struct Case {
        const char* line;
        bool ok;
        const char *report, *query;
        Mode mode;
        bool quit;
    };
    // A line needs exactly one of the three modes; the report may be left out, as in the
    // /ktq=a.ktq row. Lower-case switches and extra blanks are accepted. An empty value, a
    // repeated switch or a word that is no switch refuses the whole line. In refused rows the last
    // four fields are fillers that the loop does not compare.
    const Case cases[] = {
        {"/RPT=Sales /PRINT", true, "Sales", "", Mode::Print, false},
        {"/RPT=Sales /KTQ=Orders.ktq /EDIT /QUIT", true, "Sales", "Orders.ktq", Mode::Edit, true},
        {"  /ktq=a.ktq   /preview ", true, "", "a.ktq", Mode::Preview, false},
        {"/RPT=it's /PRINT", true, "it's", "", Mode::Print, false},
        {"", false, "", "", Mode::Preview, false},
        {"/RPT=Sales", false, "", "", Mode::Preview, false},
        {"/RPT=Sales /PRINT /EDIT", false, "", "", Mode::Preview, false},
        {"/RPT= /PRINT", false, "", "", Mode::Preview, false},
        {"/RPT=a /RPT=b /PRINT", false, "", "", Mode::Preview, false},
        {"/PRINT /QUIT /QUIT", false, "", "", Mode::Preview, false},
        {"/PRINT Sales", false, "", "", Mode::Preview, false},
        {"/PRINT; rm -rf x", false, "", "", Mode::Preview, false},
    };
    for (const Case& c : cases) {
        const auto s = reporter::parse_command_line(c.line);
        ASSERT_EQ(s.has_value(), c.ok) << c.line;
        if (!s) continue;
        EXPECT_EQ(s->report, c.report) << c.line;
        EXPECT_EQ(s->query, c.query) << c.line;
        EXPECT_EQ(s->mode, c.mode) << c.line;
        EXPECT_EQ(s->quit, c.quit) << c.line;
    }
}

// Stores a grouped report under the name Orders and gives the registered program a database file
// of its own to print it from. Tests then start the program through TPLPRINT and read how the run
// went from last_outcome().
class DesignerFixture : public PrintFixture {
  protected:
    void SetUp() override {
        PrintFixture::SetUp();
        dq_close_repository();
        rpt_ = (dir_ / "orders.rpt").string();
        db_ = (dir_ / "orders.db").string();
        build_grouped(*this);
        ASSERT_EQ(TPLWRITEREPORT(job_, rpt_.c_str()), 1);
        // VACUUM INTO copies the open database as it stands at this moment into a new file; rows
        // added later would not reach the program.
        exec(("VACUUM INTO '" + db_ + "'").c_str());
        ASSERT_EQ(TPLWRITEEMBEDDED(job_, "Orders", rpt_.c_str()), 1);
        reporter::register_program({db_, dir_.string()});
        // Counted after registration, so that a later difference comes from programs TPLPRINT
        // started.
        tasks_before_ = win::diag::live_tasks();
    }
    void TearDown() override {
        // Must come before the count: the preview and edit tests leave a program running, and
        // unregistering is what ends it.
        reporter::unregister_program();
        EXPECT_EQ(win::diag::live_tasks(), tasks_before_);
        dq_close_repository();
        PrintFixture::TearDown();
    }
    std::string rpt_, db_;
    std::size_t tasks_before_ = 0;
};

TEST_F(DesignerFixture, PrintStartsTheDesignerWhichPrintsTheStoredReport) {
    // The fourth argument picks the mode (1 print, 2 edit, 3 preview) and the fifth, when 1, adds
    // /QUIT. A return of 1 says only that the program was started, not that the report was
    // printed.
    ASSERT_EQ(TPLPRINT(0, "Orders", "", 1, 1, kShow), 1);
    const reporter::Outcome& o = reporter::last_outcome();
    EXPECT_EQ(o.status, 0);
    ASSERT_EQ(o.output, (dir_ / "Orders.pdf").string());
    const std::string text = pdf_text(o.output);
    for (const char* value : {"Adams", "Baker", "Clark"})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in\n" << text;
    // /QUIT ended the program.
    EXPECT_EQ(win::diag::live_tasks(), tasks_before_);
}

TEST_F(DesignerFixture, PrintWithAQueryUsesTheReportsOwnData) {
    // A stored query whose criteria would keep only Clark.
    const DWORD other = TPLNEWREPORT((dir_ / "clark.rpt").string().c_str());
    ASSERT_NE(other, 0u);
    // The table record is filled by offset: the table's path at 179 and a 16-bit 1 at 1040. The
    // vector starts as zeros, which also end the copied string.
    std::vector<BYTE> info(1048);
    std::strcpy(reinterpret_cast<char*>(info.data()) + 179, "C:\\DATA\\ORDERS.DBF");
    poke<SHORT>(info.data(), 1040, 1);
    ASSERT_NE(TPLADDTABLE(other, info.data()), 0u);
    tagCRITERIAREC c{};
    c.text.v = far_strdup("AMOUNT < 10");
    EXPECT_EQ(TPLPUTCRITERIA(other, &c), 1);
    far_free(c.text.v);
    const std::string query = (dir_ / "clark.ktq").string();
    // The query is stored the way the report was, written to a file first and then put under a
    // name. Its job can be closed because the run below finds it by that name.
    ASSERT_EQ(QRYWRITEQUERY(other, query.c_str()), 1);
    ASSERT_EQ(TPLWRITEEMBEDDED(other, "Clark.ktq", query.c_str()), 1);
    DOCLOSEREPORT(other, 0);
    ASSERT_EQ(TPLPRINT(0, "Orders", "Clark.ktq", 1, 1, kShow), 1);
    const reporter::Outcome& o = reporter::last_outcome();
    ASSERT_EQ(o.status, 0);
    const std::string text = pdf_text(o.output);
    // With the criteria applied, only Clark's 5.00 would pass AMOUNT < 10 and the total would be
    // 5.00. The full total, 70.00 + 70.00 + 5.00 = 145.00, shows that the query did not narrow the
    // report.
    for (const char* value : {"Adams", "Baker", "Clark", "145.00"})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in\n" << text;
}

TEST_F(DesignerFixture, PreviewWritesThePagesAsPngFilesAndKeepsTheReportOpen) {
    ASSERT_EQ(TPLPRINT(0, "Orders", "", 3, 0, kShow), 1);
    const reporter::Outcome& o = reporter::last_outcome();
    EXPECT_EQ(o.status, 0);
    // A preview's output is a folder named after the report, holding one PNG file a page; this
    // report fills a single page.
    ASSERT_EQ(o.output, (dir_ / "Orders").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "Orders" / "page-0001.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Orders" / "page-0002.png"));
    // Without /QUIT the program stays, as one more live task.
    EXPECT_EQ(win::diag::live_tasks(), tasks_before_ + 1);
}

TEST_F(DesignerFixture, PrintingToTextWritesEveryValueOnItsSectionsLine) {
    // The program registered by SetUp prints to PDF, so it is replaced by one whose third setting
    // turns on printing to text.
    reporter::unregister_program();
    reporter::register_program({db_, dir_.string(), true});
    ASSERT_EQ(TPLPRINT(0, "Orders", "", 1, 1, kShow), 1);
    const reporter::Outcome& o = reporter::last_outcome();
    EXPECT_EQ(o.status, 0);
    ASSERT_EQ(o.output, (dir_ / "Orders.txt").string());
    std::FILE* f = std::fopen(o.output.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[512];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    // A tab follows each value and CR LF ends each line. After the title come each name, its
    // amounts and their sum, then the total: Adams has 50.00 + 20.00 = 70.00, while Baker's single
    // amount makes 70.00 appear twice. The expected text is shorter than the buffer, so extra
    // output would show as a difference.
    EXPECT_EQ(std::string(buf, n),
              "Orders\t\r\nAdams\t\r\n50.00\t\r\n20.00\t\r\n70.00\t\r\nBaker\t\r\n"
              "70.00\t\r\n70.00\t\r\nClark\t\r\n5.00\t\r\n5.00\t\r\n145.00\t\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Orders.pdf"));
}

TEST_F(DesignerFixture, EditKeepsTheReportOpenUntilTheProgramEnds) {
    ASSERT_EQ(TPLPRINT(0, "Orders", "", 2, 0, kShow), 1);
    EXPECT_EQ(reporter::last_outcome().status, 0);
    EXPECT_EQ(win::diag::live_tasks(), tasks_before_ + 1);
    // Ending the program closes the report (the fixture checks no block is
    // left behind).
}

TEST_F(DesignerFixture, RunsThatCannotBeDoneFailClearly) {
    // Nothing is started for a name the command line cannot carry.
    EXPECT_EQ(TPLPRINT(0, "Two words", "", 1, 1, kShow), 0);
    // Quotes are refused like the blank above: the call itself returns 0, unlike the cases below,
    // which start and then fail.
    EXPECT_EQ(TPLPRINT(0, "say\"x\"", "", 1, 1, kShow), 0);
    // An item that is neither stored nor a file; a stored report that is not
    // one; printing with no report.
    std::vector<char> junk(100, 'j');
    const std::string junk_file = (dir_ / "junk.rpt").string();
    {
        std::FILE* f = std::fopen(junk_file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    ASSERT_EQ(TPLWRITEEMBEDDED(job_, "Junk", junk_file.c_str()), 1);
    struct Case {
        const char* report;
        const char* query;
        SHORT mode;
        int status;
    };
    // Status 1 is for an item that cannot be found or opened, 2 for a print that names no report.
    // The last row shows that a missing query fails the run even though its report is stored.
    const Case cases[] = {
        {"Missing", "", 1, 1},
        {"Junk", "", 1, 1},
        {"Junk", "", 3, 1},
        {"", "Orders.ktq", 1, 2},
        {"Orders", "Missing.ktq", 2, 1},
    };
    for (const Case& c : cases) {
        // /QUIT is not asked for here, so a task that is gone afterwards ended because its run
        // failed.
        ASSERT_EQ(TPLPRINT(0, c.report, c.query, c.mode, 0, kShow), 1) << c.report;
        EXPECT_EQ(reporter::last_outcome().status, c.status) << c.report << " " << c.query;
        EXPECT_TRUE(reporter::last_outcome().output.empty());
        // A failed run does not stay.
        EXPECT_EQ(win::diag::live_tasks(), tasks_before_) << c.report;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Missing.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Junk.pdf"));
}

TEST_F(DesignerFixture, OnItsOwnItPrintsFromARepositoryFile) {
    const std::string repository = (dir_ / "repository.db").string();
    ASSERT_TRUE(dq_open_repository(repository));
    ASSERT_EQ(TPLWRITEEMBEDDED(job_, "C:\\REPORTS\\Orders.rpt", rpt_.c_str()), 1);
    // Closed before the program runs, so that the other process opens a repository the test no
    // longer holds.
    dq_close_repository();
    auto run = [&](const std::string& switches, int* status) {
        // Two environment variables are removed so that values set for the tests do not reach the
        // program.
        const std::string command = "env -u QV_DRIVE_C -u QV_PRINT_DIR " + std::string(REPORTER) +
                                    " --repository " + repository + " --data " + db_ + " --out " +
                                    dir_.string() + " " + switches + " 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        std::string out;
        if (!p) return out;
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        // pclose gives a wait status rather than an exit code; -1 stands for a program that did
        // not exit normally.
        const int raw = ::pclose(p);
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return out;
    };
    int status = -1;
    const std::string pdf = (dir_ / "Orders.pdf").string();
    // The single quotes keep the backslashes from the shell. The stored name loses its folder and
    // extension, so C:\REPORTS\Orders.rpt prints to Orders.pdf in the --out folder.
    EXPECT_EQ(run("'/RPT=C:\\REPORTS\\Orders.rpt' /PRINT /QUIT", &status),
              "1 pages\n" + pdf + "\n");
    EXPECT_EQ(status, 0);
    EXPECT_NE(pdf_text(pdf).find("Adams"), std::string::npos);
    EXPECT_EQ(run("/RPT=Nothing /PRINT", &status),
              "reporter: no report Nothing in the repository or as a file\n");
    EXPECT_EQ(status, 1);
    // A find() result of 0 means the output begins with the usage message; the rest is not
    // compared.
    EXPECT_EQ(run("/PRINT /BOGUS", &status).find("reporter: usage:"), 0u);
    EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace lyt_test
