// The repository's item lists and the report designer's command line on any
// bytes. The first byte chooses: even, the rest is an item list walked as the
// enumerations walk it (every name handed out is a whole, non-empty name of
// the list that fits the callback's area); odd, the rest is a designer command
// line (one that is read, written back by the definitions library, reads as
// the same switches).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "designer.h"
#include "internal.h"

namespace {

std::vector<std::string>& names() {
    static std::vector<std::string> n;
    return n;
}

void collect(char* name, rpt::DWORD) {
    names().emplace_back(name);
}

void check(bool ok) {
    if (!ok) std::abort();
}

void walk(std::string_view list) {
    names().clear();
    tpl::walk_item_list(list, collect, 0);
    for (const std::string& n : names()) {
        check(!n.empty() && n.size() < 260);
        check(n.find('\t') == std::string::npos && n.find('\xFE') == std::string::npos);
        check(list.find(n) != std::string_view::npos);
    }
}

void command_line(std::string_view line) {
    const auto s = reporter::parse_command_line(line);
    if (!s) return;
    const rpt::SHORT mode = s->mode == reporter::Mode::Print  ? 1
                            : s->mode == reporter::Mode::Edit ? 2
                                                              : 0;
    const std::string written =
        tpl::designer_command_line(s->report.c_str(), s->query.c_str(), mode, s->quit);
    // Names the library cannot carry (a slash, a double quote) are refused
    // there; a zero byte ends the name it is given.
    if (written.empty() || s->report.find('\0') != std::string::npos ||
        s->query.find('\0') != std::string::npos)
        return;
    const std::string program = "Reporter.exe ";
    check(written.rfind(program, 0) == 0);
    const auto again =
        reporter::parse_command_line(std::string_view(written).substr(program.size()));
    check(again && again->report == s->report && again->query == s->query &&
          again->mode == s->mode && again->quit == s->quit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        walk(rest);
    else
        command_line(rest);
    return 0;
}
