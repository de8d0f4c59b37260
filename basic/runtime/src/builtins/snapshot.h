// The screen snapshot built-in, and the main window of a window that it
// shares with the automation built-ins.
#pragma once

#include "win/types.h"

namespace vekrun::builtins {

// A main window is any window but a child without a full caption; from the
// window (0: the active one) GetParent climbs to the first; 0 for none.
win::HWND find_main_window(win::HWND window);

}  // namespace vekrun::builtins
