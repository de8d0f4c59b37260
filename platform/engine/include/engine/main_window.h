// The engine's main window: a hidden top-level window of class "Ahlv" titled
// "Vexcore", in a task of its own (VEXCORE.EXE), as the engine process had.
// The presentation server hides it and the debugger posts it
// WM_DEBUGGER_TERMINATE (a registered message) when its frame is closed; the
// engine then stops calling the debugger. Hosts create it when they start the
// engine; tests only when they need it.
#pragma once

#include "win/types.h"

namespace engine {

// Creates the window (once) and answers it; 0 when it cannot be made.
win::HWND create_main_window();
// Destroys the window and ends its task.
void destroy_main_window();

}  // namespace engine
