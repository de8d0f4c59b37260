// The date and time built-ins: now, DateSerial, TimeSerial, the parts of a
// serial, DateValue and TimeValue under WIN.INI [intl], and date$ and time$.
#include <cmath>
#include <cstdio>
#include <string>

#include "ansi_text.h"
#include "date_serial.h"
#include "dos_clock.h"
#include "frame.h"
#include "library.h"
#include "services.h"
#include "tables.h"
#include "win/profile.h"
#include "win/window.h"

namespace vekrun::builtins {
namespace {

// The month names, full and short, January to December.
constexpr const char* kMonths[24] = {"January", "Jan", "February", "Feb", "March",     "Mar",
                                     "April",   "Apr", "May",      "May", "June",      "Jun",
                                     "July",    "Jul", "August",   "Aug", "September", "Sep",
                                     "October", "Oct", "November", "Nov", "December",  "Dec"};

// WIN.INI [intl], read again when it changed.
struct Intl {
    int date_order = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
    char date_separator = '/';
    char time_separator = ':';
    std::string am = "AM";
    std::string pm = "PM";
};
// Read by Scanner and parse_date_time, so load_intl_settings must run before either is used.
Intl g_intl;
win::HWND g_notify_window = 0;

// The five-byte buffer holds four characters and the terminator, so a longer AM or PM text is cut
// short.
std::string profile_text(const char* key, const char* fallback) {
    char buffer[5] = {};
    win::GetProfileString("intl", key, fallback, buffer, sizeof buffer);
    return buffer;
}

// Reads the profile only when it is marked stale, then marks it read, so repeated calls skip the
// five lookups. An empty separator falls back to the default because only its first character is
// kept.
void load_intl_settings() {
    if (international_settings_stale()) {
        g_intl.date_order = static_cast<int>(win::GetProfileInt("intl", "iDate", 0));
        const std::string sdate = profile_text("sDate", "/");
        const std::string stime = profile_text("sTime", ":");
        g_intl.date_separator = sdate.empty() ? '/' : sdate[0];
        g_intl.time_separator = stime.empty() ? ':' : stime[0];
        g_intl.am = profile_text("s1159", "AM");
        g_intl.pm = profile_text("s2359", "PM");
        international_settings_read();
    }
    // The hidden window that hears of WIN.INI changes.
    if (g_notify_window == 0 || !win::IsWindow(g_notify_window)) {
        // Checked on each call, not just after a reread, so a window that has been destroyed is
        // replaced.
        g_notify_window =
            win::CreateWindow(kNotificationClass, "", 0, 0, 0, 0, 0, 0, 0, load_library(), nullptr);
    }
}

enum class Token { End, Number, DateSep, TimeSep, Am, Pm, Month, Error };

// Splits the text into tokens and skips blanks before each. The field value is set only for Number
// and Month and is overwritten by the next of these, so a caller that looks ahead must copy it
// first.
struct Scanner {
    std::string_view text;
    std::size_t pos = 0;
    int value = 0;

    Token next() {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) return Token::End;
        const auto ch = static_cast<unsigned char>(text[pos]);
        if (ch >= '0' && ch <= '9') {
            std::size_t b = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            // Nine digits, at most 999999999, still fit a 32-bit long.
            if (pos - b > 9) return Token::Error;
            bool stopped = false;
            value = static_cast<std::int16_t>(digits_to_long(text.substr(b, pos - b), stopped));
            return Token::Number;
        }
        ++pos;
        // The date test comes first, so with '.' as the date separator 31.12.1993 reads as a date,
        // although '.' otherwise separates times.
        if (ch == static_cast<unsigned char>(g_intl.date_separator) || ch == '/' || ch == '-' ||
            ch == ',')
            return Token::DateSep;
        if (ch == static_cast<unsigned char>(g_intl.time_separator) || ch == ':' || ch == '.')
            return Token::TimeSep;
        if (!ansi_alpha(ch)) return Token::Error;
        // A word runs on through digits: "1Jan" gives a number and a month, but "Jan1" is a single
        // word that matches no month name.
        std::size_t b = pos - 1;
        while (pos < text.size() && ansi_alphanumeric(static_cast<unsigned char>(text[pos]))) ++pos;
        std::string_view word = text.substr(b, pos - b);
        if (word.size() > 19) return Token::Error;
        if (ansi_compare_nocase(word, g_intl.am) == 0) return Token::Am;
        if (ansi_compare_nocase(word, g_intl.pm) == 0) return Token::Pm;
        for (int i = 0; i < 24; ++i) {
            if (ansi_compare_nocase(word, kMonths[i]) == 0) {
                // Each month has two names in a row: entries 16 and 17 are September, 16 / 2 + 1 =
                // 9.
                value = i / 2 + 1;
                return Token::Month;
            }
        }
        return Token::Error;
    }
};

constexpr int E = -1;   // refused
constexpr int OK = 99;  // done
// Rows are states and columns are the class of the step: 0 date part, 1 time part, 2 end of text,
// 3 AM or PM. States 1 to 6 read a date and then a time, 7 to 9 a time that comes first, 10 to 12
// the date after it, and 13 and 14 follow AM or PM. "3/4/93 10:15" runs 0, 1, 2, 3, 4, 5, OK. A
// lone number ends in state 1, where the end is refused.
constexpr int kParseStates[15][4] = {
    {1, 7, E, E},   {2, E, OK, E},  {3, 4, OK, E}, {E, 4, OK, E},   {E, 5, E, 13},
    {E, 6, OK, 13}, {E, E, OK, 13}, {E, 8, E, 14}, {10, 9, OK, 14}, {10, E, OK, 14},
    {11, E, E, E},  {12, E, OK, E}, {E, E, OK, E}, {E, E, OK, E},   {10, E, OK, E},
};

// Maps the kinds of the date parts, in the order written, to the swaps that bring them to day,
// month, year. Bit 1 swaps the first two parts, bit 2 the last two and bit 4 the outer two, in
// that order.
struct DateKey {
    const char* key;
    int flags[3];  // by iDate; -1: not in that table
};
constexpr DateKey kDateKeys[] = {
    {"MN0", {1, 1, 1}},  {"MNN", {1, 1, 1}},   {"MNY", {1, 1, 1}},   {"MY0", {5, 5, 5}},
    {"NM0", {0, 0, 4}},  {"NMN", {0, 0, 4}},   {"NMY", {0, 0, -1}},  {"NN0", {1, 0, 1}},
    {"NNN", {1, 0, 4}},  {"NNY", {1, 0, -1}},  {"NY0", {5, -1, 5}},  {"YM0", {4, 4, 4}},
    {"YN0", {-1, 4, 4}}, {"YMN", {-1, -1, 4}}, {"YNN", {-1, -1, 4}},
};

// The kind is 'N' for a number up to 31, 'Y' for a larger one, 'M' for a month name and '0' for a
// part not given.
struct Part {
    char kind;
    int value;
};

// Reads a date, a time or both; answers 0, 307 (unreadable, time out of
// range) or 310 (a bad date).
int parse_date_time(std::string_view text, tagDATETIME& t) {
    // Clearing the result matters to callers: month stays 0 when the text has no date part, and
    // date_value tests for that.
    t = tagDATETIME{};
    Scanner s{text};
    Part dates[3] = {{'0', 0}, {'0', 0}, {'0', 0}};
    int times[3] = {0, 0, 0};
    int date_count = 0, time_count = 0;
    int ampm = 0;  // 1 AM, 2 PM
    int state = 0;
    int cls = -1;  // the class of the last step; none at the start
    Token token = s.next();
    while (state != OK) {
        if (token == Token::Number) {
            // Copied before the lookahead, which may overwrite s.value.
            const int number = s.value;
            Token after = s.next();
            if (after == Token::DateSep) {
                cls = 0;
                // The separator is consumed here, so the state table sees only parts. A second
                // separator in a row, as in "3//4", comes up as the next token and is refused.
                after = s.next();
            } else if (after == Token::TimeSep) {
                cls = 1;
                after = s.next();
            } else if (after == Token::Am || after == Token::Pm) {
                cls = 1;
            } else if (after == Token::Error) {
                return 307;
            } else if (cls != 1) {
                // Before a number, a month or the end a number keeps the
                // class of the step before it, a date part at first.
                cls = 0;
            }
            if (cls == 0) {
                if (date_count == 3) return 307;
                dates[date_count++] = {number > 31 ? 'Y' : 'N', number};
            } else {
                if (time_count == 3) return 307;
                times[time_count++] = number;
            }
            token = after;
        } else if (token == Token::Month) {
            cls = 0;
            if (date_count == 3) return 307;
            dates[date_count++] = {'M', s.value};
            token = s.next();
            if (token == Token::DateSep) token = s.next();
        } else if (token == Token::Am || token == Token::Pm) {
            cls = 3;
            ampm = token == Token::Am ? 1 : 2;
            token = s.next();
        } else if (token == Token::End) {
            cls = 2;
        } else {
            return 307;
        }
        // Every step passes through the table, and a refused one returns before E could be used as
        // a row index.
        state = kParseStates[state][cls];
        if (state == E) return 307;
    }
    if (date_count > 0) {
        // Unused slots keep '0', so two numbers give "NN0". A combination without an entry, such
        // as two month names, leaves flags at -1 and is refused.
        char key[4] = {dates[0].kind, dates[1].kind, dates[2].kind, 0};
        int flags = -1;
        for (const DateKey& k : kDateKeys)
            if (std::string_view(k.key) == key && g_intl.date_order >= 0 && g_intl.date_order <= 2)
                flags = k.flags[g_intl.date_order];
        if (flags < 0) return 307;
        // For "3/4/93" the key is NNY. With iDate 0 the flags are 1, giving 4, 3, 93, which is 4
        // March; with iDate 1 nothing moves and it is 3 April; with iDate 2 it is refused.
        if (flags & 1) std::swap(dates[0], dates[1]);
        if (flags & 2) std::swap(dates[1], dates[2]);
        if (flags & 4) std::swap(dates[0], dates[2]);
        // A missing day becomes 1, and a missing month or year comes from the clock, so whether
        // "Feb 29" is accepted depends on the current year.
        const win::clock::DateTime now = dos_now();
        int day = dates[0].kind == '0' ? 1 : dates[0].value;
        int month = dates[1].kind == '0' ? now.month : dates[1].value;
        int year = dates[2].kind == '0' ? now.year : dates[2].value;
        if (year < 100) year += 1900;
        // The month is tested before month_length is asked, and the century is already added, so
        // the leap-year test sees the full year.
        if (month < 1 || month > 12 || day < 0 || day > month_length(year, month)) return 310;
        t.day = static_cast<std::uint8_t>(day);
        t.month = static_cast<std::uint8_t>(month);
        t.year = static_cast<std::int16_t>(year);
    }
    if (time_count > 0) {
        int hour = times[0];
        const int minute = times[1], second = times[2];
        if (minute < 0 || minute > 59 || second < 0 || second > 59) return 307;
        if (ampm == 0) {
            if (hour < 0 || hour > 23) return 307;
        } else {
            if (hour < 1 || hour > 12) return 307;
            // 12 AM is hour 0 and 12 PM stays 12; other PM hours move up by 12, so 3 PM is 15.
            if (ampm == 1 && hour == 12) hour = 0;
            if (ampm == 2 && hour != 12) hour += 12;
        }
        t.hour = static_cast<std::uint8_t>(hour);
        t.minute = static_cast<std::uint8_t>(minute);
        t.second = static_cast<std::uint8_t>(second);
    }
    return 0;
}

void now(tagRUNCONTEXT* c) {
    const win::clock::DateTime d = dos_now();
    tagDATETIME t;
    t.year = static_cast<std::int16_t>(d.year);
    t.month = static_cast<std::uint8_t>(d.month);
    t.day = static_cast<std::uint8_t>(d.day);
    t.hour = static_cast<std::uint8_t>(d.hour);
    t.minute = static_cast<std::uint8_t>(d.minute);
    t.second = static_cast<std::uint8_t>(d.second);
    result_double(*c, serial_from_datetime(t));
}

// Accepts months and days outside the calendar and carries them over, one month per pass for the
// days. The century is added before any carry, so year 99 with month 13 becomes January 2000.
void date_serial(tagRUNCONTEXT* c) {
    long year = arg_int(*c, 1), month = arg_int(*c, 2), day = arg_int(*c, 3);
    if (year >= 0 && year <= 99) year += 1900;
    for (;;) {
        // Has to come first in each pass: month_length answers 0 for a month outside 1 to 12.
        if (month < 1 || month > 12) {
            // Whole years out of the month count, exactly for any count: month
            // 24 is December of the next year, month 0 December of the last.
            const long years = floor_div(month - 1, 12);
            year += years;
            month -= 12 * years;
        }
        if (day < 1) {
            const int previous = month == 1 ? 12 : static_cast<int>(month - 1);
            // Day 0 is the last day of the month before: 1992, 3, 0 becomes 29 February. From
            // January the month drops to 0, and the next pass turns that into December of the
            // previous year.
            day += month_length(static_cast<int>(month == 1 ? year - 1 : year), previous);
            --month;
            continue;
        }
        const int length = month_length(static_cast<int>(year), static_cast<int>(month));
        if (day > length) {
            // 31 April takes off 30 days and becomes 1 May.
            day -= length;
            ++month;
            continue;
        }
        break;
    }
    result_double(*c, static_cast<double>(day_number(
                          static_cast<int>(year), static_cast<int>(month), static_cast<int>(day))));
}

// Carries seconds into minutes and minutes into hours, then wraps the hours within one day, so the
// result is at least 0 and below 1.
void time_serial(tagRUNCONTEXT* c) {
    long hour = arg_int(*c, 1), minute = arg_int(*c, 2), second = arg_int(*c, 3);
    if (second < 0) {
        // Borrows enough minutes to make the seconds non-negative: -61 takes 60 / 60 + 1 = 2
        // minutes and leaves 60 - 1 = 59 seconds. An exact -60 takes one minute and leaves 60,
        // which the next test turns into 0.
        minute -= (-second - 1) / 60 + 1;
        second = 60 - (-second) % 60;
        if (second == 60) second = 0;
    }
    minute += second / 60;
    second %= 60;
    if (minute < 0) {
        hour -= (-minute - 1) / 60 + 1;
        minute = 60 - (-minute) % 60;
        if (minute == 60) minute = 0;
    }
    hour += minute / 60;
    minute %= 60;
    // Hour -1 becomes 23; -24 gives 24, which the remainder below turns into 0.
    if (hour < 0) hour = 24 - (-hour) % 24;
    hour %= 24;
    result_double(*c, static_cast<double>(3600 * hour + 60 * minute + second) / 86400.0);
}

// Serials beyond some 27000 years either side (and NaN) name no date the
// parts can hold.
constexpr double kSerialLimit = 1e7;

// One handler for seven built-ins: Field is the index into the fields array, so the order there
// must match the numbers used in kEntries.
template <int Field>
void serial_part(tagRUNCONTEXT* c) {
    const double serial = arg_double(*c, 1);
    // Written as a negated range because NaN fails both comparisons and so takes the error path
    // too. Within the limit the year stays near 29300 at most and fits the 16-bit field.
    if (!(serial > -kSerialLimit && serial < kSerialLimit)) raise_error(*c, 310);
    const tagDATETIME t = datetime_from_serial(serial);
    const int fields[7] = {t.hour, t.minute, t.second, t.day, t.month, t.year, t.weekday};
    result_int(*c, fields[Field]);
}

// The time of day is dropped only after parsing, so an hour of 25 still raises an error even
// though it would not count in the result.
void date_value(tagRUNCONTEXT* c) {
    load_intl_settings();
    tagDATETIME t;
    if (int error = parse_date_time(arg_ztext(*c, 1), t)) raise_error(*c, static_cast<WORD>(error));
    t.hour = t.minute = t.second = 0;
    // A text with no date part: the serial of day 0.
    result_double(*c, t.month == 0 ? 0.0 : serial_from_datetime(t));
}

// The date is parsed and then ignored: a bad one still raises 310, and a text with only a date
// gives 0.
void time_value(tagRUNCONTEXT* c) {
    load_intl_settings();
    tagDATETIME t;
    if (int error = parse_date_time(arg_ztext(*c, 1), t)) raise_error(*c, static_cast<WORD>(error));
    result_double(*c, (3600 * t.hour + 60 * t.minute + t.second) / 86400.0);
}

// The order and dashes are fixed and do not follow WIN.INI. The month is padded with a blank: "
// 4-03-1993" is 3 April.
void date_text(tagRUNCONTEXT* c) {
    const win::clock::DateTime d = dos_now();
    char b[32];
    std::snprintf(b, sizeof b, "%2d-%02d-%d", d.month, d.day, d.year);
    result_text(*c, b);
}

void time_text(tagRUNCONTEXT* c) {
    const win::clock::DateTime d = dos_now();
    char b[32];
    std::snprintf(b, sizeof b, "%2d:%02d:%02d", d.hour, d.minute, d.second);
    result_text(*c, b);
}

// Takes month, day and year in the order date_text writes them, each call of next_number moving on
// through the text. The clock is set only once the ranges hold, and its refusal raises the same
// error 327.
void set_date(tagRUNCONTEXT* c) {
    Tokenizer tok;
    tok.start(arg_ztext(*c, 0), "-/");
    const int month = static_cast<std::uint8_t>(tok.next_number());
    const int day = static_cast<std::uint8_t>(tok.next_number());
    int year = static_cast<std::uint16_t>(tok.next_number());
    // Two-digit years from 80 to 99 become 1980 to 1999; lower ones land before 1980 and are
    // refused below.
    if (year < 100) year += 1900;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1980 || year > 2099 ||
        !set_dos_date(year, month, day))
        raise_error(*c, 327);
}

// Expects a 24-hour time; the clock is touched only when all three parts are in range.
void set_time(tagRUNCONTEXT* c) {
    Tokenizer tok;
    tok.start(arg_ztext(*c, 0), ":");
    const int hour = static_cast<std::uint8_t>(tok.next_number());
    const int minute = static_cast<std::uint8_t>(tok.next_number());
    const int second = static_cast<std::uint8_t>(tok.next_number());
    if (hour > 23 || minute > 59 || second > 59 || !set_dos_time(hour, minute, second))
        raise_error(*c, 328);
}

// Pairs each built-in's number with its handler. The argument of serial_part picks the field, from
// 0 for the hour to 6 for the weekday.
constexpr Entry kEntries[] = {
    {265, now},
    {266, date_serial},
    {267, time_serial},
    {268, serial_part<0>},
    {269, serial_part<1>},
    {270, serial_part<2>},
    {271, serial_part<3>},
    {272, serial_part<4>},
    {273, serial_part<5>},
    {274, serial_part<6>},
    {275, date_value},
    {276, time_value},
    {123, date_text},
    {124, time_text},
    {140, set_date},
    {141, set_time},
};

}  // namespace

std::span<const Entry> date_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
