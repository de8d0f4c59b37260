// The math error word and its translation into run-time errors.
#include "math_error.h"

#include "run.h"

namespace vekrun {
namespace {
WORD g_math_error = 0;
}

void record_math_error(WORD kind) {
    if (g_math_error == 0) g_math_error = kind;
}

void clear_math_error() {
    g_math_error = 0;
}

WORD pending_math_error() {
    return g_math_error;
}

void raise_math_error(tagRUNCONTEXT& ctx) {
    const WORD kind = g_math_error;
    if (kind == 0) return;
    g_math_error = 0;
    raise_error(ctx, kind == kFpeZeroDivide ? 200 : kind == kFpeOverflow ? 201 : 354);
}

}  // namespace vekrun
