// nbx's command line:
//   nbx [--test-extension] [--answers STEPS] [--debug COMMANDS] run FILE [ARGS...]
//   nbx [--test-extension] compile FILE -o OUT
//   nbx [--test-extension] dis FILE
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nbx {

struct Invocation {
    enum class Action { kRun, kCompile, kDisassemble };
    bool test_extension = false;
    std::string answers;  // run: the file of answers to the program's windows
    std::string debug;    // run: the file of debugger commands
    Action action = Action::kRun;
    std::string file;
    std::string output;             // compile: the module file to write
    std::vector<std::string> args;  // run: the words of the program's command$
};

// What the arguments after the program's name ask for; nothing for wrong usage.
std::optional<Invocation> parse_command_line(std::span<const std::string_view> args);

extern const char* const kUsage;

}  // namespace nbx
