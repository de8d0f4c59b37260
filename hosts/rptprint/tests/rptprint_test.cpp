// rptprint end to end: a report written to a Report Template file and its
// table to a database file, printed by the host program to a PDF.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "report_fixture.h"

namespace lyt_test {
namespace {

std::string run_host(const std::string& args, int* status) {
    std::string out;
    FILE* p = ::popen((std::string(RPTPRINT) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    *status = ::pclose(p);
    return out;
}

int pdf_pages(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string pdf = s.str();
    int n = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
    return n;
}

TEST_F(PrintFixture, TheHostPrintsAReportTemplateFileToAPdf) {
    build_grouped(*this);
    const DWORD footer = section(kRolePage | kRoleFooter);
    text_block(footer, {0, 0, 100, 12}, "foot");
    const std::string rpt = (dir_ / "orders.rpt").string();
    ASSERT_EQ(TPLWRITEREPORT(job_, rpt.c_str()), 1);
    const std::string db = (dir_ / "orders.db").string();
    exec(("VACUUM INTO '" + db + "'").c_str());
    const std::string pdf = (dir_ / "orders.pdf").string();
    int status = -1;
    EXPECT_EQ(run_host("--data " + db + " " + rpt + " " + pdf, &status), "1 pages\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdf_pages(pdf), 1);

    // A report that cannot be opened prints nothing.
    EXPECT_NE(run_host("--data " + db + " " + (dir_ / "missing.rpt").string() + " " + pdf, &status)
                  .find("cannot open the report"),
              std::string::npos);
    EXPECT_NE(status, 0);
    run_host("", &status);
    EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace lyt_test
