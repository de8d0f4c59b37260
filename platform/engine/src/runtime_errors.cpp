// The interpreter's runtime error codes and their messages.
#include "engine/runtime_errors.h"

namespace engine {

namespace {

// One error code with its message template, in which %1% to %9% stand for the arguments in the
// order they are raised.
struct ErrorLine {
    const char* code;
    const char* message;
};

// The interpreter raises these codes as plain text, so a code added there needs its line here, or
// users see the bare code.
constexpr ErrorLine kErrors[] = {
    {"RT001", "Too many nested calls"},
    {"RT002", "Too many arguments for %1% (%2% for %3%)"},
    {"RT003", "Stack underflow"},
    {"RT004", "Bad common index"},
    {"RT005", "Session closed"},
    {"RT006", "Bad common block"},
    {"RT007", "Aborted by the debugger"},
    {"RT008", "Procedure %1% changed while running"},
    {"RT009", "Procedure code missing"},
    {"RT010", "Object code damaged"},
    {"RT011", "Expression stack overflow"},
    {"RT012", "Bad variable slot"},
    {"RT013", "Bad position in a dynamic array"},
    {"RT014", "Position 0 cannot be replaced"},
    {"RT015", "Not a number: \"%1%\""},
    {"RT016", "Division by zero"},
    {"RT017", "Text too long"},
    {"RT018", "Bad procedure name \"%1%\""},
    {"RT019", "Procedure %1% not found"},
    {"RT020", "A separator is one character"},
    {"RT021", "Bad position"},
    {"RT022", "Callback not answered"},
    {"RT023", "Bad opcode %1%"},
};

}  // namespace

// Fills in the first template whose code matches: RT002 with P, 3 and 2 gives "Too many arguments
// for P (3 for 2)".
std::string runtime_error_message(std::string_view code, const std::vector<std::string>& args) {
    for (const ErrorLine& e : kErrors) {
        if (code != e.code) continue;
        // Each placeholder takes the argument of its digit; the message is
        // scanned once, so an argument is never read as a placeholder.
        std::string out;
        const std::string_view m = e.message;
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (m[i] == '%' && i + 2 < m.size() && m[i + 1] >= '1' && m[i + 1] <= '9' &&
                m[i + 2] == '%') {
                const std::size_t n = static_cast<std::size_t>(m[i + 1] - '1');
                // A placeholder without an argument stays in the text as it is, so too short a
                // list does no harm.
                out += n < args.size() ? args[n] : std::string(m.substr(i, 3));
                i += 2;
            } else {
                out += m[i];
            }
        }
        return out;
    }
    // An unknown code is its own message.
    return std::string(code);
}

// Lists the table in its order, one code and unfilled template per line, with CR LF after each,
// including the last.
std::string runtime_error_file() {
    std::string out;
    for (const ErrorLine& e : kErrors) {
        out += e.code;
        out += ": ";
        out += e.message;
        out += "\r\n";
    }
    return out;
}

}  // namespace engine
