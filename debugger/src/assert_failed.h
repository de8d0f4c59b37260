// The debugger's assertion: a box "ASSERTION FAILED" naming the expression,
// module and line, then the fatal exit of the application.
#pragma once

namespace hlv {

void AssertFailed(const char* expression, const char* file, int line);

// Replaces the fatal exit after the box (tests observe the assertion without
// ending the test program); null restores the exit. Answers the previous one.
using FatalExitHook = void (*)(const char* message);
FatalExitHook SetFatalExitHook(FatalExitHook hook);

}  // namespace hlv
