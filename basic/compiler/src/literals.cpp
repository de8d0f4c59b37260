// Conversions of number literals and the classification of scanned names.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "compiler.h"
#include "messages.h"
#include "scanner.h"
#include "tokens.h"

namespace vekcom {

// Turns the text of number literals and names into token codes, leaving the value in the
// ParseValue. Decimal digits become the narrowest of integer, long and double that holds them,
// while hex and octal digits are read as bit patterns of 16 or 32 bits. Names go to the keyword
// table first and to the compiler's classify only when they are not keywords. Errors are raised
// through the Compiler, and the conversions count on fail not returning.
int scan_decimal(Compiler& cc, const char* text, size_t length, ParseValue& value) {
    std::string t(text, length);
    if (t.find_first_of(".EeDd#!") == std::string::npos) {
        // A plain run of digits.
        uint64_t v = 0;
        bool big = false;
        for (char c : t) {
            v = v * 10 + uint64_t(c - '0');
            // The flag stays set once the limit is passed, so it does not matter if v wraps on a
            // very long run of digits. 32767 gives an integer, 32768 a long, and 2147483648 falls
            // through to the double path.
            if (v > 2147483647ull) big = true;
        }
        if (!big && v <= 32767) {
            value.e = ExprDesc::integer(int16_t(v));
            return T_INTLIT;
        }
        if (!big) {
            value.e = ExprDesc::long_(int32_t(v));
            return T_LONGLIT;
        }
    }
    // Noted before the suffix is removed, as it decides the result type at the end.
    bool single = !t.empty() && t.back() == '!';
    if (!t.empty() && (t.back() == '!' || t.back() == '#')) t.pop_back();
    // strtod knows no D exponent: 1.5D3 is read as 1.5E3, giving 1500.
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    // strtod leaves errno alone on success, so an old ERANGE would otherwise look like an
    // overflow.
    errno = 0;
    double d = std::strtod(t.c_str(), nullptr);
    if (errno == ERANGE) cc.fail(MSG_DECIMAL_OVERFLOW);
    if (single) {
        // Checked before the cast, since converting an out-of-range double to float is undefined.
        // 1E39! fits a double but not a single, so it is reported as a math error and not as a
        // decimal overflow.
        if (std::fabs(d) > double(FLT_MAX)) {
            cc.math_error = 132;
            cc.report_math_error();
        }
        value.e = ExprDesc::single(float(d));
        return T_SNGLIT;
    }
    value.e = ExprDesc::double_(d);
    return T_DBLLIT;
}

int scan_radix(Compiler& cc, const char* text, size_t length, int radix, ParseValue& value) {
    int msg = radix == 16 ? MSG_HEX_OVERFLOW : MSG_OCTAL_OVERFLOW;
    // Eight hex digits fill 32 bits and ten octal digits 30, so v always fits the final cast.
    // Leading zeros are skipped first and do not count.
    size_t max_digits = radix == 16 ? 8 : 10;
    size_t i = 0;
    while (i < length && text[i] == '0') ++i;
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < length; ++i) {
        char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            cc.fail(msg);
        // d has no value if fail came back from the branch above. The radix test rejects 8 and 9
        // in octal text.
        if (d >= radix || ++digits > max_digits) cc.fail(msg);
        v = v * uint64_t(radix) + uint64_t(d);
    }
    // Up to 16 bits the pattern is taken as signed: hex FFFF becomes integer -1, while 10000
    // becomes long 65536 and FFFFFFFF long -1.
    if (v <= 0xFFFF) {
        value.e = ExprDesc::integer(int16_t(uint16_t(v)));
        return T_INTLIT;
    }
    value.e = ExprDesc::long_(int32_t(uint32_t(v)));
    return T_LONGLIT;
}

int scan_name(Compiler& cc, const char* text, size_t length, ParseValue& value, bool& rem) {
    // Done before the key is built, which keeps names within NameKey's 48 inline bytes.
    if (length > 40) cc.fail(MSG_IDENT_TOO_LONG);
    std::string_view name(text, length);
    const NameKey key(name);
    int kw = keyword_token(key);
    if (kw) {
        // value.kw gets the negated code while the positive one is returned. rem is written only
        // on this keyword path, so the caller must set it beforehand.
        value.kw = -kw;
        rem = kw == T_REM;
        return kw;
    }
    return cc.classify(name, key, value);
}

}  // namespace vekcom
