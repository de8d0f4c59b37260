// The debugger's entry at a stop, its frame window and the library's start.
#pragma once

#include <string>

#include "win/types.h"

namespace hlv {

// Library entry: registers the classes and WM_DEBUGGER_TERMINATE. 0 on failure.
int DebuggerLibMain(win::HINSTANCE instance);
// Unregisters the classes.
void DebuggerWep();
std::int16_t DebuggerStop();
void DebuggerExit();

win::LRESULT FRAMEWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// The clock field text for a time of day: " h:mm:ss AM" / " h:mm:ss PM".
std::string ClockText(int hour, int minute, int second);
// Whether the frame starts its one-second clock timer (on unless a test that
// scripts no clock turns it off: a periodic timer keeps a waiting loop busy).
void SetFrameClock(bool on);

// System modal state (for the frame's menu).
bool SysModalWanted();

}  // namespace hlv
