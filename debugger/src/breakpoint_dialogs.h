// The Set Breakpoint and Edit Breakpoints dialogs.
#pragma once

#include <string>

#include "breakpoints.h"
#include "win/types.h"

namespace hlv {

// Registers the dialog templates "SetBreakpoint" and "EditBreakpoint".
void RegisterBreakpointDialogs(win::HINSTANCE instance);
// lParam: the breakpoint to edit, or 0 for a new one.
win::BOOL SETBPPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL EDITBPPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// The Edit Breakpoints line of a breakpoint.
std::string BreakpointListText(const tagBPNODEREC& node);

}  // namespace hlv
