/*
 * Turns the argument words into an Invocation, or into nothing when they fit no form of the usage
 * text. Options are taken off the front first, in whatever order they come; the word after them is
 * the command and the next its file.
 */
#include "command_line.h"

namespace nbx {

const char* const kUsage =
    "usage: nbx [--test-extension] [--answers STEPS] [--debug COMMANDS] run FILE [ARGS...]\n"
    "       nbx [--test-extension] compile FILE -o OUT\n"
    "       nbx [--test-extension] dis FILE\n";

std::optional<Invocation> parse_command_line(std::span<const std::string_view> args) {
    Invocation invocation;
    while (!args.empty() && args.front().starts_with("--")) {
        if (args.front() == "--test-extension") {
            invocation.test_extension = true;
            args = args.subspan(1);
        } else if (args.front() == "--debug" && args.size() > 1) {
            invocation.debug = args[1];
            args = args.subspan(2);
        } else if (args.front() == "--answers" && args.size() > 1) {
            invocation.answers = args[1];
            args = args.subspan(2);
        } else {
            // An option that lacks its value ends here too, like an unknown one.
            return std::nullopt;
        }
    }
    if (args.size() < 2) return std::nullopt;
    const std::string_view command = args[0];
    invocation.file = args[1];
    if (command == "run") {
        invocation.action = Invocation::Action::kRun;
        // Words after the file are not examined, so in "run a.nbx --debug x" both last words go to
        // the program.
        invocation.args.assign(args.begin() + 2, args.end());
        return invocation;
    }
    // Answers and debugger commands are for runs only.
    if (!invocation.answers.empty() || !invocation.debug.empty()) return std::nullopt;
    if (command == "compile") {
        // Exactly four words: compile, the file, -o and the output.
        if (args.size() != 4 || args[2] != "-o") return std::nullopt;
        invocation.action = Invocation::Action::kCompile;
        invocation.output = args[3];
        return invocation;
    }
    if (command == "dis" && args.size() == 2) {
        invocation.action = Invocation::Action::kDisassemble;
        return invocation;
    }
    return std::nullopt;
}

}  // namespace nbx
