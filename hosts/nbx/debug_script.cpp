/*
 * Reads debugger commands from text, one a line, into a list for the hook. parse_debug_script cuts
 * off a line, word takes the verb and any name from its front, and what remains must suit the
 * verb. The first wrong line ends the reading.
 */
#include "debug_script.h"

#include <charconv>

namespace nbx {
namespace {

// The carriage return counts as blank, so files with CR LF line ends read the same.
std::string_view trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The first word of the text; the text keeps what follows it.
std::string_view word(std::string_view& text) {
    text = trim(text);
    // With "set X 5 6" the first call gives "set" and leaves "X 5 6"; the second gives "X" and
    // leaves "5 6", which becomes the value, blanks included.
    const std::size_t end = text.find_first_of(" \t");
    const std::string_view w = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : trim(text.substr(end));
    return w;
}

// The number must fill the text, so "12a" fails. The upper limit keeps it within the 16-bit line
// numbers of the run.
bool line_number(std::string_view text, int& line) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), line);
    return ec == std::errc() && end == text.data() + text.size() && line > 0 && line < 32768;
}

}  // namespace

bool parse_debug_script(std::string_view text, std::vector<DebugCommand>& commands,
                        std::string& error) {
    using Kind = DebugCommand::Kind;
    int number = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view rest = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        // Blank and comment lines count too, so the number in the error is the line in the file.
        ++number;
        if (trim(rest).empty() || trim(rest).front() == '#') continue;
        const std::string_view verb = word(rest);
        DebugCommand c{Kind::kGo};
        bool ok = true;
        if (verb == "break" || verb == "clear" || verb == "next") {
            c.kind = verb == "break" ? Kind::kBreak : verb == "clear" ? Kind::kClear : Kind::kNext;
            ok = line_number(rest, c.line);
        } else if (verb == "print") {
            c.kind = Kind::kPrint;
            c.name = std::string(word(rest));
            ok = !c.name.empty() && rest.empty();
        } else if (verb == "set") {
            c.kind = Kind::kSet;
            c.name = std::string(word(rest));
            c.value = std::string(rest);
            ok = !c.name.empty() && !c.value.empty();
        } else if (verb == "step" || verb == "trace" || verb == "info" || verb == "go" ||
                   verb == "quit") {
            c.kind = verb == "step"    ? Kind::kStep
                     : verb == "trace" ? Kind::kTrace
                     : verb == "info"  ? Kind::kInfo
                     : verb == "go"    ? Kind::kGo
                                       : Kind::kQuit;
            // These verbs take no operand; "go 5" is refused.
            ok = rest.empty();
        } else {
            ok = false;
        }
        if (!ok) {
            error = "debug command " + std::to_string(number) + " is not understood";
            return false;
        }
        commands.push_back(std::move(c));
    }
    return true;
}

}  // namespace nbx
