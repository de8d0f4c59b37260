// rptprint run as a program on a report written by a test and its table in a
// database file: the run's output and status, and what it printed.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "report_fixture.h"

namespace lyt_test {

struct HostRun {
    std::string output;  // standard output and standard error
    int status = -1;     // exit status
};

// Runs the host with a clean environment: no drive is mapped unless `env`
// maps one.
inline HostRun run_host(const std::string& args, const std::string& env = "") {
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
inline std::vector<std::string> pdf_pages(const std::filesystem::path& file) {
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
inline std::vector<std::string> words(const std::string& text) {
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
    // A drive C: of the user's own whose WIN.INI holds `text`, as the
    // environment setting that maps it.
    std::string drive_with_win_ini(const char* text) {
        const std::filesystem::path drive = dir_ / "drive";
        std::filesystem::create_directories(drive / "WINDOWS");
        std::ofstream(drive / "WINDOWS" / "WIN.INI") << text;
        return "QV_DRIVE_C=" + drive.string();
    }
    // Replaces the orders by `rows` of their own, ten to a customer (or all
    // of one), and writes the database file again.
    void write_orders(int rows, bool one_customer = false) {
        exec("DELETE FROM ORDERS");
        std::string sql;
        for (int i = 0; i < rows; ++i)
            sql += "INSERT INTO ORDERS VALUES ('C" + (one_customer ? "" : std::to_string(i / 10)) +
                   "', " + std::to_string(i) + ", 'n');";
        exec(sql.c_str());
        std::filesystem::remove(db_);
        exec(("VACUUM INTO '" + db_ + "'").c_str());
    }
    std::string rpt_, db_, pdf_;
};

inline std::string bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace lyt_test
