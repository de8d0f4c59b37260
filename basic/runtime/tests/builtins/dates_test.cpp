// The date and time built-ins, run from compiled scripts.
#include <filesystem>

#include "builtins/dos_clock.h"
#include "library.h"
#include "script_fixture.h"
#include "win/dos_paths.h"
#include "win/messages.h"
#include "win/profile.h"
#include "win/timers.h"
#include "win/window.h"

namespace vekrun::testing {
namespace {

// Checks the date and time built-ins by running scripts against a virtual clock and a private
// WIN.INI. SetUp maps C: to a fresh directory, names its WINDOWS directory as the Windows one,
// stops the clock at 10:20:30 on 15 March 1994 and selects month-day-year order. set_intl()
// changes an [intl] entry and passes the change on, so a test can switch formats between two
// check_cases calls. Many probes subtract a DateSerial or TimeSerial value and expect 0, which
// leaves the tests for those two functions to pin the actual numbers.
class Dates : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("vekrun_dates_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "WINDOWS");
        win::dos::reset();
        win::dos::map_drive('C', dir_);
        // Must come before set_intl(), which writes to the WIN.INI of this directory.
        win::dos::set_windows_directory("C:\\WINDOWS");
        win::clock::use_virtual();
        // Tests depend on this date: DateValue takes a missing year from it, and now, DATE$ and
        // TIME$ are compared with it.
        win::clock::set_virtual_date({1994, 3, 15, 10, 20, 30, 2});
        builtins::reset_dos_clock();
        set_intl("iDate", "0");
    }
    void TearDown() override {
        // The library's notification window lives as long as the desktop;
        // each test starts without one.
        if (win::HWND w = win::FindWindow(kNotificationClass, nullptr)) win::DestroyWindow(w);
        // Clock, DOS date and drive mapping outlive the fixture object, so they are put back here
        // for the tests that follow.
        builtins::reset_dos_clock();
        win::clock::use_real();
        win::dos::reset();
        std::filesystem::remove_all(dir_);
    }
    // Changes WIN.INI [intl] and tells the run time, as Control Panel does.
    void set_intl(const char* key, const char* value) {
        win::WriteProfileString("intl", key, value);
        // The window procedure is called directly, without a window or a message loop, so the new
        // setting holds as soon as set_intl() returns.
        notify_window_proc(0, win::WM_WININICHANGE, 0, 0);
    }
    std::filesystem::path dir_;
};

TEST_F(Dates, DateSerialCountsFromTheEndOf1899AndCarriesOutOfRangeParts) {
    // Day 0 is 30 December 1899 and earlier dates are negative. Years 1 and 99 mean 1901 and 1999,
    // while 100 is taken literally. So DateSerial(1, 1, 1) is 367: 1 January 1900 is day 2, plus
    // the 365 days of that year. A day 0 is the last day of the month before, and 29 February 1900
    // becomes 1 March because 1900 was no leap year.
    check_cases({
        {"probed DateSerial(1993, 12, 30)\nprobed DateSerial(99, 12, 30) - DateSerial(1999, 12, "
         "30)\n"
         "probed DateSerial(1899, 12, 30)\nprobed DateSerial(1899, 12, 29)\nprobed DateSerial(1, "
         "1, 1)\nprobed DateSerial(100, 1, 1)",
         {"34333", "0", "0", "-1", "367", "-657434"}},
        {"DIM d AS DOUBLE\nd = DateSerial(1993, 13, 1)\nprobe Year(d)\nprobe Month(d)\nprobe "
         "Day(d)",
         {"1994", "1", "1"}},
        {"DIM d AS DOUBLE\nd = DateSerial(1993, 0, 1)\nprobe Year(d)\nprobe Month(d)\nprobe Day(d)",
         {"1992", "12", "1"}},
        {"DIM d AS DOUBLE\nd = DateSerial(1994, 1, 0)\nprobe Year(d)\nprobe Month(d)\nprobe Day(d)",
         {"1993", "12", "31"}},
        {"probed DateSerial(1996, 3, 0) - DateSerial(1996, 2, 29)\nprobe Day(DateSerial(1996, 2, "
         "29))\n"
         "probe Month(DateSerial(1900, 2, 29))\nprobe Day(DateSerial(2000, 2, 29))",
         {"0", "29", "3", "29"}},
        {"DIM d AS DOUBLE\nd = DateSerial(1993, -13, 1)\nprobe Year(d)\nprobe Month(d)",
         {"1991", "11"}},
    });
}

TEST_F(Dates, DateSerialCarriesAnyMonthCountIntoTheYear) {
    struct Carry {
        const char* arguments;
        std::vector<std::string> date;  // year, month, day
    };
    // Month 0 is December of the year before, so multiples of 12 are the edge: 24 stays in
    // December 1994 and 25 moves on to January 1995, while -12 is December 1991 and -13 the
    // November before it. The month is carried before the day: 1996, 24, 0 is day 0 of December
    // 1997, hence 30 November. Day -365 of January 1993 lands on 1 January 1992, as 1992 had 366
    // days.
    const Carry carries[] = {
        {"1993, 12, 1", {"1993", "12", "1"}},  {"1993, 24, 1", {"1994", "12", "1"}},
        {"1993, 25, 1", {"1995", "1", "1"}},   {"1993, 36, 15", {"1995", "12", "15"}},
        {"1993, 120, 1", {"2002", "12", "1"}}, {"1993, 0, 1", {"1992", "12", "1"}},
        {"1993, -1, 1", {"1992", "11", "1"}},  {"1993, -12, 1", {"1991", "12", "1"}},
        {"1993, -13, 1", {"1991", "11", "1"}}, {"1993, -24, 1", {"1990", "12", "1"}},
        {"1993, 24, 32", {"1995", "1", "1"}},  {"1993, 13, 0", {"1993", "12", "31"}},
        {"1996, 24, 0", {"1997", "11", "30"}}, {"1993, 1, -365", {"1992", "1", "1"}},
    };
    // The bodies are all built before any c_str() is taken, because a growing vector may move its
    // strings and leave earlier pointers dangling. The vector also has to live until check_cases
    // returns.
    std::vector<std::string> bodies;
    for (const Carry& c : carries)
        bodies.push_back(std::string("DIM d AS DOUBLE\nd = DateSerial(") + c.arguments +
                         ")\nprobe Year(d)\nprobe Month(d)\nprobe Day(d)");
    std::vector<Case> cases;
    for (std::size_t i = 0; i < bodies.size(); ++i)
        cases.push_back({bodies[i].c_str(), carries[i].date});
    check_cases(cases);
}

TEST_F(Dates, TimeSerialAndTheParts) {
    // TimeSerial drops whole days, so hour 25 equals hour 1 and minute -1 is 23:59. Weekday counts
    // from Sunday as 1; day 0 was a Saturday, hence 7. Negative values round down to the day and
    // the rest counts forward: -0.25 is day -1 plus 0.75, which is 18:00 on 29 December 1899.
    check_cases({
        {"probed TimeSerial(25, 0, 0) - TimeSerial(1, 0, 0)\nprobed TimeSerial(0, -1, 0) - "
         "TimeSerial(23, 59, 0)\n"
         "probed TimeSerial(12, 0, 0)\nprobe Minute(TimeSerial(1, 0, -1))\nprobe "
         "Second(TimeSerial(1, 0, -1))\n"
         "probe Hour(TimeSerial(1, 0, -1))\nprobe Minute(TimeSerial(0, 0, 125))",
         {"0", "0", "0.5", "59", "59", "0", "2"}},
        {"probe Weekday(0)\nprobe Weekday(-1)\nprobe Weekday(1)\nprobe Weekday(DateSerial(1994, 3, "
         "15))\n"
         "probe Hour(-0.25)\nprobe Day(-0.25)\nprobe Second(TimeSerial(10, 20, 30))",
         {"7", "6", "1", "3", "18", "29", "30"}},
        {"probe Year(1E+300)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probe Hour(TimeSerial(0, 0, -60))\nprobe Minute(TimeSerial(0, 0, -60))\nprobe "
         "Hour(TimeSerial(-24, 0, 0))",
         {"23", "59", "0"}},
    });
}

TEST_F(Dates, DateValueFollowsTheDateOrderOfWinIni) {
    // A missing year is taken from the clock, 1994; a missing day is the first, and a time after
    // the date is ignored. Text that cannot be parsed gives 307, while a well-formed date that
    // does not exist, such as 2/30/94, gives 310.
    check_cases({
        {"probed DateValue(\"12/25/93\") - DateSerial(1993, 12, 25)\nprobed DateValue(\"Dec 25, "
         "1993\") - "
         "DateSerial(1993, 12, 25)\nprobed DateValue(\"12-25\") - DateSerial(1994, 12, 25)\n"
         "probed DateValue(\"March 1994\") - DateSerial(1994, 3, 1)\nprobed DateValue(\"12/25/93 "
         "10:30\") - "
         "DateSerial(1993, 12, 25)",
         {"0", "0", "0", "0", "0"}},
        {"probed DateValue(\"Dec\")", {}, "Error 307 in line 2: Illegal function call"},
        {"probed DateValue(\"2/30/94\")", {}, "Error 310 in line 2: Invalid parameter"},
        {"probed DateValue(\"12/25/93 x\")", {}, "Error 307 in line 2: Illegal function call"},
        {"probed DateValue(\"1/2/3/4\")", {}, "Error 307 in line 2: Illegal function call"},
    });
    // iDate 1 is day-month-year, so 12/25/93 now asks for month 25 and fails with 310. Dates with
    // a month name do not depend on the order.
    set_intl("iDate", "1");
    check_cases({
        {"probed DateValue(\"12/25/93\")", {}, "Error 310 in line 2: Invalid parameter"},
        {"probed DateValue(\"25.12.93\")", {}, "Error 307 in line 2: Illegal function call"},
        {"probed DateValue(\"25/12/93\") - DateSerial(1993, 12, 25)\nprobed DateValue(\"Dec 25, "
         "1993\") - "
         "DateSerial(1993, 12, 25)",
         {"0", "0"}},
    });
    set_intl("iDate", "2");
    // Dots are refused until sDate names them as the separator; compare 25.12.93 above.
    set_intl("sDate", ".");
    check_cases({{"probed DateValue(\"1993.12.25\") - DateSerial(1993, 12, 25)", {"0"}}});
}

TEST_F(Dates, TimeValueReadsHoursWithAmAndPm) {
    // 12 AM is 0 and 12 PM is 0.5, and a date before the time is ignored. Unlike TimeSerial,
    // nothing is carried: minute 60 and hour 24 are errors.
    check_cases({
        {"probed TimeValue(\"10:30 PM\") - TimeSerial(22, 30, 0)\nprobed TimeValue(\"12 AM\")\n"
         "probed TimeValue(\"12 PM\")\nprobed TimeValue(\"10:30:15\") - TimeSerial(10, 30, 15)\n"
         "probed TimeValue(\"12/25/93 6:00\")",
         {"0", "0", "0.5", "0", "0.25"}},
        {"probed TimeValue(\"13 PM\")", {}, "Error 307 in line 2: Illegal function call"},
        {"probed TimeValue(\"24:00\")", {}, "Error 307 in line 2: Illegal function call"},
        {"probed TimeValue(\"10:60\")", {}, "Error 307 in line 2: Illegal function call"},
    });
    // The afternoon marker comes from WIN.INI, so once it reads "pm." a plain PM no longer
    // matches.
    set_intl("s2359", "pm.");
    check_cases(
        {{"probed TimeValue(\"1:00 PM\")", {}, "Error 307 in line 2: Illegal function call"}});
}

TEST_F(Dates, DosDateAndTimeReadAndSet) {
    // DATE$ and TIME$ pad a one-digit month or hour with a blank. The reading case comes before
    // the one that sets both. The year 1979 is refused because DOS dates begin in 1980.
    check_cases({
        {"probes DATE$\nprobes TIME$\nprobed int(now) - DateSerial(1994, 3, 15)\nprobe Hour(now)\n"
         "probe Minute(now)\nprobe Second(now)",
         {" 3-15-1994", "10:20:30", "0", "10", "20", "30"}},
        {"DATE$ = \"12-24-95\"\nprobes DATE$\nTIME$ = \"7:05\"\nprobes TIME$",
         {"12-24-1995", " 7:05:00"}},
        {"DATE$ = \"13-1-95\"", {}, "Error 327 in line 2: Invalid date"},
        {"DATE$ = \"1-1-1979\"", {}, "Error 327 in line 2: Invalid date"},
        {"DATE$ = \"2-30-1995\"", {}, "Error 327 in line 2: Invalid date"},
        {"TIME$ = \"24:00\"", {}, "Error 328 in line 2: Invalid time"},
        {"TIME$ = \"10:61:00\"", {}, "Error 328 in line 2: Invalid time"},
    });
}

}  // namespace
}  // namespace vekrun::testing
