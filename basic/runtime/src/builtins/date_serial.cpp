/*
 * Converts between calendar dates with a time of day and serial numbers, whole days plus a
 * fraction of a day. One direction adds up the days of the full years and months before the date;
 * the other splits the day count into 400-year cycles. Both use kDay0, so they undo each other
 * only while they share that offset.
 */
#include "date_serial.h"

#include <cmath>

namespace vekrun::builtins {
namespace {

constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr long kDay0 = 693594;  // 30 December 1899 in the count from 1 January of year 1

}  // namespace

// C++ division truncates toward zero, so the quotient drops by one when a remainder is left and
// the signs differ: -1 / 12 gives 0, then -1.
long floor_div(long a, long b) {
    long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool is_leap_year(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int month_length(int year, int month) {
    if (month == 2 && is_leap_year(year)) return 29;
    return month >= 1 && month <= 12 ? kMonthLength[month - 1] : 0;
}

long day_number(int year, int month, int day) {
    const long y = year - 1;
    long days = 365 * y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400);
    if (month >= 1 && month <= 12) days += kDaysBefore[month - 1];
    if (month > 2 && is_leap_year(year)) ++days;
    return days + day - kDay0;
}

double serial_from_datetime(const tagDATETIME& t) {
    const std::int32_t seconds = 3600 * t.hour + 60 * t.minute + t.second;
    return static_cast<double>(day_number(t.year, t.month, t.day)) + seconds / 86400.0;
}

tagDATETIME datetime_from_serial(double serial) {
    tagDATETIME t;
    const double whole = std::floor(serial);
    const long d = static_cast<long>(whole);
    const long seconds = std::lround((serial - whole) * 86400.0);
    t.hour = static_cast<std::uint8_t>(seconds / 3600);
    t.minute = static_cast<std::uint8_t>(seconds % 3600 / 60);
    t.second = static_cast<std::uint8_t>(seconds % 60);
    // Day 0 is a Saturday, (0 + 6) % 7 + 1 = 7; day -1 gives 7 - 1 = 6, Friday.
    t.weekday = static_cast<std::uint8_t>(d >= 0 ? (d + 6) % 7 + 1 : 7 - (-d) % 7);
    // The Gregorian date of day d: count in 400-year cycles from 1 March of
    // year 0, then take the year, month and day apart.
    const long z = d + kDay0 + 305;  // days since 1 March of year 0
    const long era = floor_div(z, 146097);
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    // The counted year starts in March, so January and February belong to the next calendar year.
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    t.year = static_cast<std::int16_t>(year);
    t.month = static_cast<std::uint8_t>(month);
    t.day = static_cast<std::uint8_t>(day);
    return t;
}

}  // namespace vekrun::builtins
