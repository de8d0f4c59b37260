// The math error word: the first floating-point exception kind recorded since
// it was last cleared (131 divide by zero, 132 overflow, other kinds), shared
// by all runs of the process and cleared when a run starts.
#pragma once

#include <cmath>

#include "vekrun/run_context.h"

namespace vekrun {

constexpr WORD kFpeZeroDivide = 131;
constexpr WORD kFpeOverflow = 132;
constexpr WORD kFpeInvalid = 129;

namespace detail {
// The word itself; read where every real operation ends.
inline WORD math_error_word = 0;
[[noreturn]] void raise_pending_math_error(tagRUNCONTEXT& ctx);
}  // namespace detail

// Records a kind when no other is pending (the MATHERROR hook).
void record_math_error(WORD kind);
void clear_math_error();
WORD pending_math_error();
// When a kind is pending: clears it and raises 200 for 131, 201 for 132 and
// 354 for any other.
inline void raise_math_error(tagRUNCONTEXT& ctx) {
    if (detail::math_error_word != 0) detail::raise_pending_math_error(ctx);
}

// The floating-point unit's report of one real operation, from its operands
// and result: a division by a zero divisor, an overflow to infinity, or an
// invalid operation giving NaN.
template <typename T>
void check_real_result(T result, T a, T b, bool division) {
    if (std::isnan(result)) {
        if (!std::isnan(a) && !std::isnan(b)) record_math_error(kFpeInvalid);
    } else if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) {
        record_math_error(division && b == 0 ? kFpeZeroDivide : kFpeOverflow);
    }
}

}  // namespace vekrun
