// Longer sequences the compiler writes for FOR loops and array elements, which
// the instruction cycle runs as one operation: found once when the cycle's
// table is made, each only where its operands let the one operation do what
// the instructions do one by one.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "basic/module.h"

namespace vekrun {

enum class LoopSequence {
    kNone,
    // The step of a long FOR variable by a constant, the jump back and the
    // loop's test against a constant or a local limit.
    kForNext,
    kForNextLocal,
    // The step of a long FOR variable by a STEP value kept in a local, the
    // jump back, the STEP value stored again and both halves of the test,
    // against a constant or a local limit.
    kStepNext,
    kStepNextLocal,
    // The difference or sum of two long locals pushed as an integer subscript.
    kPushDifference,
    kPushSum,
    // An integer constant stored into an element of a one-dimensional integer
    // array whose handle is in a local.
    kStoreConstant,
    // The step of a long FOR variable by a constant, the jump back and the
    // test against a limit that is the difference or sum of two long locals.
    kForNextDifference,
    kForNextSum,
    // An element of a one-dimensional integer or long array loaded by a long
    // local subscript, the array's handle in a local.
    kLoadElement,
    // An integer compared with a constant, and the jump when they differ.
    kEqualOrJump,
    // The sum or difference of two long locals.
    kSumOfLocals,
    kDifferenceOfLocals,
    // A register stored into an element of a one-dimensional integer or long
    // array whose handle is in a local, the subscript on the stack.
    kStoreElement,
    // A long local pushed as an integer subscript.
    kPushSubscript,
    // kLoadElement with a long local loaded between the subscript and the
    // element, as the left operand of a sum with the element.
    kLoadElementAside,
    // A long sum stored into a local.
    kAddStore,
    // A long local converted to a double.
    kLongAsDouble,
    // A double constant or local loaded as an operand of the double
    // operation after it (DADD, DSUB, DMUL or DDIV), with or without the store
    // of its result into a local.
    kDoubleConstantOp,
    kDoubleConstantOpStore,
    kDoubleLocalOp,
    kDoubleLocalOpStore,
    // A double operation on a double constant and a double local, its result
    // stored into a local; and one on a double constant and a long local
    // converted to a double.
    kDoubleLocalAndConstantStore,
    kLongAndDoubleConstant,
    // kForNext, kForNextLocal, kStepNext, kStepNextLocal, kForNextDifference
    // and kForNextSum over an integer FOR variable.
    kForNextInteger,
    kForNextIntegerLocal,
    kStepNextInteger,
    kStepNextIntegerLocal,
    kForNextIntegerDifference,
    kForNextIntegerSum,
};

// The locals of a sequence lie within this many bytes below FP, so that one
// look at FP tells that all of them are on the stack.
constexpr int kFrameReach = 512;

// The sequence that starts at the instruction start `at`.
LoopSequence loop_sequence_at(std::span<const basic::BYTE> code, const std::vector<bool>& starts,
                              std::size_t at);

// Where the instructions of the sequences lie, in bytes from their starts.
// A test: LDL32 a, v; LDI32 b, c or LDL32 b, l; LGT a, b; NOT a; JZ a, exit.
// A step: LDL32 a, v; LDI32 b, c or LDL32 b, s; LADD a, b; STL32 v, a; JMP test.
// Over an integer variable the same with LDL, LDI, IGT, IADD and STL.
// `w` is the width of the second load: limit_width of the values.
struct TestLayout {
    std::size_t compare, jz, body;
};
constexpr TestLayout test_layout(std::size_t w) {
    return {6 + w, 16 + w, 22 + w};
}
struct StepLayout {
    std::size_t add, store, jump;
};
constexpr StepLayout step_layout(std::size_t w) {
    return {6 + w, 12 + w, 18 + w};
}
// The width of the load of a constant (LDI32 or LDI) or a local (LDL32 or LDL)
// of values `size` bytes wide.
constexpr std::size_t limit_width(std::size_t size, bool constant) {
    return constant ? 4 + size : 6;
}
// The head of a STEP loop, from the loop's label: LDL32 r, x; STL32 s, r;
// LDL32 c, s; LDI32 d, 0; LGT c, d; JZ c, down; then the upward half (a test
// without its NOT: JZ to the body, JMP exit) and at `down` the downward half
// (LGE and NOT: JZ to the body, JMP exit). Over an integer variable the same
// with LDL, STL, LDI, IGT and IGE.
constexpr std::size_t kHeadStepStore = 6;
constexpr std::size_t kHeadSign = 12;
struct HeadLayout {
    std::size_t sign_compare, sign_jz, up, up_exit, down, body;
};
// `z` is the width of the load of 0, `w` that of the limit's loads.
constexpr HeadLayout head_layout(std::size_t z, std::size_t w) {
    const std::size_t up = kHeadSign + 18 + z;
    return {kHeadSign + 6 + z, kHeadSign + 12 + z, up, up + 18 + w, up + 22 + w, up + 48 + 2 * w};
}
static_assert(head_layout(8, 8).up == 38 && head_layout(6, 6).down == 64 &&
              head_layout(6, 6).body == 96);
// A pushed subscript: LDL32 a, x; LDL32 b, y; LSUB or LADD a, b; CVTLI a; PUSH a.
constexpr std::size_t kPushConvert = 18;
constexpr std::size_t kPushPush = 22;
constexpr std::size_t kPushEnd = 26;
// A constant element: LDI v, c; LDL h, x; AINDEX d, h, 1; ASTORE h, d, v, 2.
constexpr std::size_t kConstantHandle = 6;
constexpr std::size_t kConstantIndex = 12;
constexpr std::size_t kConstantStore = 20;
constexpr std::size_t kConstantEnd = 30;
// A test against a computed limit: LDL32 a, x; LDL32 c, y; LSUB or LADD a, c;
// LDL32 b, v; LGT b, a; NOT b; JZ b, exit (over integers LDL, ISUB or IADD, IGT).
constexpr std::size_t kComputedVariable = 18;
constexpr std::size_t kComputedJz = 34;
constexpr std::size_t kComputedBody = 40;
// LDL32 a, i; CVTLI a; PUSH a; LDL h, x; AINDEX d, h, 1; ALOAD h, d, n.
constexpr std::size_t kLoadHandle = 14;
constexpr std::size_t kLoadIndex = 20;
constexpr std::size_t kLoadLoad = 28;
constexpr std::size_t kLoadEnd = 36;
// LDI b, c; IEQ a, b; JZ a, elsewhere.
constexpr std::size_t kEqualJz = 12;
constexpr std::size_t kEqualEnd = 18;
// LDL32 a, x; LDL32 b, y; LADD or LSUB a, b.
constexpr std::size_t kLocalsEnd = 18;
// LDL h, x; AINDEX d, h, 1; ASTORE h, d, v, n.
constexpr std::size_t kStoreIndex = 6;
constexpr std::size_t kStoreStore = 14;
constexpr std::size_t kStoreEnd = 24;
// LDL32 a, i; CVTLI a; PUSH a.
constexpr std::size_t kSubscriptEnd = 14;
// kLoadElement with LDL32 r, s before the ALOAD.
constexpr std::size_t kAsideLoad = 28;
constexpr std::size_t kAsideElement = 34;
constexpr std::size_t kAsideEnd = 42;
// LADD a, b; STL32 x, a.
constexpr std::size_t kAddStoreEnd = 12;
// LDL32 a, x; CVTLD a.
constexpr std::size_t kAsDoubleEnd = 10;
// LDI64 b, c (12 bytes) or LDIND64 b, FP, x (8 bytes); DADD, DSUB, DMUL or
// DDIV r, s; STIND64 FP, y, r.
constexpr std::size_t kDoubleConstantLoad = 12;
constexpr std::size_t kDoubleLocalLoad = 8;
// LDIND64 a, FP, x; LDI64 b, c; the operation on a and b; STIND64 FP, y, r.
constexpr std::size_t kPairLocalOperation = 20;
constexpr std::size_t kPairLocalEnd = 34;
// LDL32 a, x; CVTLD a; LDI64 b, c; the operation on a and b.
constexpr std::size_t kPairLongOperation = 22;
constexpr std::size_t kPairLongEnd = 28;

}  // namespace vekrun
