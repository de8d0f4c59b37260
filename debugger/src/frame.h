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

// Whether this stop lies inside an event handler (asked of the engine once a stop).
bool IsEventContext();
// 1 when an application is current, 2 when none (asked once a stop).
win::WORD AppState();

// What the Properties window hands the frame (message 1040) to inspect a
// property: flags bit 0 the property may be changed, bit 1 edit it as bytes.
struct tagPROPREQREC {
    win::WORD one = 1;
    win::DWORD flags = 0;
    const char* object = nullptr;
    const char* member = nullptr;
    win::DWORD zero = 0;
};

// System modal state (for the frame's menu).
bool SysModalWanted();

}  // namespace hlv
