// The desktop's date and time of day.
#include <ctime>

#include "win/timers.h"

namespace win::clock {
namespace {

// Seconds since 1970 of the virtual clock's start, and its tick count then.
struct VirtualDate {
    // The default start holds until set_virtual_date replaces it.
    std::time_t start = 946684800;  // 2000-01-01 00:00:00
    // Virtual time is counted from here, so the virtual date moves only as GetTickCount does.
    DWORD ticks_at_start = 0;
};

VirtualDate& virtual_date() {
    static VirtualDate d;
    return d;
}

DateTime from_tm(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

}  // namespace

DateTime local_time() {
    std::tm t{};
    int hundredths = 0;
    if (is_virtual()) {
        const VirtualDate& d = virtual_date();
        // Unsigned subtraction gives the right span even when the tick count has wrapped since the
        // start.
        const DWORD elapsed = GetTickCount() - d.ticks_at_start;
        const std::time_t now = d.start + static_cast<std::time_t>(elapsed / 1000);
        // With 12345 ms elapsed, 12 seconds go into the date above and 345 / 10 leaves 34
        // hundredths.
        hundredths = static_cast<int>(elapsed % 1000 / 10);
        // gmtime_r pairs with the timegm in set_virtual_date, so the host's time zone does not
        // shift the virtual date.
        gmtime_r(&now, &t);
    } else {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        hundredths = static_cast<int>(now.tv_nsec / 10000000);
        localtime_r(&now.tv_sec, &t);
    }
    DateTime result = from_tm(t);
    result.hundredths = hundredths;
    return result;
}

void set_virtual_date(const DateTime& start) {
    std::tm t{};
    t.tm_year = start.year - 1900;
    t.tm_mon = start.month - 1;
    t.tm_mday = start.day;
    t.tm_hour = start.hour;
    t.tm_min = start.minute;
    t.tm_sec = start.second;
    // The weekday is not taken from start: local_time gets it from gmtime_r, which works it out
    // from the date.
    virtual_date().start = timegm(&t);
    virtual_date().ticks_at_start = GetTickCount();
}

}  // namespace win::clock
