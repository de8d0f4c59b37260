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
#include <filesystem>
#include <string>
#include <system_error>

#include "lyt/exports.h"
#include "reporting/modules.h"
#include "tpl/exports.h"
#include "win/dos_paths.h"
#include "win/gdi.h"
#include "win/profile.h"

namespace {

// The printer used when WIN.INI names none: the desktop's PDF printer.
constexpr const char* kDefaultPrinter = "PDF,pdf,FILE:";

int usage() {
    std::fprintf(stderr, "usage: rptprint [--data DATABASE] [--pages N] REPORT OUTPUT.pdf\n");
    return 2;
}

// Drive C: for a run whose environment maps none, so that WIN.INI can name
// the default printer: a directory of its own for the run, removed at the end.
class ScratchDrive {
  public:
    ScratchDrive() = default;
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;
    ~ScratchDrive() {
        if (dir_.empty()) return;
        win::dos::map_drive('C', {});
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    bool make() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "rptprint-XXXXXX");
        if (error || !::mkdtemp(pattern.data())) return false;
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "WINDOWS", error);
        if (error) return false;
        win::dos::map_drive('C', dir_);
        return true;
    }

  private:
    std::filesystem::path dir_;
};

// Makes WIN.INI name a default printer; false when it cannot.
bool ensure_default_printer(ScratchDrive& scratch) {
    char device[128] = {};
    win::GetProfileString("windows", "device", "", device, sizeof device);
    if (device[0]) return true;
    if (!win::dos::drive_directory('C') && !scratch.make()) return false;
    return win::WriteProfileString("windows", "device", kDefaultPrinter) != 0;
}

std::string default_printer() {
    char device[128] = {};
    win::GetProfileString("windows", "device", "", device, sizeof device);
    return device;
}

// Prints the pages; the number printed, or -1 after a message when a page
// could not be made.
int print_pages(rpt::DWORD job, lyt::CDC& dc, unsigned max_pages, const std::string& output) {
    lyt::CPrintInfo info;
    lyt::tagPRINTREQREC request{};
    if (LYTONPREPAREPRINTING(job, &info, &request) != 1 ||
        LYTONBEGINPRINTING(job, &dc, &info) != 1) {
        std::fprintf(stderr, "rptprint: the report cannot be prepared for printing\n");
        return -1;
    }
    int printed = 0;
    bool failed = false;
    for (unsigned page = 1; page <= max_pages && page <= info.m_nMaxPage; ++page) {
        info.m_nCurPage = page;
        if (LYTONPREPAREDC(job, &dc, &info) != 1) {
            failed = true;
            break;
        }
        if (!info.m_bContinuePrinting) break;
        info.m_rectDraw = {0, 0, win::GetDeviceCaps(dc.m_hDC, win::HORZRES),
                           win::GetDeviceCaps(dc.m_hDC, win::VERTRES)};
        if (win::StartPage(dc.m_hDC) <= 0 || LYTONPRINT(job, &dc, &info) != 1 ||
            win::EndPage(dc.m_hDC) <= 0) {
            failed = true;
            break;
        }
        ++printed;
    }
    LYTONENDPRINTING(job, &dc, &info);
    if (failed || printed == 0) {
        std::fprintf(stderr, "rptprint: page %d of the report could not be printed to %s\n",
                     printed + 1, output.c_str());
        return -1;
    }
    return printed;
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

    ScratchDrive scratch;
    if (!ensure_default_printer(scratch)) {
        std::fprintf(stderr, "rptprint: WIN.INI cannot name the default printer\n");
        return 1;
    }
    if (!rpt::dq_open_database(data)) {
        std::fprintf(stderr, "rptprint: cannot open the database %s\n", data.c_str());
        return 1;
    }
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

    int status = 0;
    // The report is laid out in the default printer's device units: without
    // a resolution every position would be 0 and every page blank.
    const rpt::tagPRINTERREC* printer = GETJOB(job) ? GETJOB(job)->printer.get() : nullptr;
    lyt::CDC dc;
    if (!printer || printer->logPixelsX <= 0 || printer->logPixelsY <= 0) {
        std::fprintf(stderr, "rptprint: the printer \"%s\" has no resolution; nothing printed\n",
                     default_printer().c_str());
        status = 1;
    } else {
        dc.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
        dc.m_hAttribDC = dc.m_hDC;
        win::DOCINFO doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = report.c_str();
        doc.lpszOutput = output.c_str();
        if (!dc.m_hDC || win::StartDoc(dc.m_hDC, &doc) <= 0) {
            std::fprintf(stderr, "rptprint: cannot print to %s\n", output.c_str());
            status = 1;
        } else {
            const int printed = print_pages(job, dc, max_pages, output);
            if (printed < 0) {
                win::AbortDoc(dc.m_hDC);
                std::error_code error;
                std::filesystem::remove(output, error);
                status = 1;
            } else {
                win::EndDoc(dc.m_hDC);
                std::printf("%d pages\n", printed);
            }
        }
    }
    if (dc.m_hDC) win::DeleteDC(dc.m_hDC);
    DOCLOSEREPORT(job, 0);
    TPLDISABLE();
    rpt::dq_close_database();
    return status;
}
