// The numeric built-ins: conversions between the number types with their
// range tests, rounding, the math library's functions, absolute value, sign
// and the random numbers.
#include <cerrno>
#include <cmath>
#include <cstdint>

#include "frame.h"
#include "math_error.h"
#include "tables.h"
#include "win/timers.h"

namespace vekrun::builtins {
namespace {

// The math library's error code: 0, 34 for a result out of range, any other
// value for a domain error.
int g_math_code = 0;

constexpr int kRange = ERANGE;

// When the math library left an error: clears it and raises 201 for a range
// error, 354 for any other.
void math_error_check(tagRUNCONTEXT& ctx) {
    const int code = g_math_code;
    if (code == 0) return;
    g_math_code = 0;
    raise_error(ctx, code == kRange ? 201 : 354);
}

void cdbl(tagRUNCONTEXT* c) {
    result_double(*c, arg_double(*c, 1));
}

void cint(tagRUNCONTEXT* c) {
    g_math_code = 0;
    const double r = std::nearbyint(arg_double(*c, 1));
    if (!(r >= -32768.0 && r <= 32767.0)) {
        g_math_code = kRange;
    } else {
        result_int(*c, static_cast<int>(r));
    }
    math_error_check(*c);
}

void clng(tagRUNCONTEXT* c) {
    g_math_code = 0;
    const double r = std::nearbyint(arg_double(*c, 1));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
        g_math_code = kRange;
    } else {
        result_long(*c, static_cast<std::int32_t>(r));
    }
    math_error_check(*c);
}

void csng(tagRUNCONTEXT* c) {
    g_math_code = 0;
    const double d = arg_double(*c, 1);
    const auto f = static_cast<float>(d);
    // The narrowing overflows when a finite double has no finite single.
    if (std::isinf(f) && std::isfinite(d)) g_math_code = kRange;
    result_single(*c, f);
    math_error_check(*c);
}

void int_part(tagRUNCONTEXT* c) {
    result_double(*c, std::floor(arg_double(*c, 1)));
}

void fix(tagRUNCONTEXT* c) {
    result_double(*c, std::trunc(arg_double(*c, 1)));
}

// The math library's functions: the result is stored, then a range or domain
// error is raised.
template <double (*F)(double)>
void math_function(tagRUNCONTEXT* c) {
    g_math_code = 0;
    const double x = arg_double(*c, 1);
    errno = 0;
    const double r = F(x);
    if (std::isnan(r) && !std::isnan(x))
        g_math_code = EDOM;
    else if (std::isinf(r) && std::isfinite(x))
        g_math_code = errno == EDOM ? EDOM : kRange;
    else if (errno != 0)
        g_math_code = errno;
    result_double(*c, r);
    math_error_check(*c);
}

double lib_atan(double x) {
    return std::atan(x);
}
double lib_cos(double x) {
    return std::cos(x);
}
double lib_tan(double x) {
    return std::tan(x);
}
double lib_sin(double x) {
    return std::sin(x);
}
double lib_exp(double x) {
    return std::exp(x);
}
double lib_log(double x) {
    // The logarithm of 0 is a range error (minus infinity).
    return std::log(x);
}

void sqr(tagRUNCONTEXT* c) {
    const double x = arg_double(*c, 1);
    const double r = std::sqrt(x);
    check_real_result(r, x, 0.0, false);
    result_double(*c, r);
    raise_math_error(*c);
}

void abs_long(tagRUNCONTEXT* c) {
    const std::int32_t v = arg_long(*c, 1);
    result_long(*c, v == INT32_MIN ? v : (v < 0 ? -v : v));
}

void abs_single(tagRUNCONTEXT* c) {
    result_single(*c, std::fabs(arg_single(*c, 1)));
}

void abs_double(tagRUNCONTEXT* c) {
    result_double(*c, std::fabs(arg_double(*c, 1)));
}

template <typename T>
int sign_of(T v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

void sgn_long(tagRUNCONTEXT* c) {
    result_int(*c, sign_of(arg_long(*c, 1)));
}

void sgn_single(tagRUNCONTEXT* c) {
    result_int(*c, sign_of(arg_single(*c, 1)));
}

void sgn_double(tagRUNCONTEXT* c) {
    result_int(*c, sign_of(arg_double(*c, 1)));
}

// The random state of the library, shared by every run.
std::uint32_t g_seed = 1;
float g_last_rnd = 0;
bool g_rnd_unused = true;

int next_random() {
    g_seed = g_seed * 214013u + 2531011u;
    return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

float new_rnd_value() {
    g_last_rnd = static_cast<float>(next_random()) / 65535.0f;
    g_rnd_unused = false;
    return g_last_rnd;
}

void randomize(tagRUNCONTEXT* c) {
    g_seed = arg_count(*c) >= 1 ? static_cast<std::uint32_t>(arg_long(*c, 0)) : win::GetTickCount();
}

void rnd(tagRUNCONTEXT* c) {
    const double x = arg_count(*c) >= 1 ? arg_double(*c, 1) : 1.0;
    if (x > 0 || std::isnan(x)) return result_single(*c, new_rnd_value());
    if (x == 0) return result_single(*c, g_rnd_unused ? new_rnd_value() : g_last_rnd);
    const std::uint32_t saved = g_seed;
    const double cut = std::trunc(x);
    g_seed = cut < -2147483648.0 ? 0x80000000u
                                 : static_cast<std::uint32_t>(static_cast<std::int64_t>(cut));
    result_single(*c, new_rnd_value());
    g_seed = saved;
}

void random(tagRUNCONTEXT* c) {
    const auto low = static_cast<std::uint32_t>(arg_long(*c, 1));
    const auto high = static_cast<std::uint32_t>(arg_long(*c, 2));
    if (high < low) raise_error(*c, 310);
    const std::uint64_t range = static_cast<std::uint64_t>(high) - low + 1;
    result_long(*c, static_cast<std::int32_t>(
                        low + static_cast<std::uint32_t>(static_cast<std::uint64_t>(next_random()) %
                                                         range)));
}

constexpr Entry kEntries[] = {
    {233, cdbl},
    {234, csng},
    {235, cint},
    {236, clng},
    {237, int_part},
    {238, fix},
    {242, math_function<lib_atan>},
    {243, math_function<lib_cos>},
    {244, math_function<lib_tan>},
    {245, math_function<lib_sin>},
    {246, sqr},
    {247, math_function<lib_exp>},
    {248, math_function<lib_log>},
    {232, abs_long},
    {230, abs_single},
    {231, abs_double},
    {241, sgn_long},
    {240, sgn_single},
    {239, sgn_double},
    {122, randomize},
    {249, rnd},
    {121, random},
};

}  // namespace

std::span<const Entry> numeric_builtins() {
    return kEntries;
}

void reset_random_state() {
    g_seed = 1;
    g_last_rnd = 0;
    g_rnd_unused = true;
}

}  // namespace vekrun::builtins
