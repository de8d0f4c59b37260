// The print view of rptprint as a function of its command line, so that the
// program and its command-line fuzz target run the same code.
#pragma once

namespace rptprint {

// Runs one print with the arguments of `argv` (argv[0] the program's name);
// answers the exit status: 0 printed, 1 failed, 2 wrong arguments.
int run(int argc, char** argv);

}  // namespace rptprint
