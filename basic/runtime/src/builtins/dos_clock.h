// The DOS date and time as the run time reads and sets them: the desktop's
// date and time, moved by what programs set with date$ and time$ (the
// setting stays with the loaded library; the machine's clock is not changed).
#pragma once

#include "win/timers.h"

namespace vekrun::builtins {

win::clock::DateTime dos_now();
// Sets the date or the time of day, keeping the other; false when refused.
bool set_dos_date(int year, int month, int day);
bool set_dos_time(int hour, int minute, int second);
// Forgets what programs set (for tests).
void reset_dos_clock();

}  // namespace vekrun::builtins
