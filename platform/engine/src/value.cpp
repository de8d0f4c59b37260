/*
 * Converts between numbers and their text, and reads or rebuilds parts of dynamic arrays, which
 * are strings divided by field, value and subvalue marks. A Value holds either a number or a text,
 * and its methods go through format_number or parse_number when the other form is wanted.
 */
#include "engine/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/dynamic_array.h"

namespace engine {

std::string format_number(double n) {
    // Whole numbers below 1e15 print without point or exponent, so 3.0 gives "3"; the limit also
    // keeps the cast in range. 1e15 itself falls through and gives "1e+15".
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) {
        return std::to_string(static_cast<long long>(n));
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", n);
    return buf;
}

bool parse_number(std::string_view text, double& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e || e - b > 40) return false;
    std::string s(text.substr(b, e - b));
    const char c0 = s[0];
    if (!(c0 == '-' || c0 == '+' || c0 == '.' || (c0 >= '0' && c0 <= '9'))) return false;
    // Keeps out forms that strtod would accept, such as "0x10".
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole text must be used up: "1-2" passes the character check but strtod stops at the
    // minus. By then out is already set, so it counts only when the result is true.
    return end == s.c_str() + s.size();
}

std::string Value::str() const {
    return is_number ? format_number(number) : text;
}

double Value::num() const {
    if (is_number) return number;
    double n = 0;
    return parse_number(text, n) ? n : 0;
}

bool Value::numeric() const {
    double n;
    return is_number || parse_number(text, n);
}

bool Value::truth() const {
    if (is_number) return number != 0;
    if (text.empty()) return false;
    double n;
    // "0.0" is false because it parses to zero, while a text that is no number, even a single
    // blank, is true.
    return parse_number(text, n) ? n != 0 : true;
}

std::string extract(std::string_view array, int field, int value, int subvalue) {
    if (field < 1) return std::string(array);
    std::string_view f = engine::field(array, engine::FIELD_MARK, field);
    if (value < 1) return std::string(f);
    std::string_view v = engine::field(f, engine::VALUE_MARK, value);
    if (subvalue < 1) return std::string(v);
    return std::string(engine::field(v, engine::SUBVALUE_MARK, subvalue));
}

std::string replace(std::string_view array, int field, int value, int subvalue,
                    std::string_view with) {
    // A position below 1 ends the descent, so the new text replaces everything at that level.
    if (field < 1) return std::string(with);
    if (value < 1) return engine::replace_field(array, engine::FIELD_MARK, field, with);
    const std::string f(engine::field(array, engine::FIELD_MARK, field));
    std::string nf;
    if (subvalue < 1) {
        nf = engine::replace_field(f, engine::VALUE_MARK, value, with);
    } else {
        const std::string v(engine::field(f, engine::VALUE_MARK, value));
        nf = engine::replace_field(f, engine::VALUE_MARK, value,
                               engine::replace_field(v, engine::SUBVALUE_MARK, subvalue, with));
    }
    return engine::replace_field(array, engine::FIELD_MARK, field, nf);
}

}  // namespace engine
