// The print view of rptprint, which stands for the report designer's: opens a Report
// Template file through TPL and prints it through LYT's print exports, in the
// framework's printing order, to a PDF file through the desktop's printer, to
// a text file (print to file), or as preview pages to PNG files.
//
//   rptprint [--data DATABASE] [--pages N] REPORT (OUTPUT.pdf | --text OUT.txt | --png DIR)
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
#include "progress.h"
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
    std::fprintf(stderr,
                 "usage: rptprint [--data DATABASE] [--pages N] REPORT "
                 "(OUTPUT.pdf | --text OUT.txt | --png DIR)\n");
    return kUsage;
}

enum class Output { Pdf, Text, Png };

struct Options {
    std::string data;  // empty: an empty database in memory
    std::string report, output;
    Output kind = Output::Pdf;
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
        } else if ((a == "--text" || a == "--png") && i + 1 < argc) {
            if (!o.output.empty() || !*argv[i + 1]) return std::nullopt;
            o.kind = a == "--text" ? Output::Text : Output::Png;
            o.output = argv[++i];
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

// Where a run's pages go: the device context the print exports draw on, and
// what is done before and after each page.
class PageTarget {
  public:
    virtual ~PageTarget() = default;
    lyt::CDC& dc() { return dc_; }
    virtual bool preview() const { return false; }
    virtual bool start_page() { return true; }
    // False after a message when the page could not be kept.
    virtual bool end_page(int page) { return true; }

  protected:
    lyt::CDC dc_;
};

// Pages printed on the desktop's PDF printer.
class PdfPages : public PageTarget {
  public:
    explicit PdfPages(const std::string& output) : output_(output) {}
    bool start_page() override { return win::StartPage(dc_.m_hDC) > 0; }
    bool end_page(int page) override {
        if (win::EndPage(dc_.m_hDC) > 0) return true;
        std::fprintf(stderr, "rptprint: cannot write %s (page %d); nothing printed\n",
                     output_.c_str(), page);
        return false;
    }

  private:
    std::string output_;
};

// Print to file: the printer's information context measures the texts, which
// go to the file; nothing is drawn.
class TextPages : public PageTarget {};

// Preview pages, drawn at the preview's resolution and written one PNG file
// a page into a folder.
class PngPages : public PageTarget {
  public:
    static constexpr int kDpi = 100;
    explicit PngPages(const std::string& folder) : folder_(folder) {}
    ~PngPages() override {
        if (dc_.m_hDC) {
            win::SelectObject(dc_.m_hDC, old_bitmap_);
            win::DeleteObject(bitmap_);
            win::DeleteDC(dc_.m_hDC);
        }
        if (dc_.m_hAttribDC) win::DeleteDC(dc_.m_hAttribDC);
    }
    bool open(std::string* why) {
        std::error_code error;
        std::filesystem::create_directory(folder_, error);
        if (!std::filesystem::is_directory(folder_)) {
            *why = error ? error.message() : "it is not a folder";
            return false;
        }
        dc_.m_hAttribDC = win::CreateIC("PSCRIPT", "PDF", "FILE:", nullptr);
        const int dpi = win::GetDeviceCaps(dc_.m_hAttribDC, win::LOGPIXELSX);
        const int w = win::GetDeviceCaps(dc_.m_hAttribDC, win::HORZRES);
        const int h = win::GetDeviceCaps(dc_.m_hAttribDC, win::VERTRES);
        if (dpi <= 0 || w <= 0 || h <= 0) {
            *why = "the printer has no page";
            return false;
        }
        const win::HDC screen = win::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        bitmap_ = win::CreateCompatibleBitmap(screen, w * kDpi / dpi, h * kDpi / dpi);
        win::DeleteDC(screen);
        dc_.m_hDC = win::CreateCompatibleDC(0);
        if (!bitmap_ || !dc_.m_hDC) {
            *why = "no room for a page";
            return false;
        }
        old_bitmap_ = win::SelectObject(dc_.m_hDC, bitmap_);
        // The report is laid out in printer units; the preview shows them
        // at its own resolution.
        win::SetMapMode(dc_.m_hDC, win::MM_ANISOTROPIC);
        win::SetWindowExt(dc_.m_hDC, dpi, dpi);
        win::SetViewportExt(dc_.m_hDC, kDpi, kDpi);
        page_ = {0, 0, w, h};
        return true;
    }
    bool preview() const override { return true; }
    bool start_page() override {
        win::FillRect(dc_.m_hDC, &page_, win::GetStockObject(win::WHITE_BRUSH));
        return true;
    }
    bool end_page(int page) override {
        char name[32];
        std::snprintf(name, sizeof name, "page-%04d.png", page);
        const std::string file = (folder_ / name).string();
        if (win::gdi::write_bitmap_png(bitmap_, file)) return true;
        std::fprintf(stderr, "rptprint: cannot write %s\n", file.c_str());
        return false;
    }

  private:
    std::filesystem::path folder_;
    win::HBITMAP bitmap_ = 0;
    win::HGDIOBJ old_bitmap_ = 0;
    win::RECT page_{};
};

// Prints the pages; the number printed, or -1 after a message when a page
// could not be made or written. With a text file, the run writes its texts
// there.
int print_pages(rpt::DWORD job, PageTarget& target, unsigned max_pages, const char* text_file) {
    lyt::CDC& dc = target.dc();
    rptprint::Progress progress;
    lyt::CPrintInfo info;
    info.m_bPreview = target.preview();
    lyt::tagPRINTREQREC request{};
    request.statusWindow = progress.window();
    if (text_file) {
        request.printToFile = 1;
        std::snprintf(request.path, sizeof request.path, "%s", text_file);
    }
    if (LYTONPREPAREPRINTING(job, &info, &request) != 1 ||
        LYTONBEGINPRINTING(job, &dc, &info) != 1) {
        std::fprintf(stderr, "rptprint: the report cannot be prepared for printing\n");
        return -1;
    }
    const win::HDC printer = dc.m_hAttribDC ? dc.m_hAttribDC : dc.m_hDC;
    int printed = 0;
    const char* failure = nullptr;
    for (unsigned page = 1; page <= max_pages && page <= info.m_nMaxPage; ++page) {
        info.m_nCurPage = page;
        if (LYTONPREPAREDC(job, &dc, &info) != 1) {
            failure = "could not be made";
            break;
        }
        if (!info.m_bContinuePrinting) break;
        info.m_rectDraw = {0, 0, win::GetDeviceCaps(printer, win::HORZRES),
                           win::GetDeviceCaps(printer, win::VERTRES)};
        if (!target.start_page()) {
            failure = "could not be started";
            break;
        }
        if (LYTONPRINT(job, &dc, &info) != 1) {
            failure = "could not be made";
            break;
        }
        // A preview asks for pages until the last one is known.
        if (info.m_nCurPage != page) break;
        if (!target.end_page(printed + 1)) {
            progress.finish();
            LYTONENDPRINTING(job, &dc, &info);
            return -1;
        }
        ++printed;
        progress.page_done(printed);
    }
    progress.finish();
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
    std::string why;
    if (o.kind == Output::Png) {
        PngPages pages(o.output);
        if (!pages.open(&why)) {
            std::fprintf(stderr, "rptprint: cannot preview into %s: %s\n", o.output.c_str(),
                         why.c_str());
            return kFailed;
        }
        const int printed = print_pages(job, pages, o.max_pages, nullptr);
        if (printed < 0) return kFailed;
        std::printf("%d pages\n", printed);
        return 0;
    }
    OutputFile out;
    if (!out.open(o.output, &why)) {
        std::fprintf(stderr, "rptprint: cannot print to %s: %s\n", o.output.c_str(), why.c_str());
        return kFailed;
    }
    if (o.kind == Output::Text) {
        TextPages pages;
        pages.dc().m_hDC = win::CreateIC("PSCRIPT", "PDF", "FILE:", nullptr);
        pages.dc().m_hAttribDC = pages.dc().m_hDC;
        int status = kFailed;
        if (!pages.dc().m_hDC) {
            std::fprintf(stderr, "rptprint: cannot print to %s\n", o.output.c_str());
        } else if (const int printed = print_pages(job, pages, o.max_pages, out.target().c_str());
                   printed < 0) {
        } else if (!out.commit(&why)) {
            std::fprintf(stderr, "rptprint: cannot write %s: %s; nothing printed\n",
                         o.output.c_str(), why.c_str());
        } else {
            std::printf("%d pages\n", printed);
            status = 0;
        }
        if (pages.dc().m_hDC) win::DeleteDC(pages.dc().m_hDC);
        return status;
    }
    PdfPages pages(o.output);
    lyt::CDC& dc = pages.dc();
    dc.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    dc.m_hAttribDC = dc.m_hDC;
    win::DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = o.report.c_str();
    doc.lpszOutput = out.target().c_str();
    int status = kFailed;
    if (!dc.m_hDC || win::StartDoc(dc.m_hDC, &doc) <= 0) {
        std::fprintf(stderr, "rptprint: cannot print to %s\n", o.output.c_str());
    } else if (const int printed = print_pages(job, pages, o.max_pages, nullptr); printed < 0) {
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
