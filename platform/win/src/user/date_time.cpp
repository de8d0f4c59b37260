// The desktop's date and time of day.
#include <ctime>

#include "win/timers.h"

namespace win::clock {
namespace {

// Seconds since 1970 of the virtual clock's start, and its tick count then.
struct VirtualDate {
    std::time_t start = 946684800;  // 2000-01-01 00:00:00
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
    if (is_virtual()) {
        const VirtualDate& d = virtual_date();
        const std::time_t now =
            d.start + static_cast<std::time_t>((GetTickCount() - d.ticks_at_start) / 1000);
        gmtime_r(&now, &t);
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &t);
    }
    return from_tm(t);
}

void set_virtual_date(const DateTime& start) {
    std::tm t{};
    t.tm_year = start.year - 1900;
    t.tm_mon = start.month - 1;
    t.tm_mday = start.day;
    t.tm_hour = start.hour;
    t.tm_min = start.minute;
    t.tm_sec = start.second;
    virtual_date().start = timegm(&t);
    virtual_date().ticks_at_start = GetTickCount();
}

}  // namespace win::clock
