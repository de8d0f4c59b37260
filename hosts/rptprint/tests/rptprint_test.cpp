// rptprint end to end: a report written to a Report Template file and its
// table to a database file, printed by the host program to a PDF whose
// pages are read back as text.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "report_fixture.h"

namespace lyt_test {
namespace {

struct HostRun {
    std::string output;  // standard output and standard error
    int status = -1;     // exit status
};

// Runs the host with a clean environment: no drive is mapped unless `env`
// maps one.
HostRun run_host(const std::string& args, const std::string& env = "") {
    HostRun r;
    const std::string command = "env -u QV_DRIVE_C -u QV_PRINT_DIR " + env + " " +
                                std::string(RPTPRINT) + " " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    const int raw = ::pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// The text of every page of a PDF file.
std::vector<std::string> pdf_pages(const std::filesystem::path& file) {
    std::vector<std::string> pages;
    if (!std::filesystem::exists(file)) return pages;
    FILE* p = ::popen(("pdftotext -layout '" + file.string() + "' - 2>&1").c_str(), "r");
    if (!p) return pages;
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) text += buf;
    EXPECT_EQ(::pclose(p), 0) << "pdftotext: " << text;
    std::size_t start = 0;
    for (std::size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', start)) {
        pages.push_back(text.substr(start, ff - start));
        start = ff + 1;
    }
    return pages;
}

// The words of a page's text, in reading order.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> w;
    std::istringstream in(text);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

class HostFixture : public PrintFixture {
  protected:
    void write_report() {
        build_grouped(*this);
        const DWORD footer = section(kRolePage | kRoleFooter);
        text_block(footer, {0, 0, 100, 12}, "foot");
        ASSERT_EQ(TPLWRITEREPORT(job_, rpt_.c_str()), 1);
        exec(("VACUUM INTO '" + db_ + "'").c_str());
    }
    void SetUp() override {
        PrintFixture::SetUp();
        rpt_ = (dir_ / "orders.rpt").string();
        db_ = (dir_ / "orders.db").string();
        pdf_ = (dir_ / "orders.pdf").string();
    }
    std::string rpt_, db_, pdf_;
};

TEST_F(HostFixture, ThePrintedPagesShowTheReportWithoutAnyMappedDrive) {
    write_report();
    const HostRun r = run_host("--data " + db_ + " " + rpt_ + " " + pdf_);
    EXPECT_EQ(r.output, "1 pages\n");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> pages = pdf_pages(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(words(pages[0]), (std::vector<std::string>{
                                   "Orders", "Adams", "50.00", "20.00", "70.00", "Baker", "70.00",
                                   "70.00", "Clark", "5.00", "5.00", "145.00", "foot"}));
}

TEST_F(HostFixture, AWinIniOfTheUsersOwnIsReadForTheDefaultPrinter) {
    write_report();
    // A drive of the user's own with a WIN.INI that names no printer: the
    // host's default printer is used.
    const std::filesystem::path drive = dir_ / "drive";
    std::filesystem::create_directories(drive / "WINDOWS");
    std::ofstream(drive / "WINDOWS" / "WIN.INI") << "[windows]\nload=\n";
    const HostRun r =
        run_host("--data " + db_ + " " + rpt_ + " " + pdf_, "QV_DRIVE_C=" + drive.string());
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> pages = pdf_pages(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(words(pages[0]).front(), "Orders");
}

TEST_F(HostFixture, APrinterWithoutAResolutionPrintsNothingAndFails) {
    write_report();
    // WIN.INI names a printer that cannot be opened.
    const std::filesystem::path drive = dir_ / "drive";
    std::filesystem::create_directories(drive / "WINDOWS");
    std::ofstream(drive / "WINDOWS" / "WIN.INI") << "[windows]\ndevice=,,\n";
    const HostRun r =
        run_host("--data " + db_ + " " + rpt_ + " " + pdf_, "QV_DRIVE_C=" + drive.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("rptprint: the printer"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("pages"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(HostFixture, AReportThatCannotBeOpenedAndWrongArgumentsFail) {
    write_report();
    const HostRun missing =
        run_host("--data " + db_ + " " + (dir_ / "missing.rpt").string() + " " + pdf_);
    EXPECT_NE(missing.output.find("cannot open the report"), std::string::npos);
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    EXPECT_EQ(run_host("").status, 2);
}

}  // namespace
}  // namespace lyt_test
