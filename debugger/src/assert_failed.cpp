// The assertion box and the fatal exit.
#include "assert_failed.h"

#include <cstdio>
#include <cstdlib>

#include "win/message_box.h"

namespace hlv {

namespace {
// Formats a failed assertion into a static buffer, cut to fit if necessary, shows it in a box, and
// then calls the installed hook or ends the process.
FatalExitHook g_fatal_exit = nullptr;
char g_message[256];
}  // namespace

FatalExitHook SetFatalExitHook(FatalExitHook hook) {
    const FatalExitHook old = g_fatal_exit;
    g_fatal_exit = hook;
    return old;
}

void AssertFailed(const char* expression, const char* file, int line) {
    std::snprintf(g_message, sizeof g_message, "Expression %s, File %s, Line %d\n", expression,
                  file, line);
    win::MessageBox(0, g_message, "ASSERTION FAILED", win::MB_ICONHAND);
    if (g_fatal_exit) {
        // When the hook returns, execution continues in the caller after the assertion.
        g_fatal_exit(g_message);
        return;
    }
    std::_Exit(3);
}

}  // namespace hlv
