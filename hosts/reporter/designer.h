// reporter: stands for the report designer program that the report
// definitions library starts on a report or a query. It is an in-process
// program of the desktop ("REPORTER.EXE"), started by WinExec with the
// designer's command line:
//
//   /RPT=report /KTQ=query (/PRINT | /EDIT | /PREVIEW) /QUIT
//
// A report or query is an item of the repository, or else a file. /PRINT
// prints the report to a PDF file (or a text file) through rptprint's print
// view; /PREVIEW writes the report's preview pages to PNG files; /EDIT and
// /PREVIEW open it and keep it open while the program runs. The program runs
// on after its work until /QUIT ends it (or its work failed).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reporter {

enum class Mode { Print, Edit, Preview };

struct Switches {
    std::string report, query;  // empty when not given
    Mode mode = Mode::Preview;
    bool quit = false;
};

// The switches of a command line, or nothing when it holds an unknown or
// repeated switch, an empty name, or not exactly one of /PRINT, /EDIT and
// /PREVIEW. Switch names are matched without regard to case.
std::optional<Switches> parse_command_line(std::string_view line);

// Where the program finds what it prints with.
struct Settings {
    std::string data;        // SQLite file of the report's tables (empty: none)
    std::string output_dir;  // where "<report name>.pdf" is printed
    bool text = false;       // /PRINT prints "<report name>.txt" instead
};

// What the last start of the program did.
struct Outcome {
    int status = -1;     // 0 done, 1 failed, 2 wrong command line
    std::string output;  // the file printed or the folder of preview pages
    std::string report;  // the local file of the report it worked on
};

// Runs the program's work for one command line as the current task.
Outcome run(std::string_view command_line, const Settings& settings);

// Registers the program with the desktop under "REPORTER.EXE", and removes it
// (ending the program's tasks still running).
void register_program(const Settings& settings);
void unregister_program();
// What the last start did (tests and the stand-alone program).
const Outcome& last_outcome();

}  // namespace reporter
