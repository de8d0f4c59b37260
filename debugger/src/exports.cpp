// Exported functions of HLVDEBUG.
#include "frame.h"
#include "qv/export.h"
#include "win/tasks.h"

namespace {
// The library's instance: its module.
void ensure_started() {
    static const bool started = hlv::DebuggerLibMain(win::tasks::register_module("HLVDEBUG.DLL"));
    (void)started;
}
}  // namespace

extern "C" {

QV_EXPORT short HLVDEBUGGER() {
    try {
        ensure_started();
        return hlv::DebuggerStop();
    } catch (...) {
        return 0;
    }
}

QV_EXPORT void HLVEXITPROC() {
    try {
        hlv::DebuggerExit();
    } catch (...) {
    }
}

QV_EXPORT void WEP() {
    try {
        hlv::DebuggerWep();
    } catch (...) {
    }
}
}
