// Expression code: loading, implicit conversion, operators and constant
// folding.
#include <cfloat>
#include <cmath>

#include "compiler.h"
#include "messages.h"
#include "opcodes.h"
#include "tokens.h"

namespace vekcom {

using namespace op;

namespace {

bool is_relation(int o) {
    return o == '=' || o == T_NE || o == T_GT || o == T_GE || o == T_LT || o == T_LE;
}

// The default branch reads the value as a double, so integer, long and single must be told apart
// before it.
double const_as_double(const ExprDesc& e) {
    switch (e.type()) {
        case BT_INTEGER:
            return e.i16();
        case BT_LONG:
            return e.i32();
        case BT_SINGLE:
            return e.f32();
        default:
            return e.f64();
    }
}

// Rounds to the nearest integer, halves to the even one.
double round_even(double d) {
    // nearbyint follows the current rounding mode, which by default is to nearest even: 2.5 gives
    // 2, 3.5 gives 4.
    return std::nearbyint(d);
}

}  // namespace

// Emits the code that brings an operand into a register and rewrites e to describe that register.
// Whatever a caller needs to know about the operand's origin, such as is_memory() or is_element(),
// must be asked before this call.
uint16_t Compiler::load(ExprDesc& e) {
    uint16_t t = e.type();
    uint16_t keep = uint16_t(e.flags & BT_ARRAY);
    if (e.is_const()) {
        uint16_t r = alloc_reg();
        if (t == BT_INTEGER)
            out.emit({OP_LDI, r, e.w[0]});
        else if (t == BT_STRING)
            out.emit({OP_LDI, r, string_offset(e.w[0])});
        else if (t == BT_LONG || t == BT_SINGLE)
            out.emit({OP_LDI32, r, e.w[0], e.w[1]});
        else
            out.emit({OP_LDI64, r, e.w[0], e.w[1], e.w[2], e.w[3]});
        e = ExprDesc::reg(t, r);
        return r;
    }
    if (e.is_element()) {
        // The value replaces the handle in h, so only the offset register is released and the
        // element ends up holding one register instead of two.
        uint16_t h = e.w[0], o = e.w[1];
        out.emit({OP_ALOAD, h, o, value_size(t)});
        free_reg(o);
        e = ExprDesc::reg(t, h);
        return h;
    }
    if (e.is_memory()) {
        uint16_t off = e.w[0];
        // An array variable is loaded as a single word whatever its element type, so an array of
        // doubles uses OP_LDL, not the 64-bit load. The array flag is kept on the result.
        bool wide = !keep && (t == BT_LONG || t == BT_SINGLE);
        bool dbl = !keep && t == BT_DOUBLE;
        uint16_t r;
        // The slot holds the address of the value, which takes a second load. The address register
        // is released only after r is allocated, so the two differ.
        if (e.flags & EXPR_INDIRECT) {
            uint16_t a = alloc_reg();
            out.emit({OP_LDL, a, off});
            r = alloc_reg();
            if (dbl)
                out.emit({OP_LDIND64, r, a, 0});
            else if (wide)
                out.emit({OP_LDIND32, r, a});
            else
                out.emit({OP_LDIND, r, a});
            free_reg(a);
        } else {
            r = alloc_reg();
            if (dbl)
                out.emit({OP_LDIND64, r, REG_FP, off});
            else if (wide)
                out.emit({OP_LDL32, r, off});
            else
                out.emit({OP_LDL, r, off});
        }
        e = ExprDesc::reg(uint16_t(t | keep), r);
        return r;
    }
    // The operand is in a register already and no code is needed.
    return e.w[0];
}

// Releases the registers an unloaded or loaded operand holds: two for an element (handle and
// offset), one for a register value, none for constants and memory operands.
void Compiler::free_value(const ExprDesc& e) {
    if (e.is_const()) return;
    if (e.is_element()) {
        free_reg(e.w[0]);
        free_reg(e.w[1]);
    } else if (!e.is_memory()) {
        free_reg(e.w[0]);
    }
}

// Converts a constant at compile time. Returns 0 when e holds the new value, 1 when the conversion
// is not allowed, and 2 when it is left to run time. With 1 and 2, e is unchanged.
int Compiler::fold_conversion(ExprDesc& e, uint16_t t) {
    uint16_t s = e.type();
    if (s == t) return 0;
    if (s == BT_STRING || t == BT_STRING || s > BT_DOUBLE || t > BT_DOUBLE || s == 0 || t == 0)
        return 1;
    switch (s) {
        case BT_INTEGER: {
            int16_t v = e.i16();
            if (t == BT_LONG) e = ExprDesc::long_(v);
            if (t == BT_SINGLE) e = ExprDesc::single(float(v));
            if (t == BT_DOUBLE) e = ExprDesc::double_(v);
            return 0;
        }
        case BT_LONG: {
            int32_t v = e.i32();
            if (t == BT_INTEGER) {
                // A long constant out of range is refused outright, so 40000 does not convert to
                // integer, while the double 40000.0 returns 2 and is converted by emitted code.
                if (v < -32768 || v > 32767) return 1;
                e = ExprDesc::integer(int16_t(v));
            }
            if (t == BT_SINGLE) e = ExprDesc::single(float(v));
            if (t == BT_DOUBLE) e = ExprDesc::double_(v);
            return 0;
        }
        case BT_SINGLE:
            if (t == BT_DOUBLE) {
                e = ExprDesc::double_(double(e.f32()));
                return 0;
            }
            // A single constant going to integer or long is not folded; convert() emits the
            // conversion instead.
            return 2;
        default: {
            double d = e.f64();
            if (t == BT_INTEGER || t == BT_LONG) {
                // Infinity and NaN must be kept from the casts below, whose result would be
                // undefined.
                if (!std::isfinite(d)) return 2;
                double r = round_even(d);
                if (t == BT_INTEGER) {
                    // The range is tested after rounding: 32767.4 becomes 32767 and fits, but
                    // 32767.5 rounds to 32768 and does not.
                    if (r < -32768 || r > 32767) return 2;
                    e = ExprDesc::integer(int16_t(r));
                } else {
                    if (r < -2147483648.0 || r > 2147483647.0) return 2;
                    e = ExprDesc::long_(int32_t(r));
                }
                return 0;
            }
            // Only finite values too large for a single are left to run time; infinity and NaN
            // convert as they are.
            if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) return 2;
            e = ExprDesc::single(float(d));
            return 0;
        }
    }
}

// Changes e to type t, folding a constant where possible and otherwise emitting instructions on
// its register. It reports nothing itself: false tells the caller to fail with the message that
// suits its place.
bool Compiler::convert(ExprDesc& e, uint16_t t) {
    if (e.is_array()) return false;
    uint16_t s = e.type();
    if (s == t) return true;
    if (e.is_const()) {
        // A result of 2 falls through, so the constant is loaded into a register and converted
        // there like any other value.
        int r = fold_conversion(e, t);
        if (r == 0) return true;
        if (r == 1) return false;
    }
    // The string type lies inside the range from integer to double, so it has to be excluded
    // separately.
    if (s < BT_INTEGER || s > BT_DOUBLE || t < BT_INTEGER || t > BT_DOUBLE || s == BT_STRING ||
        t == BT_STRING)
        return false;
    uint16_t r = load(e);
    auto one = [&](uint16_t w) { out.emit({w, r}); };
    // Source and target are packed into one case label. This stays unique while type codes are
    // below 8.
    switch (s * 8 + t) {
        case BT_INTEGER * 8 + BT_LONG:
            one(OP_CVTIL);
            break;
        case BT_INTEGER * 8 + BT_SINGLE:
            one(OP_CVTIS);
            break;
        case BT_INTEGER * 8 + BT_DOUBLE:
            // Integer reaches double by way of long. In the same way, single and double reach
            // integer through long below.
            one(OP_CVTIL);
            one(OP_CVTLD);
            break;
        case BT_LONG * 8 + BT_INTEGER:
            one(OP_CVTLI);
            break;
        case BT_LONG * 8 + BT_SINGLE:
            one(OP_CVTLS);
            break;
        case BT_LONG * 8 + BT_DOUBLE:
            one(OP_CVTLD);
            break;
        case BT_SINGLE * 8 + BT_INTEGER:
            one(OP_CVTSL);
            one(OP_CVTLI);
            break;
        case BT_SINGLE * 8 + BT_LONG:
            one(OP_CVTSL);
            break;
        case BT_SINGLE * 8 + BT_DOUBLE:
            one(OP_CVTSD);
            break;
        case BT_DOUBLE * 8 + BT_INTEGER:
            one(OP_CVTDL);
            one(OP_CVTLI);
            break;
        case BT_DOUBLE * 8 + BT_LONG:
            one(OP_CVTDL);
            break;
        case BT_DOUBLE * 8 + BT_SINGLE:
            one(OP_CVTDS);
            break;
        default:
            return false;
    }
    e = ExprDesc::reg(t, r);
    return true;
}

// Records an error without stopping, and the first one wins: a code already pending is not
// overwritten. The caller has to test math_error and call report_math_error.
void Compiler::check_math(double result, bool single) {
    if (math_error) return;
    if (std::isnan(result))
        math_error = 129;
    else if (std::isinf(result) || (single && std::fabs(result) > double(FLT_MAX)))
        math_error = 132;
}

namespace {

// Folds two constants of the operation type: 0 folded, 2 left to run time.
// Errors stop the compile.
int fold(Compiler& cc, int o, uint16_t t, const ExprDesc& l, const ExprDesc& r, ExprDesc& out) {
    // True is -1, with all bits set, so a bitwise NOT turns it into 0 and back.
    auto truth = [&](bool b) { out = ExprDesc::integer(b ? -1 : 0); };
    if (t == BT_INTEGER || t == BT_LONG) {
        // Operands of at most 32 bits are worked in 64, so no operation below can overflow before
        // the range tests at the end.
        int64_t a = t == BT_INTEGER ? l.i16() : l.i32();
        int64_t b = t == BT_INTEGER ? r.i16() : r.i32();
        int64_t v = 0;
        switch (o) {
            case '+':
                v = a + b;
                break;
            case '-':
                v = a - b;
                break;
            case '*':
                v = a * b;
                break;
            case '/':
            case '\\':
                if (b == 0) cc.fail(MSG_DIVISION_BY_ZERO);
                // '/' and '\\' are the same for whole numbers and cut toward zero: 7 / 2 gives 3
                // and -7 / 2 gives -3. The smallest long divided by -1 gives 2147483648 here and
                // is caught by the overflow test below.
                v = a / b;
                break;
            case T_MOD:
                if (b == 0) cc.fail(MSG_DIVISION_BY_ZERO);
                v = a % b;
                break;
            case T_AND:
                v = a & b;
                break;
            case T_OR:
                v = a | b;
                break;
            case T_XOR:
                v = a ^ b;
                break;
            case '=':
                truth(a == b);
                return 0;
            case T_NE:
                truth(a != b);
                return 0;
            case T_GT:
                truth(a > b);
                return 0;
            case T_GE:
                truth(a >= b);
                return 0;
            case T_LT:
                truth(a < b);
                return 0;
            case T_LE:
                truth(a <= b);
                return 0;
            default:
                // '^' arrives here and is left to the power instructions.
                return 2;
        }
        if (t == BT_INTEGER) {
            // An integer result that leaves 16 bits becomes a long constant.
            if (v < -32768 || v > 32767)
                out = ExprDesc::long_(int32_t(v));
            else
                out = ExprDesc::integer(int16_t(v));
        } else {
            // A long has no wider whole type to move to, so overflow stops the compile.
            if (v < INT32_MIN || v > INT32_MAX) cc.fail(MSG_OVERFLOW);
            out = ExprDesc::long_(int32_t(v));
        }
        return 0;
    }
    if (t == BT_STRING) {
        if (o == '+') {
            out = ExprDesc::string(uint16_t(cc.concat_strings(l.w[0], r.w[0])));
            return 0;
        }
        // Comparisons of constant strings are not folded; the caller emits the comparison. Any
        // other operator ends in fail(), which throws, so strings never reach the code below.
        if (is_relation(o)) return 2;
        cc.fail(MSG_STRING_OPERATOR);
    }
    bool single = t == BT_SINGLE;
    // Singles are also calculated as doubles and narrowed once at the end.
    double a = const_as_double(l), b = const_as_double(r);
    double v = 0;
    switch (o) {
        case '+':
            v = a + b;
            break;
        case '-':
            v = a - b;
            break;
        case '*':
            v = a * b;
            break;
        case '/':
            if (b == 0) {
                cc.math_error = 131;
                // Throws, so the division below is not reached with a zero divisor.
                cc.report_math_error();
            }
            v = a / b;
            break;
        case '=':
            truth(a == b);
            return 0;
        case T_NE:
            truth(a != b);
            return 0;
        case T_GT:
            truth(a > b);
            return 0;
        case T_GE:
            truth(a >= b);
            return 0;
        case T_LT:
            truth(a < b);
            return 0;
        case T_LE:
            truth(a <= b);
            return 0;
        case T_AND:
        case T_OR:
        case T_XOR:
        case T_MOD:
            cc.fail(MSG_FP_OPERATOR);
        default:
            // '\\' and '^' on real constants are left to run time.
            return 2;
    }
    // Narrowing comes before the check so that it sees the value a single would hold: 1E30 * 1E30
    // fits a double but becomes infinite as a single and is reported as overflow.
    if (single) v = double(float(v));
    cc.check_math(v, single);
    if (cc.math_error) cc.report_math_error();
    out = single ? ExprDesc::single(float(v)) : ExprDesc::double_(v);
    return 0;
}

// Picks the instruction word from a table indexed by operand type, so the order of the type codes
// is fixed by these tables. A zero entry means the operator does not exist for that type, which
// binary() turns into an error. Only types up to BT_DOUBLE may be passed.
uint16_t numeric_op(int o, uint16_t t) {
    static constexpr uint16_t kAdd[] = {0, OP_IADD, OP_LADD, 0, OP_FADD, OP_DADD};
    static constexpr uint16_t kSub[] = {0, OP_ISUB, OP_LSUB, 0, OP_FSUB, OP_DSUB};
    static constexpr uint16_t kMul[] = {0, OP_IMUL, OP_LMUL, 0, OP_FMUL, OP_DMUL};
    static constexpr uint16_t kDiv[] = {0, OP_IDIV, OP_LDIV, 0, OP_FDIV, OP_DDIV};
    // Whole numbers share the instructions of '/'; only real types have their own for '\\'.
    static constexpr uint16_t kIdiv[] = {0, OP_IDIV, OP_LDIV, 0, OP_FIDIV, OP_DIDIV};
    static constexpr uint16_t kPow[] = {0, OP_IPOW, OP_LPOW, 0, OP_FPOW, OP_DPOW};
    static constexpr uint16_t kMod[] = {0, OP_IMOD, OP_LMOD, 0, 0, 0};
    static constexpr uint16_t kAnd[] = {0, OP_IAND, OP_LAND, 0, 0, 0};
    static constexpr uint16_t kOr[] = {0, OP_IOR, OP_LOR, 0, 0, 0};
    static constexpr uint16_t kXor[] = {0, OP_IXOR, OP_LXOR, 0, 0, 0};
    static constexpr uint16_t kEq[] = {0, OP_IEQ, OP_LEQ, 0, OP_FEQ, OP_DEQ};
    static constexpr uint16_t kGt[] = {0, OP_IGT, OP_LGT, 0, OP_FGT, OP_DGT};
    static constexpr uint16_t kGe[] = {0, OP_IGE, OP_LGE, 0, OP_FGE, OP_DGE};
    switch (o) {
        case '+':
            return kAdd[t];
        case '-':
            return kSub[t];
        case '*':
            return kMul[t];
        case '/':
            return kDiv[t];
        case '\\':
            return kIdiv[t];
        case '^':
            return kPow[t];
        case T_MOD:
            return kMod[t];
        case T_AND:
            return kAnd[t];
        case T_OR:
            return kOr[t];
        case T_XOR:
            return kXor[t];
        case '=':
        // There are no words for <>, <= and <. They use the opposite test and binary() inverts the
        // result: a <= b is computed as NOT (a > b).
        case T_NE:
            return kEq[t];
        case T_GT:
        case T_LE:
            return kGt[t];
        default:
            // An operator not listed above would also end here, so a new one needs its own case.
            return kGe[t];  // >= and <
    }
}

}  // namespace

// Brings both operands to one type, folds two constants, and otherwise emits the operation. With
// keep_right, the right operand's register stays allocated and its string is not freed, because
// the caller still uses them.
ExprDesc Compiler::binary(int o, ExprDesc l, ExprDesc r, bool keep_right) {
    if (l.is_array() || r.is_array()) fail(MSG_ARRAY_OPERATOR);
    bool logical = o == T_AND || o == T_OR || o == T_XOR || o == T_MOD;
    bool both_real_logical = false;
    if (logical) {
        bool lr = l.type() == BT_SINGLE || l.type() == BT_DOUBLE;
        bool rr = r.type() == BT_SINGLE || r.type() == BT_DOUBLE;
        // The bitwise operators and MOD work on whole numbers only, so real operands are first
        // converted to long. If both were real, both are long now and need no further matching.
        if (lr && !convert(l, BT_LONG)) fail(MSG_OPERATOR_MISMATCH);
        if (rr && !convert(r, BT_LONG)) fail(MSG_OPERATOR_MISMATCH);
        both_real_logical = lr && rr;
    }
    uint16_t t = l.type();
    if (!both_real_logical) {
        bool arith = o == '+' || o == '-' || o == '*' || o == '/' || o == '\\' || o == '^';
        // Arithmetic is widened to the type of its surroundings before it is done. If
        // context_type() gives double, 7 / 2 is converted to 7.0 / 2.0 and folds to 3.5, where
        // plain integers would give 3.
        uint16_t c = arith ? context_type() : 0;
        uint16_t lt = l.type(), rt = r.type();
        // Tested before std::max, which would otherwise choose a common type for a string and a
        // number by comparing codes.
        if (lt != rt && (lt == BT_STRING || rt == BT_STRING)) fail(MSG_OPERATOR_MISMATCH);
        if (lt != rt || (c && (c != lt || c != rt))) {
            // Relies on numeric type codes rising with width: integer, long, single, double.
            t = std::max({lt, rt, c});
            if (!convert(l, t) || !convert(r, t)) fail(MSG_OPERATOR_MISMATCH);
        }
    }
    // From here on t is a number or a string, as the folding and instruction tables require.
    if (t == BT_DIALOG || t == 0) fail(MSG_OPERATOR_MISMATCH);
    if (l.is_const() && r.is_const()) {
        ExprDesc folded;
        // When folding is declined, the constants are loaded and handled like other operands
        // below.
        if (fold(*this, o, t, l, r, folded) == 0) return folded;
    }
    bool relation = is_relation(o);
    bool negate = o == T_NE || o == T_LT || o == T_LE;
    if (t == BT_STRING) {
        uint16_t w;
        if (o == '+')
            w = OP_SCAT;
        else if (o == '=' || o == T_NE)
            w = OP_SEQ;
        else if (o == T_GT || o == T_LE)
            w = OP_SGT;
        else if (o == T_GE || o == T_LT)
            w = OP_SGE;
        else
            fail(MSG_STRING_OPERATOR);
        // Must be settled before load(), which turns both operands into plain registers. Only
        // strings that do not come from a variable or an element are freed; freeing the others
        // would take the string away from its owner.
        bool left_temp = !l.is_memory() && !l.is_element();
        bool right_temp = !r.is_memory() && !r.is_element();
        uint16_t a = load(l);
        uint16_t b = load(r);
        // The result needs its own register, because a and b must still hold their strings for the
        // OP_SFREE instructions that follow.
        uint16_t d = alloc_reg();
        out.emit({w, d, a, b});
        if (negate) out.emit({OP_NOT, d});
        if (left_temp) out.emit({OP_SFREE, a});
        if (right_temp && !keep_right) out.emit({OP_SFREE, b});
        free_reg(a);
        if (!keep_right) free_reg(b);
        return ExprDesc::reg(relation ? BT_INTEGER : BT_STRING, d);
    }
    uint16_t w = numeric_op(o, t);
    if (!w) fail(MSG_OPERATOR_MISMATCH);
    uint16_t a = load(l);
    uint16_t b = load(r);
    // The numeric forms leave their result in the left register, so that one passes to the
    // returned descriptor and only the right one is released.
    out.emit({w, a, b});
    if (negate) out.emit({OP_NOT, a});
    if (!keep_right) free_reg(b);
    return ExprDesc::reg(relation ? BT_INTEGER : t, a);
}

// Handles negation and, for any operator other than '-', bitwise NOT.
ExprDesc Compiler::unary(int o, ExprDesc e) {
    if (e.is_array()) fail(MSG_ARRAY_OPERATOR);
    uint16_t t = e.type();
    if (t == BT_STRING) fail(MSG_STRING_OPERATOR);
    if (t == BT_DIALOG || t == 0) fail(MSG_OPERATOR_MISMATCH);
    if (e.is_const()) {
        if (o == '-') {
            switch (t) {
                case BT_INTEGER:
                    // -(-32768) leaves 16 bits and becomes a long constant.
                    if (e.i16() == -32768) return ExprDesc::long_(32768);
                    return ExprDesc::integer(int16_t(-e.i16()));
                case BT_LONG:
                    // 2147483648 does not fit a long, so negating the smallest long has no result.
                    if (e.i32() == INT32_MIN) fail(MSG_OVERFLOW);
                    return ExprDesc::long_(-e.i32());
                case BT_SINGLE:
                    return ExprDesc::single(-e.f32());
                default:
                    return ExprDesc::double_(-e.f64());
            }
        }
        // NOT inverts the bits: 5 gives -6, -1 gives 0. Real constants are not folded here and go
        // through the emitted conversion below.
        if (t == BT_INTEGER) return ExprDesc::integer(int16_t(~e.i16()));
        if (t == BT_LONG) return ExprDesc::long_(~e.i32());
    }
    if (o == '-') {
        uint16_t r = load(e);
        // Negation is a subtraction from zero. The result is built in a second register, and the
        // operand's register is released afterwards.
        uint16_t n = alloc_reg();
        switch (t) {
            case BT_INTEGER:
                out.emit({OP_LDI, n, 0});
                out.emit({OP_ISUB, n, r});
                break;
            case BT_LONG:
                out.emit({OP_LDI32, n, 0, 0});
                out.emit({OP_LSUB, n, r});
                break;
            case BT_SINGLE:
                out.emit({OP_LDI32, n, 0, 0});
                out.emit({OP_FSUB, n, r});
                break;
            default:
                out.emit({OP_LDI64, n, 0, 0, 0, 0});
                out.emit({OP_DSUB, n, r});
                break;
        }
        free_reg(r);
        return ExprDesc::reg(t, n);
    }
    uint16_t r = load(e);
    if (t == BT_INTEGER) {
        out.emit({OP_NOT, r});
        return ExprDesc::reg(BT_INTEGER, r);
    }
    // Real operands are converted to long in the same register first, so NOT of a single or double
    // yields a long.
    if (t == BT_SINGLE) out.emit({OP_CVTSL, r});
    if (t == BT_DOUBLE) out.emit({OP_CVTDL, r});
    out.emit({OP_LNOT, r});
    return ExprDesc::reg(BT_LONG, r);
}

ExprDesc Compiler::reference_variable(uint32_t id) {
    int slot = find_slot(id);
    if (slot < 0) fail(MSG_NOT_VARIABLE, ident_plain_name(id));
    return slot_desc(slot);
}

// Builds an element operand without reading the element. The subscript values travel separately,
// through push_subscript; only their count is given to OP_AINDEX.
ExprDesc Compiler::reference_element(uint32_t id, int subscripts) {
    int slot = find_slot(id);
    if (slot < 0 || !(slots[size_t(slot)].type & BT_ARRAY))
        fail(MSG_NOT_ARRAY_OR_FUNCTION, ident_plain_name(id));
    ExprDesc arr = slot_desc(slot);
    uint16_t t = arr.type();
    arr.flags = uint16_t(arr.flags & ~BT_ARRAY) | BT_INTEGER;
    // The handle is loaded as an integer, whatever the elements are. The old type bits have to go,
    // or load() could choose a 32- or 64-bit load for it.
    arr.flags = uint16_t((arr.flags & ~0x0F) | BT_INTEGER);
    uint16_t h = load(arr);
    uint16_t o = alloc_reg();
    out.emit({OP_AINDEX, o, h, uint16_t(subscripts)});
    // The operand now owns both registers until load() merges them into one or free_value()
    // releases them.
    ExprDesc e;
    e.flags = uint16_t(t | EXPR_ELEMENT);
    e.w[0] = h;
    e.w[1] = o;
    return e;
}

// Turns a variable or element into a plain value; constants and register values pass unchanged.
ExprDesc Compiler::parenthesised(ExprDesc e) {
    if (e.is_memory() || e.is_element()) {
        bool str = e.type() == BT_STRING && !e.is_array();
        uint16_t r = load(e);
        e.flags &= 0x9DFF;
        // After load() the operand no longer looks like a variable, so binary() would free its
        // string as a temporary. The copy gives it one to free and leaves the variable's own
        // alone.
        if (str) out.emit({OP_SDUP, r});
    }
    return e;
}

void Compiler::push_subscript(ExprDesc e) {
    // Real subscripts are rounded, not cut: the double constant 3.5 becomes index 4.
    if (!convert(e, BT_INTEGER)) fail(MSG_INDEX_INTEGER);
    // Asked after the conversion, because a constant that could not be folded is in a register by
    // now. A remaining constant is pushed directly and uses no register.
    if (e.is_const()) {
        out.emit({OP_PUSHI, e.w[0]});
        return;
    }
    uint16_t r = load(e);
    out.emit({OP_PUSH, r});
    free_reg(r);
}

void Compiler::push_type_context(uint16_t type) {
    // Contexts nest at most 31 deep; a deeper one stops the compile.
    if (type_context.size() >= 31) fail(MSG_TOO_COMPLEX);
    // A type that is not numeric is pushed as 0, which binary() takes as no preference. Pushing it
    // anyway keeps each pop matched to its push.
    type_context.push_back(type >= BT_INTEGER && type <= BT_DOUBLE && type != BT_STRING ? type : 0);
}

void Compiler::pop_type_context() {
    if (!type_context.empty()) type_context.pop_back();
}

// A constant argument gives a string constant at compile time; anything else becomes a call of the
// built-in function.
ExprDesc Compiler::chr(ExprDesc e) {
    if (e.is_const()) {
        if (e.is_array() || e.type() == BT_STRING) fail(MSG_INTEGER_EXPECTED);
        uint16_t code;
        switch (e.type()) {
            case BT_INTEGER:
                code = e.w[0];
                break;
            case BT_LONG:
                code = e.w[0];
                break;
            case BT_SINGLE:
                // The fraction is cut off here, unlike in convert(): 65.9 gives code 65, not 66.
                code = uint16_t(int32_t(std::trunc(e.f32())));
                break;
            default:
                code = uint16_t(int64_t(std::trunc(e.f64())));
                break;
        }
        // The code is unsigned, so a negative argument fails this test too: -1 has become 65535.
        if (code > 255) fail(MSG_OVERFLOW);
        std::string text;
        // Code 0 gives an empty string, not a string holding a zero byte.
        if (code) text.push_back(char(code));
        return ExprDesc::string(uint16_t(add_string(text)));
    }
    // The three calls must stay in this order. The built-in is identified by its negated token
    // number.
    begin_call(SC_BUILTIN_FUNCTION, -T_CHR, true);
    pass_argument(e, true);
    return end_function_call();
}

}  // namespace vekcom
