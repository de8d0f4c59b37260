// The System Monitor's command interpreter, as the manager calls it.
#pragma once

#include "win/types.h"

namespace quorvue {

// Runs a command line as the System Monitor would; the window it started, 1
// for a command the engine answered, 0 when it was refused.
win::HWND PM_EXECUTECOMMAND(win::LPSTR text, win::BOOL fromMonitor);

}  // namespace quorvue
