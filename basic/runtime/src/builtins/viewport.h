// The text viewport's links outside the built-ins: the host's copy of what
// PRINT writes (a command-line host shows it on its standard output), and
// the viewport's text for tests.
#pragma once

#include <cstddef>
#include <string>

namespace vekrun::builtins {

// Called with every piece of text PRINT writes, whether a viewport is open or
// not; null stops the copying.
using PrintEchoProc = void (*)(void* user, const char* text, std::size_t length);
void set_print_echo(PrintEchoProc proc, void* user);

// The text the viewport holds now (empty when none is open).
std::string viewport_text();

}  // namespace vekrun::builtins
