// Exports of HLVDEBUG, the procedure debugger, as the engine binds them by
// name: the stop entry, the engine's exit and the library's exit.
#pragma once

extern "C" {

// The engine stopped (a breakpoint, a step, a break request, a runtime error).
// 0 when execution goes on at once; after a stop the person saw, 1 when they
// ended debugging, otherwise the wParam of the last message the stop's loop took.
short HLVDEBUGGER();
// The engine exits: the debugger's frame and menus go.
void HLVEXITPROC();
// The library is unloaded: its window classes go.
void WEP();
}
