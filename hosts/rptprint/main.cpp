// rptprint: stands for the report designer's print view. Opens a Report
// Template file through TPL and prints it through LYT's print exports, in the
// framework's printing order, to a PDF file through the desktop's printer.
//
//   rptprint [--data DATABASE] [--pages N] REPORT OUTPUT.pdf
//
// DATABASE is the SQLite file the data engine reads the report's tables from
// (a table is named by the file-name part of the report's table name).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lyt/lyt.h"
#include "reporting/modules.h"
#include "win/gdi.h"
#include "win/profile.h"

extern "C" {
int TPLCONFIG(const rpt::tagSETTINGSREC* settings);
int TPLDISABLE();
rpt::DWORD DOOPENREPORT(const char* path, rpt::WORD unused, rpt::SHORT mode, const char* query_file,
                        const char* criteria, rpt::SHORT criteria_kind);
int DOCLOSEREPORT(rpt::DWORD job, rpt::WORD unused);
rpt::tagSTATUSREC* TPLGETSTATUS(rpt::DWORD job);
int LYTONPREPAREPRINTING(rpt::DWORD job, lyt::CPrintInfo* info, lyt::tagPRINTREQREC* request);
int LYTONBEGINPRINTING(rpt::DWORD job, lyt::CDC* dc, lyt::CPrintInfo* info);
int LYTONPREPAREDC(rpt::DWORD job, lyt::CDC* dc, lyt::CPrintInfo* info);
int LYTONPRINT(rpt::DWORD job, lyt::CDC* dc, lyt::CPrintInfo* info);
int LYTONENDPRINTING(rpt::DWORD job, lyt::CDC* dc, lyt::CPrintInfo* info);
}

namespace {

int usage() {
    std::fprintf(stderr, "usage: rptprint [--data DATABASE] [--pages N] REPORT OUTPUT.pdf\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = ":memory:", report, output;
    unsigned max_pages = 1000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (a == "--pages" && i + 1 < argc) {
            max_pages = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else if (report.empty()) {
            report = a;
        } else if (output.empty()) {
            output = a;
        } else {
            return usage();
        }
    }
    if (report.empty() || output.empty()) return usage();

    if (!rpt::dq_open_database(data)) {
        std::fprintf(stderr, "rptprint: cannot open the database %s\n", data.c_str());
        return 1;
    }
    char device[128] = {};
    win::GetProfileString("windows", "device", "", device, sizeof device);
    if (!device[0]) win::WriteProfileString("windows", "device", "PDF,pdf,FILE:");
    rpt::tagSETTINGSREC settings{};
    settings.defaultClass = 1;
    TPLCONFIG(&settings);

    const rpt::DWORD job = DOOPENREPORT(report.c_str(), 0, 0, "", "", 0);
    if (!job) {
        std::fprintf(stderr, "rptprint: cannot open the report %s\n", report.c_str());
        TPLDISABLE();
        rpt::dq_close_database();
        return 1;
    }

    lyt::CDC dc;
    dc.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    dc.m_hAttribDC = dc.m_hDC;
    lyt::CPrintInfo info;
    lyt::tagPRINTREQREC request{};
    win::DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = report.c_str();
    doc.lpszOutput = output.c_str();
    int status = 0;
    if (!dc.m_hDC || win::StartDoc(dc.m_hDC, &doc) <= 0) {
        std::fprintf(stderr, "rptprint: cannot print to %s\n", output.c_str());
        status = 1;
    } else {
        ::LYTONPREPAREPRINTING(job, &info, &request);
        ::LYTONBEGINPRINTING(job, &dc, &info);
        unsigned printed = 0;
        for (unsigned page = 1; page <= max_pages && page <= info.m_nMaxPage; ++page) {
            info.m_nCurPage = page;
            ::LYTONPREPAREDC(job, &dc, &info);
            if (!info.m_bContinuePrinting) break;
            info.m_rectDraw = {0, 0, win::GetDeviceCaps(dc.m_hDC, win::HORZRES),
                               win::GetDeviceCaps(dc.m_hDC, win::VERTRES)};
            win::StartPage(dc.m_hDC);
            ::LYTONPRINT(job, &dc, &info);
            win::EndPage(dc.m_hDC);
            ++printed;
        }
        ::LYTONENDPRINTING(job, &dc, &info);
        win::EndDoc(dc.m_hDC);
        std::printf("%u pages\n", printed);
    }
    if (dc.m_hDC) win::DeleteDC(dc.m_hDC);
    DOCLOSEREPORT(job, 0);
    TPLDISABLE();
    rpt::dq_close_database();
    return status;
}
