// The interpreter's runtime errors: a code and its arguments. The debugger is
// handed the code and the arguments at a stop; the message lines, in the form
// of the debugger's error file HLVERROR.DAT ("CODE: text" with %1% ... %9%
// standing for the arguments), come from the table here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The message of an error code with its arguments put in ("RT016: Division by
// zero" gives "Division by zero"); the bare code when there is no such code.
std::string runtime_error_message(std::string_view code, const std::vector<std::string>& args);
// Every message line, CR LF after each: the text of HLVERROR.DAT.
std::string runtime_error_file();

}  // namespace engine
