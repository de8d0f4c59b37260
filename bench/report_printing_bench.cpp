// Report printing: a grouped report of 10,000 records printed to PDF, to
// preview pages in PNG files and to a text file the way rptprint prints it (the Report Template
// file opened through TPL, the pages made through LYT's print exports, the records read from an
// SQLite file), side by side with what the same rows cost elsewhere: a plain SQLite scan of them,
// the same scan that also formats every value the report prints and writes the texts the way print
// to file does (the peer of print to text), plain cairo drawing the same text runs into a PDF, and
// ReportLab (python3-reportlab) laying them out as one platypus Table per group on the same page
// size. Each prints records per second; print to text and its peer are also taken in turn, in
// pairs, and the last benchmark prints the ratios. Without python3 or ReportLab that comparison is
// skipped.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "print_view.h"
#include "report_records.h"
#include "reporting/modules.h"
#include "tpl/exports.h"
#include "win/dos_paths.h"
#include "win/profile.h"

namespace {

using namespace rpt;

constexpr int kCustomers = 200;
constexpr int kOrdersEach = 50;
constexpr int kRecords = kCustomers * kOrdersEach;
constexpr const char* kQuery = "SELECT CUST, AMOUNT, NOTE FROM ORDERS ORDER BY CUST";

// Page and sections in points: Letter, every section a quarter inch high.
constexpr double kPageWidth = 612, kPageHeight = 792, kSection = 18;
// Left edges of the columns: customer, note, amount.
constexpr double kCustomerX = 0, kNoteX = 120, kAmountX = 350;

double amount_of(int i) {
    return static_cast<double>((i * 7919) % 999983) / 100.0;
}

std::string customer_of(int c) {
    char b[32];
    std::snprintf(b, sizeof b, "Customer %03d", c);
    return b;
}

std::string note_of(int i) {
    return "Order " + std::to_string(100000 + i) + " by phone";
}

// The report's #,##0.00.
std::string money(double v) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", v);
    std::string whole(digits, std::strchr(digits, '.'));
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    return out + std::strchr(digits, '.');
}

// The files of the run: the database, the report, the outputs; removed at
// the end.
class Files {
  public:
    Files() {
        dir_ = std::filesystem::temp_directory_path() /
               ("qv-report-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "WINDOWS");
        win::dos::map_drive('C', dir_);
        win::WriteProfileString("windows", "device", "PDF,pdf,FILE:");
        ok_ = write_database() && write_report();
    }
    ~Files() {
        win::dos::map_drive('C', {});
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    bool ok() const { return ok_; }
    std::string path(const char* name) const { return (dir_ / name).string(); }

  private:
    bool write_database() {
        sqlite3* db = nullptr;
        if (sqlite3_open(path("orders.db").c_str(), &db) != SQLITE_OK) return false;
        bool ok = sqlite3_exec(db,
                               "CREATE TABLE ORDERS (CUST VARCHAR(20), AMOUNT DOUBLE, "
                               "NOTE VARCHAR(40)); BEGIN",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt* st = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "INSERT INTO ORDERS VALUES (?1, ?2, ?3)", -1, &st,
                                      nullptr) == SQLITE_OK;
        // The customers' orders are mixed, so that the report's sort does work.
        for (int i = 0; ok && i < kRecords; ++i) {
            const std::string cust = customer_of(i % kCustomers), note = note_of(i);
            sqlite3_bind_text(st, 1, cust.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 2, amount_of(i));
            sqlite3_bind_text(st, 3, note.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    // Page header and footer, a group on the customer with its header and
    // footer (the group's sum), the detail (note and amount), and the
    // report footer with the sum of all amounts.
    bool write_report() {
        std::string why;
        if (!dq_open_existing_database(path("orders.db"), &why)) return false;
        tagSETTINGSREC settings{};
        settings.defaultClass = 1;
        TPLCONFIG(&settings);
        const DWORD job = TPLNEWREPORT(path("orders.rpt").c_str());
        std::vector<BYTE> info(1048);
        std::strcpy(reinterpret_cast<char*>(info.data()) + 179, "C:\\DATA\\ORDERS.DBF");
        poke<SHORT>(info.data(), 1040, 1);
        const DWORD table = job ? TPLADDTABLE(job, info.data()) : 0;
        bool ok = table != 0;
        auto section = [&](WORD role) {
            tagTPLSECREC s = report_records::section_record(role, 0.25f);
            ok = ok && TPLPUTSECTION(job, &s) == 1;
            return s.id;
        };
        const DWORD page_header = section(kRolePage | kRoleHeader);
        const DWORD page_footer = section(kRolePage | kRoleFooter);
        const DWORD detail = section(kRoleDetail);
        const DWORD group_header = section(kRoleGroup | kRoleHeader);
        const DWORD group_footer = section(kRoleGroup | kRoleFooter);
        const DWORD report_footer = section(kRoleReport | kRoleFooter);
        const DWORD cust = report_records::field_id(job, table, "CUST"),
                    amount = report_records::field_id(job, table, "AMOUNT"),
                    note = report_records::field_id(job, table, "NOTE");
        auto calc = [&](const char* name, const char* script) {
            tagCALCFIELDREC c{};
            report_records::object_defaults(c.obj, kKindCalcField, sizeof c);
            c.name.v = far_strdup(name);
            c.script.v = far_strdup(script);
            ok = ok && TPLPUTOBJECT(job, &c.obj) == 1;
            far_free(c.name.v);
            far_free(c.script.v);
            return c.obj.id;
        };
        const DWORD total = calc("TOTAL", "Sum(AMOUNT)");
        const DWORD grand = calc("GRAND", "SumReport(AMOUNT)");
        auto text = [&](DWORD sec, SRECT rect, const char* words) {
            tagTEXTBLOCKREC t{};
            report_records::object_defaults(t.obj, kKindTextBlock, sizeof t);
            t.obj.section = sec;
            t.obj.rect = rect;
            t.text.v = far_strdup(words);
            ok = ok && TPLPUTOBJECT(job, &t.obj) == 1;
            far_free(t.text.v);
        };
        auto box = [&](DWORD source, DWORD sec, SRECT rect, const char* picture, DWORD kind) {
            tagBOXREC b{};
            report_records::object_defaults(b.obj, kind, sizeof b);
            b.fieldId = source;
            b.obj.section = sec;
            b.obj.rect = rect;
            std::strcpy(b.obj.picture, picture);
            ok = ok && TPLPUTOBJECT(job, &b.obj) == 1;
        };
        text(page_header, {0, 0, 100, 12}, "Orders");
        text(page_footer, {0, 0, 100, 12}, "End of page");
        tagSORTKEYREC key{};
        report_records::object_defaults(key.obj, kKindSortKey, sizeof key);
        key.fieldId = cust;
        key.ascending = 1;
        ok = ok && TPLPUTOBJECT(job, &key.obj) == 1;
        tagGROUPREC g{};
        report_records::object_defaults(g.obj, kKindGroup, sizeof g);
        g.fieldId = cust;
        g.headerId = group_header;
        g.footerId = group_footer;
        ok = ok && TPLPUTOBJECT(job, &g.obj) == 1;
        const auto x = [](double points) { return static_cast<SHORT>(points); };
        box(cust, group_header, {x(kCustomerX), 0, x(kCustomerX + 100), 12}, "", kKindDbBox);
        box(note, detail, {x(kNoteX), 0, x(kAmountX - 20), 12}, "", kKindDbBox);
        box(amount, detail, {x(kAmountX), 0, x(kAmountX + 100), 12}, "#,##0.00", kKindDbBox);
        box(total, group_footer, {x(kAmountX), 0, x(kAmountX + 100), 12}, "#,##0.00", kKindCalcBox);
        box(grand, report_footer, {x(kAmountX), 0, x(kAmountX + 100), 12}, "#,##0.00",
            kKindCalcBox);
        ok = ok && TPLWRITEREPORT(job, path("orders.rpt").c_str()) == 1;
        if (job) DOCLOSEREPORT(job, 0);
        TPLDISABLE();
        dq_close_database();
        return ok;
    }

    std::filesystem::path dir_;
    bool ok_ = false;
};

Files& files() {
    static Files f;
    return f;
}

// Records per second of each contestant, for the ratios.
struct Rates {
    double report = 0, png = 0, text = 0, sqlite = 0, formatted = 0, cairo = 0, reportlab = 0;
    // Print to text's time over the formatting scan's, the two taken in turn.
    double text_over_formatted_in_turn = 0;
};
Rates& rates() {
    static Rates r;
    return r;
}

// Processor seconds of the process: the contestants are compared by the
// processor time they take, which other work on the machine does not change.
double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Records per second over `iterations` runs that took `seconds`, kept for
// the ratios and shown as the benchmark's counter.
void count_rate(benchmark::State& state, double seconds, double& rate) {
    rate = kRecords * static_cast<double>(state.iterations()) / seconds;
    state.counters["records_per_second"] = rate;
}

// Standard output goes nowhere while it lives (rptprint says "N pages").
class Quiet {
  public:
    Quiet() : saved_(::dup(1)) {
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~Quiet() {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

  private:
    int saved_;
};

// rptprint's arguments for the report with the output arguments; `argv`
// points into the strings, which must outlive it.
struct PrintArgs {
    explicit PrintArgs(const std::vector<std::string>& output)
        : args{"rptprint", "--data", files().path("orders.db"), files().path("orders.rpt")} {
        args.insert(args.end(), output.begin(), output.end());
        for (std::string& a : args) argv.push_back(a.data());
    }
    PrintArgs(const PrintArgs&) = delete;
    PrintArgs& operator=(const PrintArgs&) = delete;
    std::vector<std::string> args;
    std::vector<char*> argv;
};

// One print of the report: its processor seconds, or -1 when rptprint failed.
double print_once(PrintArgs& a) {
    const double start = cpu_seconds();
    int status;
    {
        const Quiet quiet;
        status = rptprint::run(static_cast<int>(a.argv.size()), a.argv.data());
    }
    const double seconds = cpu_seconds() - start;
    return status == 0 ? seconds : -1;
}

// rptprint on the report with the output arguments, the records per second
// kept in `rate`.
void print_report(benchmark::State& state, std::vector<std::string> output, double& rate) {
    if (!files().ok()) {
        state.SkipWithError("the report or its database could not be written");
        return;
    }
    PrintArgs args(output);
    double total = 0;
    for (auto _ : state) {
        const double seconds = print_once(args);
        if (seconds < 0) {
            state.SkipWithError("rptprint failed");
            return;
        }
        total += seconds;
    }
    count_rate(state, total, rate);
}

void ReportToPdf(benchmark::State& state) {
    print_report(state, {files().path("report.pdf")}, rates().report);
}
BENCHMARK(ReportToPdf)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The same report's preview pages as PNG files, and its texts to a text file.
void ReportToPng(benchmark::State& state) {
    print_report(state, {"--png", files().path("pages")}, rates().png);
}
BENCHMARK(ReportToPng)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void ReportToText(benchmark::State& state) {
    print_report(state, {"--text", files().path("report.txt")}, rates().text);
}
BENCHMARK(ReportToText)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The orders database opened for reading; nullptr, and the benchmark
// skipped, when it could not be written.
sqlite3* open_orders(benchmark::State& state) {
    if (!files().ok()) {
        state.SkipWithError("the database could not be written");
        return nullptr;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(files().path("orders.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    return db;
}

void SqliteScan(benchmark::State& state) {
    sqlite3* db = open_orders(state);
    if (!db) return;
    double total = 0;
    for (auto _ : state) {
        const double start = cpu_seconds();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
        double sum = 0;
        std::size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            bytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sum += sqlite3_column_double(st, 1);
            bytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
        total += cpu_seconds() - start;
    }
    sqlite3_close(db);
    count_rate(state, total, rates().sqlite);
}
BENCHMARK(SqliteScan)->Unit(benchmark::kMillisecond);

// The same scan, formatting every value the report prints as the report does
// (the texts as they are, the amounts, each group's sum and the grand total
// with the picture #,##0.00 through snprintf) and writing the texts as print
// to file does: each followed by a TAB and a CR LF after a section's last,
// written out in 64 KB pieces; print to file makes one page, so the page
// header and footer come once.
// One scan that formats every printed value as the report does and writes
// the texts to `out` the way print to file does: its processor seconds.
double scan_and_format_once(sqlite3* db, const std::string& out) {
    const double start = cpu_seconds();
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    std::string text;
    auto flush = [&] {
        if (fd >= 0 && ::write(fd, text.data(), text.size()) < 0) {
        }
        text.clear();
    };
    auto section = [&](auto&& body) {
        body();
        if (text.size() >= (1 << 16)) flush();
    };
    text += "Orders\t\r\n";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    std::string current;
    double sum = 0, grand = 0;
    bool any = false;
    auto close_group = [&] {
        section([&] { text += money(sum) + "\t\r\n"; });
        sum = 0;
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* cust = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const double amount = sqlite3_column_double(st, 1);
        const char* note = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        if (!any || current != cust) {
            if (any) close_group();
            current = cust;
            section([&] { text += current + "\t\r\n"; });
            any = true;
        }
        section([&] {
            text += note;
            text += "\t";
            text += money(amount) + "\t\r\n";
        });
        sum += amount;
        grand += amount;
    }
    sqlite3_finalize(st);
    if (any) close_group();
    section([&] { text += money(grand) + "\t\r\n"; });
    text += "End of page\t\r\n";
    flush();
    if (fd >= 0) ::close(fd);
    return cpu_seconds() - start;
}

void SqliteScanFormatted(benchmark::State& state) {
    sqlite3* db = open_orders(state);
    if (!db) return;
    const std::string out = files().path("scan.txt");
    double total = 0;
    for (auto _ : state) total += scan_and_format_once(db, out);
    sqlite3_close(db);
    count_rate(state, total, rates().formatted);
}
BENCHMARK(SqliteScanFormatted)->Unit(benchmark::kMillisecond);

// The middle one of the figures.
double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Print to text and the scan that formats, taken in turn: the two of a pair
// run moments apart, so what else the machine does weighs on both alike,
// and neither finds the processor's caches as it left them. The median of
// the pairs' ratios is shown beside the ratio of the two measured apart.
void TextBesideScanInTurn(benchmark::State& state) {
    sqlite3* db = open_orders(state);
    if (!db) return;
    PrintArgs args({"--text", files().path("report.txt")});
    const std::string out = files().path("scan.txt");
    std::vector<double> ratios, texts, scans;
    bool failed = false;
    for (auto _ : state) {
        const double text = print_once(args);
        const double scan = scan_and_format_once(db, out);
        if (text < 0) failed = true;
        if (!failed && scan > 0) ratios.push_back(text / scan);
        texts.push_back(text);
        scans.push_back(scan);
    }
    sqlite3_close(db);
    if (failed || ratios.empty()) {
        state.SkipWithError("rptprint failed");
        return;
    }
    rates().text_over_formatted_in_turn = median(ratios);
    state.counters["text_ms"] = median(texts) * 1000;
    state.counters["scan_and_format_ms"] = median(scans) * 1000;
}
BENCHMARK(TextBesideScanInTurn)->Iterations(41)->Unit(benchmark::kMillisecond);

// The text runs of the report's pages, drawn straight with cairo: page
// header and footer, each group's header and sum, each record's note and
// amount, and the grand total, a quarter inch apart, new pages where the
// report's sections stop fitting.
void CairoTextRuns(benchmark::State& state) {
    if (!files().ok()) {
        state.SkipWithError("the database could not be written");
        return;
    }
    struct Row {
        std::string cust, note;
        double amount;
    };
    std::vector<Row> rows;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(files().path("orders.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                            sqlite3_column_double(st, 1)});
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    const std::string pdf = files().path("cairo.pdf");
    double total = 0;
    for (auto _ : state) {
        const double start = cpu_seconds();
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), kPageWidth, kPageHeight);
        cairo_t* cr = cairo_create(surface);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        double y = kPageHeight;  // no page yet
        auto draw = [&](double x, double top, const std::string& text) {
            cairo_move_to(cr, x, top + 10);
            cairo_show_text(cr, text.c_str());
        };
        auto section = [&](auto&& body) {
            if (y + kSection > kPageHeight - kSection) {
                if (y < kPageHeight) {
                    draw(0, kPageHeight - kSection, "End of page");
                    cairo_show_page(cr);
                }
                draw(0, 0, "Orders");
                y = kSection;
            }
            body(y);
            y += kSection;
        };
        double sum = 0, grand = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            if (i == 0 || r.cust != rows[i - 1].cust)
                section([&](double top) { draw(kCustomerX, top, r.cust); });
            section([&](double top) {
                draw(kNoteX, top, r.note);
                draw(kAmountX, top, money(r.amount));
            });
            sum += r.amount;
            grand += r.amount;
            if (i + 1 == rows.size() || rows[i + 1].cust != r.cust) {
                section([&](double top) { draw(kAmountX, top, money(sum)); });
                sum = 0;
            }
        }
        section([&](double top) { draw(kAmountX, top, money(grand)); });
        draw(0, kPageHeight - kSection, "End of page");
        cairo_show_page(cr);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        total += cpu_seconds() - start;
    }
    count_rate(state, total, rates().cairo);
}
BENCHMARK(CairoTextRuns)->Unit(benchmark::kMillisecond);

// ReportLab on the same rows: read from the same file with the same query,
// one platypus Table per group (header row, a row per record, the sum), the
// page header and footer drawn on every page, Letter pages of quarter-inch
// rows. It times itself over RUNS runs and writes processor seconds per run.
constexpr const char* kReportLabScript = R"PY(
import sqlite3, sys, time
try:
    from reportlab.lib.pagesizes import letter
    from reportlab.platypus import SimpleDocTemplate, Table, TableStyle
except ImportError:
    print("no-reportlab")
    sys.exit(0)

database, output, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
style = TableStyle([("FONT", (0, 0), (-1, -1), "Helvetica", 10),
                    ("LEFTPADDING", (0, 0), (-1, -1), 0),
                    ("VALIGN", (0, 0), (-1, -1), "TOP")])
widths = [CUSTOMER_WIDTH, NOTE_WIDTH, AMOUNT_WIDTH]

def page(canvas, doc):
    canvas.setFont("Helvetica", 10)
    canvas.drawString(0, PAGE_HEIGHT - 10, "Orders")
    canvas.drawString(0, SECTION - 10, "End of page")

def build():
    rows = sqlite3.connect(database).execute(QUERY).fetchall()
    story, data, current, total, grand = [], [], None, 0.0, 0.0
    def close_group():
        data.append(["", "", f"{total:,.2f}"])
        story.append(Table(data, colWidths=widths, rowHeights=SECTION, style=style,
                           hAlign="LEFT"))
    for cust, amount, note in rows:
        if cust != current:
            if current is not None:
                close_group()
            current, data, total = cust, [[cust, "", ""]], 0.0
        data.append(["", note, f"{amount:,.2f}"])
        total += amount
        grand += amount
    if current is not None:
        close_group()
    story.append(Table([["", "", f"{grand:,.2f}"]], colWidths=widths, rowHeights=SECTION,
                       style=style, hAlign="LEFT"))
    doc = SimpleDocTemplate(output, pagesize=letter, leftMargin=0, rightMargin=0,
                            topMargin=SECTION, bottomMargin=SECTION)
    doc.build(story, onFirstPage=page, onLaterPages=page)

start = time.process_time()
for _ in range(runs):
    build()
print("%.9f" % ((time.process_time() - start) / runs))
)PY";

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The Python that has Debian's packages: the system's own before any other
// on the PATH.
std::string python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

void ReportLabTables(benchmark::State& state) {
    if (!files().ok()) {
        state.SkipWithError("the database could not be written");
        return;
    }
    std::string script = kReportLabScript;
    script = replace_all(script, "CUSTOMER_WIDTH", std::to_string(kNoteX - kCustomerX));
    script = replace_all(script, "NOTE_WIDTH", std::to_string(kAmountX - kNoteX));
    script = replace_all(script, "AMOUNT_WIDTH", std::to_string(kPageWidth - kAmountX));
    script = replace_all(script, "PAGE_HEIGHT", std::to_string(kPageHeight));
    script = replace_all(script, "SECTION", std::to_string(kSection));
    script = replace_all(script, "QUERY", std::string("\"") + kQuery + "\"");
    const std::string file = files().path("reportlab_peer.py");
    std::ofstream(file) << script;
    double total = 0;
    for (auto _ : state) {
        const std::string command = python() + " " + file + " " + files().path("orders.db") + " " +
                                    files().path("reportlab.pdf") + " 1 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        std::string out;
        char buf[256];
        while (p && std::fgets(buf, sizeof buf, p)) out += buf;
        const int status = p ? ::pclose(p) : -1;
        if (out.rfind("no-reportlab", 0) == 0) {
            state.SkipWithError(
                "ReportLab is not installed (Debian's python3-reportlab); no comparison");
            return;
        }
        const double seconds = std::atof(out.c_str());
        if (status != 0 || seconds <= 0) {
            state.SkipWithError(status == 0 ? ("ReportLab failed: " + out).c_str()
                                            : "python3 is not installed; no ReportLab comparison");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    count_rate(state, total, rates().reportlab);
}
BENCHMARK(ReportLabTables)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The ratios of the contestants' records per second, as measured above.
void RatiosOfRecordsPerSecond(benchmark::State& state) {
    for (auto _ : state) {
    }
    const Rates& r = rates();
    if (r.report <= 0 && r.text <= 0) {
        state.SkipWithError("the report was not printed in this run");
        return;
    }
    if (r.report > 0) state.counters["report_per_s"] = r.report;
    if (r.report > 0 && r.sqlite > 0)
        state.counters["report_over_sqlite_scan"] = r.report / r.sqlite;
    if (r.png > 0) state.counters["png_per_s"] = r.png;
    if (r.text > 0) state.counters["text_per_s"] = r.text;
    if (r.text > 0 && r.sqlite > 0) state.counters["text_over_sqlite_scan"] = r.text / r.sqlite;
    // Print to text against the scan that formats and writes the same texts:
    // the time it takes over the peer's, which should stay within 1.5, each
    // measured apart, and the two taken in turn.
    if (r.text_over_formatted_in_turn > 0)
        state.counters["text_time_over_scan_and_format_in_turn"] = r.text_over_formatted_in_turn;
    if (r.text > 0 && r.formatted > 0) {
        state.counters["text_time_over_scan_and_format"] = r.formatted / r.text;
        // The peer is only fair while it writes what the report writes.
        auto bytes = [](const std::string& file) {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        state.counters["peer_text_is_the_report_text"] =
            bytes(files().path("report.txt")) == bytes(files().path("scan.txt"));
    }
    if (r.report > 0 && r.cairo > 0) state.counters["report_over_cairo"] = r.report / r.cairo;
    if (r.report > 0 && r.reportlab > 0)
        state.counters["report_over_reportlab"] = r.report / r.reportlab;
    else
        state.SetLabel("no ReportLab figure in this run");
}
BENCHMARK(RatiosOfRecordsPerSecond)->Iterations(1);

}  // namespace
