// Exported functions of HLVDEBUG. None lets an exception out.
#include "frame.h"
#include "hlvdebug/hlvdebug.h"
#include "qv/barrier.h"
#include "qv/export.h"
#include "win/tasks.h"

namespace {
// The library's instance: its module.
void ensure_started() {
    static const bool started = hlv::DebuggerLibMain(win::tasks::register_module("HLVDEBUG.DLL"));
    (void)started;
}
}  // namespace

QV_EXPORT short HLVDEBUGGER() {
    return qv::guarded<short>(0, [] {
        ensure_started();
        return hlv::DebuggerStop();
    });
}

QV_EXPORT void HLVEXITPROC() {
    qv::guarded([] { hlv::DebuggerExit(); });
}

QV_EXPORT void WEP() {
    qv::guarded([] { hlv::DebuggerWep(); });
}
