/*
 * Turns real numbers into text and text back into numbers. The formatter lets snprintf do the
 * rounding, takes its digits and exponent apart and lays them out again in plain or exponent form.
 * The reader branches on a leading '&': based_number gathers hexadecimal or octal digits through
 * digit_value, while other text is filtered into a short string for strtod. Blanks are dropped
 * even between digits, so "1 2" reads as 12.
 */
#include "number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vekrun::builtins {

std::string number_to_text(double value, int digits, bool leading_blank) {
    // Exactly `digits` significant digits, rounded to nearest.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    std::string mantissa;
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative) ++p;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa += *p;
    // The 1 is added because the point moves from behind the first digit to before it: 1.5 prints
    // as 1.500000e+00 and becomes mantissa 15 with exponent 1.
    const int exponent = *p == 'e' ? std::atoi(p + 1) + 1 : 1;  // value = 0.d1d2... * 10^e
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();

    std::string text;
    if (mantissa.empty()) return leading_blank ? " 0" : "0";
    if (negative)
        text += '-';
    else if (leading_blank)
        text += ' ';
    const int c = static_cast<int>(mantissa.size());
    auto exponent_form = [&](char sign, int shown) {
        text += mantissa[0];
        if (c > 1) {
            text += '.';
            text.append(mantissa, 1);
        }
        text += 'E';
        text += sign;
        text += std::to_string(shown);
    };
    if (exponent < 0) {
        // The left side is the count of places after the point. With 7 digits, .00012 has c = 2
        // and exponent -3, so 5 places fit; .0003333333 would need 10 and becomes 3.333333E-4.
        if (c - exponent > digits) {
            exponent_form('-', -exponent + 1);
        } else {
            text += '.';
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += mantissa;
        }
    } else if (exponent > digits) {
        exponent_form('+', exponent - 1);
    } else {
        // Zeros stand in for the trailing ones stripped above: mantissa 15 with exponent 4 gives
        // 1500. Exponent 0 writes no digit here, so 0.5 comes out as .5.
        for (int k = 0; k < exponent; ++k)
            text += k < c ? mantissa[static_cast<std::size_t>(k)] : '0';
        if (c > exponent) {
            text += '.';
            text.append(mantissa, static_cast<std::size_t>(exponent));
        }
    }
    return text;
}

namespace {

bool skippable(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// The digits of a hexadecimal or octal number after "&H" or "&O".
double based_number(std::string_view text, std::size_t pos, int base, int& error) {
    std::uint32_t value = 0;
    int count = 0;
    int first = 0;
    for (;;) {
        while (pos < text.size() && (skippable(text[pos]) || (count == 0 && text[pos] == '0')))
            ++pos;
        if (pos >= text.size()) break;
        const int d = digit_value(text[pos], base);
        if (d < 0) break;
        if (count == 0) first = d;
        ++count;
        if (base == 16 && count > 8) return 0;
        // Eleven octal digits hold 33 bits, so the first may be at most 3. Returning here leaves
        // error at the 201 set by the caller.
        if (base == 8 && (count > 11 || (count == 11 && first > 3))) return 0;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
        ++pos;
    }
    error = 0;
    // Up to four digits, leading zeros not counted, are read as a signed 16-bit number: &HFFFF is
    // -1, but &H10000 is 65536.
    if (base == 16 && count <= 4)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(value);
}

}  // namespace

double text_to_number(std::string_view text, int& error) {
    error = 201;
    std::size_t pos = 0;
    while (pos < text.size() && skippable(text[pos])) ++pos;
    if (pos < text.size() && text[pos] == '&') {
        const char letter = pos + 1 < text.size() ? text[pos + 1] : '\0';
        if (letter == 'H' || letter == 'h') return based_number(text, pos + 2, 16, error);
        if (letter == 'O' || letter == 'o') return based_number(text, pos + 2, 8, error);
        // '&' with another letter gives no number; it reads as 0.
        error = 0;
        return 0;
    }
    std::string collected;
    for (; pos < text.size() && collected.size() < 40; ++pos) {
        const char ch = text[pos];
        // Leading zeros are left out so they do not use up the 40 characters.
        if (skippable(ch) || (collected.empty() && ch == '0')) continue;
        if (std::string_view("0123456789.+-Ee").find(ch) == std::string_view::npos) break;
        collected += ch;
    }
    // The longest prefix that forms a decimal number; strtod reads exactly
    // that (hexadecimal and infinity forms cannot occur in these characters).
    const double value = collected.empty() ? 0.0 : std::strtod(collected.c_str(), nullptr);
    // A number beyond the doubles (1E999) is an overflow, not infinity.
    if (std::isinf(value)) return 0;
    error = 0;
    return value;
}

int digit_value(char ch, int base) {
    int v = -1;
    if (ch >= '0' && ch <= '9')
        v = ch - '0';
    else if (ch >= 'A' && ch <= 'F')
        v = ch - 'A' + 10;
    else if (ch >= 'a' && ch <= 'f')
        v = ch - 'a' + 10;
    return v >= 0 && v < base ? v : -1;
}

}  // namespace vekrun::builtins
