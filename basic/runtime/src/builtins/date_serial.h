// Serial date-times: days from 30 December 1899 (day 0) in the Gregorian
// calendar, with the time of day as the fraction.
#pragma once

#include <cstdint>

namespace vekrun::builtins {

struct tagDATETIME {
    std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
    std::uint8_t month = 0, day = 0;
    std::int16_t year = 0;
    std::uint8_t weekday = 0;  // 1 Sunday .. 7 Saturday
};

// a / b rounded toward minus infinity, as every step of the calendar counts.
long floor_div(long a, long b);
bool is_leap_year(int year);
int month_length(int year, int month);
// The day number of a date (day 0 = 30 December 1899).
long day_number(int year, int month, int day);
double serial_from_datetime(const tagDATETIME& t);
tagDATETIME datetime_from_serial(double serial);

}  // namespace vekrun::builtins
