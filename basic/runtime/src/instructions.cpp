// The handlers of the 121 operations of compiled code. Each reads its
// operands in place and answers the continue flag (false ends the run);
// operands were checked by the loader, run-time addresses are checked here.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "debugger.h"
#include "interpreter.h"
#include "math_error.h"
#include "string_values.h"

namespace vekrun {
namespace {

using basic::get_dword;
using basic::get_word;

inline WORD W(const BYTE* o, int i) {
    return get_word(o + 2 * i);
}
inline std::int16_t S(const BYTE* o, int i) {
    return static_cast<std::int16_t>(get_word(o + 2 * i));
}
inline std::int16_t I(const Run& r, WORD reg) {
    return static_cast<std::int16_t>(r.reg16(reg));
}
inline void setI(Run& r, WORD reg, int v) {
    r.set_reg16(reg, static_cast<WORD>(v));
}
inline WORD add(WORD base, std::int16_t off) {
    return static_cast<WORD>(base + off);
}
inline WORD truth(bool b) {
    return b ? 0xFFFF : 0;
}

// Stack frames: the word at REG_FP - 2 counts the GOSUBs open.
WORD gosub_count_at(const Run& r) {
    return static_cast<WORD>(r.fp() - 2);
}

// Lowers the stack top by n bytes with the guard-zone check.
WORD lower_stack(Run& r, unsigned n) {
    if (r.sp() < n + kStackGuard) raise_error(r.ctx, 11);
    return static_cast<WORD>(r.sp() - n);
}

// ---- control flow ----

bool op_break(Run& r, const BYTE*) {
    return debugger_break(r, r.ip);
}

bool op_ret(Run& r, const BYTE*) {
    const WORD target = r.pop();
    if (target == 0) return false;
    r.jump(target);
    return true;
}

bool op_jmp(Run& r, const BYTE* o) {
    r.jump(W(o, 0));
    return true;
}

bool op_callb(Run& r, const BYTE* o) {
    call_builtin(r, W(o, 0));
    return true;
}

bool op_call(Run& r, const BYTE* o) {
    r.push(r.next);
    r.jump(W(o, 0));
    return true;
}

bool op_jz(Run& r, const BYTE* o) {
    if (r.reg16(W(o, 0)) == 0) r.jump(W(o, 1));
    return true;
}

bool op_jnz(Run& r, const BYTE* o) {
    if (r.reg16(W(o, 0)) != 0) r.jump(W(o, 1));
    return true;
}

bool op_calldll(Run& r, const BYTE*) {
    // Declared library routines are not available to this run time yet.
    raise_error(r.ctx, 6);
}

bool op_end(Run&, const BYTE*) {
    return false;
}

bool op_stop(Run& r, const BYTE*) {
    report_stop(r);
    return false;
}

bool op_gosub(Run& r, const BYTE* o) {
    const WORD top = lower_stack(r, 2);
    const WORD count_at = gosub_count_at(r);
    r.set_stack_word(top, r.next);
    r.set_sp(top);
    r.set_stack_word(count_at, static_cast<WORD>(r.stack_word(count_at) + 1));
    r.jump(W(o, 0));
    return true;
}

bool op_retsub(Run& r, const BYTE*) {
    const WORD count_at = gosub_count_at(r);
    const WORD count = r.stack_word(count_at);
    if (count == 0) raise_error(r.ctx, 9);
    r.set_stack_word(count_at, static_cast<WORD>(count - 1));
    r.jump(r.pop());
    return true;
}

// ---- moves, loads, stores and the stack ----

bool op_ldi(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), W(o, 1));
    return true;
}
bool op_ldl(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.stack_word(add(r.fp(), S(o, 1))));
    return true;
}
bool op_stl(Run& r, const BYTE* o) {
    r.set_stack_word(add(r.fp(), S(o, 0)), r.reg16(W(o, 1)));
    return true;
}
bool op_stli(Run& r, const BYTE* o) {
    r.set_stack_word(add(r.fp(), S(o, 0)), W(o, 1));
    return true;
}
bool op_push(Run& r, const BYTE* o) {
    r.push(r.reg16(W(o, 0)));
    return true;
}
bool op_pushi(Run& r, const BYTE* o) {
    r.push(W(o, 0));
    return true;
}
bool op_pop(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.pop());
    return true;
}
bool op_addi(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), static_cast<WORD>(r.reg16(W(o, 0)) + W(o, 1)));
    return true;
}
bool op_mov(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.reg16(W(o, 1)));
    return true;
}
bool op_ldind(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.stack_word(r.reg16(W(o, 1))));
    return true;
}
bool op_stind(Run& r, const BYTE* o) {
    r.set_stack_word(r.reg16(W(o, 0)), r.reg16(W(o, 1)));
    return true;
}
bool op_leal(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), add(r.fp(), S(o, 1)));
    return true;
}
bool op_alloc(Run& r, const BYTE* o) {
    const WORD n = W(o, 0);
    const WORD top = lower_stack(r, n);
    std::memset(r.stack_at(top, n), 0, n);
    r.set_sp(top);
    return true;
}
bool op_leag(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), add(r.gp(), S(o, 1)));
    return true;
}
bool op_stg(Run& r, const BYTE* o) {
    r.set_stack_word(add(r.gp(), S(o, 0)), r.reg16(W(o, 1)));
    return true;
}
bool op_ldg(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.stack_word(add(r.gp(), S(o, 1))));
    return true;
}
bool op_save(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    const WORD top = lower_stack(r, 2);
    r.set_stack_word(top, r.reg16(reg));
    r.set_sp(top);
    r.set_reg16(reg, top);
    return true;
}
bool op_restore(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_sp(r.reg16(reg));
    r.set_reg16(reg, r.pop());
    return true;
}
bool op_subi(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), static_cast<WORD>(r.reg16(W(o, 0)) - W(o, 1)));
    return true;
}
bool op_stgi(Run& r, const BYTE* o) {
    r.set_stack_word(add(r.gp(), S(o, 0)), W(o, 1));
    return true;
}

void store32(Run& r, WORD at, DWORD v) {
    basic::put_dword(r.stack_at(at, 4), v);
}
DWORD load32(Run& r, WORD at) {
    return get_dword(r.stack_at(at, 4));
}

bool op_ldi32(Run& r, const BYTE* o) {
    std::memcpy(r.reg(W(o, 0)), o + 2, 4);
    return true;
}
bool op_ldl32(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(load32(r, add(r.fp(), S(o, 1)))));
    return true;
}
bool op_stl32(Run& r, const BYTE* o) {
    store32(r, add(r.fp(), S(o, 0)), static_cast<DWORD>(r.reg32(W(o, 1))));
    return true;
}
bool op_stli32(Run& r, const BYTE* o) {
    store32(r, add(r.fp(), S(o, 0)), get_dword(o + 2));
    return true;
}
bool op_ldind32(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(load32(r, r.reg16(W(o, 1)))));
    return true;
}
bool op_stind32(Run& r, const BYTE* o) {
    store32(r, r.reg16(W(o, 0)), static_cast<DWORD>(r.reg32(W(o, 1))));
    return true;
}
bool op_stg32(Run& r, const BYTE* o) {
    store32(r, add(r.gp(), S(o, 0)), static_cast<DWORD>(r.reg32(W(o, 1))));
    return true;
}
bool op_stgi32(Run& r, const BYTE* o) {
    store32(r, add(r.gp(), S(o, 0)), get_dword(o + 2));
    return true;
}
bool op_ldg32(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(load32(r, add(r.gp(), S(o, 1)))));
    return true;
}
bool op_ldi64(Run& r, const BYTE* o) {
    std::memcpy(r.reg(W(o, 0)), o + 2, 8);
    return true;
}
bool op_ldind64(Run& r, const BYTE* o) {
    std::memcpy(r.reg(W(o, 0)), r.stack_at(add(r.reg16(W(o, 1)), S(o, 2)), 8), 8);
    return true;
}
bool op_stind64(Run& r, const BYTE* o) {
    std::memcpy(r.stack_at(add(r.reg16(W(o, 0)), S(o, 1)), 8), r.reg(W(o, 2)), 8);
    return true;
}
bool op_stindi64(Run& r, const BYTE* o) {
    std::memcpy(r.stack_at(add(r.reg16(W(o, 0)), S(o, 1)), 8), o + 4, 8);
    return true;
}

// ---- integers ----

void store_int_checked(Run& r, WORD reg, long v) {
    if (v < -32768 || v > 32767) raise_error(r.ctx, 201);
    setI(r, reg, static_cast<int>(v));
}

bool op_not(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), static_cast<WORD>(~r.reg16(W(o, 0))));
    return true;
}
bool op_imul(Run& r, const BYTE* o) {
    store_int_checked(r, W(o, 0), static_cast<long>(I(r, W(o, 0))) * I(r, W(o, 1)));
    return true;
}
bool op_idiv(Run& r, const BYTE* o) {
    const int a = I(r, W(o, 0));
    const int b = I(r, W(o, 1));
    if (b == 0) raise_error(r.ctx, 200);
    store_int_checked(r, W(o, 0), a / b);
    return true;
}
bool op_iadd(Run& r, const BYTE* o) {
    store_int_checked(r, W(o, 0), static_cast<long>(I(r, W(o, 0))) + I(r, W(o, 1)));
    return true;
}
bool op_isub(Run& r, const BYTE* o) {
    store_int_checked(r, W(o, 0), static_cast<long>(I(r, W(o, 0))) - I(r, W(o, 1)));
    return true;
}
bool op_ieq(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(I(r, W(o, 0)) == I(r, W(o, 1))));
    return true;
}
bool op_igt(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(I(r, W(o, 0)) > I(r, W(o, 1))));
    return true;
}
bool op_ige(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(I(r, W(o, 0)) >= I(r, W(o, 1))));
    return true;
}
bool op_ixor(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.reg16(W(o, 0)) ^ r.reg16(W(o, 1)));
    return true;
}
bool op_iand(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.reg16(W(o, 0)) & r.reg16(W(o, 1)));
    return true;
}
bool op_ior(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.reg16(W(o, 0)) | r.reg16(W(o, 1)));
    return true;
}
bool op_imod(Run& r, const BYTE* o) {
    const int a = I(r, W(o, 0));
    const int b = I(r, W(o, 1));
    if (b == 0) raise_error(r.ctx, 200);
    setI(r, W(o, 0), a % b);
    return true;
}

// a ^ e for integers and longs: repeated multiplication with the overflow
// rule of the multiply; negative exponents only for bases 0, 1 and -1.
template <typename Mul>
long long integer_power(Run& r, long long base, long long exponent, Mul multiply) {
    if (exponent == 0) return 1;
    if (exponent < 0) {
        if (base == 0) return 0;
        if (base == 1) return 1;
        if (base == -1) return (exponent & 1) ? -1 : 1;
        raise_error(r.ctx, 201);
    }
    if (base == 0 || base == 1) return base;
    if (base == -1) return (exponent & 1) ? -1 : 1;
    long long result = 1;
    for (long long i = 0; i < exponent; ++i) result = multiply(result, base);
    return result;
}

bool op_ipow(Run& r, const BYTE* o) {
    const long long v =
        integer_power(r, I(r, W(o, 0)), I(r, W(o, 1)), [&r](long long a, long long b) {
            const long long p = a * b;
            if (p < -32768 || p > 32767) raise_error(r.ctx, 201);
            return p;
        });
    setI(r, W(o, 0), static_cast<int>(v));
    return true;
}

// ---- longs ----

inline std::int32_t L(const Run& r, WORD reg) {
    return r.reg32(reg);
}

void store_long_checked(Run& r, WORD reg, long long v) {
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        raise_error(r.ctx, 201);
    r.set_reg32(reg, static_cast<std::int32_t>(v));
}

long long long_multiply(Run& r, long long a, long long b) {
    const long long p = a * b;
    // The magnitude must stay below 2^31, so -2147483648 overflows too.
    if (p <= -2147483648LL || p > 2147483647LL) raise_error(r.ctx, 201);
    return p;
}

bool op_lxor(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), L(r, W(o, 0)) ^ L(r, W(o, 1)));
    return true;
}
bool op_lmul(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(long_multiply(r, L(r, W(o, 0)), L(r, W(o, 1)))));
    return true;
}
bool op_ldiv(Run& r, const BYTE* o) {
    const long long a = L(r, W(o, 0));
    const long long b = L(r, W(o, 1));
    if (b == 0) raise_error(r.ctx, 200);
    store_long_checked(r, W(o, 0), a / b);
    return true;
}
bool op_ladd(Run& r, const BYTE* o) {
    store_long_checked(r, W(o, 0), static_cast<long long>(L(r, W(o, 0))) + L(r, W(o, 1)));
    return true;
}
bool op_lsub(Run& r, const BYTE* o) {
    store_long_checked(r, W(o, 0), static_cast<long long>(L(r, W(o, 0))) - L(r, W(o, 1)));
    return true;
}
bool op_leq(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(L(r, W(o, 0)) == L(r, W(o, 1))));
    return true;
}
bool op_lgt(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(L(r, W(o, 0)) > L(r, W(o, 1))));
    return true;
}
bool op_lge(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(L(r, W(o, 0)) >= L(r, W(o, 1))));
    return true;
}
bool op_cvtil(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), I(r, W(o, 0)));
    return true;
}
bool op_cvtli(Run& r, const BYTE* o) {
    const std::int32_t v = L(r, W(o, 0));
    if (v < -32768 || v > 32767) raise_error(r.ctx, 201);
    setI(r, W(o, 0), v);
    return true;
}
bool op_lmod(Run& r, const BYTE* o) {
    const long long a = L(r, W(o, 0));
    const long long b = L(r, W(o, 1));
    if (b == 0) raise_error(r.ctx, 200);
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(a % b));
    return true;
}
bool op_lpow(Run& r, const BYTE* o) {
    const long long v =
        integer_power(r, L(r, W(o, 0)), L(r, W(o, 1)),
                      [&r](long long a, long long b) { return long_multiply(r, a, b); });
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(v));
    return true;
}
bool op_land(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), L(r, W(o, 0)) & L(r, W(o, 1)));
    return true;
}
bool op_lor(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), L(r, W(o, 0)) | L(r, W(o, 1)));
    return true;
}
bool op_lnot(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), ~L(r, W(o, 0)));
    return true;
}

// ---- reals ----

// Rounds to the nearest long, halves to even; 201 when it does not fit.
std::int32_t round_to_long(Run& r, double v) {
    const double rounded = std::nearbyint(v);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) raise_error(r.ctx, 201);
    return static_cast<std::int32_t>(rounded);
}

// A double narrowed to a single; an overflow is recorded as the unit would.
float narrow(double v) {
    const auto f = static_cast<float>(v);
    if (std::isinf(f) && std::isfinite(v)) record_math_error(kFpeOverflow);
    return f;
}

bool op_cvtis(Run& r, const BYTE* o) {
    r.set_regf(W(o, 0), static_cast<float>(I(r, W(o, 0))));
    raise_math_error(r.ctx);
    return true;
}
bool op_cvtld(Run& r, const BYTE* o) {
    r.set_regd(W(o, 0), static_cast<double>(L(r, W(o, 0))));
    raise_math_error(r.ctx);
    return true;
}
bool op_cvtls(Run& r, const BYTE* o) {
    r.set_regf(W(o, 0), static_cast<float>(L(r, W(o, 0))));
    return true;
}
bool op_cvtsl(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), round_to_long(r, r.regf(W(o, 0))));
    raise_math_error(r.ctx);
    return true;
}
bool op_cvtsd(Run& r, const BYTE* o) {
    r.set_regd(W(o, 0), r.regf(W(o, 0)));
    raise_math_error(r.ctx);
    return true;
}
bool op_cvtdl(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), round_to_long(r, r.regd(W(o, 0))));
    raise_math_error(r.ctx);
    return true;
}
bool op_cvtds(Run& r, const BYTE* o) {
    r.set_regf(W(o, 0), narrow(r.regd(W(o, 0))));
    raise_math_error(r.ctx);
    return true;
}

enum class Arith { kAdd, kSub, kMul, kDiv };

template <typename T>
T arith(Arith kind, T a, T b) {
    switch (kind) {
        case Arith::kAdd:
            return a + b;
        case Arith::kSub:
            return a - b;
        case Arith::kMul:
            return a * b;
        default:
            return a / b;
    }
}

template <Arith kind>
bool op_single(Run& r, const BYTE* o) {
    const float a = r.regf(W(o, 0));
    const float b = r.regf(W(o, 1));
    const float v = arith(kind, a, b);
    check_real_result(v, a, b, kind == Arith::kDiv);
    r.set_regf(W(o, 0), v);
    raise_math_error(r.ctx);
    return true;
}

template <Arith kind>
bool op_double(Run& r, const BYTE* o) {
    const double a = r.regd(W(o, 0));
    const double b = r.regd(W(o, 1));
    const double v = arith(kind, a, b);
    check_real_result(v, a, b, kind == Arith::kDiv);
    r.set_regd(W(o, 0), v);
    raise_math_error(r.ctx);
    return true;
}

bool op_fpow(Run& r, const BYTE* o) {
    const double a = r.regf(W(o, 0));
    const double b = r.regf(W(o, 1));
    const double v = std::pow(a, b);
    r.set_regf(W(o, 0), narrow(v));
    if (std::isnan(v) && !std::isnan(a) && !std::isnan(b)) raise_error(r.ctx, 354);
    if (std::isinf(v) && std::isfinite(a) && std::isfinite(b)) {
        clear_math_error();
        raise_error(r.ctx, 201);
    }
    return true;
}

bool op_dpow(Run& r, const BYTE* o) {
    const double a = r.regd(W(o, 0));
    const double b = r.regd(W(o, 1));
    const double v = std::pow(a, b);
    r.set_regd(W(o, 0), v);
    if (std::isnan(v) && !std::isnan(a) && !std::isnan(b)) raise_error(r.ctx, 354);
    if (std::isinf(v) && std::isfinite(a) && std::isfinite(b)) raise_error(r.ctx, 201);
    return true;
}

bool op_feq(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(r.regf(W(o, 0)) == r.regf(W(o, 1))));
    return true;
}
bool op_fgt(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(r.regf(W(o, 0)) > r.regf(W(o, 1))));
    return true;
}
bool op_fge(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(r.regf(W(o, 0)) >= r.regf(W(o, 1))));
    return true;
}
bool op_deq(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(r.regd(W(o, 0)) == r.regd(W(o, 1))));
    return true;
}
bool op_dgt(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(r.regd(W(o, 0)) > r.regd(W(o, 1))));
    return true;
}
bool op_dge(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), truth(r.regd(W(o, 0)) >= r.regd(W(o, 1))));
    return true;
}

// \ on reals: both operands rounded to integers, the quotient truncated.
template <typename T>
T real_integer_divide(T a, T b) {
    const T ra = std::nearbyint(a);
    const T rb = std::nearbyint(b);
    const T q = ra / rb;
    check_real_result(q, ra, rb, true);
    return std::trunc(q);
}

bool op_fidiv(Run& r, const BYTE* o) {
    r.set_regf(W(o, 0), real_integer_divide(r.regf(W(o, 0)), r.regf(W(o, 1))));
    raise_math_error(r.ctx);
    return true;
}
bool op_didiv(Run& r, const BYTE* o) {
    r.set_regd(W(o, 0), real_integer_divide(r.regd(W(o, 0)), r.regd(W(o, 1))));
    raise_math_error(r.ctx);
    return true;
}

// ---- strings ----

bool op_scat(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), concat_strings(r.ctx, r.reg16(W(o, 1)), r.reg16(W(o, 2))));
    return true;
}
template <int kind>
bool op_scompare(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), static_cast<WORD>(compare_string_values(r.ctx, kind, r.reg16(W(o, 1)),
                                                                 r.reg16(W(o, 2)))));
    return true;
}
bool op_sfree(Run& r, const BYTE* o) {
    free_string_value(r.ctx, r.reg16(W(o, 0)));
    return true;
}
bool op_sfreel(Run& r, const BYTE* o) {
    free_string_value(r.ctx, r.stack_word(add(r.fp(), S(o, 0))));
    return true;
}
bool op_sfreeg(Run& r, const BYTE* o) {
    free_string_value(r.ctx, r.stack_word(add(r.gp(), S(o, 0))));
    return true;
}
bool op_sdup(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), duplicate_string(r.ctx, r.reg16(W(o, 0))));
    return true;
}

// ---- arrays, blocks and the data block ----

// The bytes [offset, offset + n) of the block whose handle is given.
BYTE* block_bytes(Run& r, WORD handle, DWORD offset, DWORD n) {
    const DWORD size = r.heap->block_size(handle);
    if (size == 0 || offset + n > size) raise_fatal(r.ctx);
    return r.heap->at(static_cast<WORD>(handle + offset));
}

bool op_newarray(Run& r, const BYTE* o) {
    const WORD size = W(o, 0);
    const WORD dims = W(o, 1);
    const BYTE* pairs = r.stack_at(r.sp(), 4 * dims);
    long bytes = static_cast<std::int16_t>(size);
    for (WORD k = 0; k < dims; ++k) {
        const auto upper = static_cast<std::int16_t>(get_word(pairs + 4 * k));
        const auto lower = static_cast<std::int16_t>(get_word(pairs + 4 * k + 2));
        const long count = static_cast<long>(upper) - lower + 1;
        bytes *= count;
        if (count < 0 || bytes < 0 || bytes > 32767) raise_error(r.ctx, 5);
    }
    if (dims == 0) bytes = 0;
    const DWORD header = 4 + 4 * static_cast<DWORD>(dims);
    const WORD h = header + bytes <= 0xFFFF ? r.heap->alloc(header + static_cast<DWORD>(bytes)) : 0;
    if (h == 0) raise_error(r.ctx, 5);
    BYTE* block = r.heap->at(h);
    basic::put_word(block, dims);
    basic::put_word(block + 2, size);
    std::memcpy(block + 4, pairs, 4 * dims);
    if (r.ip < r.string_array_sites.size() && r.string_array_sites[r.ip])
        r.heap->set_owns_strings(h);
    r.set_reg16(basic::REG_T0, h);
    return true;
}

bool op_aload(Run& r, const BYTE* o) {
    const WORD d = W(o, 0);
    const WORD n = W(o, 2);
    const BYTE* element = block_bytes(r, r.reg16(d), r.reg16(W(o, 1)), n);
    std::memcpy(r.reg(d), element, n);
    return true;
}

bool op_astore(Run& r, const BYTE* o) {
    const WORD handle = r.reg16(W(o, 0));
    const WORD offset = r.reg16(W(o, 1));
    const WORD n = W(o, 3);
    const WORD width = n & 0x7FFF;
    BYTE* element = block_bytes(r, handle, offset, width);
    if (n & 0x8000) {
        if (width < 2) raise_fatal(r.ctx);
        free_string_value(r.ctx, get_word(element));
        // Only string elements are stored this way: the array owns them.
        r.heap->set_owns_strings(handle);
    }
    std::memcpy(element, r.reg(W(o, 2)), width);
    return true;
}

bool op_newdlg(Run& r, const BYTE* o) {
    const WORD doff = W(o, 1);
    // The data-block copy can be written by OP_STD: read the size again here.
    if (static_cast<DWORD>(doff) + 2 > r.ctx.wConstLimit) raise_fatal(r.ctx);
    const WORD size = get_word(r.heap->at(doff));
    if (size < 2 || static_cast<DWORD>(doff) + size > r.ctx.wConstLimit) raise_fatal(r.ctx);
    const WORD h = r.heap->alloc(size);
    if (h == 0) raise_error(r.ctx, 301, 1);
    std::memcpy(r.heap->at(h), r.heap->at(doff), size);
    r.set_stack_word(add(r.fp(), S(o, 0)), h);
    return true;
}

bool op_std(Run& r, const BYTE* o) {
    basic::put_word(r.heap->at(W(o, 0)), r.reg16(W(o, 1)));
    return true;
}
bool op_ldd(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), get_word(r.heap->at(W(o, 1))));
    return true;
}
bool op_ldblk(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg16(reg, get_word(block_bytes(r, r.reg16(reg), W(o, 1), 2)));
    return true;
}
bool op_stblk(Run& r, const BYTE* o) {
    basic::put_word(block_bytes(r, r.reg16(W(o, 0)), W(o, 1), 2), r.reg16(W(o, 2)));
    return true;
}

// A subscript error of the AINDEX at r.ip. When the next instruction is the
// string store that was to take over the value register's string (a string
// element assignment), that string is freed first: the store will not run,
// and nothing else owns it.
[[noreturn]] void subscript_error(Run& r, const BYTE* o, WORD value) {
    const WORD at = r.next;
    if (at < r.starts.size() && r.starts[at] &&
        get_word(r.code.data() + at) == basic::op_word(basic::OP_ASTORE)) {
        const BYTE* store = r.code.data() + at + 2;
        if ((W(store, 3) & 0x8000) && W(store, 0) == W(o, 1) && W(store, 1) == W(o, 0)) {
            free_string_value(r.ctx, r.reg16(W(store, 2)));
            r.set_reg16(W(store, 2), 0);
        }
    }
    raise_error(r.ctx, value);
}

bool op_aindex(Run& r, const BYTE* o) {
    const WORD handle = r.reg16(W(o, 1));
    const WORD n = W(o, 2);
    const WORD dims = handle == 0 ? 0 : get_word(block_bytes(r, handle, 0, 2));
    if (dims != n) subscript_error(r, o, 3);
    const DWORD header = 4 + 4 * static_cast<DWORD>(n);
    const BYTE* block = block_bytes(r, handle, 0, header);
    const BYTE* subscripts = r.stack_at(r.sp(), 2 * n);
    long offset = 0;
    long multiplier = static_cast<std::int16_t>(get_word(block + 2));
    for (WORD k = 0; k < n; ++k) {
        const long sub = static_cast<std::int16_t>(get_word(subscripts + 2 * k));
        const long upper = static_cast<std::int16_t>(get_word(block + 4 + 4 * k));
        const long lower = static_cast<std::int16_t>(get_word(block + 4 + 4 * k + 2));
        if (sub < lower || sub > upper) subscript_error(r, o, 2);
        offset += (sub - lower) * multiplier;
        if (offset > 32767) subscript_error(r, o, 2);
        if (k + 1 < n) {
            multiplier *= upper - lower + 1;
            if (multiplier > 32767) subscript_error(r, o, 2);
        }
    }
    r.set_reg16(W(o, 0), static_cast<WORD>(header + offset));
    r.set_sp(static_cast<WORD>(r.sp() + 2 * n));
    return true;
}

// ---- error handling ----

constexpr std::size_t kMaxLevels = 32766;  // a 64 KB level block

bool op_onerror(Run& r, const BYTE* o) {
    r.levels.back() = W(o, 0);
    r.ctx.wErrCode = 0;
    return true;
}
bool op_enter(Run& r, const BYTE*) {
    if (r.levels.size() >= kMaxLevels) raise_error(r.ctx, 301, 1);
    r.levels.push_back(0);
    return true;
}
bool op_leave(Run& r, const BYTE*) {
    if (r.levels.size() > 1) r.levels.pop_back();
    return true;
}
bool op_resume(Run& r, const BYTE* o) {
    const WORD level = r.levels.back();
    if ((level & 1) == 0) raise_error(r.ctx, 4, 1);
    r.levels.back() = static_cast<WORD>(level - 1);
    const WORD k = W(o, 0);
    WORD target = k;
    if (k < 2) {
        WORD last = 0;
        WORD above = 0;
        for (WORD start : r.lines) {
            if (start == 0) continue;
            if (start > r.ctx.wFailIP) {
                above = start;
                break;
            }
            last = start;
        }
        // The walk must reach an entry above the failing instruction; RESUME
        // also needs the start of the failing line.
        if (above == 0 || (k == 0 && last == 0)) raise_error(r.ctx, 4, 1);
        target = k == 1 ? above : last;
    }
    r.ctx.wErrValue = 0;
    r.ctx.wErrCode = 0;
    r.jump(target);
    return true;
}

constexpr std::array<Handler, basic::kOpCount> kHandlers = {
    op_break,
    op_ret,
    op_jmp,
    op_ldi,
    op_ldl,
    op_stl,
    op_stli,
    op_scat,
    op_callb,
    op_call,
    op_push,
    op_pushi,
    op_pop,
    op_not,
    op_imul,
    op_idiv,
    op_iadd,
    op_isub,
    op_scompare<0>,
    op_ieq,
    op_jz,
    op_addi,
    op_mov,
    op_ldind,
    op_stind,
    op_sfree,
    op_sfreel,
    op_leal,
    op_alloc,
    op_leag,
    op_stg,
    op_sdup,
    op_sfreeg,
    op_ldg,
    op_save,
    op_restore,
    op_subi,
    op_igt,
    op_ige,
    op_scompare<1>,
    op_scompare<2>,
    op_stgi,
    op_newarray,
    op_aload,
    op_astore,
    op_newdlg,
    op_std,
    op_ldd,
    op_ldblk,
    op_onerror,
    op_enter,
    op_leave,
    op_resume,
    op_ixor,
    op_lxor,
    op_stblk,
    op_ldi32,
    op_ldl32,
    op_stl32,
    op_stli32,
    op_lmul,
    op_ldiv,
    op_ladd,
    op_lsub,
    op_leq,
    op_lgt,
    op_lge,
    op_ldind32,
    op_stind32,
    op_stg32,
    op_stgi32,
    op_ldg32,
    op_cvtil,
    op_cvtli,
    op_calldll,
    op_calldll,
    op_end,
    op_stop,
    op_imod,
    op_ipow,
    op_lmod,
    op_lpow,
    op_jnz,
    op_gosub,
    op_retsub,
    op_iand,
    op_ior,
    op_land,
    op_lor,
    op_lnot,
    op_end,
    op_aindex,
    op_ldi64,
    op_ldind64,
    op_stind64,
    op_stindi64,
    op_cvtis,
    op_cvtld,
    op_cvtls,
    op_cvtsl,
    op_cvtsd,
    op_cvtdl,
    op_cvtds,
    op_single<Arith::kAdd>,
    op_single<Arith::kSub>,
    op_single<Arith::kMul>,
    op_single<Arith::kDiv>,
    op_fpow,
    op_feq,
    op_fgt,
    op_fge,
    op_double<Arith::kAdd>,
    op_double<Arith::kSub>,
    op_double<Arith::kMul>,
    op_double<Arith::kDiv>,
    op_dpow,
    op_deq,
    op_dgt,
    op_dge,
    op_fidiv,
    op_didiv,
};

}  // namespace

Handler handler_of(int op) {
    return kHandlers[static_cast<std::size_t>(op)];
}

}  // namespace vekrun
