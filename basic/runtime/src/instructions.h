// The operations of compiled code, one small function each. The interpreter's
// instruction cycle inlines them into its dispatch. Each reads its operands in
// place; operands were checked by the loader, run-time addresses are checked
// here. Plain operations answer nothing; a transfer of control answers where
// execution goes next (a target that is no instruction start is fatal); the
// few that can end the run answer the continue flag.
#pragma once

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>

#include "interpreter.h"
#include "math_error.h"
#include "string_values.h"

namespace vekrun::ops {

using basic::get_dword;
using basic::get_word;

// Operand i (a word) of an instruction.
inline WORD W(const BYTE* o, int i) {
    // The pointer o stands just past the two-byte operation word, so W(o, 0) reads bytes 0 and 1
    // and W(o, 1) reads bytes 2 and 3.
    return get_word(o + 2 * i);
}
// The same operand read as signed, for offsets from the frame, the globals or a base register:
// 0xFFFE is -2.
inline std::int16_t S(const BYTE* o, int i) {
    return static_cast<std::int16_t>(get_word(o + 2 * i));
}
// Registers hold raw words; this reading gives them a sign, so 0xFFFF is -1.
inline std::int16_t I(const Run& r, WORD reg) {
    return static_cast<std::int16_t>(r.reg16(reg));
}
// Keeps only the low 16 bits of v, so a caller must have made sure that the value fits, as
// store_int_checked does.
inline void setI(Run& r, WORD reg, int v) {
    r.set_reg16(reg, static_cast<WORD>(v));
}
inline std::int32_t L(const Run& r, WORD reg) {
    return r.reg32(reg);
}
// Address arithmetic wraps at 64 KB, which is how a negative offset works: 0x0100 with -2 gives
// 0x00FE.
inline WORD add(WORD base, std::int16_t off) {
    return static_cast<WORD>(base + off);
}
// True is -1, all bits set, so the bitwise NOT, AND, OR and XOR below also serve as logical
// operators on these results.
inline WORD truth(bool b) {
    return b ? 0xFFFF : 0;
}
inline float F(const Run& r, WORD reg) {
    return r.regf(reg);
}
inline double D(const Run& r, WORD reg) {
    return r.regd(reg);
}

// a = truth(a compared with b), the values read by kValue (I, L, F or D).
template <auto kValue, typename Compare>
void op_compare(Run& r, const BYTE* o) {
    // Register a is the left operand and the destination. Both values are read before the write,
    // and the answer is a 16-bit word even when longs or reals were compared.
    const WORD a = W(o, 0);
    r.set_reg16(a, truth(Compare{}(kValue(r, a), kValue(r, W(o, 1)))));
}
// a = a op b, bit by bit, on integers or longs.
template <typename Op>
void op_bits16(Run& r, const BYTE* o) {
    const WORD a = W(o, 0);
    r.set_reg16(a, static_cast<WORD>(Op{}(r.reg16(a), r.reg16(W(o, 1)))));
}
template <typename Op>
void op_bits32(Run& r, const BYTE* o) {
    const WORD a = W(o, 0);
    r.set_reg32(a, Op{}(r.reg32(a), r.reg32(W(o, 1))));
}

// Lowers the stack top by n bytes with the guard-zone check.
inline WORD lower_stack(Run& r, unsigned n) {
    // The test adds the guard to n instead of subtracting from the stack pointer, which would wrap
    // round on a small stack. The new top is only returned: the caller fills the space and then
    // moves the stack pointer itself.
    if (r.sp() < n + kStackGuard) raise_error(r.ctx, 11);
    return static_cast<WORD>(r.sp() - n);
}

// Stack frames: the word at REG_FP - 2 counts the GOSUBs open.
inline WORD gosub_count_at(const Run& r) {
    return static_cast<WORD>(r.fp() - 2);
}

// ---- control flow ----

inline WORD op_jmp(Run& r, const BYTE* o) {
    return r.target(W(o, 0));
}
// The address of the following instruction goes on the stack, where op_ret finds it.
inline WORD op_call(Run& r, const BYTE* o, WORD next) {
    r.push(next);
    return r.target(W(o, 0));
}
// The return address, 0 for the return that ends the run.
inline WORD op_ret(Run& r) {
    // The 0 is the word execute pushes before the entry procedure starts. It bypasses r.target
    // because it marks the end of the run, not a place to continue.
    const WORD target = r.pop();
    return target == 0 ? 0 : r.target(target);
}
inline void op_callb(Run& r, const BYTE* o) {
    call_builtin(r, W(o, 0));
}
inline WORD op_gosub(Run& r, const BYTE* o, WORD next) {
    // Room is checked before anything is written, so error 11 leaves both the stack and the GOSUB
    // count as they were.
    const WORD top = lower_stack(r, 2);
    const WORD count_at = gosub_count_at(r);
    r.set_stack_word(top, next);
    r.set_sp(top);
    r.set_stack_word(count_at, static_cast<WORD>(r.stack_word(count_at) + 1));
    return r.target(W(o, 0));
}
inline WORD op_retsub(Run& r) {
    const WORD count_at = gosub_count_at(r);
    const WORD count = r.stack_word(count_at);
    // With no GOSUB open in this frame, the word on top of the stack is not a return address.
    // Error 9 is raised before it could be popped and jumped to.
    if (count == 0) raise_error(r.ctx, 9);
    r.set_stack_word(count_at, static_cast<WORD>(count - 1));
    return r.target(r.pop());
}
// Reports the stop and answers false, the continue flag that ends the instruction cycle.
bool op_stop(Run& r);

// ---- moves, loads, stores and the stack ----

inline void op_ldi(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), W(o, 1));
}
// Locals are reached by a signed offset from the frame pointer. The LDG and STG forms below do the
// same from the global pointer.
inline void op_ldl(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.stack_word(add(r.fp(), S(o, 1))));
}
inline void op_stl(Run& r, const BYTE* o) {
    r.set_stack_word(add(r.fp(), S(o, 0)), r.reg16(W(o, 1)));
}
inline void op_stli(Run& r, const BYTE* o) {
    r.set_stack_word(add(r.fp(), S(o, 0)), W(o, 1));
}
inline void op_push(Run& r, const BYTE* o) {
    r.push(r.reg16(W(o, 0)));
}
inline void op_pushi(Run& r, const BYTE* o) {
    r.push(W(o, 0));
}
inline void op_pop(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg16(reg, r.pop());
}
// ADDI and SUBI wrap silently, unlike op_iadd and op_isub: 0xFFFF plus 1 is 0 and no error 201 is
// raised.
inline void op_addi(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg16(reg, static_cast<WORD>(r.reg16(reg) + W(o, 1)));
}
inline void op_subi(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg16(reg, static_cast<WORD>(r.reg16(reg) - W(o, 1)));
}
inline void op_mov(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.reg16(W(o, 1)));
}
// The register holds a stack address, such as one made by LEAL or LEAG, and the word found there
// is loaded.
inline void op_ldind(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.stack_word(r.reg16(W(o, 1))));
}
inline void op_stind(Run& r, const BYTE* o) {
    r.set_stack_word(r.reg16(W(o, 0)), r.reg16(W(o, 1)));
}
inline void op_leal(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), add(r.fp(), S(o, 1)));
}
inline void op_leag(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), add(r.gp(), S(o, 1)));
}
// The new space is cleared so that numbers start at 0 and string slots at handle 0, the handle
// push_run_args also uses for an empty text.
inline void op_alloc(Run& r, const BYTE* o) {
    const WORD n = W(o, 0);
    const WORD top = lower_stack(r, n);
    std::memset(r.stack_at(top, n), 0, n);
    r.set_sp(top);
}
inline void op_stg(Run& r, const BYTE* o) {
    r.set_stack_word(add(r.gp(), S(o, 0)), r.reg16(W(o, 1)));
}
inline void op_stgi(Run& r, const BYTE* o) {
    r.set_stack_word(add(r.gp(), S(o, 0)), W(o, 1));
}
inline void op_ldg(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), r.stack_word(add(r.gp(), S(o, 1))));
}
// Saves a register and leaves in it the address of its saved copy. With the stack pointer at 1000
// and 7 in the register, 7 is written at 998, and both the stack pointer and the register become
// 998.
inline void op_save(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    const WORD top = lower_stack(r, 2);
    r.set_stack_word(top, r.reg16(reg));
    r.set_sp(top);
    r.set_reg16(reg, top);
}
// Undoes op_save: going back to the address in the register drops whatever was pushed since, and
// the pop brings back the old value. In the example above, the register is 7 again and the stack
// pointer 1000. The register must still hold the address from SAVE.
inline void op_restore(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_sp(r.reg16(reg));
    r.set_reg16(reg, r.pop());
}

// Asks stack_at for all four bytes, so the request covers the whole value and not just its first
// word.
inline void store32(Run& r, WORD at, DWORD v) {
    basic::put_dword(r.stack_at(at, 4), v);
}
inline DWORD load32(Run& r, WORD at) {
    return get_dword(r.stack_at(at, 4));
}

// The value follows the register operand, in bytes 2 to 5. It is copied as bits, so one
// instruction serves longs and singles alike.
inline void op_ldi32(Run& r, const BYTE* o) {
    std::memcpy(r.reg(W(o, 0)), o + 2, 4);
}
inline void op_ldl32(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(load32(r, add(r.fp(), S(o, 1)))));
}
inline void op_stl32(Run& r, const BYTE* o) {
    store32(r, add(r.fp(), S(o, 0)), static_cast<DWORD>(r.reg32(W(o, 1))));
}
inline void op_stli32(Run& r, const BYTE* o) {
    store32(r, add(r.fp(), S(o, 0)), get_dword(o + 2));
}
inline void op_ldind32(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(load32(r, r.reg16(W(o, 1)))));
}
inline void op_stind32(Run& r, const BYTE* o) {
    store32(r, r.reg16(W(o, 0)), static_cast<DWORD>(r.reg32(W(o, 1))));
}
inline void op_stg32(Run& r, const BYTE* o) {
    store32(r, add(r.gp(), S(o, 0)), static_cast<DWORD>(r.reg32(W(o, 1))));
}
inline void op_stgi32(Run& r, const BYTE* o) {
    store32(r, add(r.gp(), S(o, 0)), get_dword(o + 2));
}
inline void op_ldg32(Run& r, const BYTE* o) {
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(load32(r, add(r.gp(), S(o, 1)))));
}
inline void op_ldi64(Run& r, const BYTE* o) {
    std::memcpy(r.reg(W(o, 0)), o + 2, 8);
}
// The 64-bit forms add a signed displacement to the base register, which LDIND32 and STIND32 do
// not have. Here it is the third operand; in the two stores it is the second.
inline void op_ldind64(Run& r, const BYTE* o) {
    std::memcpy(r.reg(W(o, 0)), r.stack_at(add(r.reg16(W(o, 1)), S(o, 2)), 8), 8);
}
inline void op_stind64(Run& r, const BYTE* o) {
    std::memcpy(r.stack_at(add(r.reg16(W(o, 0)), S(o, 1)), 8), r.reg(W(o, 2)), 8);
}
// The eight bytes of the constant start at byte 4, after the base register and the displacement.
inline void op_stindi64(Run& r, const BYTE* o) {
    std::memcpy(r.stack_at(add(r.reg16(W(o, 0)), S(o, 1)), 8), o + 4, 8);
}

// ---- integers ----

inline void store_int_checked(Run& r, WORD reg, long v) {
    // The operations compute in a wider type first, so an overflow is still visible here: 200 *
    // 200 arrives as 40000 and raises 201 before the register changes.
    if (v < -32768 || v > 32767) raise_error(r.ctx, 201);
    setI(r, reg, static_cast<int>(v));
}

// Only 0xFFFF turns into 0. A value such as 1 becomes 0xFFFE, which is still not zero, so NOT is a
// logical operator only on results of truth.
inline void op_not(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg16(reg, static_cast<WORD>(~r.reg16(reg)));
}
inline void op_imul(Run& r, const BYTE* o) {
    const WORD a = W(o, 0);
    store_int_checked(r, a, static_cast<long>(I(r, a)) * I(r, W(o, 1)));
}
inline void op_idiv(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    const int a = I(r, reg);
    const int b = I(r, W(o, 1));
    // Division by zero has its own error, 200. The quotient is cut toward zero, so -7 by 2 gives
    // -3, and -32768 by -1 gives 32768, which the store refuses with 201.
    if (b == 0) raise_error(r.ctx, 200);
    store_int_checked(r, reg, a / b);
}
inline void op_iadd(Run& r, const BYTE* o) {
    const WORD a = W(o, 0);
    store_int_checked(r, a, static_cast<long>(I(r, a)) + I(r, W(o, 1)));
}
inline void op_isub(Run& r, const BYTE* o) {
    const WORD a = W(o, 0);
    store_int_checked(r, a, static_cast<long>(I(r, a)) - I(r, W(o, 1)));
}
constexpr auto op_ieq = op_compare<I, std::equal_to<>>;
constexpr auto op_igt = op_compare<I, std::greater<>>;
constexpr auto op_ige = op_compare<I, std::greater_equal<>>;
constexpr auto op_ixor = op_bits16<std::bit_xor<>>;
constexpr auto op_iand = op_bits16<std::bit_and<>>;
constexpr auto op_ior = op_bits16<std::bit_or<>>;
inline void op_imod(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    const int a = I(r, reg);
    const int b = I(r, W(o, 1));
    if (b == 0) raise_error(r.ctx, 200);
    // The remainder takes the sign of the dividend, so -7 by 3 leaves -1. It is smaller in
    // magnitude than the divisor and needs no range check.
    setI(r, reg, a % b);
}
// Multiplies step by step and checks each product, so 2 ^ 15 raises 201 at 32768. A negative
// exponent is accepted only for the bases 0, 1 and -1; others raise 201.
void op_ipow(Run& r, const BYTE* o);

// ---- longs ----

inline void store_long_checked(Run& r, WORD reg, long long v) {
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        raise_error(r.ctx, 201);
    r.set_reg32(reg, static_cast<std::int32_t>(v));
}

// op_lpow uses this for each of its steps too. An accepted product stays below 2^31 in magnitude,
// so the next multiplication by a 32-bit base cannot overflow 64 bits.
inline long long long_multiply(Run& r, long long a, long long b) {
    const long long p = a * b;
    // The magnitude must stay below 2^31, so -2147483648 overflows too.
    if (p <= -2147483648LL || p > 2147483647LL) raise_error(r.ctx, 201);
    return p;
}

constexpr auto op_leq = op_compare<L, std::equal_to<>>;
constexpr auto op_lgt = op_compare<L, std::greater<>>;
constexpr auto op_lge = op_compare<L, std::greater_equal<>>;
constexpr auto op_lxor = op_bits32<std::bit_xor<>>;
constexpr auto op_land = op_bits32<std::bit_and<>>;
constexpr auto op_lor = op_bits32<std::bit_or<>>;
inline void op_lmul(Run& r, const BYTE* o) {
    const WORD a = W(o, 0);
    r.set_reg32(a, static_cast<std::int32_t>(long_multiply(r, L(r, a), L(r, W(o, 1)))));
}
inline void op_ldiv(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    const long long a = L(r, reg);
    const long long b = L(r, W(o, 1));
    if (b == 0) raise_error(r.ctx, 200);
    // Dividing in 64 bits keeps -2147483648 by -1 well defined: the quotient 2147483648 is refused
    // with 201. Unlike a product, a quotient of exactly -2147483648 is accepted.
    store_long_checked(r, reg, a / b);
}
inline void op_ladd(Run& r, const BYTE* o) {
    const WORD a = W(o, 0);
    store_long_checked(r, a, static_cast<long long>(L(r, a)) + L(r, W(o, 1)));
}
inline void op_lsub(Run& r, const BYTE* o) {
    const WORD a = W(o, 0);
    store_long_checked(r, a, static_cast<long long>(L(r, a)) - L(r, W(o, 1)));
}
// Widens with the sign, in the same register: 0xFFFF becomes the long -1.
inline void op_cvtil(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg32(reg, I(r, reg));
}
inline void op_cvtli(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    const std::int32_t v = L(r, reg);
    // A long outside the integer range raises 201 and leaves the register as it was; 40000 is not
    // cut down to -25536.
    if (v < -32768 || v > 32767) raise_error(r.ctx, 201);
    setI(r, reg, v);
}
inline void op_lmod(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    const long long a = L(r, reg);
    const long long b = L(r, W(o, 1));
    if (b == 0) raise_error(r.ctx, 200);
    // The 64-bit remainder gives 0 for -2147483648 by -1, a case that is undefined in 32-bit
    // arithmetic.
    r.set_reg32(reg, static_cast<std::int32_t>(a % b));
}
// The steps go through long_multiply, so (-2) ^ 31 raises 201 although -2147483648 would fit a
// long.
void op_lpow(Run& r, const BYTE* o);
inline void op_lnot(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg32(reg, ~L(r, reg));
}

// ---- reals ----

// Rounds to the nearest long, halves to even; 201 when it does not fit.
inline std::int32_t round_to_long(Run& r, double v) {
    const double rounded = std::nearbyint(v);
    // The test is written as a negation so that a NaN, for which both comparisons are false,
    // raises 201 too. It must come before the cast, which is undefined for a value out of range.
    // 2147483647.5 rounds up to 2147483648 and is refused.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) raise_error(r.ctx, 201);
    return static_cast<std::int32_t>(rounded);
}

// A double narrowed to a single; an overflow is recorded as the unit would.
inline float narrow(double v) {
    const auto f = static_cast<float>(v);
    // Only a finite value that became infinite counts as an overflow, as 1e39 does. An infinity
    // that was already there passes unrecorded. Raising is left to the caller.
    if (std::isinf(f) && std::isfinite(v)) record_math_error(kFpeOverflow);
    return f;
}

inline void op_cvtis(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_regf(reg, static_cast<float>(I(r, reg)));
    // The conversion itself is exact, since a single holds every 16-bit integer. The call is there
    // for a math error recorded earlier, for example through the exported MATHERROR.
    raise_math_error(r.ctx);
}
inline void op_cvtld(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_regd(reg, static_cast<double>(L(r, reg)));
    raise_math_error(r.ctx);
}
// A single has 24 significant bits, so larger longs may be rounded: 16777217 becomes 16777216.
inline void op_cvtls(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_regf(reg, static_cast<float>(L(r, reg)));
}
inline void op_cvtsl(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg32(reg, round_to_long(r, r.regf(reg)));
    raise_math_error(r.ctx);
}
inline void op_cvtsd(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_regd(reg, r.regf(reg));
    raise_math_error(r.ctx);
}
inline void op_cvtdl(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg32(reg, round_to_long(r, r.regd(reg)));
    raise_math_error(r.ctx);
}
inline void op_cvtds(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    // The narrowed value is stored before the error is raised, so after an overflow the register
    // holds an infinity.
    r.set_regf(reg, narrow(r.regd(reg)));
    raise_math_error(r.ctx);
}

enum class Arith { kAdd, kSub, kMul, kDiv };

template <Arith kind, typename T>
T arith(T a, T b) {
    if constexpr (kind == Arith::kAdd) return a + b;
    if constexpr (kind == Arith::kSub) return a - b;
    if constexpr (kind == Arith::kMul) return a * b;
    if constexpr (kind == Arith::kDiv) return a / b;
}

// A real register as a single (float) or a double.
template <typename T>
T real(const Run& r, WORD reg) {
    if constexpr (std::is_same_v<T, float>)
        return r.regf(reg);
    else
        return r.regd(reg);
}
template <typename T>
void set_real(Run& r, WORD reg, T v) {
    if constexpr (std::is_same_v<T, float>)
        r.set_regf(reg, v);
    else
        r.set_regd(reg, v);
}

template <typename T, Arith kind>
void op_real(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    const T a = real<T>(r, reg);
    const T b = real<T>(r, W(o, 1));
    const T v = arith<kind>(a, b);
    // There is no test for a zero divisor before the division, unlike the integer operations. The
    // finished result is judged together with its operands, and the flag says whether it came from
    // a division.
    check_real_result(v, a, b, kind == Arith::kDiv);
    set_real(r, reg, v);
    raise_math_error(r.ctx);
}
// Functions rather than variable templates naming op_real: clang does not
// instantiate a function template named only inside a variable template.
template <Arith kind>
inline void op_single(Run& r, const BYTE* o) {
    op_real<float, kind>(r, o);
}
template <Arith kind>
inline void op_double(Run& r, const BYTE* o) {
    op_real<double, kind>(r, o);
}

// A NaN made from ordinary operands raises 354, as (-8) ^ 0.5 does. An infinity made from finite
// operands raises 201, as 0 ^ -1 does. The result is in the register before either error.
void op_fpow(Run& r, const BYTE* o);
void op_dpow(Run& r, const BYTE* o);

// Under IEEE rules a comparison with a NaN is false, so these three and the double forms answer 0
// for it, even when a NaN is compared with itself.
constexpr auto op_feq = op_compare<F, std::equal_to<>>;
constexpr auto op_fgt = op_compare<F, std::greater<>>;
constexpr auto op_fge = op_compare<F, std::greater_equal<>>;
constexpr auto op_deq = op_compare<D, std::equal_to<>>;
constexpr auto op_dgt = op_compare<D, std::greater<>>;
constexpr auto op_dge = op_compare<D, std::greater_equal<>>;

// \ on reals: both operands rounded to integers, the quotient truncated.
template <typename T>
T real_integer_divide(T a, T b) {
    const T ra = std::nearbyint(a);
    const T rb = std::nearbyint(b);
    const T q = ra / rb;
    check_real_result(q, ra, rb, true);
    return std::trunc(q);
}

// The quotient stays a real, so it may be larger than a long can hold.
inline void op_fidiv(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_regf(reg, real_integer_divide(r.regf(reg), r.regf(W(o, 1))));
    raise_math_error(r.ctx);
}
inline void op_didiv(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_regd(reg, real_integer_divide(r.regd(reg), r.regd(W(o, 1))));
    raise_math_error(r.ctx);
}

// ---- strings ----

inline void op_scat(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), concat_strings(r.ctx, r.reg16(W(o, 1)), r.reg16(W(o, 2))));
}
template <int kind>
void op_scompare(Run& r, const BYTE* o) {
    // The first operand names the destination and the other two the strings, so the handles stay
    // in their registers unless the destination is one of them.
    r.set_reg16(W(o, 0), static_cast<WORD>(compare_string_values(r.ctx, kind, r.reg16(W(o, 1)),
                                                                 r.reg16(W(o, 2)))));
}
// The free does not clear the place the handle came from, here or in the two forms below. The old
// number must be replaced before that place is read or freed again.
inline void op_sfree(Run& r, const BYTE* o) {
    free_string_value(r.ctx, r.reg16(W(o, 0)));
}
inline void op_sfreel(Run& r, const BYTE* o) {
    free_string_value(r.ctx, r.stack_word(add(r.fp(), S(o, 0))));
}
inline void op_sfreeg(Run& r, const BYTE* o) {
    free_string_value(r.ctx, r.stack_word(add(r.gp(), S(o, 0))));
}
// The register changes from the original's handle to the copy's. The original is not freed here,
// so something else must still hold its handle.
inline void op_sdup(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg16(reg, duplicate_string(r.ctx, r.reg16(reg)));
}

// ---- arrays, blocks and the data block ----

// The bytes [offset, offset + n) of the block whose handle is given.
inline BYTE* block_bytes(Run& r, WORD handle, DWORD offset, DWORD n) {
    const DWORD size = r.heap->block_size(handle);
    // The end of the access may equal the block's size but not pass it: in a block of 20 bytes, 4
    // bytes at offset 16 are accepted and 8 are fatal. A size of 0 is refused as well. The sum is
    // made in 32 bits, so it does not wrap like a 16-bit offset.
    if (size == 0 || offset + n > size) raise_fatal(r.ctx);
    return r.heap->at(static_cast<WORD>(handle + offset));
}

// An element's bytes (1 to 8, from the loader's check), with the widths of
// integers, longs, singles and doubles copied as one value each.
inline void copy_value(BYTE* to, const BYTE* from, WORD n) {
    switch (n) {
        case 2:
            std::memcpy(to, from, 2);
            break;
        case 4:
            std::memcpy(to, from, 4);
            break;
        case 8:
            std::memcpy(to, from, 8);
            break;
        default:
            std::memmove(to, from, n);
            break;
    }
}

// Takes upper and lower bounds from the stack and leaves them there. Bounds 10 and 0 with 2-byte
// elements give 11 * 2 = 22 bytes, plus a header of 8. The handle goes to REG_T0. Bounds that give
// a negative count, more than 32767 bytes of elements or a failed allocation raise error 5.
void op_newarray(Run& r, const BYTE* o);
// Copies a template out of the data block into a new heap block and puts the handle in a frame
// word. The template's first word is its own size in bytes.
void op_newdlg(Run& r, const BYTE* o);

inline void op_aload(Run& r, const BYTE* o) {
    const WORD d = W(o, 0);
    const WORD n = W(o, 2);
    // Register d holds the handle and then receives the element, so the address is worked out
    // before the copy overwrites it. The offset counts from the start of the block, header
    // included, as op_aindex delivers it.
    const BYTE* element = block_bytes(r, r.reg16(d), r.reg16(W(o, 1)), n);
    copy_value(r.reg(d), element, n);
}

inline void op_astore(Run& r, const BYTE* o) {
    const WORD handle = r.reg16(W(o, 0));
    const WORD offset = r.reg16(W(o, 1));
    // The top bit marks a string element and the low 15 bits give the width: 0x8002 is a two-byte
    // string handle, 0x0004 a plain four-byte value.
    const WORD n = W(o, 3);
    const WORD width = n & 0x7FFF;
    BYTE* element = block_bytes(r, handle, offset, width);
    if (n & 0x8000) {
        if (width < 2) raise_fatal(r.ctx);
        // The element's old string is freed before its handle is overwritten, because the array
        // owned it and no other step here would release it.
        free_string_value(r.ctx, get_word(element));
        // Only string elements are stored this way: the array owns them.
        r.heap->set_owns_strings(handle);
    }
    copy_value(element, r.reg(W(o, 2)), width);
}

// STD and LDD address the run's copy of the data block at the start of the heap by fixed offsets.
// These are operands the loader has checked, so block_bytes is not needed.
inline void op_std(Run& r, const BYTE* o) {
    basic::put_word(r.heap->at(W(o, 0)), r.reg16(W(o, 1)));
}
inline void op_ldd(Run& r, const BYTE* o) {
    r.set_reg16(W(o, 0), get_word(r.heap->at(W(o, 1))));
}
// The register's block handle is replaced by the word found at a fixed offset inside that block.
inline void op_ldblk(Run& r, const BYTE* o) {
    const WORD reg = W(o, 0);
    r.set_reg16(reg, get_word(block_bytes(r, r.reg16(reg), W(o, 1), 2)));
}
inline void op_stblk(Run& r, const BYTE* o) {
    basic::put_word(block_bytes(r, r.reg16(W(o, 0)), W(o, 1), 2), r.reg16(W(o, 2)));
}

// A subscript error of the AINDEX whose next instruction is at `next`.
[[noreturn]] void subscript_error(Run& r, const BYTE* o, WORD next, WORD value);

// Turns the n subscripts on the stack into an element's offset within the array block. The block
// holds the dimension count, the element size, an upper and a lower bound for each dimension, and
// then the elements.
inline void op_aindex(Run& r, const BYTE* o, WORD next) {
    const WORD handle = r.reg16(W(o, 1));
    const WORD n = W(o, 2);
    // Handle 0 counts as an array of no dimensions, so indexing it with subscripts raises error 3
    // instead of a fatal error from block_bytes.
    const WORD dims = handle == 0 ? 0 : get_word(block_bytes(r, handle, 0, 2));
    if (dims != n) subscript_error(r, o, next, 3);
    const DWORD header = 4 + 4 * static_cast<DWORD>(n);
    const BYTE* block = block_bytes(r, handle, 0, header);
    const BYTE* subscripts = r.stack_at(r.sp(), 2 * n);
    // With 2-byte elements, bounds 1 to 3 and 0 to 5 and subscripts 2 and 4, the first step adds
    // (2 - 1) * 2 = 2 and the multiplier becomes 2 * 3 = 6. The second adds 4 * 6 = 24. The offset
    // is 26, and with the header of 12 the answer is 38. The first dimension varies fastest.
    long offset = 0;
    long multiplier = static_cast<std::int16_t>(get_word(block + 2));
    for (WORD k = 0; k < n; ++k) {
        const long sub = static_cast<std::int16_t>(get_word(subscripts + 2 * k));
        const long upper = static_cast<std::int16_t>(get_word(block + 4 + 4 * k));
        const long lower = static_cast<std::int16_t>(get_word(block + 4 + 4 * k + 2));
        if (sub < lower || sub > upper) subscript_error(r, o, next, 2);
        offset += (sub - lower) * multiplier;
        if (offset > 32767) subscript_error(r, o, next, 2);
        if (k + 1 < n) {
            multiplier *= upper - lower + 1;
            if (multiplier > 32767) subscript_error(r, o, next, 2);
        }
    }
    r.set_reg16(W(o, 0), static_cast<WORD>(header + offset));
    // The subscripts are removed only after success; while a subscript error is being handled they
    // are still on the stack.
    r.set_sp(static_cast<WORD>(r.sp() + 2 * n));
}

// ---- error handling ----

constexpr std::size_t kMaxLevels = 32766;  // a 64 KB level block

inline void op_onerror(Run& r, const BYTE* o) {
    // The current level holds the handler's position. op_resume reads its lowest bit as the sign
    // that a handler is running and clears it again.
    r.levels.back() = W(o, 0);
    r.ctx.wErrCode = 0;
}
inline void op_enter(Run& r) {
    if (r.levels.size() >= kMaxLevels) raise_error(r.ctx, 301, 1);
    // A new level starts at 0, with the running bit clear, so a RESUME in it raises error 4 until
    // a handler has been entered.
    r.levels.push_back(0);
}
inline void op_leave(Run& r) {
    // The first level stays, because op_onerror and op_resume use levels.back(), which needs at
    // least one entry.
    if (r.levels.size() > 1) r.levels.pop_back();
}
// Operand 0 continues at the start of the failing line, 1 at the start of the next line, and a
// larger operand is itself the target. The error code and value are cleared before execution goes
// on.
WORD op_resume(Run& r, const BYTE* o);

}  // namespace vekrun::ops
