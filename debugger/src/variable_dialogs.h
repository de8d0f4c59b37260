// The frame's dialogs that pick a variable or a property to inspect, the
// Modify Variable dialog of the Inspect/Modify windows, and the two variable
// list dialogs.
#pragma once

#include <string>

#include "win/types.h"

namespace hlv {

void RegisterVariableDialogs(win::HINSTANCE instance);
// lParam 1: Open Event Handler (a handler's record key into the pending
// action); 2: Inspect Control Property (an object's property).
win::BOOL OPENEVENTPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL INSPECTMODIFYPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// lParam: a global block with the current text; ends with a new block (10000
// bytes, the caller frees it) or 0.
win::BOOL MODIFYWNDPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL ADDVARPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL REMOVEVARPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// The record key of an event handler: "$$$" application "*" event "*" window
// "." control; empty when it does not fit the pending text.
std::string EventHandlerKey(const std::string& application, const std::string& event,
                            const std::string& window, const std::string& control);

}  // namespace hlv
