// The DOS environment block the run time's programs see: entries of the form
// NAME=value, in order. It is the run time's own (not the Linux process
// environment); hosts and tests set it.
#pragma once

#include <string>
#include <vector>

namespace vekrun::builtins {

std::vector<std::string>& dos_environment();

}  // namespace vekrun::builtins
