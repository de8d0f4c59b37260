// USER: timers and the clock. Timers run on the desktop clock: the real clock in
// normal runs, a virtual one in tests, which moves only when the test advances
// it (win::clock::advance) or when a GetMessage loop waits for the next timer.
// A due timer gives one WM_TIMER (never several piled up) when its task's queue
// has nothing posted and no window needs painting.
#pragma once

#include <functional>

#include "win/types.h"

namespace win {

// Called by DispatchMessage for a WM_TIMER of a timer set with a procedure.
using TIMERPROC = std::function<void(HWND, UINT msg, UINT id, DWORD time)>;

// With a window: replaces a timer of the same id on that window and answers the
// id (nonzero). Without a window: a new timer whose id is answered.
// Answers 0 when no timer can be made.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// Milliseconds since the desktop started (on the desktop clock).
DWORD GetTickCount();
DWORD GetCurrentTime();

namespace clock {
// Switches the desktop to a virtual clock starting at `start` ms (tests).
void use_virtual(DWORD start = 0);
// Back to the real clock (normal runs).
void use_real();
bool is_virtual();
// Moves the virtual clock on; timers that fall due become ready, and fire when
// their tasks next read their queues.
void advance(DWORD ms);
// The time at which the next timer falls due, or false when there is none.
bool next_due(DWORD* when);
// When on, a PeekMessage that finds nothing moves the virtual clock on to the
// next timer or by one tick (55 ms), so polling loops that wait for the time to
// pass (sleep, time-outs) finish. Off unless switched on.
void set_idle_advance(bool on);

// The date and time of day the desktop shows (what DOS and the C run time
// answer a program): the machine's local time in normal runs; with the virtual
// clock, the date set here (1 January 2000, 00:00:00 unless set) moving on as
// the clock advances.
struct DateTime {
    int year;
    int month;  // 1-12
    int day;    // 1-31
    int hour;
    int minute;
    int second;
    int day_of_week;     // 0 Sunday .. 6 Saturday
    int hundredths = 0;  // of the second
};
DateTime local_time();
void set_virtual_date(const DateTime& start);
constexpr DWORD kTick = 55;
}  // namespace clock

namespace diag {
std::size_t live_timers();
}  // namespace diag

}  // namespace win
