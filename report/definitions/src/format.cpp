// TPLFORMATDATA: a value text turned into the text a report shows, by data
// type class (text, integer, real, date) and picture. Numbers are rounded one
// decimal place at a time with the arithmetic of the original run time (an
// extended-precision add-half-and-cut per place), which is what the reports'
// figures were checked against.
#include "format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "reporting/text_map.h"

namespace tpl {
namespace {

enum class Class { Text, Integer, Real, Date, None };

// By type code, for the codes 0 to 16; every other code is of no class.
constexpr Class kClassOfType[] = {
    Class::None,    Class::Text, Class::Text, Class::Integer, Class::Integer, Class::Integer,
    Class::Integer, Class::Real, Class::Real, Class::Real,    Class::Text,    Class::Integer,
    Class::Date,    Class::Real, Class::Date, Class::None,    Class::Text};

Class class_of(int type) {
    const auto code = static_cast<unsigned>(type);
    return code < std::size(kClassOfType) ? kClassOfType[code] : Class::None;
}

// One element of a picture: a picture character, or literal text (quoted
// text, a backslash pair), or a star/underscore pair.
struct Item {
    enum Kind { Char, Literal, Pair } kind;
    char c;               // the picture character (Char, Pair)
    std::string raw;      // as written
    std::string content;  // what it shows
};

std::vector<Item> tokenize(std::string_view pic, bool pairs) {
    std::vector<Item> out;
    std::size_t i = 0;
    while (i < pic.size()) {
        const char c = pic[i];
        if (c == '"') {
            std::size_t end = pic.find('"', i + 1);
            std::size_t stop = end == std::string_view::npos ? pic.size() : end + 1;
            std::string content(
                pic.substr(i + 1, (end == std::string_view::npos ? pic.size() : end) - i - 1));
            out.push_back({Item::Literal, '"', std::string(pic.substr(i, stop - i)), content});
            i = stop;
        } else if (c == '\\') {
            std::string content = i + 1 < pic.size() ? std::string(1, pic[i + 1]) : std::string();
            std::size_t stop = std::min(pic.size(), i + 2);
            out.push_back({Item::Literal, '\\', std::string(pic.substr(i, stop - i)), content});
            i = stop;
        } else if (pairs && (c == '*' || c == '_')) {
            std::string content = i + 1 < pic.size() ? std::string(1, pic[i + 1]) : std::string();
            std::size_t stop = std::min(pic.size(), i + 2);
            out.push_back({Item::Pair, c, std::string(pic.substr(i, stop - i)), content});
            i = stop;
        } else {
            out.push_back({Item::Char, c, std::string(1, c), std::string(1, c)});
            ++i;
        }
    }
    return out;
}

std::string raw_of(const std::vector<Item>& items) {
    std::string s;
    for (const Item& it : items) s += it.raw;
    return s;
}

bool is_char(const Item& it, char c) {
    return it.kind == Item::Char && it.c == c;
}
bool is_placeholder(const Item& it) {
    return it.kind == Item::Char && (it.c == '0' || it.c == '#' || it.c == '?');
}

// ---- numbers ------------------------------------------------------------

// printf's %.*f of a value, made by to_chars, which writes the same text
// without the cost of printf.
std::string fixed(double v, int decimals) {
    char buf[400];
    const int places = decimals < 0 ? 0 : decimals;
    const auto [end, error] =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
    if (error == std::errc()) return std::string(buf, end);
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

// strtod of a text: from_chars, which reads a plain decimal number to the
// same nearest double without strtod's cost, when it reads the whole text;
// strtod itself for anything else (blanks, signs, hexadecimal, trailing text).
double text_to_double(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, v);
    if (error == std::errc() && at == end) return v;
    return std::strtod(text.c_str(), nullptr);
}

std::string nine_decimals_stripped(double v) {
    std::string s = fixed(v, 9);
    if (s.find('.') != std::string::npos)
        while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
}

// A number text without its sign: integer digits, point, decimals.
struct NumText {
    std::string intd;
    bool point = false;
    std::string frac;
};

NumText split_number(std::string_view text) {
    NumText n;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    auto p = text.find('.');
    if (p == std::string_view::npos) {
        n.intd = std::string(text);
    } else {
        n.intd = std::string(text.substr(0, p));
        n.point = true;
        n.frac = std::string(text.substr(p + 1));
    }
    return n;
}

// Significant integer digits: with a point, the digits before it less
// leading zeros; without, all of them (so 0 counts one digit).
int significant(const NumText& n) {
    if (!n.point) return static_cast<int>(n.intd.size());
    std::size_t k = 0;
    while (k < n.intd.size() && n.intd[k] == '0') ++k;
    return static_cast<int>(n.intd.size() - k);
}

// The last `sig` integer digits.
std::string shown_digits(const NumText& n, int sig) {
    if (sig <= 0) return {};
    if (static_cast<std::size_t>(sig) >= n.intd.size()) return n.intd;
    return n.intd.substr(n.intd.size() - static_cast<std::size_t>(sig));
}

const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
const double kHalf[] = {0.5,       0.05,       0.005,       0.0005,       0.00005,      0.000005,
                        0.0000005, 0.00000005, 0.000000005, 0.0000000005, 0.00000000005};

// truncl of a value, without switching the x87 rounding mode as truncl
// does: below 2^62 adding 2^63 leaves whole units in the 64-bit mantissa, so
// adding and taking it away again rounds to the nearest whole number, which
// is one too many when it rounded up.
long double whole_part(long double t) {
    constexpr long double kLimit = 4611686018427387904.0L;  // 2^62
    constexpr long double kShift = 9223372036854775808.0L;  // 2^63
    if (!(t >= 0 && t < kLimit)) return truncl(t);
    const long double r = (t + kShift) - kShift;
    return r > t ? r - 1 : r;
}

// Rounds a non-negative value from `from` decimals down to `to` (fewer than
// `from`), one place at a time: add half a unit of the new last place, cut the rest. The
// answer is the whole number of units of the last place kept.
long double round_stepwise_units(double x, int from, int to) {
    for (int k = from - 1;; --k) {
        long double t = static_cast<long double>(x) + static_cast<long double>(kHalf[k]);
        t *= static_cast<long double>(kPow10[k]);
        t = whole_part(t);
        if (k == to) return t;
        x = static_cast<double>(t / static_cast<long double>(kPow10[k]));
    }
}

double round_stepwise(double x, int from, int to) {
    if (from <= to) return x;
    return static_cast<double>(round_stepwise_units(x, from, to) /
                               static_cast<long double>(kPow10[to]));
}

std::string increment_digits(std::string d) {
    int i = static_cast<int>(d.size()) - 1;
    while (i >= 0) {
        if (d[static_cast<std::size_t>(i)] == '9') {
            d[static_cast<std::size_t>(i)] = '0';
            --i;
        } else {
            ++d[static_cast<std::size_t>(i)];
            return d;
        }
    }
    return "1" + d;
}

// Output under construction: characters, each marked literal or not.
struct Out {
    std::string text;
    std::string literal;  // a 1 byte for each literal character, 0 for others
    void put(char c, bool lit = false) {
        text += c;
        literal += lit ? '\1' : '\0';
    }
    void put(std::string_view s, bool lit) {
        for (char c : s) put(c, lit);
    }
};

std::string format_number(std::string_view value, std::string_view picture);

std::string format_date_month(int month, std::string_view picture);

// What one section of a number picture asks for, worked out once per
// picture: the section cleaned and cut before its exponent, and the choices
// it makes for every value formatted with it.
struct NumberSection {
    bool written = false;  // the section had any characters
    std::vector<Item> sec;
    int scale_commas = 0;
    bool has_percent = false;
    bool sign_first = false;  // the section starts with '-'
    bool sci = false;
    int mant_digits = 0, exp_digits = 0;
    bool exp_plus = false;
    char exp_letter = 0;
    std::string exp_picture, exp_tail;
    std::size_t sec_point = 0;  // index of the point, or the section's size
    bool has_point = false;
    int requested = 0;     // decimals asked for
    int placeholders = 0;  // integer placeholders
    bool thousands = false;
    // The section is nothing but the placeholders # and 0, commas before its
    // point and at most one point: the short way of formatting reads which
    // placeholders are 0s, counted once here. A 0 shows its digit even when
    // no other digit but zeros came before it (integers) or after it
    // (decimals).
    bool plain = false;
    // The 0s among the first n integer placeholders, for every n.
    std::array<unsigned char, 64> int_zeros_before{};
    // The 0s among the decimal placeholders from the n-th on, for every n.
    std::array<unsigned char, 16> dec_zeros_from{};
    // The bytes of the decimals cut from nine, among the last eight of them
    // read as a word (with some asked for).
    std::uint64_t nine_cut = 0;
};

NumberSection read_number_section(std::vector<Item> sec) {
    NumberSection ns;
    ns.written = !sec.empty();

    // Clean-up: brackets, slashes but a leading one, pairs, @.
    {
        std::vector<Item> clean;
        bool only_space = true;
        for (std::size_t i = 0; i < sec.size(); ++i) {
            const Item& it = sec[i];
            if (is_char(it, '[')) {
                while (i < sec.size() && !is_char(sec[i], ']')) ++i;
                continue;
            }
            if (it.kind == Item::Pair || is_char(it, '@')) continue;
            if (is_char(it, '/') && !only_space) continue;
            if (!(is_char(it, ' ') || is_char(it, '\t'))) only_space = false;
            clean.push_back(it);
        }
        sec = std::move(clean);
    }

    // Scaling commas.
    for (std::size_t i = 0; i < sec.size(); ++i) {
        if (!is_char(sec[i], ',')) continue;
        if (i + 1 < sec.size() && is_placeholder(sec[i + 1])) continue;
        std::size_t j = i;
        while (j < sec.size() && is_char(sec[j], ',')) ++j;
        ns.scale_commas = static_cast<int>(j - i);
        sec.erase(sec.begin() + static_cast<long>(i), sec.begin() + static_cast<long>(j));
        break;
    }

    for (const Item& it : sec) ns.has_percent = ns.has_percent || is_char(it, '%');
    ns.sign_first = !sec.empty() && is_char(sec[0], '-');

    // Scientific form.
    for (std::size_t e = 0; e < sec.size(); ++e) {
        if (!(is_char(sec[e], 'E') || is_char(sec[e], 'e'))) continue;
        ns.exp_letter = sec[e].c;
        std::size_t point = e;
        for (std::size_t k = 0; k < e; ++k)
            if (is_char(sec[k], '.')) {
                point = k;
                break;
            }
        for (std::size_t k = 0; k < point; ++k)
            if (is_char(sec[k], '0') || is_char(sec[k], '?')) ++ns.mant_digits;
        std::size_t k = e + 1;
        bool seen_placeholder = false;
        for (; k < sec.size(); ++k) {
            const Item& it = sec[k];
            if (it.kind == Item::Literal) break;
            if (is_placeholder(it)) {
                seen_placeholder = true;
                ns.exp_picture += it.c;
                if (it.c != '#') ++ns.exp_digits;
            } else if (is_char(it, '+') && !seen_placeholder) {
                ns.exp_plus = true;
            }
        }
        for (std::size_t t = k; t < sec.size(); ++t) ns.exp_tail += sec[t].content;
        ns.sci = ns.mant_digits != 0 || ns.exp_digits != 0;
        sec.erase(sec.begin() + static_cast<long>(e), sec.end());
        break;
    }

    // Decimals requested.
    ns.sec_point = sec.size();
    for (std::size_t k = 0; k < sec.size(); ++k)
        if (is_char(sec[k], '.')) {
            ns.sec_point = k;
            break;
        }
    ns.has_point = ns.sec_point < sec.size();
    for (std::size_t k = ns.sec_point; k < sec.size(); ++k)
        if (is_placeholder(sec[k])) ++ns.requested;
    for (std::size_t k = 0; k < ns.sec_point; ++k) {
        if (is_placeholder(sec[k])) ++ns.placeholders;
        ns.thousands = ns.thousands || is_char(sec[k], ',');
    }
    ns.plain =
        !ns.sci && !ns.has_percent && ns.scale_commas == 0 && !ns.sign_first && ns.requested <= 9;
    if (ns.requested >= 1 && ns.requested <= 8) ns.nine_cut = ~0ULL << (8 * (ns.requested - 1));
    std::size_t integers = 0, decimals = 0;
    for (std::size_t k = 0; ns.plain && k < sec.size(); ++k) {
        const Item& it = sec[k];
        const bool before_point = k < ns.sec_point;
        ns.plain =
            it.kind == Item::Char && (it.c == '#' || it.c == '0' || (it.c == ',' && before_point) ||
                                      (it.c == '.' && k == ns.sec_point));
        if (!ns.plain || (it.c != '#' && it.c != '0')) continue;
        if (before_point) {
            ns.int_zeros_before[integers + 1] =
                static_cast<unsigned char>(ns.int_zeros_before[integers] + (it.c == '0'));
            ++integers;
        } else {
            ns.dec_zeros_from[decimals++] = it.c == '0';
        }
    }
    for (std::size_t k = decimals; ns.plain && k-- > 0;)
        ns.dec_zeros_from[k] =
            static_cast<unsigned char>(ns.dec_zeros_from[k] + ns.dec_zeros_from[k + 1]);
    ns.sec = std::move(sec);
    return ns;
}

// round_stepwise_units of `units` / 10^from (below 10^10, so the quotient is
// the nearest double to the decimal text). Each step adds half a unit of the
// new last place to a value within a few units of 10^-14 of its decimal and
// cuts: unless the place rounded away holds a 5, the sum is at least a tenth
// of a unit from a whole number, so the step gives what whole numbers give.
// A 5 is left to the floating-point steps.
std::uint64_t round_plain_units(std::uint64_t units, int from, int to) {
    std::uint64_t u = units;
    for (int k = from; k > to; --k) {
        if (u % 10 == 5)
            return static_cast<std::uint64_t>(
                round_stepwise_units(static_cast<double>(units) / kPow10[from], from, to));
        u = (u + 5) / 10;
    }
    return u;
}

// A number text as the short way reads it: an optional minus, at least one
// integer digit, and an optional point with decimals.
struct PlainNumber {
    std::string_view intd;
    bool point = false;
    std::string_view frac;
};

// A text's characters are read eight at a time, the first in the low byte,
// at every figure: inline where a figure is written the short way.
static_assert(std::endian::native == std::endian::little);

// The first character from `at` on that is no digit, or `end`. Eight
// characters at a time: a byte is a digit when neither it less '0' nor it
// plus 0x46 (which passes 0x80 from ':' on) sets its top bit. Carries and
// borrows only run to later characters, so the first byte with its top bit
// set is the first that is no digit.
[[gnu::always_inline]] inline const char* skip_digits(const char* at, const char* end) {
    while (end - at >= 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, at, 8);
        const std::uint64_t not_digits =
            ((w - 0x3030303030303030ULL) | (w + 0x4646464646464646ULL)) & 0x8080808080808080ULL;
        if (not_digits) return at + std::countr_zero(not_digits) / 8;
        at += 8;
    }
    while (at != end && *at >= '0' && *at <= '9') ++at;
    return at;
}

// Whether every byte of a word is a digit (see skip_digits).
inline bool all_digits(std::uint64_t w) {
    return (((w - 0x3030303030303030ULL) | (w + 0x4646464646464646ULL)) & 0x8080808080808080ULL) ==
           0;
}

// read_plain_number of what a real's value text is most often: a minus or
// not, a few integer digits, a point and nine decimals, 11 to 16 characters
// in all, read as its first eight and its last eight. The last eight are
// decimals; the first are the sign, the integer digits, the point and the
// first decimals, which read as digits once the sign and the point are
// taken for zeros.
[[gnu::always_inline]] inline bool read_value_text(std::string_view value, PlainNumber& n) {
    const std::size_t size = value.size();
    if (size < 11 || size > 16) return false;
    const char* const at = value.data();
    const std::size_t point = size - 10;
    const bool minus = at[0] == '-';
    if (at[point] != '.' || point == static_cast<std::size_t>(minus)) return false;
    std::uint64_t first = 0, last = 0;
    std::memcpy(&first, at, 8);
    std::memcpy(&last, at + size - 8, 8);
    first ^= static_cast<std::uint64_t>('.' ^ '0') << (8 * point);
    if (minus) first ^= static_cast<std::uint64_t>('-' ^ '0');
    if (!all_digits(first) || !all_digits(last)) return false;
    n.intd = std::string_view(at + minus, point - minus);
    n.point = true;
    n.frac = std::string_view(at + point + 1, 9);
    return true;
}

[[gnu::always_inline]] inline bool read_plain_number(std::string_view value, PlainNumber& n) {
    if (read_value_text(value, n)) return true;
    constexpr std::size_t kMostDigits = 40;
    const char* at = value.data();
    const char* const end = at + value.size();
    if (at != end && *at == '-') ++at;
    const char* const intd = at;
    at = skip_digits(at, end);
    n.intd = std::string_view(intd, static_cast<std::size_t>(at - intd));
    n.point = at != end && *at == '.';
    if (n.point) {
        const char* const frac = ++at;
        at = skip_digits(at, end);
        n.frac = std::string_view(frac, static_cast<std::size_t>(at - frac));
    }
    return at == end && !n.intd.empty() && n.intd.size() <= kMostDigits &&
           n.frac.size() <= kMostDigits;
}

// Copies n bytes, at most 16, as two pieces of a size that may overlap.
[[gnu::always_inline]] inline void copy_few(char* to, const char* from, std::size_t n) {
    const auto pieces = [&]<std::size_t kPiece> {
        std::memcpy(to, from, kPiece);
        std::memcpy(to + n - kPiece, from + n - kPiece, kPiece);
    };
    if (n >= 8)
        pieces.operator()<8>();
    else if (n >= 4)
        pieces.operator()<4>();
    else if (n >= 2)
        pieces.operator()<2>();
    else if (n == 1)
        to[0] = from[0];
}

// The usual figure in one pass: a section with integer placeholders and a
// point, and a number with a point whose decimals past those asked for (up
// to the ninth) are zeros, so nothing is rounded. Its integer digits from
// the first nonzero one are shown, after a zero for each 0 among the
// placeholders they leave, grouped by threes with thousands; the decimals
// up to the last nonzero one asked for, then a zero for each 0 placeholder
// after it; the minus when any digit but a zero is written. False, writing
// nothing, for any other figure.
[[gnu::always_inline]] inline bool format_plain_exact(const PlainNumber& in,
                                                      const NumberSection& ns, bool minus,
                                                      char* result, std::size_t& size) {
    const std::size_t requested = static_cast<std::size_t>(ns.requested);
    const std::size_t placeholders = static_cast<std::size_t>(ns.placeholders);
    if (!ns.has_point || !in.point || placeholders == 0 || in.frac.size() < requested) return false;
    const char* const frac = in.frac.data();
    const std::size_t cut_end = std::min<std::size_t>(in.frac.size(), 9);
    if (in.frac.size() == 9 && requested > 0) {
        // A real's value text: the decimals cut are among its last eight.
        std::uint64_t w = 0;
        std::memcpy(&w, frac + 1, 8);
        if ((w ^ 0x3030303030303030ULL) & ns.nine_cut) return false;
    } else if (const std::size_t cut = cut_end > requested ? cut_end - requested : 0;
               cut > 0 && cut <= 8 && cut_end >= 8) {
        // The decimals cut are the last bytes of the eight that end with them.
        std::uint64_t w = 0;
        std::memcpy(&w, frac + cut_end - 8, 8);
        if ((w ^ 0x3030303030303030ULL) & (~0ULL << (64 - 8 * cut))) return false;
    } else {
        for (std::size_t k = requested; k < cut_end; ++k)
            if (frac[k] != '0') return false;
    }
    const char* digits = in.intd.data();
    const char* digits_end = digits + in.intd.size();
    while (digits != digits_end && *digits == '0') ++digits;
    std::size_t count = static_cast<std::size_t>(digits_end - digits);
    std::size_t last_nonzero = requested;
    while (last_nonzero > 0 && frac[last_nonzero - 1] == '0') --last_nonzero;

    char* at = result;
    if (minus && (count > 0 || last_nonzero > 0)) *at++ = '-';
    // Placeholders the digits leave: their 0s show zeros in front.
    char filled[kNumberRoom];
    if (count < placeholders) {
        if (const std::size_t zeros = ns.int_zeros_before[placeholders - count]; zeros > 0) {
            std::memset(filled, '0', zeros);
            std::memcpy(filled + zeros, digits, count);
            digits = filled;
            count += zeros;
            digits_end = digits + count;
        }
    }
    if (ns.thousands && count > 3 && count <= 6) {
        // One comma.
        const std::size_t first = count - 3;
        copy_few(at, digits, first);
        at[first] = ',';
        copy_few(at + first + 1, digits + first, 3);
        at += count + 1;
    } else if (ns.thousands && count > 3) {
        const std::size_t group = (count + 2) % 3 + 1;
        for (std::size_t k = 0; k < group; ++k) at[k] = digits[k];
        at += group;
        for (const char* d = digits + group; d != digits_end; d += 3) {
            at[0] = ',';
            at[1] = d[0];
            at[2] = d[1];
            at[3] = d[2];
            at += 4;
        }
    } else if (count <= 16) {
        copy_few(at, digits, count);
        at += count;
    } else {
        for (std::size_t k = 0; k < count; ++k) at[k] = digits[k];
        at += count;
    }
    *at++ = '.';
    // The decimals up to the last nonzero one and the zeros after it are the
    // number's own.
    const std::size_t decimals = last_nonzero + ns.dec_zeros_from[last_nonzero];
    copy_few(at, frac, decimals);
    size = static_cast<std::size_t>(at + decimals - result);
    return true;
}

// format_plain_section of a figure format_plain_exact does not write.
std::size_t format_plain_rounded(std::string_view value, const PlainNumber& in,
                                 const NumberSection& ns, bool sign_shown, char* result) {
    const bool negative = value[0] == '-';
    const bool has_point = ns.has_point;
    const int requested = ns.requested;
    // The integer digits and decimals as read, at most 40 of each, with
    // zeros after the decimals there are; rounding writes its digits to
    // buffers of its own, with room for one more integer digit.
    const char* intd = in.intd.data();
    const char* frac = in.frac.data();
    std::size_t ni = in.intd.size(), nf = in.frac.size();
    char rounded_intd[48], rounded_frac[16];
    bool point = in.point;
    const auto significant_digits = [&] {
        if (!point) return static_cast<int>(ni);
        std::size_t k = 0;
        while (k < ni && intd[k] == '0') ++k;
        return static_cast<int>(ni - k);
    };
    int sig = significant_digits();
    int dc = static_cast<int>(nf);
    if (!point && has_point) point = true;
    if (dc < requested) dc = requested;

    // Rounding: the last integer digit and the decimals, as in the long way.
    if (point && dc > requested) {
        if (dc > 9) dc = 9;
        if (nf > static_cast<std::size_t>(dc)) nf = static_cast<std::size_t>(dc);
        // Nothing but zeros rounded away, or nine decimals cut from more: the
        // digits stay as they are.
        const char* const zero_end = frac + nf;
        const char* const cut_from = frac + requested;
        if (std::find_if(cut_from, zero_end, [](char c) { return c != '0'; }) != zero_end) {
            // The digit and its decimals as a whole number of units of the last
            // decimal, rounded to a whole number of units of the last place kept
            // (at most 10.5 of the digit's units): its digits are the rounded
            // text.
            std::uint64_t units = static_cast<std::uint64_t>(intd[ni - 1] - '0');
            for (std::size_t k = 0; k < nf; ++k)
                units = units * 10 + static_cast<std::uint64_t>(frac[k] - '0');
            const std::uint64_t rounded = round_plain_units(units, dc, requested);
            const auto unit = static_cast<std::uint64_t>(kPow10[requested]);
            std::uint64_t digit = rounded / unit;
            std::uint64_t decimals = rounded % unit;
            // The digits before the last one, after a spare place for a
            // carry through all of them.
            const std::size_t prefix = ni - 1;
            char* const digits = rounded_intd;
            std::memcpy(digits + 1, intd, prefix);
            std::size_t first = 1;
            if (digit >= 10) {
                // The carry goes into the digits before the last one.
                digit -= 10;
                std::size_t i = prefix;
                while (i > 0 && digits[i] == '9') digits[i--] = '0';
                if (i > 0) {
                    ++digits[i];
                } else {
                    digits[0] = '1';
                    first = 0;
                }
            }
            digits[prefix + 1] = static_cast<char>('0' + digit);
            intd = digits + first;
            ni = prefix + 2 - first;
            for (std::size_t k = static_cast<std::size_t>(requested); k > 0; --k) {
                rounded_frac[k - 1] = static_cast<char>('0' + decimals % 10);
                decimals /= 10;
            }
            frac = rounded_frac;
        }
        point = requested > 0;
        nf = point ? static_cast<std::size_t>(requested) : 0;
        if (has_point) point = true;
        sig = significant_digits();
    }
    if (!has_point) nf = 0;

    // The integer digits shown: the last `sig` digits, filled with zeros in
    // front to the placeholders. The first placeholder takes the digits more
    // than the placeholders, each other one digit. A digit is written where
    // a nonzero digit came before or with it, or its placeholder is a 0.
    const std::size_t shown = sig <= 0 ? 0 : std::min(ni, static_cast<std::size_t>(sig));
    const char* const shown_digits = intd + ni - shown;
    const std::size_t placeholders = static_cast<std::size_t>(ns.placeholders);
    const std::size_t nd = std::max(placeholders, shown);
    const std::size_t fill = nd - shown;
    std::size_t first_nonzero = fill;
    while (first_nonzero < nd && shown_digits[first_nonzero - fill] == '0') ++first_nonzero;
    // The decimals are read from the last placeholder back in the same way:
    // the digits up to the last nonzero one, then a zero for each 0 after it.
    std::size_t last_nonzero = 0;
    if (has_point)
        for (std::size_t k = 0; k < nf; ++k)
            if (frac[k] != '0') last_nonzero = k + 1;

    // The sign goes first, when any digit but a zero is written.
    std::size_t size = 0;
    const bool nonzero_shown =
        (placeholders > 0 && first_nonzero < nd) || (has_point && last_nonzero > 0);
    if (negative && !sign_shown && (placeholders > 0 || has_point) && nonzero_shown)
        result[size++] = '-';

    if (placeholders > 0) {
        const std::size_t repeat = nd - placeholders;
        std::size_t zeros = 0;
        if (ns.int_zeros_before[1]) zeros = std::min(first_nonzero, repeat + 1);
        if (first_nonzero > repeat + 1)
            zeros += ns.int_zeros_before[first_nonzero - repeat] - ns.int_zeros_before[1];
        // With thousands, a comma before each digit but the first that has
        // a multiple of three digits from it to the end.
        const std::size_t count = zeros + (nd - first_nonzero);
        // Digits before the next comma.
        std::size_t group = ns.thousands ? (count + 2) % 3 + 1 : count;
        const auto put = [&](char d) {
            if (group == 0) {
                result[size++] = ',';
                group = 3;
            }
            result[size++] = d;
            --group;
        };
        for (std::size_t k = 0; k < zeros; ++k) put('0');
        for (std::size_t k = first_nonzero; k < nd; ++k) put(shown_digits[k - fill]);
    }

    if (has_point) {
        result[size++] = '.';
        // A few decimals, copied one by one.
        for (std::size_t k = 0; k < last_nonzero; ++k) result[size + k] = frac[k];
        size += last_nonzero;
        const std::size_t zeros = ns.dec_zeros_from[last_nonzero];
        std::memset(result + size, '0', zeros);
        size += zeros;
    }
    return size;
}

// format_number_section for a plain section and a plain number: the same
// steps on the characters themselves, without the picture's items, written
// to `result` (kNumberRoom bytes); the answer is the size written.
std::size_t format_plain_section(std::string_view value, const PlainNumber& in,
                                 const NumberSection& ns, bool sign_shown, char* result) {
    if (std::size_t size = 0;
        format_plain_exact(in, ns, value[0] == '-' && !sign_shown, result, size))
        return size;
    return format_plain_rounded(value, in, ns, sign_shown, result);
}

std::string format_number_section(std::string_view value, const NumberSection& ns,
                                  bool sign_shown) {
    const bool negative = !value.empty() && value[0] == '-';
    const std::vector<Item>& sec = ns.sec;
    const bool sci = ns.sci;
    const int mant_digits = ns.mant_digits;
    const bool exp_plus = ns.exp_plus;
    const char exp_letter = ns.exp_letter;
    const std::size_t sec_point = ns.sec_point;
    const bool has_point = ns.has_point;
    const int requested = ns.requested;

    // The number text.
    std::string number(value);
    if (ns.has_percent)
        number = nine_decimals_stripped(std::strtod(std::string(value).c_str(), nullptr) * 100);
    if (ns.scale_commas) {
        double v = std::strtod(std::string(value).c_str(), nullptr);
        for (int k = 0; k < ns.scale_commas; ++k) v *= 0.001;
        number = nine_decimals_stripped(v);
    }
    NumText n = split_number(number);
    int sig = significant(n);
    int dc = static_cast<int>(n.frac.size());

    if (ns.sign_first) sign_shown = true;

    if (!n.point && has_point) n.point = true;
    if (dc < requested) {
        n.frac.append(static_cast<std::size_t>(requested - dc), '0');
        dc = requested;
    }

    // Scaling for the scientific form.
    int exponent = 0;
    double mantissa = 0;
    if (sci) {
        double v = text_to_double(number);
        if (v < 0) v = -v;
        int magnitude = 0;
        bool exp_negative = false;
        if (sig > 0) {
            const int e = sig - mant_digits;
            exp_negative = e < 0;
            magnitude = e < 0 ? -e : e;
            dc += magnitude;
        } else if (v != 0) {
            std::size_t zeros = 0;
            while (zeros < n.frac.size() && n.frac[zeros] == '0') ++zeros;
            magnitude = mant_digits + static_cast<int>(zeros);
            exp_negative = magnitude != 0;
            dc -= magnitude;
        }
        float power = 1.0f;
        for (int k = 0; k < magnitude; ++k) power *= 10.0f;
        v = exp_negative ? v * static_cast<double>(power) : v / static_cast<double>(power);
        exponent = exp_negative ? -magnitude : magnitude;
        mantissa = v;
        sig = v == 0 ? 1 : mant_digits;
        n = split_number(fixed(v, 9));
        if (dc < 0) dc = 0;
    }

    // Rounding.
    bool rounded = false;
    if (n.point && dc > requested) {
        if (dc > 9) dc = 9;
        if (n.frac.size() > static_cast<std::size_t>(dc))
            n.frac.resize(static_cast<std::size_t>(dc));
        while (n.frac.size() < static_cast<std::size_t>(dc)) n.frac += '0';
        std::string prefix = n.intd.empty() ? std::string() : n.intd.substr(0, n.intd.size() - 1);
        std::string part =
            (n.intd.empty() ? std::string("0") : n.intd.substr(n.intd.size() - 1)) + "." + n.frac;
        if (sci) {
            prefix.clear();
            part = n.intd + "." + n.frac;
        }
        double r = round_stepwise(text_to_double(part), dc, requested);
        if (sci) {
            mantissa = r;
            int digits = 1;
            for (double t = r; t >= 10.0; t /= 10.0) ++digits;
            if (r != 0 && digits > mant_digits && mant_digits > 0) {
                ++exponent;
                mantissa = r / 10.0;
            }
        } else {
            std::string rt = fixed(r, requested);
            if (r >= 10.0 && rt.size() > 1) {
                prefix = increment_digits(prefix);
                rt = rt.substr(1);
            }
            n = split_number(prefix + rt);
            if (has_point) n.point = true;
        }
        dc = requested;
        rounded = true;
    }
    if (sci) {
        n = split_number(has_point ? fixed(mantissa, requested) : fixed(mantissa, 0));
        if (has_point) n.point = true;
    }
    if (rounded || sci) sig = significant(n);
    if (!has_point) {
        n.point = false;
        n.frac.clear();
    }

    // Integer width.
    const int placeholders = ns.placeholders;
    std::string digits = shown_digits(n, sig);
    if (placeholders > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(placeholders) - digits.size(), '0');
    const int repeat_first = static_cast<int>(digits.size()) - placeholders;

    // Integer part.
    Out out;
    std::size_t next_digit = 0;
    bool seen_nonzero = false;
    bool first_placeholder = true;
    std::size_t sign_at = std::string::npos;
    auto put_sign = [&] {
        if (negative && !sign_shown && sign_at == std::string::npos) {
            sign_at = out.text.size();
            out.put('-');
        }
    };
    for (std::size_t k = 0; k < sec_point; ++k) {
        const Item& it = sec[k];
        if (is_placeholder(it)) {
            put_sign();
            int count = 1;
            if (first_placeholder) count += repeat_first > 0 ? repeat_first : 0;
            first_placeholder = false;
            for (int c = 0; c < count && next_digit < digits.size(); ++c) {
                const char d = digits[next_digit++];
                if (d != '0') seen_nonzero = true;
                if (it.c == '0' || seen_nonzero)
                    out.put(d);
                else if (it.c == '?')
                    out.put(' ');
            }
        } else if (is_char(it, ',')) {
        } else if (it.kind == Item::Literal) {
            out.put(it.content, true);
        } else {
            out.put(it.content, false);
        }
    }
    if (placeholders == 0 && has_point) put_sign();

    // Thousands separators.
    if (ns.thousands) {
        // Built from the last character back, then turned round.
        Out t;
        int count = 0;
        for (int i = static_cast<int>(out.text.size()) - 1; i >= 0; --i) {
            const auto ui = static_cast<std::size_t>(i);
            const char c = out.text[ui];
            const bool lit = out.literal[ui];
            t.put(c, lit);
            if (!lit && std::isdigit(static_cast<unsigned char>(c))) {
                ++count;
                if (count % 3 == 0 && i > 0 && !out.literal[ui - 1] &&
                    std::isdigit(static_cast<unsigned char>(out.text[ui - 1])))
                    t.put(',');
            }
        }
        std::reverse(t.text.begin(), t.text.end());
        std::reverse(t.literal.begin(), t.literal.end());
        if (sign_at != std::string::npos) sign_at = t.text.find('-');
        out = std::move(t);
    }

    // Decimal part.
    if (has_point) {
        out.put('.');
        // The decimals are read from the last one back, so they are built
        // backwards and turned round.
        std::string dec;
        int fi = static_cast<int>(n.frac.size()) - 1;
        bool nonzero_after = false;
        for (int k = static_cast<int>(sec.size()) - 1; k > static_cast<int>(sec_point); --k) {
            const Item& it = sec[static_cast<std::size_t>(k)];
            if (is_placeholder(it)) {
                const char d = fi >= 0 ? n.frac[static_cast<std::size_t>(fi)] : '0';
                --fi;
                if (d != '0') nonzero_after = true;
                if (it.c == '0' || nonzero_after)
                    dec += d;
                else if (it.c == '?')
                    dec += ' ';
            } else {
                dec.append(it.content.rbegin(), it.content.rend());
            }
        }
        std::reverse(dec.begin(), dec.end());
        out.put(dec, false);
    }

    std::string result = out.text;
    if (sign_at != std::string::npos && sign_at < result.size() && result[sign_at] == '-') {
        bool digit_follows = false;
        for (std::size_t k = sign_at + 1; k < result.size(); ++k)
            if (result[k] >= '1' && result[k] <= '9') digit_follows = true;
        if (!digit_follows) result.erase(sign_at, 1);
    }

    if (sci) {
        result += exp_letter;
        if (exponent < 0)
            result += '-';
        else if (exp_plus)
            result += '+';
        const std::string mag = std::to_string(exponent < 0 ? -exponent : exponent);
        // Copies: formatting the exponent may drop the pictures read so far.
        const std::string exp_picture = ns.exp_picture, exp_tail = ns.exp_tail;
        result += exp_picture.empty() ? mag : format_number(mag, exp_picture);
        result += exp_tail;
    }
    return result;
}

// A number picture's sections (at most three), each as its first 59
// characters read again, and whether it is a month picture: a column of
// figures is formatted with one picture many times, so each picture is read
// once.
struct NumberPicture {
    std::vector<NumberSection> sections;
    // Nothing but blanks and month letters after any leading blanks and
    // tabs: a month number is shown by name or number.
    bool month = false;
    // One plain section and no month: every value text is shown with it,
    // the short way where the text is a plain number.
    bool one_plain = false;
};

bool is_month_picture(std::string_view picture) {
    std::size_t k = 0;
    while (k < picture.size() && (picture[k] == ' ' || picture[k] == '\t')) ++k;
    bool only = k < picture.size();
    bool any_m = false;
    for (std::size_t i = k; i < picture.size(); ++i) {
        if (picture[i] == 'm')
            any_m = true;
        else if (picture[i] != ' ')
            only = false;
    }
    return only && any_m;
}

// The pictures read, and the one asked for last, which a column asks for
// again at once.
struct ReadPictures {
    rpt::TextMap<NumberPicture> read;
    std::string last_text;
    const NumberPicture* last = nullptr;
    bool last_has_zero = false;  // last_text holds a zero byte
    void keep_last(std::string_view picture, const NumberPicture* readings) {
        last_text.assign(picture);
        last_has_zero = picture.find('\0') != std::string_view::npos;
        last = readings;
    }
};
ReadPictures read_pictures;

const NumberPicture& read_number_picture(std::string_view picture) {
    rpt::TextMap<NumberPicture>& read = read_pictures.read;
    // Pictures come from report files: a file of very many is not kept whole.
    constexpr std::size_t kKept = 256;
    if (const auto it = read.find(picture); it != read.end()) {
        read_pictures.keep_last(picture, &it->second);
        return it->second;
    }
    if (read.size() >= kKept) {
        read.clear();
        read_pictures.last = nullptr;
    }
    std::vector<std::vector<Item>> sections(1);
    for (const Item& it : tokenize(picture, true)) {
        if (is_char(it, ';'))
            sections.emplace_back();
        else
            sections.back().push_back(it);
    }
    if (sections.size() > 3) sections.resize(3);
    NumberPicture readings;
    readings.month = is_month_picture(picture);
    for (std::vector<Item>& section : sections) {
        std::string raw = raw_of(section);
        if (raw.size() > 59) raw.resize(59);
        readings.sections.push_back(
            read_number_section(raw.empty() ? std::vector<Item>() : tokenize(raw, true)));
    }
    readings.one_plain = !readings.month && readings.sections.size() == 1 &&
                         readings.sections[0].written && readings.sections[0].plain;
    const NumberPicture& kept =
        read.emplace(std::string(picture), std::move(readings)).first->second;
    read_pictures.keep_last(picture, &kept);
    return kept;
}

inline const NumberPicture& number_picture(std::string_view picture) {
    if (read_pictures.last && picture == read_pictures.last_text) return *read_pictures.last;
    return read_number_picture(picture);
}
// number_picture of a zero-terminated picture, whose length is needed only
// when it is not the one asked for last.
inline const NumberPicture& number_picture(const char* picture) {
    const std::string& last = read_pictures.last_text;
    if (read_pictures.last && !read_pictures.last_has_zero &&
        std::strncmp(picture, last.c_str(), last.size() + 1) == 0)
        return *read_pictures.last;
    return read_number_picture(picture);
}

long integer_part(std::string_view value) {
    std::string s(value.substr(0, value.find('.')));
    if (s.size() > 24) return 0;
    return std::strtol(s.c_str(), nullptr, 10);
}

// The section a value is shown with: the second for a negative value when
// there are two or three, the third for a zero when there are three.
struct ChosenSection {
    const NumberSection& section;
    bool sign_shown;  // the section shows the sign itself
};

ChosenSection choose_section(const NumberPicture& picture, std::string_view value) {
    const std::vector<NumberSection>& sections = picture.sections;
    const bool negative = !value.empty() && value[0] == '-';
    if (negative && sections.size() >= 2) return {sections[1], true};
    if (!negative && sections.size() == 3) {
        bool zero = !value.empty();
        for (char c : value) zero = zero && (c == '0' || c == '.');
        if (zero) return {sections[2], false};
    }
    return {sections[0], false};
}

std::string format_number(std::string_view value, std::string_view picture) {
    const NumberPicture& read = number_picture(picture);
    if (read.month) {
        const long month = integer_part(value);
        if (month >= 1 && month <= 12) return format_date_month(static_cast<int>(month), picture);
    }
    const ChosenSection chosen = choose_section(read, value);
    if (!chosen.section.written) return {};
    if (PlainNumber plain; chosen.section.plain && read_plain_number(value, plain)) {
        char out[kNumberRoom];
        return std::string(
            out, format_plain_section(value, plain, chosen.section, chosen.sign_shown, out));
    }
    return format_number_section(value, chosen.section, chosen.sign_shown);
}

// ---- dates and times ------------------------------------------------------

const char* const kWeekdays[] = {"Saturday",  "Sunday",   "Monday", "Tuesday",
                                 "Wednesday", "Thursday", "Friday"};
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

struct Civil {
    long long y;
    int m, d;
};

Civil civil_from_serial(long long serial) {
    long long z = serial - 25569 + 719468;  // days from 0000-03-01
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

bool is_date_letter(char c) {
    return c == 'd' || c == 'm' || c == 'y';
}
bool is_time_letter(char c) {
    return c == 'h' || c == 'm' || c == 's';
}

std::string two(long v) {
    char b[32];
    std::snprintf(b, sizeof b, "%02ld", v);
    return b;
}

// Date text of a picture; false when the date cannot be shown (text holds
// what was written before).
bool date_text(long long serial, std::string_view pic, std::string& text) {
    const Civil c = civil_from_serial(serial);
    if (c.y < 1000 || c.y > 9999) return false;
    const int weekday = static_cast<int>(((serial % 7) + 7) % 7);
    std::vector<Item> items = tokenize(pic, false);
    std::size_t i = 0;
    while (i < items.size() && !(items[i].kind == Item::Char && is_date_letter(items[i].c))) ++i;
    if (i == items.size()) return false;
    while (i < items.size()) {
        const char letter = items[i].c;
        std::size_t run = 0;
        while (i < items.size() && run < 4 && is_char(items[i], letter)) {
            ++i;
            ++run;
        }
        if (letter == 'd') {
            if (run == 1)
                text += std::to_string(c.d);
            else if (run == 2)
                text += two(c.d);
            else if (run == 3)
                text += std::string(kWeekdays[weekday]).substr(0, 3);
            else
                text += kWeekdays[weekday];
        } else if (letter == 'm') {
            if (run == 1)
                text += std::to_string(c.m);
            else if (run == 2)
                text += two(c.m);
            else if (run == 3)
                text += std::string(kMonths[c.m - 1]).substr(0, 3);
            else
                text += kMonths[c.m - 1];
        } else {
            if (run == 2)
                text += two(static_cast<long>(c.y % 100));
            else if (run == 4)
                text += std::to_string(c.y);
            else
                return false;
        }
        while (i < items.size() && !(items[i].kind == Item::Char && is_date_letter(items[i].c))) {
            text += items[i].content;
            ++i;
        }
    }
    return true;
}

std::string format_date_month(int month, std::string_view picture) {
    std::string text;
    // Day 1 of the month in 1900: serial of 1 January 1900 is 2.
    static const int kCum[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    date_text(2 + kCum[month - 1], picture, text);
    return text;
}

// First occurrence of `pair` outside quoted text and backslash pairs.
bool holds_pair(const std::vector<Item>& items, char letter) {
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (is_char(items[i], letter) && is_char(items[i + 1], letter)) return true;
    return false;
}

std::string time_text(double fraction, std::string_view pic) {
    const long secs = std::lround(fraction * 86400);
    long hours = secs / 3600;
    const long minutes = (secs % 3600) / 60;
    const long seconds = secs % 60;
    std::vector<Item> items = tokenize(pic, false);

    // AM/PM.
    std::size_t a_at = items.size();
    for (std::size_t k = 0; k < items.size() && a_at == items.size(); ++k)
        if (is_char(items[k], 'A')) a_at = k;
    for (std::size_t k = 0; k < items.size() && a_at == items.size(); ++k)
        if (is_char(items[k], 'a')) a_at = k;
    const bool twelve = a_at < items.size();
    std::string marker;
    std::size_t skip_to = a_at;  // past the P letter and its M
    if (twelve) {
        auto with_m = [&](std::size_t k) {
            std::string m = items[k].content;
            if (k + 1 < items.size() && (is_char(items[k + 1], 'M') || is_char(items[k + 1], 'm')))
                m += items[k + 1].c;
            return m;
        };
        std::size_t p_at = items.size();
        for (std::size_t k = a_at + 1; k < items.size(); ++k) {
            if (is_char(items[k], '/')) {
                for (std::size_t j = k + 1; j < items.size(); ++j)
                    if (is_char(items[j], 'P') || is_char(items[j], 'p')) {
                        p_at = j;
                        break;
                    }
                break;
            }
        }
        skip_to = a_at + 1;
        if (skip_to < items.size() &&
            (is_char(items[skip_to], 'M') || is_char(items[skip_to], 'm')))
            ++skip_to;
        if (p_at < items.size()) {
            skip_to = p_at + 1;
            if (skip_to < items.size() &&
                (is_char(items[skip_to], 'M') || is_char(items[skip_to], 'm')))
                ++skip_to;
        }
        if (hours < 12) {
            marker = with_m(a_at);
            if (hours == 0) hours = 12;
        } else {
            if (p_at < items.size()) {
                marker = with_m(p_at);
            } else {
                marker = items[a_at].c == 'A' ? "P" : "p";
                std::string am = with_m(a_at);
                if (am.size() > 1) marker += am[1];
            }
            if (hours > 12) hours -= 12;
        }
    }
    const bool hh = holds_pair(items, 'h');
    const bool mm = holds_pair(items, 'm');
    const bool ss = holds_pair(items, 's');

    std::size_t i = 0;
    while (i < items.size() && !(items[i].kind == Item::Char && is_time_letter(items[i].c))) ++i;
    if (i == items.size()) return {};
    std::string text;
    bool marker_written = false;
    for (int part = 0; part < 3 && i < items.size(); ++part) {
        const char letter = items[i].c;
        while (i < items.size() && is_char(items[i], letter)) ++i;
        if (letter == 'h')
            text += hh ? two(hours) : std::to_string(hours);
        else if (letter == 'm')
            text += mm ? two(minutes) : std::to_string(minutes);
        else
            text += ss ? two(seconds) : std::to_string(seconds);
        bool end = false;
        while (i < items.size() && !(items[i].kind == Item::Char && is_time_letter(items[i].c))) {
            if (twelve && i == a_at) {
                text += marker;
                marker_written = true;
                i = skip_to;
                end = true;
                continue;
            }
            text += items[i].content;
            ++i;
        }
        if (end) break;
    }
    if (twelve && !marker_written) text = marker + " " + text;
    return text;
}

Formatted format_date(std::string_view value, std::string_view picture) {
    Formatted f;
    std::string lower(picture);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Letters inside quoted text and after a backslash are not picture
    // characters: blank them out of the copy that is searched.
    for (std::size_t k = 0; k < lower.size(); ++k) {
        if (lower[k] == '\\') {
            lower[k] = ' ';
            if (k + 1 < lower.size()) lower[++k] = ' ';
        } else if (lower[k] == '"') {
            std::size_t end = lower.find('"', k + 1);
            if (end == std::string::npos) end = lower.size() - 1;
            for (std::size_t j = k; j <= end; ++j) lower[j] = ' ';
            k = end;
        }
    }
    const std::string head = lower.substr(0, lower.find(';'));
    std::size_t time_at = head.find('h');
    if (time_at == std::string::npos) time_at = head.find('s');
    if (time_at == std::string::npos) time_at = head.find('a');
    std::size_t date_at = head.find('d');
    if (date_at == std::string::npos) date_at = head.find('y');
    if (time_at == std::string::npos && date_at == std::string::npos) {
        if (head.find('m') == std::string::npos) {
            f.result = -3;
            return f;
        }
        date_at = 0;
    }
    std::string date_pic, time_pic;
    bool date_first = true;
    if (date_at != std::string::npos && time_at != std::string::npos) {
        if (time_at < date_at) {
            date_first = false;
            std::size_t m = head.find('m', time_at);
            if (m != std::string::npos && m < date_at) {
                std::size_t run_end = m;
                while (run_end < head.size() && head[run_end] == 'm') ++run_end;
                std::size_t next = head.find('m', run_end);
                if (next != std::string::npos && next < date_at) date_at = next;
            }
            time_pic = std::string(picture.substr(0, date_at));
            date_pic = std::string(picture.substr(date_at));
        } else {
            date_pic = std::string(picture.substr(0, time_at));
            time_pic = std::string(picture.substr(time_at));
        }
    } else if (date_at != std::string::npos) {
        date_pic = std::string(picture);
    } else {
        time_pic = std::string(picture);
    }
    if (date_pic.size() > 39) date_pic.resize(39);
    if (time_pic.size() > 39) time_pic.resize(39);

    const std::string_view int_text = value.substr(0, value.find('.'));
    long long day = 0;
    if (int_text.size() <= 24)
        day = std::strtoll(std::string(int_text).c_str(), nullptr, 10);
    else
        day = (int_text[0] == '-') ? -1 : 0x7FFFFFFFFFFFll;
    double fraction = 0;
    if (auto p = value.find('.'); p != std::string_view::npos)
        fraction = std::strtod(std::string(value.substr(p, 10)).c_str(), nullptr);

    std::string date_out, time_out;
    bool date_ok = true;
    if (!date_pic.empty()) {
        if (day < 1) {
            if (date_pic.find(';') != std::string::npos) {
                f.written = true;
                f.text = format_number(value, picture);
                return f;
            }
        } else {
            date_pic = date_pic.substr(0, date_pic.find(';'));
        }
        if (day > 3000000 || day < -700000)
            date_ok = false;
        else
            date_ok = date_text(day, date_pic, date_out);
    }
    if (!time_pic.empty()) time_out = time_text(fraction, time_pic);
    f.written = true;
    if (!date_ok) {
        f.result = -1;
        f.text = date_first ? date_out : time_out + date_out;
        return f;
    }
    f.text = date_first ? date_out + time_out : time_out + date_out;
    return f;
}

// ---- texts --------------------------------------------------------------

std::string format_text(std::string_view value, std::string_view picture) {
    std::vector<Item> items = tokenize(picture, true);
    bool any = false, at = false;
    for (const Item& it : items) {
        if (it.kind != Item::Char) continue;
        if (it.c == ' ' || it.c == '\t' || it.c == '\r' || it.c == '\n') continue;
        if (it.c != '@' && it.c != 's' && it.c != ',' && it.c != '.') return std::string(value);
        any = true;
        at = at || it.c == '@';
    }
    if (!any) return std::string(value);
    std::string out;
    if (!at) {
        out = std::string(value);
        for (const Item& it : items) out += is_char(it, 's') ? std::string(" ") : it.raw;
        return out;
    }
    for (const Item& it : items) {
        if (is_char(it, '@'))
            out += value;
        else if (is_char(it, 's'))
            out += ' ';
        else
            out += it.kind == Item::Char ? it.raw : it.content;
    }
    return out;
}

std::string plain_decimal(std::string_view value) {
    if (value.find_first_of("eE") == std::string_view::npos) return std::string(value);
    char* end = nullptr;
    const std::string s(value);
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return s;
    return fixed(v, 9);
}

bool has_exponent(std::string_view value) {
    return std::any_of(value.begin(), value.end(), [](char c) { return c == 'e' || c == 'E'; });
}

}  // namespace

namespace {

// Whether format_value shows a value of the type as a number: every type
// but the text and date types.
inline bool shown_as_number(int type) {
    // The codes of the table that are of neither class, as bits.
    constexpr std::uint32_t kNumberCodes = [] {
        std::uint32_t codes = 0;
        for (std::size_t code = 0; code < std::size(kClassOfType); ++code)
            if (kClassOfType[code] != Class::Text && kClassOfType[code] != Class::Date)
                codes |= 1u << code;
        return codes;
    }();
    const auto code = static_cast<unsigned>(type);
    return code >= std::size(kClassOfType) || (kNumberCodes >> code & 1);
}

// format_plain_number with the picture read.
[[gnu::always_inline]] inline bool plain_figure(std::string_view value, const NumberPicture& read,
                                                char* out, std::size_t& size) {
    const NumberSection* section = read.one_plain ? read.sections.data() : nullptr;
    bool sign_shown = false;
    if (!section) {
        if (read.month) return false;
        const ChosenSection chosen = choose_section(read, value);
        if (!chosen.section.written || !chosen.section.plain) return false;
        section = &chosen.section;
        sign_shown = chosen.sign_shown;
    }
    PlainNumber plain;
    if (!read_plain_number(value, plain)) return false;
    if (!format_plain_exact(plain, *section, value[0] == '-' && !sign_shown, out, size))
        size = format_plain_rounded(value, plain, *section, sign_shown, out);
    return true;
}

}  // namespace

bool format_plain_number(std::string_view value, std::string_view picture, int type, char* out,
                         std::size_t& size) {
    // A plain number has no exponent, which the general way would read.
    if (value.empty() || picture.empty() || !shown_as_number(type)) return false;
    return plain_figure(value, number_picture(picture), out, size);
}

bool write_plain_figure(const char* value, const char* picture, int type, char* output) {
    if (!value[0] || !picture || !picture[0] || !shown_as_number(type)) return false;
    const std::string_view text(value);
    const NumberPicture& read = number_picture(picture);
    // Written in place unless the output is where the value is read from.
    const auto out = reinterpret_cast<std::uintptr_t>(output);
    const auto in = reinterpret_cast<std::uintptr_t>(value);
    const bool overlap = out < in + text.size() + 1 && in < out + kFormatBuffer;
    char number[kNumberRoom];
    char* const into = overlap ? number : output;
    static_assert(kMostPlainFigure < kFormatBuffer);
    std::size_t size = 0;
    if (!plain_figure(text, read, into, size)) return false;
    if (overlap) std::memcpy(output, number, size);
    output[size] = 0;
    return true;
}

Formatted format_value(std::string_view value_in, std::string_view picture, int type) {
    Formatted f;
    if (value_in.empty()) return f;
    const Class cls = class_of(type);
    std::string value(value_in);
    if (cls != Class::Text && has_exponent(value)) value = plain_decimal(value);
    f.written = true;
    if (picture.empty()) {
        f.text = value;
        if (cls == Class::Integer || cls == Class::Real) {
            if (!f.text.empty() && f.text.back() == '.') f.text.pop_back();
            if (auto p = f.text.find('.'); p != std::string::npos && f.text.size() > p + 3)
                f.text.resize(p + 3);
        }
        return f;
    }
    switch (cls) {
        case Class::Text:
            f.text = format_text(value, picture);
            return f;
        case Class::Date:
            return format_date(value, picture);
        default:
            f.text = format_number(value, picture);
            return f;
    }
}

}  // namespace tpl
