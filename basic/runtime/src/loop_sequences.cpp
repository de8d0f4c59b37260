// Finding the FOR loop and array element sequences the cycle runs as one
// operation. A sequence qualifies only when the cycle's one operation gives
// the same result as its instructions: every register it names is one of the
// five temporaries (so two are either the same or apart), the registers it
// passes values in are the ones the instructions name, and its transfers go
// to instruction starts in the direction the one operation counts them for
// the pump.
#include "loop_sequences.h"

#include "basic/opcodes.h"

namespace vekrun {
namespace {

using basic::BYTE;
using basic::get_word;
using basic::Op;
using basic::WORD;

// Recognises fixed runs of instructions at one code offset and answers the first pattern that
// fits. loop_sequence_at tries the matchers in turn; they look up instructions at fixed distances
// through Reader, which answers nullptr for a different operation, a place that is no instruction
// start, or an instruction cut off by the end of the code. Operands are compared once the
// instructions are known to be there. For a loop, the step at its bottom is matched first, and the
// target of its jump back tells where to look for the test or the head. Nothing is kept between
// calls.
class Reader {
  public:
    Reader(std::span<const BYTE> code, const std::vector<bool>& starts)
        : code_(code), starts_(starts) {}

    // Only marked offsets count, so an operation word that merely appears among another
    // instruction's operands is not taken for an instruction. The size tests come first because a
    // jump target read from the code can be any word value.
    bool start(std::size_t at) const {
        return at < starts_.size() && at < code_.size() && starts_[at];
    }
    // The operands of the instruction at `at` when it is `op`, else nullptr.
    const BYTE* op(std::size_t at, Op op) const {
        // The operation word itself must fit before it can be read.
        if (!start(at) || at + 2 > code_.size()) return nullptr;
        const WORD word = get_word(code_.data() + at);
        if (word != basic::op_word(op)) return nullptr;
        // The low three bits of the operation word count its operand words: with 2 there, the
        // instruction takes 2 + 2 * 2 = 6 bytes, and all of them must lie within the code.
        if (at + 2 + 2 * static_cast<std::size_t>(word & 7) > code_.size()) return nullptr;
        return code_.data() + at + 2;
    }

    // The operands of the instruction at `at`, once op() has found it there.
    const BYTE* operands(std::size_t at) const { return code_.data() + at + 2; }

  private:
    std::span<const BYTE> code_;
    // Held by reference, just as code_ only views its bytes, so both must outlive the Reader.
    const std::vector<bool>& starts_;
};

WORD operand(const BYTE* o, int i) {
    return get_word(o + 2 * i);
}
// One of the temporaries R0 to R4.
bool temporary(WORD r) {
    // Registers are numbered in steps of eight: R0 to R4 are 0, 8, 16, 24 and 32, and a number
    // such as 12 is refused.
    return r % 8 == 0 && r < basic::REG_SP;
}
// Where two values are needed at once their registers must differ, or loading the second would
// overwrite the first.
bool two_temporaries(WORD a, WORD b) {
    return temporary(a) && temporary(b) && a != b;
}
// A local of `width` bytes at FP + off within the reach below FP.
bool local(WORD off, int width = 4) {
    // The operand is an unsigned word but the offset is signed: 0xFFFC is -4, and a 4-byte value
    // there ends exactly at FP and passes. 0xFFFE is -2, so a 4-byte value would end at 2 and
    // fails, while a 2-byte one passes.
    const int o = static_cast<std::int16_t>(off);
    return o >= -kFrameReach && o + width <= 0;
}

// The instructions of a FOR loop over a long or an integer variable.
struct Values {
    // The matchers take their operations from here, so one piece of code serves both value sizes.
    // greater is used for the upward tests and for choosing a STEP loop's direction, greater_equal
    // only for the downward half.
    Op load, constant, add, store, greater, greater_equal;
    int size;  // of a value, in bytes
};
constexpr Values kLongs{
    Op::OP_LDL32, Op::OP_LDI32, Op::OP_LADD, Op::OP_STL32, Op::OP_LGT, Op::OP_LGE, 4};
constexpr Values kIntegers{Op::OP_LDL, Op::OP_LDI, Op::OP_IADD, Op::OP_STL, Op::OP_IGT,
                           Op::OP_IGE, 2};

// The loop test at t (LDL32 a, v; LDI32 or LDL32 b; LGT a, b; NOT a; JZ a,
// exit) with a constant or a local limit; the exit lies after it.
bool loop_test(const Reader& r, std::size_t t, const Values& k, bool constant) {
    // Everything behind the limit's load moves with the length of that load, which differs by
    // value size and by constant or local; w feeds the layout that places the rest.
    const std::size_t w = limit_width(k.size, constant);
    const BYTE* load = r.op(t, k.load);
    const BYTE* limit = r.op(t + 6, constant ? k.constant : k.load);
    const BYTE* compare = r.op(t + test_layout(w).compare, k.greater);
    const BYTE* negate = r.op(t + test_layout(w).compare + 6, Op::OP_NOT);
    const BYTE* jz = r.op(t + test_layout(w).jz, Op::OP_JZ);
    if (!load || !limit || !compare || !negate || !jz) return false;
    const WORD a = operand(load, 0);
    const WORD b = operand(limit, 0);
    const std::size_t exit = operand(jz, 1);
    // Register a holds the variable and then the outcome of the compare, so it must run through
    // compare, NOT and JZ alike. With a limit of 10 and the variable at 11, the compare holds, NOT
    // makes it false and JZ leaves for the exit; at 10 the body runs.
    return two_temporaries(a, b) && local(operand(load, 1), k.size) &&
           (constant || local(operand(limit, 1), k.size)) && operand(compare, 0) == a &&
           operand(compare, 1) == b && operand(negate, 0) == a && operand(jz, 0) == a &&
           exit > t + test_layout(w).jz && r.start(exit) && r.start(t + test_layout(w).body);
}

// The step at s (LDL32 a, v; LDI32 or LDL32 b; LADD a, b; STL32 v, a;
// JMP back) by a constant or a local, with `back` the target of its jump.
bool loop_step(const Reader& r, std::size_t s, const Values& k, bool constant, std::size_t& back) {
    const std::size_t w = limit_width(k.size, constant);
    const BYTE* load = r.op(s, k.load);
    const BYTE* step = r.op(s + 6, constant ? k.constant : k.load);
    const BYTE* sum = r.op(s + step_layout(w).add, k.add);
    const BYTE* store = r.op(s + step_layout(w).store, k.store);
    const BYTE* jump = r.op(s + step_layout(w).jump, Op::OP_JMP);
    if (!load || !step || !sum || !store || !jump) return false;
    const WORD a = operand(load, 0);
    const WORD b = operand(step, 0);
    // Set before the operands are checked, so it means something to the caller only after a true
    // answer.
    back = operand(jump, 0);
    if (!two_temporaries(a, b) || operand(sum, 0) != a || operand(sum, 1) != b) return false;
    if (!local(operand(load, 1), k.size) || (!constant && !local(operand(step, 1), k.size)))
        return false;
    // The sum must go back to the very local it was loaded from; a store elsewhere would leave the
    // loop variable unchanged.
    if (operand(store, 0) != operand(load, 1) || operand(store, 1) != a) return false;
    // The jump has to go backward, which is the direction of a loop's next round.
    return back < s && r.start(back);
}

// A half of a STEP loop's test at t: LDL32 a, v; the limit's load; then LGT
// a, b (upward) or LGE a, b; NOT a (downward); JZ a, body; JMP exit.
bool test_half(const Reader& r, std::size_t t, const Values& k, bool constant, bool down,
               std::size_t body, std::size_t exit) {
    const std::size_t w = limit_width(k.size, constant);
    const BYTE* load = r.op(t, k.load);
    const BYTE* limit = r.op(t + 6, constant ? k.constant : k.load);
    const BYTE* compare = r.op(t + 6 + w, down ? k.greater_equal : k.greater);
    // The downward half has a NOT of 4 bytes that the upward half lacks, so its JZ and JMP lie 4
    // bytes later: with w at 6, JZ is at t + 18 going up and at t + 22 going down.
    const std::size_t jz_at = t + 12 + w + (down ? 4 : 0);
    const BYTE* negate = down ? r.op(t + 12 + w, Op::OP_NOT) : nullptr;
    const BYTE* jz = r.op(jz_at, Op::OP_JZ);
    const BYTE* jump = r.op(jz_at + 6, Op::OP_JMP);
    // In the upward half negate is nullptr on purpose; only the downward half fails for want of
    // it.
    if (!load || !limit || !compare || (down && !negate) || !jz || !jump) return false;
    const WORD a = operand(load, 0);
    const WORD b = operand(limit, 0);
    // JZ enters the body when a is zero. Going up with a limit of 10, the value 10 is not greater
    // and enters, while 11 falls through to the JMP. Going down, the negated compare lets 10 in
    // and sends 9 to the JMP. Body and exit are only compared here; step_head checks that they are
    // instruction starts.
    return two_temporaries(a, b) && local(operand(load, 1), k.size) &&
           (constant || local(operand(limit, 1), k.size)) && operand(compare, 0) == a &&
           operand(compare, 1) == b && (!down || operand(negate, 0) == a) && operand(jz, 0) == a &&
           operand(jz, 1) == body && operand(jump, 0) == exit && body > jz_at && exit > jz_at + 6;
}

// The head of a STEP loop at h with constant or local limits.
bool step_head(const Reader& r, std::size_t h, const Values& k, bool constant, WORD hidden) {
    // The first width is that of the constant in the direction test, the second that of the loop's
    // limit, which may be a constant or a local.
    const HeadLayout l = head_layout(limit_width(k.size, true), limit_width(k.size, constant));
    const BYTE* value = r.op(h, k.load);
    const BYTE* keep = r.op(h + kHeadStepStore, k.store);
    const BYTE* load = r.op(h + kHeadSign, k.load);
    const BYTE* zero = r.op(h + kHeadSign + 6, k.constant);
    const BYTE* compare = r.op(h + l.sign_compare, k.greater);
    const BYTE* jz = r.op(h + l.sign_jz, Op::OP_JZ);
    if (!value || !keep || !load || !zero || !compare || !jz) return false;
    const WORD x = operand(value, 0);
    const WORD c = operand(load, 0);
    const WORD d = operand(zero, 0);
    // The step value must be copied into the same hidden local that the step at the loop's bottom
    // adds, or the direction chosen here could belong to another value.
    if (!temporary(x) || !local(operand(value, 1), k.size) || operand(keep, 1) != x ||
        operand(keep, 0) != hidden)
        return false;
    if (operand(load, 1) != hidden || !two_temporaries(c, d)) return false;
    if (operand(compare, 0) != c || operand(compare, 1) != d || operand(jz, 0) != c) return false;
    // JZ goes to the downward half when the compare fails; otherwise the upward half runs.
    if (operand(jz, 1) != h + l.down) return false;
    const BYTE* exit_jump = r.op(h + l.up_exit, Op::OP_JMP);
    if (!exit_jump) return false;
    // The exit is read once, from the upward half's jump, and both halves must then agree on it
    // and on the body.
    const std::size_t exit = operand(exit_jump, 0);
    const std::size_t body = h + l.body;
    return test_half(r, h + l.up, k, constant, false, body, exit) &&
           test_half(r, h + l.down, k, constant, true, body, exit) && r.start(body) &&
           r.start(exit);
}

// Two long locals combined into a subscript: LDL32 a, first; LDL32 b, second; op a, b; CVTLI a;
// PUSH a. With 7 and 2 in the locals and LSUB as op, 5 is pushed.
bool pushed_subscript(const Reader& r, std::size_t at, Op op) {
    const BYTE* first = r.op(at, Op::OP_LDL32);
    const BYTE* second = r.op(at + 6, Op::OP_LDL32);
    const BYTE* combine = r.op(at + 12, op);
    const BYTE* convert = r.op(at + kPushConvert, Op::OP_CVTLI);
    const BYTE* push = r.op(at + kPushPush, Op::OP_PUSH);
    if (!first || !second || !combine || !convert || !push) return false;
    const WORD a = operand(first, 0);
    const WORD b = operand(second, 0);
    // The place behind the sequence must be an instruction start too, since the run goes on there
    // after the one operation.
    return two_temporaries(a, b) && local(operand(first, 1)) && local(operand(second, 1)) &&
           operand(combine, 0) == a && operand(combine, 1) == b && operand(convert, 0) == a &&
           operand(push, 0) == a && r.start(at + kPushEnd);
}

// A constant stored in an integer-sized array element: LDI v, c; LDL h, x; AINDEX d, h, 1; ASTORE
// h, d, v, 2.
bool constant_element(const Reader& r, std::size_t at) {
    const BYTE* value = r.op(at, Op::OP_LDI);
    const BYTE* handle = r.op(at + kConstantHandle, Op::OP_LDL);
    const BYTE* index = r.op(at + kConstantIndex, Op::OP_AINDEX);
    const BYTE* store = r.op(at + kConstantStore, Op::OP_ASTORE);
    if (!value || !handle || !index || !store) return false;
    const WORD v = operand(value, 0);
    const WORD h = operand(handle, 0);
    const WORD d = operand(index, 0);
    // All three registers are still needed at the ASTORE, so each pair must differ. If d were v,
    // AINDEX would overwrite the constant before it was stored.
    return two_temporaries(v, h) && two_temporaries(v, d) && two_temporaries(h, d) &&
           local(operand(handle, 1), 2) && operand(index, 1) == h && operand(index, 2) == 1 &&
           operand(store, 0) == h && operand(store, 1) == d && operand(store, 2) == v &&
           operand(store, 3) == 2 && r.start(at + kConstantEnd);
}

// The test at t against a limit computed from two long or integer locals by
// `op` (LSUB or LADD, ISUB or IADD).
bool computed_test(const Reader& r, std::size_t t, const Values& k, Op op) {
    const BYTE* first = r.op(t, k.load);
    const BYTE* second = r.op(t + 6, k.load);
    const BYTE* combine = r.op(t + 12, op);
    const BYTE* load = r.op(t + kComputedVariable, k.load);
    const BYTE* compare = r.op(t + kComputedVariable + 6, k.greater);
    const BYTE* negate = r.op(t + kComputedVariable + 12, Op::OP_NOT);
    const BYTE* jz = r.op(t + kComputedJz, Op::OP_JZ);
    if (!first || !second || !combine || !load || !compare || !negate || !jz) return false;
    const WORD a = operand(first, 0);
    const WORD c = operand(second, 0);
    const WORD b = operand(load, 0);
    const std::size_t exit = operand(jz, 1);
    // Here the limit is worked out in a before the variable is loaded into b, so the compare is b
    // against a. Both c and b must differ from a, but b may be c again, because c is spent once
    // the two locals are combined.
    return two_temporaries(a, c) && two_temporaries(a, b) && local(operand(first, 1), k.size) &&
           local(operand(second, 1), k.size) && local(operand(load, 1), k.size) &&
           operand(combine, 0) == a && operand(combine, 1) == c && operand(compare, 0) == b &&
           operand(compare, 1) == a && operand(negate, 0) == b && operand(jz, 0) == b &&
           exit > t + kComputedJz && r.start(exit) && r.start(t + kComputedBody);
}

// A long local pushed as a subscript: LDL32 a, v; CVTLI a; PUSH a, with one register throughout.
bool pushed_local(const Reader& r, std::size_t at) {
    const BYTE* load = r.op(at, Op::OP_LDL32);
    const BYTE* convert = r.op(at + 6, Op::OP_CVTLI);
    const BYTE* push = r.op(at + 10, Op::OP_PUSH);
    if (!load || !convert || !push) return false;
    const WORD a = operand(load, 0);
    return temporary(a) && local(operand(load, 1)) && operand(convert, 0) == a &&
           operand(push, 0) == a && r.start(at + kSubscriptEnd);
}

// LDL h, x; AINDEX d, h, 1 at `at`, then `between` bytes of other
// instructions and ALOAD h, d, n (n 2 or 4) or ASTORE h, d, v, n.
bool element_access(const Reader& r, std::size_t at, std::size_t between, bool store) {
    const BYTE* handle = r.op(at, Op::OP_LDL);
    const BYTE* index = r.op(at + 6, Op::OP_AINDEX);
    // LDL takes 6 bytes and AINDEX 8, so the access lies 14 bytes on, plus whatever comes between.
    // With 6 bytes between, an ALOAD starts at at + 20 and ends at at + 28.
    const BYTE* access = r.op(at + 14 + between, store ? Op::OP_ASTORE : Op::OP_ALOAD);
    if (!handle || !index || !access) return false;
    const WORD h = operand(handle, 0);
    const WORD d = operand(index, 0);
    // The element size is the last operand, which is the fourth of ASTORE but the third of ALOAD.
    const WORD n = operand(access, store ? 3 : 2);
    // For a store, the value's register was filled before the sequence began, so it must be
    // neither h nor d, which are both loaded here.
    return two_temporaries(h, d) && local(operand(handle, 1), 2) && operand(index, 1) == h &&
           operand(index, 2) == 1 && operand(access, 0) == h && operand(access, 1) == d &&
           (n == 2 || n == 4) && (!store || two_temporaries(operand(access, 2), h)) &&
           (!store || two_temporaries(operand(access, 2), d)) &&
           r.start(at + 14 + between + (store ? 10 : 8));
}

// Reading an element by a single long local as subscript: the push, then handle, index and ALOAD
// with nothing between them.
bool loaded_element(const Reader& r, std::size_t at) {
    return pushed_local(r, at) && element_access(r, at + kLoadHandle, 0, false);
}

// Like loaded_element, but with a long local loaded into x between AINDEX and ALOAD; that load is
// the 6 bytes passed to element_access.
bool loaded_aside(const Reader& r, std::size_t at) {
    const BYTE* aside = r.op(at + kAsideLoad, Op::OP_LDL32);
    if (!aside || !pushed_local(r, at) || !element_access(r, at + kLoadHandle, 6, false))
        return false;
    const WORD x = operand(aside, 0);
    const BYTE* index = r.op(at + kLoadIndex, Op::OP_AINDEX);
    // x is loaded while d and h still wait for the ALOAD, so it may be neither of them.
    return local(operand(aside, 1)) && two_temporaries(x, operand(index, 0)) &&
           two_temporaries(x, operand(index, 1));
}

// Leaves the result in register a without storing it. The instructions are those that
// pushed_subscript begins with.
bool sum_of_locals(const Reader& r, std::size_t at, Op op) {
    const BYTE* first = r.op(at, Op::OP_LDL32);
    const BYTE* second = r.op(at + 6, Op::OP_LDL32);
    const BYTE* combine = r.op(at + 12, op);
    if (!first || !second || !combine) return false;
    const WORD a = operand(first, 0);
    const WORD b = operand(second, 0);
    return two_temporaries(a, b) && local(operand(first, 1)) && local(operand(second, 1)) &&
           operand(combine, 0) == a && operand(combine, 1) == b && r.start(at + kLocalsEnd);
}

// LADD a, b; STL32 v, a, where both registers were filled by earlier instructions.
bool add_store(const Reader& r, std::size_t at) {
    const BYTE* sum = r.op(at, Op::OP_LADD);
    const BYTE* store = r.op(at + 6, Op::OP_STL32);
    if (!sum || !store) return false;
    const WORD a = operand(sum, 0);
    return two_temporaries(a, operand(sum, 1)) && operand(store, 1) == a &&
           local(operand(store, 0)) && r.start(at + kAddStoreEnd);
}

// LDI b, c; IEQ a, b; JZ a, elsewhere, where a was filled earlier. With the constant 3, a value of
// 3 goes on behind the JZ and a value of 4 jumps. Only a forward jump qualifies.
bool equal_or_jump(const Reader& r, std::size_t at) {
    const BYTE* constant = r.op(at, Op::OP_LDI);
    const BYTE* compare = r.op(at + 6, Op::OP_IEQ);
    const BYTE* jz = r.op(at + kEqualJz, Op::OP_JZ);
    if (!constant || !compare || !jz) return false;
    const WORD b = operand(constant, 0);
    const WORD a = operand(compare, 0);
    const std::size_t elsewhere = operand(jz, 1);
    return two_temporaries(a, b) && operand(compare, 1) == b && operand(jz, 0) == a &&
           elsewhere > at + kEqualJz && r.start(elsewhere) && r.start(at + kEqualEnd);
}

// Loads a long local and converts it to a double in the same register.
bool long_as_double(const Reader& r, std::size_t at) {
    const BYTE* load = r.op(at, Op::OP_LDL32);
    const BYTE* convert = r.op(at + 6, Op::OP_CVTLD);
    return load && convert && temporary(operand(load, 0)) && local(operand(load, 1)) &&
           operand(convert, 0) == operand(load, 0) && r.start(at + kAsDoubleEnd);
}

// A double operation on two registers at `at`, one of them b; with `store`, the
// store of its result into a local after it.
bool double_operation(const Reader& r, std::size_t at, WORD b, bool store) {
    const BYTE* operation = nullptr;
    // The four operation words differ, so at most one of them fits.
    for (const Op op : {Op::OP_DADD, Op::OP_DSUB, Op::OP_DMUL, Op::OP_DDIV})
        if (!operation) operation = r.op(at, op);
    if (!operation) return false;
    const WORD x = operand(operation, 0);
    const WORD y = operand(operation, 1);
    // The register b may be either operand, so both v - 2 and 2 - v qualify with the constant in
    // b. The result lands in x, which is why the store below must take x.
    if (!two_temporaries(x, y) || (b != x && b != y)) return false;
    if (!store) return r.start(at + 6);
    // The operation takes 6 bytes and STIND64 8, so with the store the sequence ends at at + 14.
    const BYTE* result = r.op(at + 6, Op::OP_STIND64);
    return result && operand(result, 0) == basic::REG_FP && local(operand(result, 1), 8) &&
           operand(result, 2) == x && r.start(at + 14);
}

bool double_constant_op(const Reader& r, std::size_t at, bool store) {
    const BYTE* load = r.op(at, Op::OP_LDI64);
    return load && double_operation(r, at + kDoubleConstantLoad, operand(load, 0), store);
}

// The load must go through FP; an address in another register could point anywhere, and the reach
// below FP would prove nothing about it.
bool double_local_op(const Reader& r, std::size_t at, bool store) {
    const BYTE* load = r.op(at, Op::OP_LDIND64);
    return load && operand(load, 1) == basic::REG_FP && local(operand(load, 2), 8) &&
           double_operation(r, at + kDoubleLocalLoad, operand(load, 0), store);
}

// The double constant op at `at` works on register a and the constant's.
bool constant_and(const Reader& r, std::size_t at, WORD a, bool store) {
    const BYTE* constant = r.op(at, Op::OP_LDI64);
    if (!constant || !double_constant_op(r, at, store)) return false;
    const BYTE* operation = r.operands(at + kDoubleConstantLoad);
    const WORD b = operand(constant, 0);
    const WORD x = operand(operation, 0);
    const WORD y = operand(operation, 1);
    // double_constant_op has already shown that x and y differ and that one of them is b. With a
    // apart from b, finding a as the other means the operation works on exactly these two, and
    // that loading the constant has not overwritten a.
    return temporary(a) && a != b && (x == a || y == a);
}

// LDIND64 a, FP, v; LDI64 b, c; then the operation and the store of its result, which is required
// here.
bool double_local_and_constant(const Reader& r, std::size_t at) {
    const BYTE* load = r.op(at, Op::OP_LDIND64);
    return load && operand(load, 1) == basic::REG_FP && local(operand(load, 2), 8) &&
           constant_and(r, at + kDoubleLocalLoad, operand(load, 0), true);
}

bool long_and_double_constant(const Reader& r, std::size_t at) {
    return long_as_double(r, at) &&
           constant_and(r, at + kAsDoubleEnd, operand(r.op(at, Op::OP_LDL32), 0), false);
}

}  // namespace

// For a loop, the offset is that of its step at the bottom, not of its test or head. The order of
// the tries matters wherever one sequence begins with another: the longer one must come first or
// it would never be found.
LoopSequence loop_sequence_at(std::span<const BYTE> code, const std::vector<bool>& starts,
                              std::size_t at) {
    const Reader r(code, starts);
    std::size_t test = 0;
    if (loop_step(r, at, kLongs, true, test)) {
        if (loop_test(r, test, kLongs, true)) return LoopSequence::kForNext;
        if (loop_test(r, test, kLongs, false)) return LoopSequence::kForNextLocal;
        if (computed_test(r, test, kLongs, Op::OP_LSUB)) return LoopSequence::kForNextDifference;
        if (computed_test(r, test, kLongs, Op::OP_LADD)) return LoopSequence::kForNextSum;
    }
    std::size_t head = 0;
    if (loop_step(r, at, kLongs, false, head)) {
        // The step's load is the second instruction, at at + 6; skipping its operation word gives
        // at + 8, and operand 1 there is the local that holds the step. loop_step has checked that
        // these bytes exist.
        const WORD hidden = operand(code.data() + at + 8, 1);
        if (step_head(r, head, kLongs, true, hidden)) return LoopSequence::kStepNext;
        if (step_head(r, head, kLongs, false, hidden)) return LoopSequence::kStepNextLocal;
    }
    // The integer loops reuse test and head; whatever the long tries left in them does not matter,
    // as each is read only after loop_step has set it anew.
    if (loop_step(r, at, kIntegers, true, test)) {
        if (loop_test(r, test, kIntegers, true)) return LoopSequence::kForNextInteger;
        if (loop_test(r, test, kIntegers, false)) return LoopSequence::kForNextIntegerLocal;
        if (computed_test(r, test, kIntegers, Op::OP_ISUB))
            return LoopSequence::kForNextIntegerDifference;
        if (computed_test(r, test, kIntegers, Op::OP_IADD)) return LoopSequence::kForNextIntegerSum;
    }
    if (loop_step(r, at, kIntegers, false, head)) {
        const WORD hidden = operand(code.data() + at + 8, 1);
        if (step_head(r, head, kIntegers, true, hidden)) return LoopSequence::kStepNextInteger;
        if (step_head(r, head, kIntegers, false, hidden))
            return LoopSequence::kStepNextIntegerLocal;
    }
    // These come before sum_of_locals, which would match their first three instructions and leave
    // the conversion and the push to be run singly. In the same way loaded_element and
    // loaded_aside come before pushed_local.
    if (pushed_subscript(r, at, Op::OP_LSUB)) return LoopSequence::kPushDifference;
    if (pushed_subscript(r, at, Op::OP_LADD)) return LoopSequence::kPushSum;
    if (constant_element(r, at)) return LoopSequence::kStoreConstant;
    if (loaded_element(r, at)) return LoopSequence::kLoadElement;
    if (loaded_aside(r, at)) return LoopSequence::kLoadElementAside;
    if (equal_or_jump(r, at)) return LoopSequence::kEqualOrJump;
    if (sum_of_locals(r, at, Op::OP_LADD)) return LoopSequence::kSumOfLocals;
    if (sum_of_locals(r, at, Op::OP_LSUB)) return LoopSequence::kDifferenceOfLocals;
    if (element_access(r, at, 0, true)) return LoopSequence::kStoreElement;
    if (pushed_local(r, at)) return LoopSequence::kPushSubscript;
    if (add_store(r, at)) return LoopSequence::kAddStore;
    // This one begins with all of long_as_double, so it is tried first.
    if (long_and_double_constant(r, at)) return LoopSequence::kLongAndDoubleConstant;
    if (double_local_and_constant(r, at)) return LoopSequence::kDoubleLocalAndConstantStore;
    if (long_as_double(r, at)) return LoopSequence::kLongAsDouble;
    // The form with the store goes before the one without, which would match the same bytes and
    // stop short of the store; the same holds for the local operand below.
    if (double_constant_op(r, at, true)) return LoopSequence::kDoubleConstantOpStore;
    if (double_constant_op(r, at, false)) return LoopSequence::kDoubleConstantOp;
    if (double_local_op(r, at, true)) return LoopSequence::kDoubleLocalOpStore;
    if (double_local_op(r, at, false)) return LoopSequence::kDoubleLocalOp;
    return LoopSequence::kNone;
}

}  // namespace vekrun
