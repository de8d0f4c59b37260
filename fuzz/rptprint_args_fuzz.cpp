// rptprint's command line: any list of arguments is either printed or
// refused with a message and its exit status. The input is the arguments, one
// a line; @R, @D, @T and @O stand for a report, its database, a text file and
// an output in a scratch folder, and every other name is taken inside that
// folder too, so that no run reads or writes outside it.
#include <fstream>

#include "print_view.h"
#include "report_fuzz_fixture.h"

namespace {

using namespace reportfuzz;

// The files the placeholders name, made once.
void make_files() {
    static const bool done = [] {
        const DWORD job = new_report();
        sqlite3_exec(dq_database(),
                     "INSERT INTO ORDERS VALUES ('Adams', 50, 'a'), ('Adams', 20, 'b'), "
                     "('Baker', 70, 'c')",
                     nullptr, nullptr, nullptr);
        TPLWRITEREPORT(job, scratch("orders.rpt").c_str());
        sqlite3_exec(dq_database(), ("VACUUM INTO '" + scratch("orders.db") + "'").c_str(), nullptr,
                     nullptr, nullptr);
        DOCLOSEREPORT(job, 0);
        std::ofstream(scratch("notes.txt")) << "not a database\n";
        return true;
    }();
    (void)done;
}

// `after` is the argument before this one: a number is taken as it is only
// as the count of --pages; anywhere else it would name a file in the current
// folder, so it names one in the scratch folder instead.
std::string argument(const std::string& given, const std::string& after) {
    if (given == "@R") return scratch("orders.rpt");
    if (given == "@D") return scratch("orders.db");
    if (given == "@T") return scratch("notes.txt");
    if (given == "@O") return scratch("out.pdf");
    if (given.rfind("--", 0) == 0) return given;
    if (after == "--pages" && !given.empty() &&
        given.find_first_not_of("0123456789") == std::string::npos)
        return given;
    std::string name = "f_";
    for (char c : given) name += (c == '/' || c == '\0') ? '_' : c;
    return scratch(name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    make_files();
    std::vector<std::string> args{"rptprint"};
    std::string line;
    for (std::size_t k = 0; k <= size && args.size() < 10; ++k) {
        if (k == size || data[k] == '\n') {
            if (line.size() <= 80) args.push_back(argument(line, args.back()));
            line.clear();
        } else {
            line += static_cast<char>(data[k]);
        }
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    rptprint::run(static_cast<int>(args.size()), argv.data());
    win::diag::take_printed_documents();
    return 0;
}
