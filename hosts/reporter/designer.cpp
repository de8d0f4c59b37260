// The report designer program's stand-in: reads its command line, fetches the
// report and query it names from the repository (or takes them as files), and
// prints, or opens them for editing or preview.
#include "designer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "print_view.h"
#include "tpl/exports.h"
#include "win/tasks.h"
#include "win/text.h"

namespace reporter {
namespace {

constexpr const char* kProgram = "REPORTER.EXE";
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// A folder of the program's own for the items it fetches, removed with it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "reporter-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code error;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool ok() const { return !dir_.empty(); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

  private:
    std::filesystem::path dir_;
};

// The file-name part of an item name, without directory and extension.
std::string base_name(std::string_view item) {
    const std::size_t slash = item.find_last_of("\\/:");
    std::string_view file = slash == std::string_view::npos ? item : item.substr(slash + 1);
    if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos && dot > 0)
        file = file.substr(0, dot);
    return std::string(file);
}

// The local file of a report or query: the repository's item fetched into
// the scratch folder, or the file of that name. Empty after a message when
// there is neither.
std::string local_file(const std::string& item, bool query, const ScratchFolder& scratch) {
    const bool stored = query ? TPLQUERYEXISTS(item.c_str()) : TPLREPORTEXISTS(item.c_str());
    if (stored) {
        const std::string file = scratch.file(base_name(item) + (query ? ".qry" : ".rpt"));
        if (TPLREADEMBEDDED(item.c_str(), file.c_str(), 0)) return file;
        std::fprintf(stderr, "reporter: the %s %s cannot be read from the repository\n",
                     query ? "query" : "report", item.c_str());
        return {};
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(item, error)) return item;
    std::fprintf(stderr, "reporter: no %s %s in the repository or as a file\n",
                 query ? "query" : "report", item.c_str());
    return {};
}

// Runs rptprint's print view on the report with the output arguments.
int print_view(const std::string& report, const Settings& settings,
               std::vector<std::string> output) {
    std::vector<std::string> args = {"rptprint"};
    if (!settings.data.empty()) args.insert(args.end(), {"--data", settings.data});
    args.push_back(report);
    args.insert(args.end(), output.begin(), output.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return rptprint::run(static_cast<int>(args.size()), argv.data());
}

std::filesystem::path output_dir(const Settings& settings) {
    return settings.output_dir.empty() ? "." : settings.output_dir;
}

// Prints the report to "<name>.pdf", or to "<name>.txt" when the program
// prints to text files.
Outcome print(const std::string& report, const std::string& name, const Settings& settings) {
    Outcome o;
    o.report = report;
    const std::string file =
        (output_dir(settings) / (base_name(name) + (settings.text ? ".txt" : ".pdf"))).string();
    const int status = settings.text ? print_view(report, settings, {"--text", file})
                                     : print_view(report, settings, {file});
    o.status = status == 0 ? kDone : kFailed;
    if (o.status == kDone) o.output = file;
    return o;
}

// Reports and queries opened for editing or preview, by the task that holds
// them; closed when the task ends.
std::map<win::HTASK, std::vector<rpt::DWORD>>& open_jobs() {
    static std::map<win::HTASK, std::vector<rpt::DWORD>> jobs;
    return jobs;
}

void close_jobs(win::HTASK task) {
    const auto it = open_jobs().find(task);
    if (it == open_jobs().end()) return;
    for (rpt::DWORD job : it->second) DOCLOSEREPORT(job, 0);
    open_jobs().erase(it);
}

Outcome open(const std::string& report, const std::string& query) {
    Outcome o;
    o.report = report;
    rpt::DWORD job = 0;
    if (!report.empty()) {
        job = DOOPENREPORT(report.c_str(), 0, 0, query.c_str(), "", 0);
    } else if ((job = TPLNEWREPORT("untitled.rpt")) != 0 && !QRYREADQUERY(job, query.c_str())) {
        DOCLOSEREPORT(job, 0);
        job = 0;
    }
    if (!job) {
        std::fprintf(stderr, "reporter: cannot open %s\n",
                     (report.empty() ? query : report).c_str());
        o.status = kFailed;
        return o;
    }
    open_jobs()[win::GetCurrentTask()].push_back(job);
    o.status = kDone;
    return o;
}

Outcome& last() {
    static Outcome o;
    return o;
}

// The program's tasks that live on after their start.
std::vector<win::HTASK>& live_tasks() {
    static std::vector<win::HTASK> tasks;
    return tasks;
}

int exit_listener = 0;

}  // namespace

std::optional<Switches> parse_command_line(std::string_view line) {
    Switches s;
    bool have_report = false, have_query = false, have_mode = false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ') {
            ++pos;
            continue;
        }
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view word = line.substr(pos, end - pos);
        pos = end;
        const std::string upper = win::text::upper(word);
        auto named = [&](std::string_view prefix, bool& seen, std::string& name) {
            if (seen || word.size() <= prefix.size()) return false;
            seen = true;
            name.assign(word.substr(prefix.size()));
            return true;
        };
        auto mode = [&](Mode m) {
            if (have_mode) return false;
            have_mode = true;
            s.mode = m;
            return true;
        };
        bool ok = false;
        if (upper.rfind("/RPT=", 0) == 0)
            ok = named("/RPT=", have_report, s.report);
        else if (upper.rfind("/KTQ=", 0) == 0)
            ok = named("/KTQ=", have_query, s.query);
        else if (upper == "/PRINT")
            ok = mode(Mode::Print);
        else if (upper == "/EDIT")
            ok = mode(Mode::Edit);
        else if (upper == "/PREVIEW")
            ok = mode(Mode::Preview);
        else if (upper == "/QUIT" && !s.quit)
            ok = s.quit = true;
        if (!ok) return std::nullopt;
    }
    if (!have_mode) return std::nullopt;
    return s;
}

Outcome run(std::string_view command_line, const Settings& settings) {
    const std::optional<Switches> s = parse_command_line(command_line);
    if (!s) {
        std::fprintf(stderr,
                     "reporter: usage: [/RPT=report] [/KTQ=query] (/PRINT | /EDIT | /PREVIEW) "
                     "[/QUIT]\n");
        return {kUsage, {}, {}};
    }
    if (s->mode == Mode::Print && s->report.empty()) {
        std::fprintf(stderr, "reporter: /PRINT needs a report (/RPT=)\n");
        return {kUsage, {}, {}};
    }
    if (s->report.empty() && s->query.empty()) return {kDone, {}, {}};
    ScratchFolder scratch;
    if (!scratch.ok()) {
        std::fprintf(stderr, "reporter: no folder for the items it fetches\n");
        return {kFailed, {}, {}};
    }
    std::string report, query;
    if (!s->report.empty() && (report = local_file(s->report, false, scratch)).empty())
        return {kFailed, {}, {}};
    if (!s->query.empty() && (query = local_file(s->query, true, scratch)).empty())
        return {kFailed, {}, {}};
    // A print or preview uses the report's own data part; the query is only
    // fetched.
    if (s->mode == Mode::Print) return print(report, s->report, settings);
    if (s->mode == Mode::Preview && !report.empty()) {
        // The report is kept open, and its preview's pages are written, one
        // PNG file a page in "<name>/".
        Outcome o = open(report, query);
        if (o.status != kDone) return o;
        const std::string folder = (output_dir(settings) / base_name(s->report)).string();
        if (print_view(report, settings, {"--png", folder}) != 0) {
            close_jobs(win::GetCurrentTask());
            return {kFailed, {}, report};
        }
        o.output = folder;
        return o;
    }
    return open(report, query);
}

void register_program(const Settings& settings) {
    if (!exit_listener)
        exit_listener = win::tasks::add_exit_listener([](win::HTASK task, int) {
            close_jobs(task);
            std::erase(live_tasks(), task);
        });
    win::tasks::register_program(kProgram, [settings](const win::tasks::ProgramStart& start) {
        last() = run(start.command_line, settings);
        const std::optional<Switches> s = parse_command_line(start.command_line);
        // The program stays until told to quit, unless it could not start.
        if (last().status != kDone || !s || s->quit)
            win::tasks::end_task(start.task, last().status);
        else
            live_tasks().push_back(start.task);
    });
}

void unregister_program() {
    win::tasks::unregister_program(kProgram);
    // Tasks still running end now; ending one closes what it holds.
    const std::vector<win::HTASK> tasks = live_tasks();
    for (win::HTASK t : tasks) win::tasks::end_task(t, kDone);
    if (exit_listener) win::tasks::remove_exit_listener(exit_listener);
    exit_listener = 0;
}

const Outcome& last_outcome() {
    return last();
}

}  // namespace reporter
