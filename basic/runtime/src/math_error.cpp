// The math error word and its translation into run-time errors.
#include "math_error.h"

#include "run.h"

namespace vekrun {

void record_math_error(WORD kind) {
    if (detail::math_error_word == 0) detail::math_error_word = kind;
}

void clear_math_error() {
    detail::math_error_word = 0;
}

WORD pending_math_error() {
    return detail::math_error_word;
}

void detail::raise_pending_math_error(tagRUNCONTEXT& ctx) {
    const WORD kind = math_error_word;
    math_error_word = 0;
    raise_error(ctx, kind == kFpeZeroDivide ? 200 : kind == kFpeOverflow ? 201 : 354);
}

}  // namespace vekrun
