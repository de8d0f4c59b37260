/*
 * Keeps a settable date and time as an offset in seconds from the local clock. Reading adds the
 * offset; setting checks the values, replaces the date or the time of day in the current reading
 * and adds the difference to the offset.
 */
#include "dos_clock.h"

#include "date_serial.h"

namespace vekrun::builtins {
namespace {

// What programs set, as seconds added to the desktop's clock.
long long g_offset = 0;

long long seconds_of(const win::clock::DateTime& t) {
    // The cast comes before the multiplication because the seconds of present-day dates exceed 32
    // bits.
    return static_cast<long long>(day_number(t.year, t.month, t.day)) * 86400 + t.hour * 3600 +
           t.minute * 60 + t.second;
}

}  // namespace

win::clock::DateTime dos_now() {
    const win::clock::DateTime local = win::clock::local_time();
    const long long s = seconds_of(local) + g_offset;
    long long days = s / 86400;
    long long rest = s % 86400;
    // Division truncates toward zero, so a negative total is moved to the day before: -1 second
    // becomes day -1, second 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const tagDATETIME d = datetime_from_serial(static_cast<double>(days));
    win::clock::DateTime t{};
    t.year = d.year;
    t.month = d.month;
    t.day = d.day;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);
    t.day_of_week = d.weekday - 1;
    t.hundredths = local.hundredths;
    return t;
}

bool set_dos_date(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > month_length(year, month)) return false;
    win::clock::DateTime t = dos_now();
    const long long now = seconds_of(t);
    t.year = year;
    t.month = month;
    t.day = day;
    // Added, not assigned, because the reading in t already contains the old offset.
    g_offset += seconds_of(t) - now;
    return true;
}

bool set_dos_time(int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    win::clock::DateTime t = dos_now();
    const long long now = seconds_of(t);
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    g_offset += seconds_of(t) - now;
    return true;
}

void reset_dos_clock() {
    g_offset = 0;
}

}  // namespace vekrun::builtins
