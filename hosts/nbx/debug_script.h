// The debugger commands of a run with --debug, read from a file, one a line;
// the run takes them in order at its start and at every stop:
//   break N | clear N   set or clear a breakpoint on line N
//   step | trace        go on to the next line, over or into a called SUB
//   next N              the next line to run becomes line N
//   print NAME          the value of a variable of the current SUB
//   set NAME VALUE      a new value for a numeric or string variable
//   info                the current SUB's lines and variable count
//   go                  go on to the next breakpoint
//   quit                end the run
// "#" starts a comment line. When the commands run out the program goes on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nbx {

struct DebugCommand {
    enum class Kind { kBreak, kClear, kStep, kTrace, kNext, kPrint, kSet, kInfo, kGo, kQuit };
    Kind kind;
    int line = 0;
    std::string name;
    std::string value;
};

// False with the reason (the line and what is wrong) for a wrong command.
bool parse_debug_script(std::string_view text, std::vector<DebugCommand>& commands,
                        std::string& error);

}  // namespace nbx
