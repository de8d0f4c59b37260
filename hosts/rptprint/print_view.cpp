// The print view of rptprint, which stands for the report designer's: opens a Report
// Template file through TPL and prints it through LYT's print exports, in the
// framework's printing order, to a PDF file through the desktop's printer.
//
//   rptprint [--data DATABASE] [--pages N] REPORT OUTPUT.pdf
//
// DATABASE is the SQLite file the data engine reads the report's tables from
// (a table is named by the file-name part of the report's table name). It is
// opened read-only; the report file is only read; the output appears under its
// name only once every page has been written.
#include "print_view.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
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
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage() {
    std::fprintf(stderr, "usage: rptprint [--data DATABASE] [--pages N] REPORT OUTPUT.pdf\n");
    return kUsage;
}

struct Options {
    std::string data;  // empty: an empty database in memory
    std::string report, output;
    unsigned max_pages = 1000;
};

// A whole positive number, nothing else.
std::optional<unsigned> page_count(const std::string& text) {
    unsigned n = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, n);
    if (error != std::errc() || at != end || n == 0) return std::nullopt;
    return n;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) {
            o.data = argv[++i];
            if (o.data.empty()) return std::nullopt;
        } else if (a == "--pages" && i + 1 < argc) {
            const std::optional<unsigned> n = page_count(argv[++i]);
            if (!n) return std::nullopt;
            o.max_pages = *n;
        } else if (a.rfind("--", 0) == 0) {
            return std::nullopt;
        } else if (o.report.empty()) {
            o.report = a;
        } else if (o.output.empty()) {
            o.output = a;
        } else {
            return std::nullopt;
        }
    }
    if (o.report.empty() || o.output.empty()) return std::nullopt;
    return o;
}

// Whether two paths name one file, however they are written.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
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

// Where the pages are written: a file of a passing name beside the output,
// which takes the output's name once it is complete and is removed otherwise.
// An output that exists and is not a regular file (a device) is written as
// it is.
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    bool open(const std::string& output, std::string* why) {
        output_ = output;
        struct stat st {};
        if (::stat(output.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            if (S_ISDIR(st.st_mode)) {
                *why = "it is a folder";
                return false;
            }
            target_ = output;
            return true;
        }
        const std::filesystem::path path(output);
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            *why = std::strerror(errno);
            return false;
        }
        // The finished file gets the mode a newly created file would have.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        temp_ = pattern;
        target_ = pattern;
        return true;
    }
    // Where the printer writes.
    const std::string& target() const { return target_; }
    // Gives the complete file the output's name.
    bool commit(std::string* why) {
        if (temp_.empty()) return true;
        if (::rename(temp_.c_str(), output_.c_str()) != 0) {
            *why = std::strerror(errno);
            return false;
        }
        temp_.clear();
        return true;
    }

  private:
    std::string output_, target_, temp_;
};

// Prints the pages; the number printed, or -1 after a message when a page
// could not be made or written.
int print_pages(rpt::DWORD job, lyt::CDC& dc, unsigned max_pages, const std::string& output) {
    lyt::CPrintInfo info;
    lyt::tagPRINTREQREC request{};
    if (LYTONPREPAREPRINTING(job, &info, &request) != 1 ||
        LYTONBEGINPRINTING(job, &dc, &info) != 1) {
        std::fprintf(stderr, "rptprint: the report cannot be prepared for printing\n");
        return -1;
    }
    int printed = 0;
    const char* failure = nullptr;
    for (unsigned page = 1; page <= max_pages && page <= info.m_nMaxPage; ++page) {
        info.m_nCurPage = page;
        if (LYTONPREPAREDC(job, &dc, &info) != 1) {
            failure = "could not be made";
            break;
        }
        if (!info.m_bContinuePrinting) break;
        info.m_rectDraw = {0, 0, win::GetDeviceCaps(dc.m_hDC, win::HORZRES),
                           win::GetDeviceCaps(dc.m_hDC, win::VERTRES)};
        if (win::StartPage(dc.m_hDC) <= 0) {
            failure = "could not be started";
            break;
        }
        if (LYTONPRINT(job, &dc, &info) != 1) {
            failure = "could not be made";
            break;
        }
        if (win::EndPage(dc.m_hDC) <= 0) {
            std::fprintf(stderr, "rptprint: cannot write %s (page %d); nothing printed\n",
                         output.c_str(), printed + 1);
            LYTONENDPRINTING(job, &dc, &info);
            return -1;
        }
        ++printed;
    }
    LYTONENDPRINTING(job, &dc, &info);
    if (failure || printed == 0) {
        std::fprintf(stderr, "rptprint: page %d of the report %s; nothing printed\n", printed + 1,
                     failure ? failure : "could not be made");
        return -1;
    }
    return printed;
}

// Prints the open report; the exit status.
int print_report(rpt::DWORD job, const Options& o) {
    // The report is laid out in the default printer's device units: without
    // a resolution every position would be 0 and every page blank.
    const rpt::tagPRINTERREC* printer = GETJOB(job) ? GETJOB(job)->printer.get() : nullptr;
    if (!printer || printer->logPixelsX <= 0 || printer->logPixelsY <= 0) {
        std::fprintf(stderr, "rptprint: the printer \"%s\" has no resolution; nothing printed\n",
                     default_printer().c_str());
        return kFailed;
    }
    OutputFile out;
    std::string why;
    if (!out.open(o.output, &why)) {
        std::fprintf(stderr, "rptprint: cannot print to %s: %s\n", o.output.c_str(), why.c_str());
        return kFailed;
    }
    lyt::CDC dc;
    dc.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    dc.m_hAttribDC = dc.m_hDC;
    win::DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = o.report.c_str();
    doc.lpszOutput = out.target().c_str();
    int status = kFailed;
    if (!dc.m_hDC || win::StartDoc(dc.m_hDC, &doc) <= 0) {
        std::fprintf(stderr, "rptprint: cannot print to %s\n", o.output.c_str());
    } else if (const int printed = print_pages(job, dc, o.max_pages, o.output); printed < 0) {
        win::AbortDoc(dc.m_hDC);
    } else if (win::EndDoc(dc.m_hDC) <= 0) {
        std::fprintf(stderr, "rptprint: cannot write %s; nothing printed\n", o.output.c_str());
    } else if (!out.commit(&why)) {
        std::fprintf(stderr, "rptprint: cannot write %s: %s; nothing printed\n", o.output.c_str(),
                     why.c_str());
    } else {
        std::printf("%d pages\n", printed);
        status = 0;
    }
    if (dc.m_hDC) win::DeleteDC(dc.m_hDC);
    return status;
}

}  // namespace

namespace rptprint {

int run(int argc, char** argv) {
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) return usage();
    const Options& o = *parsed;
    if (same_file(o.output, o.report)) {
        std::fprintf(stderr, "rptprint: %s is the report %s; refused\n", o.output.c_str(),
                     o.report.c_str());
        return kUsage;
    }
    if (!o.data.empty() && same_file(o.output, o.data)) {
        std::fprintf(stderr, "rptprint: %s is the database %s; refused\n", o.output.c_str(),
                     o.data.c_str());
        return kUsage;
    }

    ScratchDrive scratch;
    if (!ensure_default_printer(scratch)) {
        std::fprintf(stderr, "rptprint: WIN.INI cannot name the default printer\n");
        return kFailed;
    }
    std::string why;
    if (o.data.empty() ? !rpt::dq_open_database(":memory:")
                       : !rpt::dq_open_existing_database(o.data, &why)) {
        std::fprintf(stderr, "rptprint: cannot read the database %s: %s\n", o.data.c_str(),
                     why.c_str());
        return kFailed;
    }
    rpt::tagSETTINGSREC settings{};
    settings.defaultClass = 1;
    TPLCONFIG(&settings);

    int status = kFailed;
    if (const rpt::DWORD job = DOOPENREPORT(o.report.c_str(), 0, 0, "", "", 0); !job) {
        std::fprintf(stderr, "rptprint: cannot open the report %s\n", o.report.c_str());
    } else {
        status = print_report(job, o);
        DOCLOSEREPORT(job, 0);
    }
    TPLDISABLE();
    rpt::dq_close_database();
    return status;
}

}  // namespace rptprint
