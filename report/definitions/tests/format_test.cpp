// Value formatting: the cases of the formatter's rules, by type class.
#include "format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tpl/tpl.h"

namespace {

struct Case {
    const char* value;
    const char* picture;
    int type;
    const char* expected;
    int result;
};

void check(const Case& c) {
    const tpl::Formatted f = tpl::format_value(c.value, c.picture, c.type);
    EXPECT_EQ(f.text, c.expected) << c.value << " with " << c.picture << " type " << c.type;
    EXPECT_EQ(f.result, c.result) << c.value << " with " << c.picture;
    // The short way TPLFORMATDATA takes for a plain figure writes the same.
    char out[tpl::kNumberRoom];
    std::size_t n = 0;
    if (tpl::format_plain_number(c.value, c.picture, c.type, out, n)) {
        EXPECT_EQ(std::string(out, n), c.expected) << c.value << " with " << c.picture;
    }
}

TEST(FormatNumbers, PartExamplesAndEdges) {
    const Case cases[] = {
        {"1234.5", "#,##0.00", 7, "1,234.50", 0},
        {"-1234.5", "#,##0.00", 7, "-1,234.50", 0},
        {"0.125", "0.0%", 7, "12.5%", 0},
        {"1234567", "#,##0,", 3, "1,235", 0},
        {"12345", "0.00E+00", 3, "1.23E+04", 0},
        {"0.00123", "0.00E+00", 7, "1.23E-03", 0},
        {"0.5", "#.00", 7, ".50", 0},
        {"0.5", "0.##", 7, "0.5", 0},
        {"7", "000", 3, "007", 0},
        {"3.456", "0", 7, "4", 0},
        {"3.45", "0", 7, "4", 0},
        {"3.44", "0", 7, "3", 0},
        {"1234.5", "0.00", 7, "1234.50", 0},
        {"-5", "#,##0.00;(#,##0.00)", 3, "(5.00)", 0},
        {"0", "#,##0.00;-#,##0.00;\"Zero\"", 3, "Zero", 0},
        {"0.000000000", "#,##0.00;-#,##0.00;\"Zero\"", 7, "Zero", 0},
        {"-0.001", "0.00", 7, "0.00", 0},
        {"1234567.891", "#,##0.00", 7, "1,234,567.89", 0},
        {"1234567.891", "0.0,,", 7, "1.2", 0},
        {"0.999", "0.0E+00", 7, "1.0E+00", 0},
        {"99999", "0.0E+0", 3, "1.0E+5", 0},
        {"1234.5", "#,##0.00;;;\"four\"", 7, "1,234.50", 0},
        {"12", "0.00 \"kg\"", 3, "12.00 kg", 0},
        {"5", "\\$0", 3, "$5", 0},
        {"-5", "0;", 3, "", 0},
        {"1234", "[Red]#,##0", 3, "1,234", 0},
        {"3", "m", 3, "3", 0},
        {"3", "mm", 3, "03", 0},
        {"3", "mmm", 3, "Mar", 0},
        {"3", "mmmm", 3, "March", 0},
        {"13", "mm", 3, "mm", 0},
        {"12.500000000", "0.0", 7, "12.5", 0},
        {"1.000000000E11", "0", 7, "100000000000", 0},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatNumbers, WithoutPictureCutNotRounded) {
    const Case cases[] = {
        {"12.500000000", "", 7, "12.50", 0},
        {"0.129", "", 7, "0.12", 0},
        {"123.", "", 3, "123", 0},
        {"12.5", "", 7, "12.5", 0},
        {"12.345678901", "", 7, "12.34", 0},
        {"42", "", 3, "42", 0},
        {"1.000000000", "", 15, "1.000000000", 0},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatNumbers, SectionLongerThanLimitIsCut) {
    // 60 zeros: only 59 of them are used.
    const std::string pic(60, '0');
    EXPECT_EQ(tpl::format_value("1", pic, 3).text, std::string(58, '0') + "1");
}

TEST(FormatNumbers, EmptyValueWritesNothing) {
    const tpl::Formatted f = tpl::format_value("", "#,##0", 3);
    EXPECT_FALSE(f.written);
    EXPECT_EQ(f.result, 0);
}

TEST(FormatTexts, PictureRules) {
    const Case cases[] = {
        {"Smith", "s", 10, "Smith ", 0},       {"12", "@s\\k\\g", 10, "12 kg", 0},
        {"abc", "\"<\"@\">\"", 1, "<abc>", 0}, {"abc", "x@", 10, "abc", 0},
        {"abc", "\"lit\"", 10, "abc", 0},      {"abc", "@,.", 2, "abc,.", 0},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatDates, PartExamplesAndEdges) {
    const Case cases[] = {
        {"35000.5", "dd/mm/yy hh:mm", 12, "28/10/95 12:00", 0},
        {"35000", "dddd, mmmm d, yyyy", 12, "Saturday, October 28, 1995", 0},
        {"35000.75", "h:mm AM/PM", 14, "6:00 PM", 0},
        {"35000.25", "h:mm am/pm", 14, "6:00 am", 0},
        {"35000.0", "h:mm A/P", 14, "12:00 A", 0},
        {"0.25", "hh:mm:ss", 14, "06:00:00", 0},
        {"2", "dd/mm/yyyy", 12, "01/01/1900", 0},
        {"36526", "dd/mm/yyyy", 12, "01/01/2000", 0},
        {"36526", "dddd", 12, "Saturday", 0},
        {"36526", "ddd d mmm", 12, "Sat 1 Jan", 0},
        {"36526", "\"day\" dd", 12, "01", 0},
        {"36526", "hh:mm", 12, "00:00", 0},
        {"0.999999", "hh:mm", 14, "24:00", 0},
        // Seconds round to the nearest: 59.4994 and 59.5002 seconds.
        {"0.00068865", "hh:mm:ss", 14, "00:00:59", 0},
        {"0.00068866", "hh:mm:ss", 14, "00:01:00", 0},
        {"36526.5", "hh:mm mm/dd/yy", 12, "12:00 01/01/00", 0},
        {"36526", "DD/MM/YY", 12, "", -1},
        {"36526", "d/m/y", 12, "1/1/", -1},
        {"36526", "#,##0", 12, "", -3},
        {"-700000", "dd/mm/yyyy", 12, "", -1},
        {"0", "dd/mm/yy;;\"none\"", 12, "none", 0},
        {"0", "dd/mm/yyyy", 12, "30/12/1899", 0},
        {"36526", "", 12, "36526", 0},
    };
    for (const Case& c : cases) check(c);
}

// Pictures of nothing but digits, commas and a point, with the value texts
// the print library makes (nine decimals) and others: carries through the
// integer digits, a minus that stays or goes with the digits rounded away,
// and texts that are no plain number.
TEST(FormatNumbers, DigitPicturesRoundAndCarryLikeEveryOther) {
    const Case cases[] = {
        {"9.995000000", "#,##0.00", 7, "9.99", 0},
        {"9.995000000", "#,##0", 7, "10", 0},
        {"9.995000000", "000.000", 7, "009.995", 0},
        {"999.995000000", "#,###", 7, "1,000", 0},
        {"99999.995000000", "#,##0", 7, "100,000", 0},
        {"123456789.125000000", "#,##0.00", 7, "123,456,789.13", 0},
        {"-999.995000000", "#,###", 7, "-1,000", 0},
        {"-999.995000000", "0,000.00", 7, "-0,999.99", 0},
        {"-0.005000000", "#,##0.00", 7, "-0.01", 0},
        {"-0.005000000", "#,###", 7, "", 0},
        {"-0.005000000", "#,##0", 7, "0", 0},
        {"-0.005000000", ".00", 7, "-.01", 0},
        {"0.045000000", ".00", 7, ".04", 0},
        {"-0", "#,##0.00", 7, "0.00", 0},
        {"12", "0.000", 3, "12.000", 0},
        {"+3.25", "0,000.00", 7, "0,003.25", 0},
        {"-.5", "#,##0.00", 7, "-0.50", 0},
        {"1 .5", "#.##", 7, "1 .5", 0},
        // Rounding one place at a time in floating point: a 5 rounded away
        // may go either way, every other digit rounds as whole numbers do;
        // ten decimals or more are cut to nine before rounding.
        {"1.235000000", "0.00", 7, "1.24", 0},
        {"1.005000000", "0.00", 7, "1.00", 0},
        {"2.675000000", "0.00", 7, "2.67", 0},
        {"1.015000000", "0.00", 7, "1.01", 0},
        {"8.345000000", "#,##0.00", 7, "8.35", 0},
        {"0.050000000", "0.0", 7, "0.1", 0},
        {"0.150000000", "0.0", 7, "0.1", 0},
        {"0.250000000", "0.0", 7, "0.3", 0},
        {"0.444999999", "0.00", 7, "0.45", 0},
        {"0.445000000", "0.0", 7, "0.5", 0},
        {"1.444500000", "0.0", 7, "1.4", 0},
        {"1234567.895000000", "#,##0.00", 7, "1,234,567.89", 0},
        {"1234.510000000", "#,##0.00", 7, "1,234.51", 0},
        {"99999.999999999", "#,##0", 7, "100,000", 0},
        {"3.9999999995", "0.000000000", 7, "3.999999999", 0},
        {"3.9999999995", "0.00000000", 7, "4.00000000", 0},
        {"12.3456789015", "0.000000000", 7, "12.345678901", 0},
        {"-0.000000004", "0.00", 7, "0.00", 0},
        {"-0.000000004", "0.00;(0.00)", 7, "(0.00)", 0},
        // Exact figures with nothing to round: fewer digits than the
        // placeholders, none before the point, a zero that has no sign.
        {"1234567.890000000", "#,##0.00", 7, "1,234,567.89", 0},
        {"123.450000000", "#,##0.00", 7, "123.45", 0},
        {"12.300000000", "000.0#", 7, "012.3", 0},
        {"00042.100000000", "00,000.00", 7, "00,042.10", 0},
        {"0.050000000", "#,##0.00", 7, "0.05", 0},
        {"-0.050000000", "#.##", 7, "-.05", 0},
        {"-0.000000000", "#,##0.00", 7, "0.00", 0},
        {"-0.000000000", "#.##", 7, ".", 0},
        {"7.000000000", "#.##", 7, "7.", 0},
        {"-1000.000000000", "#,###.000", 7, "-1,000.000", 0},
        {"2.500000001", "0.00", 7, "2.50", 0},
        {"5.000000000", "0.", 7, "5.", 0},
        {"5.000000001", "0.", 7, "5.", 0},
    };
    for (const Case& c : cases) check(c);
}

// Pictures are read once and kept: a picture asked for after others, after
// so many that the kept ones were let go, or changed in one character is
// read for what it is now.
TEST(FormatNumbers, KeptPicturesFollowThePictureAskedFor) {
    char out[100];
    const auto formatted = [&](const char* value, const std::string& picture) {
        tpl::TPLFORMATDATA(value, picture.c_str(), out, 7);
        return std::string(out);
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(formatted("1234.5", "#,##0.00"), "1,234.50");
        EXPECT_EQ(formatted("1234.5", "#,##0.0"), "1,234.5");
    }
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(formatted("7", std::string(static_cast<std::size_t>(i % 20 + 1), '0') + "." +
                                     std::string(static_cast<std::size_t>(i % 9), '0')),
                  std::string(static_cast<std::size_t>(i % 20), '0') + "7" +
                      (i % 9 ? "." + std::string(static_cast<std::size_t>(i % 9), '0') : "."));
    EXPECT_EQ(formatted("1234.5", "#,##0.00"), "1,234.50");
    EXPECT_EQ(formatted("3", "mm"), "03");
    EXPECT_EQ(formatted("3", "#0"), "3");
    EXPECT_EQ(formatted("-3", "#0;(#0)"), "(3)");
    EXPECT_EQ(formatted("-3", "#0"), "-3");
}

// The print library formats a value in the buffer that holds it: a figure
// is written whole wherever the output starts within or before the value.
TEST(FormatNumbers, FiguresAreFormattedWhereTheirValueIs) {
    struct InPlace {
        const char* value;
        const char* picture;
        const char* expected;
    };
    const InPlace cases[] = {
        {"1234567.500000000", "#,##0.00", "1,234,567.50"},
        {"-1234.560000000", "#,##0.00", "-1,234.56"},
        {"0.500000000", "#,##0.00", "0.50"},
        {"12345.676000000", "#,##0.00", "12,345.68"},
        {"7", "000.0", "007.0"},
    };
    for (const InPlace& c : cases)
        for (const std::size_t shift : {0, 1, 3, 12}) {
            char buf[128] = {};
            std::strcpy(buf + shift, c.value);
            tpl::TPLFORMATDATA(buf + shift, c.picture, buf, 8);
            EXPECT_STREQ(buf, c.expected) << c.value << " moved by " << shift;
        }
}

TEST(FormatDates, NoLetterLeavesOutputUnwritten) {
    const tpl::Formatted f = tpl::format_value("36526", "###", 12);
    EXPECT_EQ(f.result, -3);
    EXPECT_FALSE(f.written);
}

}  // namespace
