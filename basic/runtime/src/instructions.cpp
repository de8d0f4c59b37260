// The operations of compiled code that are rare or long: they stay out of the
// instruction cycle's dispatch, which calls them.
#include "instructions.h"

namespace vekrun::ops {
namespace {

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

}  // namespace

bool op_stop(Run& r) {
    report_stop(r);
    return false;
}

void op_ipow(Run& r, const BYTE* o) {
    const long long v =
        integer_power(r, I(r, W(o, 0)), I(r, W(o, 1)), [&r](long long a, long long b) {
            const long long p = a * b;
            if (p < -32768 || p > 32767) raise_error(r.ctx, 201);
            return p;
        });
    setI(r, W(o, 0), static_cast<int>(v));
}

void op_lpow(Run& r, const BYTE* o) {
    const long long v =
        integer_power(r, L(r, W(o, 0)), L(r, W(o, 1)),
                      [&r](long long a, long long b) { return long_multiply(r, a, b); });
    r.set_reg32(W(o, 0), static_cast<std::int32_t>(v));
}

void op_fpow(Run& r, const BYTE* o) {
    const double a = r.regf(W(o, 0));
    const double b = r.regf(W(o, 1));
    const double v = std::pow(a, b);
    r.set_regf(W(o, 0), narrow(v));
    if (std::isnan(v) && !std::isnan(a) && !std::isnan(b)) raise_error(r.ctx, 354);
    if (std::isinf(v) && std::isfinite(a) && std::isfinite(b)) {
        clear_math_error();
        raise_error(r.ctx, 201);
    }
}

void op_dpow(Run& r, const BYTE* o) {
    const double a = r.regd(W(o, 0));
    const double b = r.regd(W(o, 1));
    const double v = std::pow(a, b);
    r.set_regd(W(o, 0), v);
    if (std::isnan(v) && !std::isnan(a) && !std::isnan(b)) raise_error(r.ctx, 354);
    if (std::isinf(v) && std::isfinite(a) && std::isfinite(b)) raise_error(r.ctx, 201);
}

void op_newarray(Run& r, const BYTE* o) {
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
    if (r.ip() < r.string_array_sites.size() && r.string_array_sites[r.ip()])
        r.heap->set_owns_strings(h);
    r.set_reg16(basic::REG_T0, h);
}

void op_newdlg(Run& r, const BYTE* o) {
    const WORD doff = W(o, 1);
    // The data-block copy can be written by OP_STD: read the size again here.
    if (static_cast<DWORD>(doff) + 2 > r.ctx.wConstLimit) raise_fatal(r.ctx);
    const WORD size = get_word(r.heap->at(doff));
    if (size < 2 || static_cast<DWORD>(doff) + size > r.ctx.wConstLimit) raise_fatal(r.ctx);
    const WORD h = r.heap->alloc(size);
    if (h == 0) raise_error(r.ctx, 301, 1);
    std::memcpy(r.heap->at(h), r.heap->at(doff), size);
    r.set_stack_word(add(r.fp(), S(o, 0)), h);
}

// When the next instruction is the string store that was to take over the
// value register's string (a string element assignment), that string is freed
// first: the store will not run, and nothing else owns it.
void subscript_error(Run& r, const BYTE* o, WORD next, WORD value) {
    if (next < r.starts.size() && r.starts[next] &&
        get_word(r.code.data() + next) == basic::op_word(basic::OP_ASTORE)) {
        const BYTE* store = r.code.data() + next + 2;
        if ((W(store, 3) & 0x8000) && W(store, 0) == W(o, 1) && W(store, 1) == W(o, 0)) {
            free_string_value(r.ctx, r.reg16(W(store, 2)));
            r.set_reg16(W(store, 2), 0);
        }
    }
    raise_error(r.ctx, value);
}

WORD op_resume(Run& r, const BYTE* o) {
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
    return r.target(target);
}

}  // namespace vekrun::ops
