// rptprint end to end: a report written to a Report Template file and its
// table to a database file, printed by the host program to a PDF whose
// pages are read back as text.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host_fixture.h"

namespace lyt_test {
namespace {

// The run must work with no QV_DRIVE_C set. The words come in section order: page header, then for
// each customer the name, the amounts and their sum, then the report total and the page footer.
// Adams has 50.00 and 20.00, which make 70.00; Baker and Clark have one order each, so their
// amount appears twice; 70.00 + 70.00 + 5.00 gives 145.00.
TEST_F(HostFixture, ThePrintedPagesShowTheReportWithoutAnyMappedDrive) {
    write_report();
    const HostRun r = run_host("--data " + db_ + " " + rpt_ + " " + pdf_);
    // run_host merges standard error into the output, so an exact match also proves that no
    // warning or progress text was written.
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
    const HostRun r = run_host("--data " + db_ + " " + rpt_ + " " + pdf_,
                               drive_with_win_ini("[windows]\nload=\n"));
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> pages = pdf_pages(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(words(pages[0]).front(), "Orders");
}

// Status 1 stands for a run that failed on what it was given, as opposed to 2 for arguments that
// are refused. The bare word "pages" must be absent, so neither a count nor a progress text may
// appear.
TEST_F(HostFixture, APrinterWithoutAResolutionPrintsNothingAndFails) {
    write_report();
    // WIN.INI names a printer that cannot be opened.
    const HostRun r = run_host("--data " + db_ + " " + rpt_ + " " + pdf_,
                               drive_with_win_ini("[windows]\ndevice=,,\n"));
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

TEST_F(HostFixture, BadInputIsRefusedWithAMessageAndChangesNothing) {
    write_report();
    const std::filesystem::path text = dir_ / "notes.txt";
    std::ofstream(text) << "these are notes, not a database\n";
    // SQLite itself accepts a zero-length file as a new, empty database, so this refusal has to
    // come from a check of the host's own.
    std::ofstream(dir_ / "empty.db").close();
    std::filesystem::create_directories(dir_ / "sub");
    // Taken before the first case runs, because all cases share these two files and the comparison
    // at the end covers them together.
    const std::string rpt_bytes = bytes_of(rpt_), db_bytes = bytes_of(db_);
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    // A good report and a good output path, so that in the cases using it only the part in front
    // can be the cause of the failure.
    const std::string tail = " " + rpt_ + " " + pdf_;
    // Unusable files end with 1, wrong arguments with 2. The page count of twenty nines is beyond
    // 64 bits, so it must be refused and not wrapped or clamped. The paths through "." and
    // "sub/.." name the report and the database in another spelling, which a plain comparison of
    // the texts would miss.
    const Case cases[] = {
        {"--data " + text.string() + tail, 1, "not an SQLite database"},
        {"--data " + (dir_ / "empty.db").string() + tail, 1, "not an SQLite database"},
        {"--data " + (dir_ / "none.db").string() + tail, 1, "cannot read the database"},
        {"--data " + (dir_ / "sub").string() + tail, 1, "cannot read the database"},
        {"--pages abc --data " + db_ + tail, 2, "usage"},
        {"--pages 0 --data " + db_ + tail, 2, "usage"},
        {"--pages 99999999999999999999 --data " + db_ + tail, 2, "usage"},
        {"--pages", 2, "usage"},
        {"--data " + db_ + " " + rpt_ + " " + rpt_, 2, "is the report"},
        {"--data " + db_ + " " + rpt_ + " " + (dir_ / "." / "orders.rpt").string(), 2,
         "is the report"},
        {"--data " + db_ + " " + rpt_ + " " + db_, 2, "is the database"},
        {"--data " + db_ + " " + rpt_ + " " + (dir_ / "sub" / ".." / "orders.db").string(), 2,
         "is the database"},
        {"--data " + db_ + " " + rpt_ + " " + (dir_ / "sub").string(), 1, "cannot print to"},
        {"--data " + db_ + " " + rpt_ + " " + (dir_ / "nowhere" / "x.pdf").string(), 1,
         "cannot print to"},
        {"--data " + db_ + " " + text.string() + " " + pdf_, 1, "cannot open the report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const HostRun r = run_host(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // The line break ties the search to the closing count line, so a message that mentions
        // --pages in mid-line does not match.
        EXPECT_EQ(r.output.find("pages\n"), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(pdf_));
    }
    // No input was changed, and nothing was created beside them.
    EXPECT_EQ(bytes_of(rpt_), rpt_bytes);
    EXPECT_EQ(bytes_of(db_), db_bytes);
    EXPECT_EQ(bytes_of(text), "these are notes, not a database\n");
    // SQLite creates a missing file when opened with its default flags, so a missing database must
    // not come into being by being asked for.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "none.db"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "sub"));
}

// /dev/full can be opened but refuses every write, so the failure comes while writing and gives
// "cannot write", not the "cannot print to" of an output that cannot be opened.
TEST_F(HostFixture, AWriteThatFailsReportsNoPagesAndLeavesNoFinishedLookingFile) {
    write_report();
    // A full disk: every page is lost.
    HostRun r = run_host("--data " + db_ + " " + rpt_ + " /dev/full");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("pages\n"), std::string::npos) << r.output;
    // An earlier print of the same name is kept until a new one is complete.
    ASSERT_EQ(run_host("--data " + db_ + " " + rpt_ + " " + pdf_).status, 0);
    const std::string complete = bytes_of(pdf_);
    r = run_host("--data " + (dir_ / "none.db").string() + " " + rpt_ + " " + pdf_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(bytes_of(pdf_), complete);
    // Nothing but the finished output is left in its folder.
    std::vector<std::string> names;
    // Directory entries come in no fixed order, hence the sort; it goes by byte value, which puts
    // the upper-case name first. A leftover temporary file would show as an extra name.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"WINDOWS", "orders.db", "orders.pdf", "orders.rpt"}));
}

// 200 orders make 20 customers of ten. The preview test gets 4 pages from 120 orders, so this
// report is longer than the limit, and both the count and the PDF must stop at 2.
TEST_F(HostFixture, PagesLimitsTheNumberOfPagesPrinted) {
    write_report();
    write_orders(200);
    const HostRun r = run_host("--pages 2 --data " + db_ + " " + rpt_ + " " + pdf_);
    EXPECT_EQ(r.output, "2 pages\n");
    EXPECT_EQ(pdf_pages(pdf_).size(), 2u);
}

}  // namespace
}  // namespace lyt_test
