// The instruction cycle, the catch point and the reports of a run.
#include "interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "builtins.h"
#include "debugger.h"
#include "declared_routines.h"
#include "desktop.h"
#include "instructions.h"
#include "loop_sequences.h"
#include "running_programs.h"
#include "string_stores.h"
#include "texts.h"

namespace vekrun {
namespace {

constexpr WORD kPumpInterval = 20;
constexpr WORD kCallbWithOperand = 0x0041;  // OP_CALLB with its one operand
constexpr std::size_t kReportBuffer = 260;
constexpr std::size_t kReportBound = 256;

unsigned long long g_budget = 0;

// The pump count of the instruction cycle, kept in a register: the run
// context's wPumpCount holds it while code outside the cycle runs (a built-in
// or the debugger may read or set it, the pump sets it), and gets it back
// however the cycle is left.
struct PumpCount {
    explicit PumpCount(tagRUNCONTEXT& ctx) : ctx(ctx), count(ctx.wPumpCount) {}
    PumpCount(const PumpCount&) = delete;
    PumpCount& operator=(const PumpCount&) = delete;
    ~PumpCount() {
        if (!handed_over) ctx.wPumpCount = count;
    }
    void hand_over() {
        ctx.wPumpCount = count;
        handed_over = true;
    }
    void take_back() {
        count = ctx.wPumpCount;
        handed_over = false;
    }

    tagRUNCONTEXT& ctx;
    WORD count;
    bool handed_over = false;
};

// Sequences the compiler writes for every FOR loop: its test and its step.
// The main cycle runs one as a single operation: the instructions before the
// closing transfer are pure (no call leaves the cycle, so no stop request can
// come between them), and it runs them only when the pump cannot fall due
// among them.
struct Fusion {
    basic::Op ops[7];
    int count;  // the last one is run as its own operation
};
constexpr Fusion kFusions[] = {
    {{basic::OP_LDL32, basic::OP_LDI32, basic::OP_LGT, basic::OP_NOT, basic::OP_JZ}, 5},
    {{basic::OP_LDL32, basic::OP_LDL32, basic::OP_LGT, basic::OP_NOT, basic::OP_JZ}, 5},
    {{basic::OP_LDL, basic::OP_LDI, basic::OP_IGT, basic::OP_NOT, basic::OP_JZ}, 5},
    {{basic::OP_LDL, basic::OP_LDL, basic::OP_IGT, basic::OP_NOT, basic::OP_JZ}, 5},
    {{basic::OP_LDL32, basic::OP_LDI32, basic::OP_LADD, basic::OP_STL32, basic::OP_JMP}, 5},
    {{basic::OP_LDL, basic::OP_LDI, basic::OP_IADD, basic::OP_STL, basic::OP_JMP}, 5},
    {{basic::OP_LDL32, basic::OP_LDL32, basic::OP_LADD, basic::OP_STL32, basic::OP_JMP}, 5},
    // The halves of a STEP loop's test: the long against 0, then against the end.
    {{basic::OP_LDL32, basic::OP_LDI32, basic::OP_LGT, basic::OP_JZ}, 4},
    {{basic::OP_LDL32, basic::OP_LDL32, basic::OP_LGT, basic::OP_JZ}, 4},
    // A long subscript pushed for AINDEX.
    {{basic::OP_LDL32, basic::OP_CVTLI, basic::OP_PUSH}, 3},
    // An element of a one-dimensional array stored or loaded, the array's
    // handle from a local; and a subscript computed before it is pushed.
    {{basic::OP_LDL, basic::OP_AINDEX, basic::OP_ASTORE}, 3},
    {{basic::OP_LDL, basic::OP_AINDEX, basic::OP_ALOAD}, 3},
    {{basic::OP_CVTLI, basic::OP_PUSH}, 2},
    // The sequences of a procedure call, in the order of CallForm.
    {{basic::OP_SAVE, basic::OP_ALLOC, basic::OP_ENTER}, 3},
    {{basic::OP_LEAVE, basic::OP_RESTORE, basic::OP_RET}, 3},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDI32, basic::OP_LEQ, basic::OP_NOT,
      basic::OP_JZ},
     6},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDI32, basic::OP_LGT, basic::OP_NOT,
      basic::OP_JZ},
     6},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDI32, basic::OP_LGE, basic::OP_NOT,
      basic::OP_JZ},
     6},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDI32, basic::OP_LEQ, basic::OP_JZ}, 5},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDI32, basic::OP_LGT, basic::OP_JZ}, 5},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDI32, basic::OP_LGE, basic::OP_JZ}, 5},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDI32, basic::OP_LSUB, basic::OP_STG32,
      basic::OP_LEAG, basic::OP_PUSH},
     7},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDI32, basic::OP_LADD, basic::OP_STG32,
      basic::OP_LEAG, basic::OP_PUSH},
     7},
    {{basic::OP_LDL, basic::OP_LDIND32, basic::OP_LDL, basic::OP_STIND32}, 4},
    {{basic::OP_LDL, basic::OP_LDIND32}, 2},
    {{basic::OP_LDL, basic::OP_STIND32}, 2},
    {{basic::OP_SAVE, basic::OP_SUBI, basic::OP_STIND64}, 3},
    {{basic::OP_SAVE, basic::OP_SUBI}, 2},
    {{basic::OP_LDI32, basic::OP_STG32, basic::OP_LEAG, basic::OP_PUSH, basic::OP_CALL}, 5},
    {{basic::OP_STG32, basic::OP_LEAG, basic::OP_PUSH}, 3},
    {{basic::OP_LDIND64, basic::OP_LDG32, basic::OP_RESTORE, basic::OP_LADD, basic::OP_LDL,
      basic::OP_STIND32},
     6},
    {{basic::OP_LDIND64, basic::OP_LDG32, basic::OP_RESTORE}, 3},
    {{basic::OP_LDG32, basic::OP_RESTORE}, 2},
    {{basic::OP_JMP}, 1},
};
constexpr int kFusionCount = static_cast<int>(std::size(kFusions));

// The offset of the instruction after the one at `at`.
inline WORD after(const BYTE* code, WORD at) {
    return static_cast<WORD>(at + 2 + 2 * (basic::get_word(code + at) & 7));
}

// The first sequence of the table that starts at the instruction start `at`, or -1.
int sequence_at(std::span<const Fusion> table, std::span<const BYTE> code, std::size_t at) {
    for (std::size_t f = 0; f < table.size(); ++f) {
        std::size_t p = at;
        bool match = true;
        for (int k = 0; k < table[f].count; ++k) {
            const basic::Op op = table[f].ops[k];
            if (p + 2 > code.size() || basic::get_word(code.data() + p) != basic::op_word(op)) {
                match = false;
                break;
            }
            p += 2 + 2 * (basic::get_word(code.data() + p) & 7);
        }
        if (match) return static_cast<int>(f);
    }
    return -1;
}
int fusion_at(std::span<const BYTE> code, std::size_t at) {
    return sequence_at(kFusions, code, at);
}

// Runs the pure instructions of a sequence from `ip` as the cycle would, each
// with lpIP at it and the pump count lowered after it (the count
// does not reach 0 here); answers the offset of the closing transfer.
template <void (*... kOps)(Run&, const BYTE*)>
inline WORD run_fused(Run& run, const BYTE* code, WORD ip, WORD& pump) {
    const WORD step = pump != 0 ? 1 : 0;
    ((run.ctx.lpIP = code + ip, kOps(run, code + ip + 2), pump = static_cast<WORD>(pump - step),
      ip = after(code, ip)),
     ...);
    return ip;
}

// The sequences of kFusions the cycle also runs in a fast form, with the
// values passed on in host registers: the long tests and steps of FOR loops,
// the halves of a STEP test, and a long subscript pushed. Their registers must
// lie apart from each other and below SP, FP and GP, so that no instruction of
// one changes what the next reads but through the values it passes on.
enum FastKind {
    kTest32 = 0,
    kTest32Local = 1,
    kStep32 = 4,
    kStep32Local = 6,
    kGreater32 = 7,
    kGreater32Local = 8,
    kSubscript32 = 9,
    kStoreElement = 10,
    kLoadElement = 11,
    kPushInteger = 12,
};

// Where the second, third and fourth instruction of a sequence begin (as far
// as it has them) and where its last one does.
struct FastLayout {
    WORD second, third, fourth, last;
};
constexpr FastLayout kTestLayout{6, 14, 20, 24};
constexpr FastLayout kTestLocalLayout{6, 12, 18, 22};
constexpr FastLayout kStepLayout{6, 14, 20, 26};
constexpr FastLayout kStepLocalLayout{6, 12, 18, 24};
constexpr FastLayout kGreaterLayout{6, 14, 20, 20};
constexpr FastLayout kGreaterLocalLayout{6, 12, 18, 18};
constexpr FastLayout kSubscriptLayout{6, 10, 10, 10};
constexpr FastLayout kElementLayout{6, 14, 14, 14};
constexpr FastLayout kPushLayout{4, 4, 4, 4};

constexpr FastLayout fast_layout(int kind) {
    switch (kind) {
        case kTest32:
            return kTestLayout;
        case kTest32Local:
            return kTestLocalLayout;
        case kStep32:
            return kStepLayout;
        case kStep32Local:
            return kStepLocalLayout;
        case kGreater32:
            return kGreaterLayout;
        case kGreater32Local:
            return kGreaterLocalLayout;
        case kStoreElement:
        case kLoadElement:
            return kElementLayout;
        case kPushInteger:
            return kPushLayout;
        default:
            return kSubscriptLayout;
    }
}

inline bool register_apart(WORD a, WORD b) {
    return a + 4u <= b || b + 4u <= a;
}
inline bool below_pointers(WORD r) {
    return r + 4u <= basic::REG_SP;
}

// The sequences of a procedure call the cycle runs in a fast form, kinds of
// kFusions: the frame set up (SAVE FP; ALLOC n; ENTER) and torn down (LEAVE;
// RESTORE FP; RET); a BYREF long argument compared with a constant for a
// conditional jump, with or without a NOT (its reference read from the frame,
// then the long it points at); a BYREF long argument plus or minus a constant
// passed as a temporary; a BYREF long copied to another (a function result
// set from an argument); a BYREF long argument read or stored through its
// reference; the frame of a call's temporaries (SAVE GP; SUBI SP, n), with or
// without a value kept in it; the function result's slot set, its address
// pushed and the call made (and with it the callee's frame set up, when the
// callee starts with one); a temporary argument stored and its address
// pushed; the result read back before the temporaries go, with or without the
// kept value, or added to the kept value and the sum stored to a BYREF long
// (a function result that is the sum of two calls); a jump forward to a frame
// torn down. Each runs only when nothing in it can fail and the pump cannot
// fall due in it; otherwise its instructions run one by one.
enum CallForm {
    kFrameEnter = 13,
    kFrameLeave = 14,
    kTestByRefNot = 15,        // three kinds: LEQ, LGT, LGE
    kTestByRef = 18,           // three kinds: LEQ, LGT, LGE
    kArgumentArithmetic = 21,  // two kinds: LSUB, LADD
    kCopyByRef = 23,
    kLoadByRef = 24,
    kStoreByRef = 25,
    kTemporariesKeeping = 26,
    kTemporaries = 27,
    kResultCall = 28,
    kTemporaryArgument = 29,
    kResultSum = 30,
    kResultReadKept = 31,
    kResultRead = 32,
    kJumpToLeave = 33,
};

static_assert(kJumpToLeave + 1 == kFusionCount);

inline bool frame_pointer(WORD r) {
    return r == basic::REG_FP || r == basic::REG_GP;
}

// Whether the call sequence kFusions[kind] at `at` may run in its fast form:
// its instructions pass their values on through the registers it assumes.
// (Their lengths are those of the instruction words matched.)
bool call_form_fits(const BYTE* code, std::size_t at, int kind) {
    using ops::W;
    const BYTE* p = code + at + 2;  // the first instruction's operands
    switch (kind) {
        case kFrameEnter:
            return W(p, 0) == basic::REG_FP;
        case kFrameLeave:
            return W(p + 2, 0) == basic::REG_FP;
        case kTemporaries:
            return frame_pointer(W(p, 0)) && W(p + 4, 0) == basic::REG_SP;
        case kTemporariesKeeping:
            // SAVE r; SUBI SP, n; STIND64 r, off, v
            return frame_pointer(W(p, 0)) && W(p + 4, 0) == basic::REG_SP &&
                   W(p + 10, 0) == W(p, 0) && W(p + 10, 2) + 8u <= basic::REG_SP;
        case kResultSum: {
            // LDIND64 d, GP, off; LDG32 a, off; RESTORE GP; LADD d, a; LDL c, off;
            // STIND32 c, d
            const WORD d = W(p, 0);
            const WORD a = W(p + 8, 0);
            const WORD c = W(p + 24, 0);
            return d + 8u <= basic::REG_SP && W(p, 1) == basic::REG_GP && below_pointers(a) &&
                   W(p + 14, 0) == basic::REG_GP && register_apart(d, a) && W(p + 18, 0) == d &&
                   W(p + 18, 1) == a && below_pointers(c) && register_apart(c, d) &&
                   W(p + 30, 0) == c && W(p + 30, 1) == d;
        }
        case kJumpToLeave:
            return W(p, 0) > at;  // forward, so that it does not count toward the pump
        case kResultReadKept:
            // LDIND64 d, r, off; LDG32 a, off; RESTORE GP
            return W(p, 0) + 8u <= basic::REG_SP && W(p, 1) == basic::REG_GP &&
                   below_pointers(W(p + 8, 0)) && W(p + 14, 0) == basic::REG_GP;
        case kCopyByRef: {
            // LDL a, off; LDIND32 b, a; LDL c, off; STIND32 c, b
            const WORD a = W(p, 0);
            const WORD b = W(p + 6, 0);
            const WORD c = W(p + 12, 0);
            return below_pointers(a) && below_pointers(b) && below_pointers(c) &&
                   register_apart(a, b) && register_apart(b, c) && W(p + 6, 1) == a &&
                   W(p + 18, 0) == c && W(p + 18, 1) == b;
        }
        case kLoadByRef:
        case kStoreByRef:
            return true;
        case kResultCall: {
            // LDI32 a, k; STG32 off, a; LEAG a, off; PUSH a; CALL t
            const WORD a = W(p, 0);
            return below_pointers(a) && W(p + 8, 1) == a && W(p + 14, 0) == a &&
                   W(p + 14, 1) == W(p + 8, 0) && W(p + 20, 0) == a;
        }
        case kTemporaryArgument: {
            // STG32 off, b; LEAG a, off; PUSH a
            const WORD a = W(p + 6, 0);
            return below_pointers(a) && below_pointers(W(p, 1)) && W(p + 6, 1) == W(p, 0) &&
                   W(p + 12, 0) == a;
        }
        case kResultRead:
            return below_pointers(W(p, 0)) && frame_pointer(W(p + 6, 0));
        case kArgumentArithmetic:
        case kArgumentArithmetic + 1: {
            // LDL a, off; LDIND32 b, a; LDI32 a, k; LSUB or LADD b, a; STG32 s, b;
            // LEAG a, s; PUSH a
            const WORD a = W(p, 0);
            const WORD b = W(p + 6, 0);
            if (!below_pointers(a) || !below_pointers(b) || !register_apart(a, b)) return false;
            if (W(p + 6, 1) != a || W(p + 12, 0) != a) return false;
            if (W(p + 20, 0) != b || W(p + 20, 1) != a) return false;
            if (W(p + 26, 1) != b || W(p + 32, 0) != a || W(p + 32, 1) != W(p + 26, 0))
                return false;
            return W(p + 38, 0) == a;
        }
        default: {
            // LDL a, off; LDIND32 b, a; LDI32 a, k; compare b, a; [NOT b;] JZ b, t
            const WORD a = W(p, 0);
            const WORD b = W(p + 6, 0);
            const bool negated = kind < kTestByRef;
            if (!below_pointers(a) || !below_pointers(b) || !register_apart(a, b)) return false;
            if (W(p + 6, 1) != a || W(p + 12, 0) != a) return false;
            if (W(p + 20, 0) != b || W(p + 20, 1) != a) return false;
            if (negated && W(p + 26, 0) != b) return false;
            return W(p + (negated ? 30 : 26), 0) == b;
        }
    }
}

// Whether the call at the end of the kResultCall sequence at `at` goes to a
// procedure that starts with a frame set up in its fast form.
bool calls_frame(const Run& run, std::size_t at) {
    const WORD target = ops::W(run.code.data() + at + 26, 0);
    return target < run.starts.size() && run.starts[target] &&
           fusion_at(run.code, target) == kFrameEnter &&
           call_form_fits(run.code.data(), target, kFrameEnter);
}

// Whether the jump at `at` goes to a frame torn down in its fast form.
bool jumps_to_leave(const Run& run, std::size_t at) {
    const WORD target = ops::W(run.code.data() + at + 2, 0);
    return target < run.starts.size() && run.starts[target] &&
           fusion_at(run.code, target) == kFrameLeave &&
           call_form_fits(run.code.data(), target, kFrameLeave);
}

// Whether the sequence kFusions[kind] at `at` may run in its fast form.
bool fast_form_fits(const BYTE* code, std::size_t at, int kind) {
    using ops::W;
    if (kind >= kFrameEnter) return call_form_fits(code, at, kind);
    const FastLayout l = fast_layout(kind);
    // The layout must be the one the instruction words give.
    WORD q = static_cast<WORD>(at);
    for (int k = 1; k < kFusions[kind].count; ++k) {
        q = after(code, q);
        const WORD start = k == kFusions[kind].count - 1 ? l.last
                           : k == 1                      ? l.second
                           : k == 2                      ? l.third
                                                         : l.fourth;
        if (q != at + start) return false;
    }
    const BYTE* p = code + at;
    const WORD a = W(p + 2, 0);
    if (!below_pointers(a)) return false;
    if (kind == kSubscript32) return W(p + l.second + 2, 0) == a && W(p + l.last + 2, 0) == a;
    if (kind == kPushInteger) return W(p + l.last + 2, 0) == a;
    if (kind == kStoreElement || kind == kLoadElement) {
        // LDL h; AINDEX d, h, 1; ASTORE h, d, v, n (no string) or ALOAD h, d, n.
        const BYTE* index = p + l.second + 2;
        const BYTE* access = p + l.last + 2;
        const WORD d = W(index, 0);
        if (!below_pointers(d) || !register_apart(a, d)) return false;
        if (W(index, 1) != a || W(index, 2) != 1) return false;
        if (W(access, 0) != a || W(access, 1) != d) return false;
        return kind == kLoadElement || (W(access, 3) & 0x8000) == 0;
    }
    const WORD b = W(p + l.second + 2, 0);
    if (!below_pointers(b) || !register_apart(a, b)) return false;
    // The compare or the addition works on a and b, the rest on a.
    if (W(p + l.third + 2, 0) != a || W(p + l.third + 2, 1) != b) return false;
    switch (kind) {
        case kTest32:
        case kTest32Local:
            return W(p + l.fourth + 2, 0) == a && W(p + l.last + 2, 0) == a;
        case kGreater32:
        case kGreater32Local:
            return W(p + l.last + 2, 0) == a;
        default:
            return W(p + l.fourth + 2, 1) == a;  // the step's store
    }
}

// The sequences the compiler writes to put a concatenation into a local
// string variable, its operands loaded just before (string_stores.h): LDL,
// then LDI (followed by SFREE, SFREEL and STL: string_store_fits) or LDL. The
// main cycle runs each in a fast form where its operands fit.
constexpr Fusion kStringStores[] = {
    {{basic::OP_LDL, basic::OP_LDI, basic::OP_SCAT, basic::OP_SFREE, basic::OP_SFREEL}, 5},
    {{basic::OP_LDL, basic::OP_LDL, basic::OP_SCAT, basic::OP_SFREEL, basic::OP_STL}, 5},
};
constexpr int kStringStoreCount = static_cast<int>(std::size(kStringStores));
enum StringStoreKind { kAppendConstant = 0, kAppendLocal = 1 };

// Whether the sequence kStringStores[kind] at `at` may run in its fast form:
// it ends in the store, loads the concatenation's operands (two registers),
// frees as a temporary the right operand and not the result, stores the
// result to the variable whose old string was freed, and uses no register
// that the next instruction's addresses depend on.
bool string_store_fits(std::span<const BYTE> code, std::size_t at, int kind) {
    using ops::W;
    const bool constant = kind == kAppendConstant;
    const std::size_t stl = at + appended_store(constant);
    if (constant && (stl + 6 > code.size() ||
                     basic::get_word(code.data() + stl) != basic::op_word(basic::OP_STL)))
        return false;
    const BYTE* const p = code.data() + at;
    const WORD a = W(p + 2, 0);
    const WORD b = W(p + 8, 0);
    const BYTE* const scat = p + kAppendScat + 2;
    const WORD d = W(scat, 0);
    if (!below_pointers(a) || !below_pointers(b) || !below_pointers(d)) return false;
    if (a == b || W(scat, 1) != a || W(scat, 2) != b) return false;
    if (constant && (d == b || W(p + kAppendFreeRight + 2, 0) != b)) return false;
    const BYTE* const store = code.data() + stl + 2;
    return W(store, 0) == W(p + appended_free_old(constant) + 2, 0) && W(store, 1) == d;
}

// AINDEX in the form of the other operations, for run_fused: it has three
// operands, so the next instruction starts six bytes on.
inline void op_aindex_pure(Run& run, const BYTE* o) {
    ops::op_aindex(run, o, static_cast<WORD>(o + 6 - run.code.data()));
}

// The number of pure instructions run_fused runs.
template <void (*... kOps)(Run&, const BYTE*)>
constexpr unsigned pure_count = sizeof...(kOps);

// A sequence of n counted instructions run as one operation may go on
// although the pump falls due inside it when the pump would find nothing to
// do there: the sequence itself brings no message and no stop request, so the
// look taken before it answers as one taken inside it would.
bool quiet_pump(tagRUNCONTEXT& ctx) {
    return ctx.wStopFlag == 0 && !desktop().may_have_messages_now();
}

// The pump count after n counted instructions run as one operation, the
// pumps that fell due among them having found nothing to do.
[[gnu::always_inline]] constexpr WORD counted_on(WORD count, unsigned n) {
    if (count == 0) return 0;
    if (count > n) return static_cast<WORD>(count - n);
    return static_cast<WORD>(kPumpInterval - (n - count) % kPumpInterval);
}
static_assert(counted_on(0, 9) == 0 && counted_on(12, 9) == 3 &&
              counted_on(9, 9) == kPumpInterval && counted_on(3, 10) == 13 &&
              counted_on(1, 21) == kPumpInterval);

// The stack at FP when every local within kFrameReach below it is on the
// stack, else nullptr.
inline BYTE* frame_of(Run& run) {
    const WORD fp = run.fp();
    return fp >= kFrameReach && fp <= kStackSize ? run.stack + fp : nullptr;
}
inline std::int32_t long_at(const BYTE* slot) {
    return static_cast<std::int32_t>(basic::get_dword(slot));
}
// A long or an integer value in a slot and in a register, by its type.
template <typename T>
inline T value_at(const BYTE* slot) {
    if constexpr (sizeof(T) == 4)
        return long_at(slot);
    else
        return static_cast<std::int16_t>(basic::get_word(slot));
}
inline void put_value(BYTE* slot, std::int32_t v) {
    basic::put_dword(slot, static_cast<DWORD>(v));
}
inline void put_value(BYTE* slot, std::int16_t v) {
    basic::put_word(slot, static_cast<WORD>(v));
}
inline void set_value(Run& run, WORD r, std::int32_t v) {
    run.set_reg32(r, v);
}
inline void set_value(Run& run, WORD r, std::int16_t v) {
    run.set_reg16(r, static_cast<WORD>(v));
}
inline double frame_double(const BYTE* slot) {
    double v;
    std::memcpy(&v, slot, 8);
    return v;
}

// The result of DADD, DSUB, DMUL or DDIV (by its instruction word) on two doubles.
inline double double_result(WORD word, double left, double right) {
    switch (word >> 3) {
        case basic::OP_DADD:
            return left + right;
        case basic::OP_DSUB:
            return left - right;
        case basic::OP_DMUL:
            return left * right;
        default:
            return left / right;
    }
}

// The offset in the array block `handle` of the element `subscript` of a
// one-dimensional array with elements n bytes wide, as AINDEX works it out;
// 0 when AINDEX or the access after it would fail.
inline long vector_element(Run& run, WORD handle, WORD subscript, WORD n) {
    const DWORD size = run.heap->block_size(handle);
    if (size < 8) return 0;
    const BYTE* const block = run.heap->at(handle);
    if (basic::get_word(block) != 1) return 0;
    const long sub = static_cast<std::int16_t>(subscript);
    const long upper = static_cast<std::int16_t>(basic::get_word(block + 4));
    const long lower = static_cast<std::int16_t>(basic::get_word(block + 6));
    if (sub < lower || sub > upper) return 0;
    const long offset = (sub - lower) * static_cast<std::int16_t>(basic::get_word(block + 2));
    if (offset < 0 || offset > 32767 || 8 + offset + n > static_cast<long>(size)) return 0;
    return 8 + offset;
}

// A stop flag that is set at an instruction boundary: true for a stop; any
// other value is raised as an error.
bool stop_requested(tagRUNCONTEXT& ctx) {
    if (ctx.wStopFlag == 1) return true;
    const WORD v = ctx.wStopFlag;
    ctx.wStopFlag = 0;
    raise_error(ctx, v);
}

// kPlain decodes every instruction from the code block as it is now, so that
// the traps a debugger writes into it take effect.
template <bool kOneStep, bool kBudget = false, bool kPlain = false>
bool execute_instructions(Run& run, bool* counted_out = nullptr);

// The first instruction of a cycle entered with the stop flag already set
// (by a built-in that then failed, or by the debugger's start): the request
// takes effect at the end of it, as at every boundary. False when the run ends.
template <bool kBudget>
bool first_with_stop_waiting(Run& run) {
    tagRUNCONTEXT& ctx = run.ctx;
    bool counted = false;
    const bool go_on = execute_instructions<true>(run, &counted);
    if (counted && ctx.wPumpCount != 0 && --ctx.wPumpCount == 0) pump_messages(run);
    if (kBudget && --run.budget == 0) return false;
    if (!go_on) return false;
    return !(ctx.wStopFlag != 0 && stop_requested(ctx));
}

// The instruction cycle from run.next, with the operations inlined into one
// threaded dispatch: every operation ends in its own jump to the next one's,
// so each has its own branch history. With kOneStep it executes one
// instruction and answers its continue flag, leaving run.next at the
// instruction after it; otherwise it runs until the run ends. Errors leave it
// by RunError with lpIP at the instruction that failed.
template <bool kOneStep, bool kBudget, bool kPlain>
bool execute_instructions(Run& run, [[maybe_unused]] bool* counted_out) {
    using namespace ops;
    using namespace basic;
    if constexpr (!kOneStep) {
        if (run.ctx.wStopFlag != 0 && !first_with_stop_waiting<kBudget>(run)) return false;
    }
    constexpr bool kThreaded = !kOneStep && !kBudget && !kPlain;
    // The operation of an instruction word; kOpCount for one the loader would
    // not have let in.
    constexpr auto operation = [](WORD word) { return std::min<unsigned>(word >> 3, kOpCount); };
    static const void* const kOperations[kOpCount + 1] = {
        &&l_break,    &&l_ret,   &&l_jmp,     &&l_ldi,     &&l_ldl,      &&l_stl,      &&l_stli,
        &&l_scat,     &&l_callb, &&l_call,    &&l_push,    &&l_pushi,    &&l_pop,      &&l_not,
        &&l_imul,     &&l_idiv,  &&l_iadd,    &&l_isub,    &&l_seq,      &&l_ieq,      &&l_jz,
        &&l_addi,     &&l_mov,   &&l_ldind,   &&l_stind,   &&l_sfree,    &&l_sfreel,   &&l_leal,
        &&l_alloc,    &&l_leag,  &&l_stg,     &&l_sdup,    &&l_sfreeg,   &&l_ldg,      &&l_save,
        &&l_restore,  &&l_subi,  &&l_igt,     &&l_ige,     &&l_sgt,      &&l_sge,      &&l_stgi,
        &&l_newarray, &&l_aload, &&l_astore,  &&l_newdlg,  &&l_std,      &&l_ldd,      &&l_ldblk,
        &&l_onerror,  &&l_enter, &&l_leave,   &&l_resume,  &&l_ixor,     &&l_lxor,     &&l_stblk,
        &&l_ldi32,    &&l_ldl32, &&l_stl32,   &&l_stli32,  &&l_lmul,     &&l_ldiv,     &&l_ladd,
        &&l_lsub,     &&l_leq,   &&l_lgt,     &&l_lge,     &&l_ldind32,  &&l_stind32,  &&l_stg32,
        &&l_stgi32,   &&l_ldg32, &&l_cvtil,   &&l_cvtli,   &&l_calldll,  &&l_calldllf, &&l_end,
        &&l_stop,     &&l_imod,  &&l_ipow,    &&l_lmod,    &&l_lpow,     &&l_jnz,      &&l_gosub,
        &&l_retsub,   &&l_iand,  &&l_ior,     &&l_land,    &&l_lor,      &&l_lnot,     &&l_halt,
        &&l_aindex,   &&l_ldi64, &&l_ldind64, &&l_stind64, &&l_stindi64, &&l_cvtis,    &&l_cvtld,
        &&l_cvtls,    &&l_cvtsl, &&l_cvtsd,   &&l_cvtdl,   &&l_cvtds,    &&l_fadd,     &&l_fsub,
        &&l_fmul,     &&l_fdiv,  &&l_fpow,    &&l_feq,     &&l_fgt,      &&l_fge,      &&l_dadd,
        &&l_dsub,     &&l_dmul,  &&l_ddiv,    &&l_dpow,    &&l_deq,      &&l_dgt,      &&l_dge,
        &&l_fidiv,    &&l_didiv, &&l_unknown,
    };
    tagRUNCONTEXT& ctx = run.ctx;
    const BYTE* const code = run.code.data();
    const std::size_t end = run.starts.size();
    WORD ip = run.next;
    WORD next = 0;
    const BYTE* o = nullptr;
    PumpCount pump(ctx);

// Decodes the instruction at ip and jumps to its operation.
#define VEKRUN_DISPATCH()                                      \
    do {                                                       \
        const BYTE* const at = code + ip;                      \
        ctx.lpIP = at;                                         \
        o = at + 2;                                            \
        if constexpr (kThreaded) {                             \
            next = sequel[ip];                                 \
            goto* threaded[ip];                                \
        } else {                                               \
            const WORD word = get_word(at);                    \
            next = static_cast<WORD>(ip + 2 + 2 * (word & 7)); \
            goto* kOperations[operation(word)];                \
        }                                                      \
    } while (false)

// The end of an instruction: the pump count (for an instruction that counts),
// the instruction budget, the continue flag and the stop flag, then the next
// instruction. A taken transfer does not count toward the pump, except a jump
// or RESUME back to an earlier instruction: a loop made only of transfers must
// still pump and see stop requests. Only code outside the cycle sets the stop
// flag (a window procedure the pump or a modal loop called, a built-in, the
// debugger), so it is looked at after the pump and after an instruction that
// called out (called_out); the cycle is never entered with it set.
#define VEKRUN_END(counted, go_on, called_out)             \
    do {                                                   \
        const bool going_on = (go_on);                     \
        if constexpr (kOneStep) {                          \
            run.next = next;                               \
            if (counted_out) *counted_out = (counted);     \
            return going_on;                               \
        } else {                                           \
            bool look = (called_out);                      \
            if ((counted) && pump.count != 0) [[likely]] { \
                if (--pump.count == 0) [[unlikely]] {      \
                    pump.hand_over();                      \
                    pump_messages(run);                    \
                    pump.take_back();                      \
                    look = true;                           \
                }                                          \
            }                                              \
            if constexpr (kBudget) {                       \
                if (--run.budget == 0) return false;       \
            }                                              \
            if (!going_on) [[unlikely]]                    \
                return false;                              \
            if (look && ctx.wStopFlag != 0) [[unlikely]] { \
                if (stop_requested(ctx)) return false;     \
            }                                              \
            ip = next;                                     \
            if constexpr (!kThreaded) {                    \
                if (ip >= end) [[unlikely]]                \
                    raise_fatal(ctx);                      \
            }                                              \
            VEKRUN_DISPATCH();                             \
        }                                                  \
    } while (false)
#define VEKRUN_NEXT(counted, go_on) VEKRUN_END(counted, go_on, false)

    // Every instruction's length is the loader's and every transfer checks its
    // target, so after this only falling off the end reaches a non-start.
    if (ip >= end || !run.starts[ip]) raise_fatal(ctx);
    // The run's main cycle jumps straight to the operation of each instruction
    // start and knows the offset after it, from tables made when it first starts.
    const void* const* threaded = nullptr;
    const WORD* sequel = nullptr;
    [[maybe_unused]] static const void* const kFused[kFusionCount] = {
        &&l_test32, &&l_test32_local, &&l_test16, &&l_test16_local, &&l_step32, &&l_step16,
        &&l_step32_local, &&l_greater32, &&l_greater32_local, &&l_subscript32,
        &&l_fused_store_element, &&l_fused_load_element, &&l_fused_push_integer,
        // The call forms: their first instruction, run on its own.
        &&l_save, &&l_leave, &&l_ldl, &&l_ldl, &&l_ldl, &&l_ldl, &&l_ldl, &&l_ldl, &&l_ldl, &&l_ldl,
        &&l_ldl, &&l_ldl, &&l_ldl, &&l_save, &&l_save, &&l_ldi32, &&l_stg32, &&l_ldind64,
        &&l_ldind64, &&l_ldg32, &&l_jmp};
    [[maybe_unused]] static const void* const kFast[kFusionCount] = {&&l_fast_test32,
                                                                     &&l_fast_test32_local,
                                                                     nullptr,
                                                                     nullptr,
                                                                     &&l_fast_step32,
                                                                     nullptr,
                                                                     &&l_fast_step32_local,
                                                                     &&l_fast_greater32,
                                                                     &&l_fast_greater32_local,
                                                                     &&l_fast_subscript32,
                                                                     &&l_fast_store_element,
                                                                     &&l_fast_load_element,
                                                                     &&l_fast_push_integer,
                                                                     &&l_call_frame_enter,
                                                                     &&l_call_frame_leave,
                                                                     &&l_call_test_not,
                                                                     &&l_call_test_not,
                                                                     &&l_call_test_not,
                                                                     &&l_call_test,
                                                                     &&l_call_test,
                                                                     &&l_call_test,
                                                                     &&l_call_argument_arithmetic,
                                                                     &&l_call_argument_arithmetic,
                                                                     &&l_call_copy_byref,
                                                                     &&l_call_load_byref,
                                                                     &&l_call_store_byref,
                                                                     &&l_call_temporaries_keeping,
                                                                     &&l_call_temporaries,
                                                                     &&l_call_result_call,
                                                                     &&l_call_temporary_argument,
                                                                     &&l_call_result_sum,
                                                                     &&l_call_result_read_kept,
                                                                     &&l_call_result_read,
                                                                     &&l_call_jump_leave};
    [[maybe_unused]] static const void* const kStringStored[kStringStoreCount] = {
        &&l_fast_append_constant, &&l_fast_append_local};
    [[maybe_unused]] static const void* const kLoopSequences[] = {
        nullptr,
        &&l_for_next,
        &&l_for_next_local,
        &&l_step_next,
        &&l_step_next_local,
        &&l_push_difference,
        &&l_push_sum,
        &&l_store_constant,
        &&l_for_next_difference,
        &&l_for_next_sum,
        &&l_load_element,
        &&l_equal_or_jump,
        &&l_sum_of_locals,
        &&l_difference_of_locals,
        &&l_store_element,
        &&l_push_subscript,
        &&l_load_element_aside,
        &&l_add_store,
        &&l_long_as_double,
        &&l_double_constant_op,
        &&l_double_constant_op_store,
        &&l_double_local_op,
        &&l_double_local_op_store,
        &&l_double_local_and_constant_store,
        &&l_long_and_double_constant,
        &&l_for_next_integer,
        &&l_for_next_integer_local,
        &&l_step_next_integer,
        &&l_step_next_integer_local,
        &&l_for_next_integer_difference,
        &&l_for_next_integer_sum};
    static_assert(std::size(kLoopSequences) ==
                  static_cast<std::size_t>(LoopSequence::kForNextIntegerSum) + 1);
    [[maybe_unused]] static const void* const kOffTheEnd = &&l_off_the_end;
    [[maybe_unused]] static const void* const kResultCallEnter = &&l_call_result_enter;
    if constexpr (kThreaded) {
        if (run.threaded.empty()) {
            // One more entry for the end of the code, reached by falling off it.
            run.threaded.assign(end + 1, &&l_unknown);
            run.threaded[end] = kOffTheEnd;
            run.sequel.assign(end + 1, 0);
            for (std::size_t at = 0; at < end; ++at) {
                if (!run.starts[at]) continue;
                run.sequel[at] = after(code, static_cast<WORD>(at));
                if (const int t = sequence_at(kStringStores, run.code, at);
                    t >= 0 && string_store_fits(run.code, at, t)) {
                    run.threaded[at] = kStringStored[t];
                    continue;
                }
                const LoopSequence loop = loop_sequence_at(run.code, run.starts, at);
                const int f = fusion_at(run.code, at);
                if (loop != LoopSequence::kNone)
                    run.threaded[at] = kLoopSequences[static_cast<int>(loop)];
                else if (f < 0)
                    run.threaded[at] = kOperations[operation(get_word(code + at))];
                else if (kFast[f] != nullptr && fast_form_fits(code, at, f) &&
                         (f != kJumpToLeave || jumps_to_leave(run, at)))
                    run.threaded[at] =
                        f == kResultCall && calls_frame(run, at) ? kResultCallEnter : kFast[f];
                else
                    run.threaded[at] = kFused[f];
            }
        }
        threaded = run.threaded.data();
        sequel = run.sequel.data();
    }
    VEKRUN_DISPATCH();

// The closing transfer of a sequence run by run_fused.
#define VEKRUN_FUSED(...)                                       \
    do {                                                        \
        if (pump.count - 1u < pure_count<__VA_ARGS__>)          \
            goto* kOperations[operation(get_word(code + ip))];  \
        ip = run_fused<__VA_ARGS__>(run, code, ip, pump.count); \
        ctx.lpIP = code + ip;                                   \
        o = code + ip + 2;                                      \
        next = after(code, ip);                                 \
    } while (false)

// clang-format off
    l_break:
        pump.hand_over();
        {
            const bool resumed = debugger_break(run, ip);
            pump.take_back();
            next = run.next;
            VEKRUN_END(true, resumed, true);
        }
    l_ret:
        if (const WORD t = op_ret(run)) {
            next = t;
            VEKRUN_NEXT(false, true);
        }
        VEKRUN_NEXT(true, false);
    l_jmp:
        next = op_jmp(run, o);
        VEKRUN_NEXT(next <= ip, true);
    l_ldi:
        op_ldi(run, o);
        VEKRUN_NEXT(true, true);
    l_ldl:
        op_ldl(run, o);
        VEKRUN_NEXT(true, true);
    l_stl:
        op_stl(run, o);
        VEKRUN_NEXT(true, true);
    l_stli:
        op_stli(run, o);
        VEKRUN_NEXT(true, true);
    l_scat:
        op_scat(run, o);
        VEKRUN_NEXT(true, true);
    l_callb:
        pump.hand_over();
        op_callb(run, o);
        pump.take_back();
        VEKRUN_END(true, true, true);
    l_call:
        next = op_call(run, o, next);
        VEKRUN_NEXT(false, true);
    l_push:
        op_push(run, o);
        VEKRUN_NEXT(true, true);
    l_pushi:
        op_pushi(run, o);
        VEKRUN_NEXT(true, true);
    l_pop:
        op_pop(run, o);
        VEKRUN_NEXT(true, true);
    l_not:
        op_not(run, o);
        VEKRUN_NEXT(true, true);
    l_imul:
        op_imul(run, o);
        VEKRUN_NEXT(true, true);
    l_idiv:
        op_idiv(run, o);
        VEKRUN_NEXT(true, true);
    l_iadd:
        op_iadd(run, o);
        VEKRUN_NEXT(true, true);
    l_isub:
        op_isub(run, o);
        VEKRUN_NEXT(true, true);
    l_seq:
        op_scompare<0>(run, o);
        VEKRUN_NEXT(true, true);
    l_ieq:
        op_ieq(run, o);
        VEKRUN_NEXT(true, true);
    l_jz:
        if (run.reg16(W(o, 0)) == 0) {
            next = run.target(W(o, 1));
            VEKRUN_NEXT(next <= ip, true);
        }
        VEKRUN_NEXT(true, true);
    l_addi:
        op_addi(run, o);
        VEKRUN_NEXT(true, true);
    l_mov:
        op_mov(run, o);
        VEKRUN_NEXT(true, true);
    l_ldind:
        op_ldind(run, o);
        VEKRUN_NEXT(true, true);
    l_stind:
        op_stind(run, o);
        VEKRUN_NEXT(true, true);
    l_sfree:
        op_sfree(run, o);
        VEKRUN_NEXT(true, true);
    l_sfreel:
        op_sfreel(run, o);
        VEKRUN_NEXT(true, true);
    l_leal:
        op_leal(run, o);
        VEKRUN_NEXT(true, true);
    l_alloc:
        op_alloc(run, o);
        VEKRUN_NEXT(true, true);
    l_leag:
        op_leag(run, o);
        VEKRUN_NEXT(true, true);
    l_stg:
        op_stg(run, o);
        VEKRUN_NEXT(true, true);
    l_sdup:
        op_sdup(run, o);
        VEKRUN_NEXT(true, true);
    l_sfreeg:
        op_sfreeg(run, o);
        VEKRUN_NEXT(true, true);
    l_ldg:
        op_ldg(run, o);
        VEKRUN_NEXT(true, true);
    l_save:
        op_save(run, o);
        VEKRUN_NEXT(true, true);
    l_restore:
        op_restore(run, o);
        VEKRUN_NEXT(true, true);
    l_subi:
        op_subi(run, o);
        VEKRUN_NEXT(true, true);
    l_igt:
        op_igt(run, o);
        VEKRUN_NEXT(true, true);
    l_ige:
        op_ige(run, o);
        VEKRUN_NEXT(true, true);
    l_sgt:
        op_scompare<1>(run, o);
        VEKRUN_NEXT(true, true);
    l_sge:
        op_scompare<2>(run, o);
        VEKRUN_NEXT(true, true);
    l_stgi:
        op_stgi(run, o);
        VEKRUN_NEXT(true, true);
    l_newarray:
        op_newarray(run, o);
        VEKRUN_NEXT(true, true);
    l_aload:
        op_aload(run, o);
        VEKRUN_NEXT(true, true);
    l_astore:
        op_astore(run, o);
        VEKRUN_NEXT(true, true);
    l_newdlg:
        op_newdlg(run, o);
        VEKRUN_NEXT(true, true);
    l_std:
        op_std(run, o);
        VEKRUN_NEXT(true, true);
    l_ldd:
        op_ldd(run, o);
        VEKRUN_NEXT(true, true);
    l_ldblk:
        op_ldblk(run, o);
        VEKRUN_NEXT(true, true);
    l_onerror:
        op_onerror(run, o);
        VEKRUN_NEXT(true, true);
    l_enter:
        op_enter(run);
        VEKRUN_NEXT(true, true);
    l_leave:
        op_leave(run);
        VEKRUN_NEXT(true, true);
    l_resume:
        next = op_resume(run, o);
        VEKRUN_NEXT(next <= ip, true);
    l_ixor:
        op_ixor(run, o);
        VEKRUN_NEXT(true, true);
    l_lxor:
        op_lxor(run, o);
        VEKRUN_NEXT(true, true);
    l_stblk:
        op_stblk(run, o);
        VEKRUN_NEXT(true, true);
    l_ldi32:
        op_ldi32(run, o);
        VEKRUN_NEXT(true, true);
    l_ldl32:
        op_ldl32(run, o);
        VEKRUN_NEXT(true, true);
    l_stl32:
        op_stl32(run, o);
        VEKRUN_NEXT(true, true);
    l_stli32:
        op_stli32(run, o);
        VEKRUN_NEXT(true, true);
    l_lmul:
        op_lmul(run, o);
        VEKRUN_NEXT(true, true);
    l_ldiv:
        op_ldiv(run, o);
        VEKRUN_NEXT(true, true);
    l_ladd:
        op_ladd(run, o);
        VEKRUN_NEXT(true, true);
    l_lsub:
        op_lsub(run, o);
        VEKRUN_NEXT(true, true);
    l_leq:
        op_leq(run, o);
        VEKRUN_NEXT(true, true);
    l_lgt:
        op_lgt(run, o);
        VEKRUN_NEXT(true, true);
    l_lge:
        op_lge(run, o);
        VEKRUN_NEXT(true, true);
    l_ldind32:
        op_ldind32(run, o);
        VEKRUN_NEXT(true, true);
    l_stind32:
        op_stind32(run, o);
        VEKRUN_NEXT(true, true);
    l_stg32:
        op_stg32(run, o);
        VEKRUN_NEXT(true, true);
    l_stgi32:
        op_stgi32(run, o);
        VEKRUN_NEXT(true, true);
    l_ldg32:
        op_ldg32(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtil:
        op_cvtil(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtli:
        op_cvtli(run, o);
        VEKRUN_NEXT(true, true);
    l_calldll:
        pump.hand_over();
        call_declared_routine(run, o, false);
        pump.take_back();
        VEKRUN_END(true, true, true);
    l_calldllf:
        pump.hand_over();
        call_declared_routine(run, o, true);
        pump.take_back();
        VEKRUN_END(true, true, true);
    l_end:
    l_halt:
        VEKRUN_NEXT(true, false);
    l_stop:
        VEKRUN_END(true, op_stop(run), true);
    l_imod:
        op_imod(run, o);
        VEKRUN_NEXT(true, true);
    l_ipow:
        op_ipow(run, o);
        VEKRUN_NEXT(true, true);
    l_lmod:
        op_lmod(run, o);
        VEKRUN_NEXT(true, true);
    l_lpow:
        op_lpow(run, o);
        VEKRUN_NEXT(true, true);
    l_jnz:
        if (run.reg16(W(o, 0)) != 0) {
            next = run.target(W(o, 1));
            VEKRUN_NEXT(next <= ip, true);
        }
        VEKRUN_NEXT(true, true);
    l_gosub:
        next = op_gosub(run, o, next);
        VEKRUN_NEXT(false, true);
    l_retsub:
        next = op_retsub(run);
        VEKRUN_NEXT(false, true);
    l_iand:
        op_iand(run, o);
        VEKRUN_NEXT(true, true);
    l_ior:
        op_ior(run, o);
        VEKRUN_NEXT(true, true);
    l_land:
        op_land(run, o);
        VEKRUN_NEXT(true, true);
    l_lor:
        op_lor(run, o);
        VEKRUN_NEXT(true, true);
    l_lnot:
        op_lnot(run, o);
        VEKRUN_NEXT(true, true);
    l_aindex:
        op_aindex(run, o, next);
        VEKRUN_NEXT(true, true);
    l_ldi64:
        op_ldi64(run, o);
        VEKRUN_NEXT(true, true);
    l_ldind64:
        op_ldind64(run, o);
        VEKRUN_NEXT(true, true);
    l_stind64:
        op_stind64(run, o);
        VEKRUN_NEXT(true, true);
    l_stindi64:
        op_stindi64(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtis:
        op_cvtis(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtld:
        op_cvtld(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtls:
        op_cvtls(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtsl:
        op_cvtsl(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtsd:
        op_cvtsd(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtdl:
        op_cvtdl(run, o);
        VEKRUN_NEXT(true, true);
    l_cvtds:
        op_cvtds(run, o);
        VEKRUN_NEXT(true, true);
    l_fadd:
        op_single<Arith::kAdd>(run, o);
        VEKRUN_NEXT(true, true);
    l_fsub:
        op_single<Arith::kSub>(run, o);
        VEKRUN_NEXT(true, true);
    l_fmul:
        op_single<Arith::kMul>(run, o);
        VEKRUN_NEXT(true, true);
    l_fdiv:
        op_single<Arith::kDiv>(run, o);
        VEKRUN_NEXT(true, true);
    l_fpow:
        op_fpow(run, o);
        VEKRUN_NEXT(true, true);
    l_feq:
        op_feq(run, o);
        VEKRUN_NEXT(true, true);
    l_fgt:
        op_fgt(run, o);
        VEKRUN_NEXT(true, true);
    l_fge:
        op_fge(run, o);
        VEKRUN_NEXT(true, true);
    l_dadd:
        op_double<Arith::kAdd>(run, o);
        VEKRUN_NEXT(true, true);
    l_dsub:
        op_double<Arith::kSub>(run, o);
        VEKRUN_NEXT(true, true);
    l_dmul:
        op_double<Arith::kMul>(run, o);
        VEKRUN_NEXT(true, true);
    l_ddiv:
        op_double<Arith::kDiv>(run, o);
        VEKRUN_NEXT(true, true);
    l_dpow:
        op_dpow(run, o);
        VEKRUN_NEXT(true, true);
    l_deq:
        op_deq(run, o);
        VEKRUN_NEXT(true, true);
    l_dgt:
        op_dgt(run, o);
        VEKRUN_NEXT(true, true);
    l_dge:
        op_dge(run, o);
        VEKRUN_NEXT(true, true);
    l_fidiv:
        op_fidiv(run, o);
        VEKRUN_NEXT(true, true);
    l_didiv:
        op_didiv(run, o);
        VEKRUN_NEXT(true, true);
// clang-format on
l_unknown:
    // The loader lets no other operation in.
    raise_fatal(ctx);
l_off_the_end:
    // The last instruction ran on past the end of the code: the error is its.
    ip = static_cast<WORD>(end - 1);
    while (!run.starts[ip]) --ip;
    ctx.lpIP = code + ip;
    raise_fatal(ctx);

    // The sequences of kFusions, in its order.
l_test32:
    VEKRUN_FUSED(op_ldl32, op_ldi32, op_lgt, op_not);
    goto l_jz;
l_test32_local:
    VEKRUN_FUSED(op_ldl32, op_ldl32, op_lgt, op_not);
    goto l_jz;
l_test16:
    VEKRUN_FUSED(op_ldl, op_ldi, op_igt, op_not);
    goto l_jz;
l_test16_local:
    VEKRUN_FUSED(op_ldl, op_ldl, op_igt, op_not);
    goto l_jz;
l_step32:
    VEKRUN_FUSED(op_ldl32, op_ldi32, op_ladd, op_stl32);
    goto l_jmp;
l_step16:
    VEKRUN_FUSED(op_ldl, op_ldi, op_iadd, op_stl);
    goto l_jmp;
l_step32_local:
    VEKRUN_FUSED(op_ldl32, op_ldl32, op_ladd, op_stl32);
    goto l_jmp;
l_greater32:
    VEKRUN_FUSED(op_ldl32, op_ldi32, op_lgt);
    goto l_jz;
l_greater32_local:
    VEKRUN_FUSED(op_ldl32, op_ldl32, op_lgt);
    goto l_jz;
l_subscript32:
    VEKRUN_FUSED(op_ldl32, op_cvtli);
    goto l_push;
l_fused_store_element:
    VEKRUN_FUSED(op_ldl, op_aindex_pure);
    goto l_astore;
l_fused_load_element:
    VEKRUN_FUSED(op_ldl, op_aindex_pure);
    goto l_aload;
l_fused_push_integer:
    VEKRUN_FUSED(op_cvtli);
    goto l_push;

    // The fast forms of the string stores of kStringStores, for sequences
    // that string_store_fits; the store runs as its own operation.
#define VEKRUN_FAST_APPEND(constant)                          \
    if (pump.count - 1u < ((constant) ? 5u : 4u)) goto l_ldl; \
    pump.hand_over();                                         \
    run_string_append(run, code + ip, (constant));            \
    pump.take_back();                                         \
    ip = static_cast<WORD>(ip + appended_store(constant));    \
    ctx.lpIP = code + ip;                                     \
    o = code + ip + 2;                                        \
    next = static_cast<WORD>(ip + 6);                         \
    goto l_stl
l_fast_append_constant : { VEKRUN_FAST_APPEND(true); }
l_fast_append_local : { VEKRUN_FAST_APPEND(false); }
#undef VEKRUN_FAST_APPEND

// The fast forms of the long tests and steps, for sequences that
// fast_form_fits. Each does what its instructions do, register by register,
// with lpIP at an instruction that can fail and the pump count lowered
// after each as the instruction by instruction cycle would; the closing
// transfer runs as its own operation.
#define VEKRUN_FAST_ENTRY(pure)                                                      \
    if (pump.count - 1u < (pure)) goto* kOperations[operation(get_word(code + ip))]; \
    const WORD step = pump.count != 0 ? 1 : 0;                                       \
    const BYTE* const p = code + ip;                                                 \
    const WORD a = W(p + 2, 0);                                                      \
    const auto x = static_cast<std::int32_t>(load32(run, add(run.fp(), S(p + 2, 1))))
#define VEKRUN_FAST_LOCAL(at)                                                                 \
    run.set_reg32(a, x);                                                                      \
    pump.count = static_cast<WORD>(pump.count - step);                                        \
    ctx.lpIP = p + (at);                                                                      \
    const auto y = static_cast<std::int32_t>(load32(run, add(run.fp(), S(p + (at) + 2, 1)))); \
    run.set_reg32(W(p + (at) + 2, 0), y)
#define VEKRUN_FAST_CONSTANT(at)                                       \
    run.set_reg32(a, x);                                               \
    const auto y = static_cast<std::int32_t>(get_dword(p + (at) + 4)); \
    run.set_reg32(W(p + (at) + 2, 0), y)
// A compare of a long with a constant or a local, the truth (or its NOT) to
// the first register, then the conditional jump; `counted` instructions are
// left to count after the second value.
#define VEKRUN_FAST_COMPARE(pure, second_value, l, result, counted) \
    VEKRUN_FAST_ENTRY(pure);                                        \
    second_value((l).second);                                       \
    run.set_reg16(a, static_cast<WORD>(result));                    \
    pump.count = static_cast<WORD>(pump.count - (counted)*step);    \
    ip = static_cast<WORD>(ip + (l).last);                          \
    goto l_fast_jz
// The addition and the store of a step, then its jump.
#define VEKRUN_FAST_STEP_END(l)                                                     \
    ctx.lpIP = p + (l).third;                                                       \
    const long long sum = static_cast<long long>(x) + y;                            \
    store_long_checked(run, a, sum);                                                \
    pump.count = static_cast<WORD>(pump.count - step);                              \
    ctx.lpIP = p + (l).fourth;                                                      \
    store32(run, add(run.fp(), S(p + (l).fourth + 2, 0)), static_cast<DWORD>(sum)); \
    pump.count = static_cast<WORD>(pump.count - step);                              \
    ip = static_cast<WORD>(ip + (l).last);                                          \
    goto l_fast_jmp
l_fast_test32 : { VEKRUN_FAST_COMPARE(4u, VEKRUN_FAST_CONSTANT, kTestLayout, ~truth(x > y), 4); }
l_fast_test32_local : {
    VEKRUN_FAST_COMPARE(4u, VEKRUN_FAST_LOCAL, kTestLocalLayout, ~truth(x > y), 3);
}
l_fast_step32 : {
    VEKRUN_FAST_ENTRY(4u);
    VEKRUN_FAST_CONSTANT(kStepLayout.second);
    pump.count = static_cast<WORD>(pump.count - 2 * step);
    VEKRUN_FAST_STEP_END(kStepLayout);
}
l_fast_step32_local : {
    VEKRUN_FAST_ENTRY(4u);
    VEKRUN_FAST_LOCAL(kStepLocalLayout.second);
    pump.count = static_cast<WORD>(pump.count - step);
    VEKRUN_FAST_STEP_END(kStepLocalLayout);
}
l_fast_greater32 : {
    VEKRUN_FAST_COMPARE(3u, VEKRUN_FAST_CONSTANT, kGreaterLayout, truth(x > y), 3);
}
l_fast_greater32_local : {
    VEKRUN_FAST_COMPARE(3u, VEKRUN_FAST_LOCAL, kGreaterLocalLayout, truth(x > y), 2);
}
l_fast_subscript32 : {
    VEKRUN_FAST_ENTRY(2u);
    run.set_reg32(a, x);
    pump.count = static_cast<WORD>(pump.count - step);
    ctx.lpIP = p + kSubscriptLayout.second;
    if (x < -32768 || x > 32767) raise_error(ctx, 201);
    run.set_reg16(a, static_cast<WORD>(x));
    pump.count = static_cast<WORD>(pump.count - step);
    ip = static_cast<WORD>(ip + kSubscriptLayout.last);
    ctx.lpIP = code + ip;
    o = code + ip + 2;
    next = static_cast<WORD>(ip + 4);
    goto l_push;
}
l_fast_push_integer : {
    // CVTLI a; PUSH a: no pump check among them to wait for.
    if (pump.count == 1) goto l_cvtli;
    const BYTE* const p = code + ip;
    const WORD a = W(p + 2, 0);
    const std::int32_t x = run.reg32(a);
    if (x < -32768 || x > 32767) raise_error(ctx, 201);
    run.set_reg16(a, static_cast<WORD>(x));
    if (pump.count != 0) --pump.count;
    ip = static_cast<WORD>(ip + kPushLayout.last);
    ctx.lpIP = code + ip;
    o = code + ip + 2;
    next = static_cast<WORD>(ip + 4);
    goto l_push;
}
// LDL h, x; AINDEX d, h, 1: the handle and the element's offset, as AINDEX
// works them out for one subscript, its errors in the same order.
#define VEKRUN_FAST_ELEMENT()                                                           \
    if (pump.count - 1u < 2u) goto l_ldl;                                               \
    const WORD step = pump.count != 0 ? 1 : 0;                                          \
    const BYTE* const p = code + ip;                                                    \
    const WORD h = W(p + 2, 0);                                                         \
    const WORD handle = run.stack_word(add(run.fp(), S(p + 2, 1)));                     \
    run.set_reg16(h, handle);                                                           \
    pump.count = static_cast<WORD>(pump.count - step);                                  \
    ctx.lpIP = p + kElementLayout.second;                                               \
    const BYTE* const index = p + kElementLayout.second + 2;                            \
    const auto sequel_of_index = static_cast<WORD>(ip + kElementLayout.last);           \
    const WORD dims = handle == 0 ? 0 : get_word(block_bytes(run, handle, 0, 2));       \
    if (dims != 1) subscript_error(run, index, sequel_of_index, 3);                     \
    const BYTE* const block = block_bytes(run, handle, 0, 8);                           \
    const WORD top = run.sp();                                                          \
    const long sub = static_cast<std::int16_t>(get_word(run.stack_at(top, 2)));         \
    const long upper = static_cast<std::int16_t>(get_word(block + 4));                  \
    const long lower = static_cast<std::int16_t>(get_word(block + 6));                  \
    if (sub < lower || sub > upper) subscript_error(run, index, sequel_of_index, 2);    \
    const long offset = (sub - lower) * static_cast<std::int16_t>(get_word(block + 2)); \
    if (offset > 32767) subscript_error(run, index, sequel_of_index, 2);                \
    run.set_reg16(W(index, 0), static_cast<WORD>(8 + offset));                          \
    run.set_sp(static_cast<WORD>(top + 2));                                             \
    pump.count = static_cast<WORD>(pump.count - step);                                  \
    ip = sequel_of_index;                                                               \
    ctx.lpIP = code + ip;                                                               \
    o = code + ip + 2
l_fast_store_element : {
    VEKRUN_FAST_ELEMENT();
    next = static_cast<WORD>(ip + 10);
    goto l_astore;
}
l_fast_load_element : {
    VEKRUN_FAST_ELEMENT();
    next = static_cast<WORD>(ip + 8);
    goto l_aload;
}
#undef VEKRUN_FAST_ELEMENT

// The fast forms of the call sequences (CallForm). Each first makes sure
// that none of its pure instructions can fail and that the pump cannot
// fall due among them, else runs them one by one; then does what they do
// and runs the last instruction as its own operation, the pump count
// lowered for the pure ones.
#define VEKRUN_CALL_ENTRY(pure)                                                      \
    if (pump.count - 1u < (pure)) goto* kOperations[operation(get_word(code + ip))]; \
    [[maybe_unused]] const BYTE* const p = code + ip
#define VEKRUN_CALL_PLAIN() goto* kOperations[operation(get_word(code + ip))]
#define VEKRUN_CALL_LAST(pure, at, length, ...)                                   \
    pump.count = static_cast<WORD>(pump.count - (pump.count != 0 ? (pure) : 0u)); \
    ip = static_cast<WORD>(ip + (at));                                            \
    ctx.lpIP = code + ip;                                                         \
    o = code + ip + 2;                                                            \
    next = static_cast<WORD>(ip + (length));                                      \
    __VA_ARGS__
l_call_frame_enter : {
    // SAVE FP; ALLOC n; ENTER
    VEKRUN_CALL_ENTRY(2u);
    const WORD n = W(p + 6, 0);
    const WORD top = run.sp();
    if (top > kStackSize || top < n + 2u + kStackGuard) VEKRUN_CALL_PLAIN();
    const auto frame = static_cast<WORD>(top - 2);
    put_word(run.stack + frame, run.fp());
    run.set_reg16(REG_FP, frame);
    std::memset(run.stack + frame - n, 0, n);
    run.set_sp(static_cast<WORD>(frame - n));
    VEKRUN_CALL_LAST(2u, 8, 2, op_enter(run); VEKRUN_NEXT(true, true));
}
l_call_jump_leave:
    // JMP t forward, where t tears the frame down: the jump neither counts nor
    // fails (its target was checked when the table was made).
    ip = W(code + ip + 2, 0);
    ctx.lpIP = code + ip;
    o = code + ip + 2;
    next = static_cast<WORD>(ip + 2);
    goto l_call_frame_leave;
l_call_frame_leave : {
    // LEAVE; RESTORE FP; RET
    VEKRUN_CALL_ENTRY(2u);
    const WORD frame = run.fp();
    if (frame + 2u > kStackSize) VEKRUN_CALL_PLAIN();
    op_leave(run);
    run.set_reg16(REG_FP, get_word(run.stack + frame));
    run.set_sp(static_cast<WORD>(frame + 2));
    VEKRUN_CALL_LAST(
        2u, 6, 2, if (const WORD t = op_ret(run)) {
            next = t;
            VEKRUN_NEXT(false, true);
        } VEKRUN_NEXT(true, false));
}
#define VEKRUN_CALL_TEST(pure, jz_at)                                                      \
    VEKRUN_CALL_ENTRY(pure);                                                               \
    const auto ref = static_cast<WORD>(run.fp() + S(p + 2, 1));                            \
    if (ref + 2u > kStackSize) VEKRUN_CALL_PLAIN();                                        \
    const WORD at = get_word(run.stack + ref);                                             \
    if (at + 4u > kStackSize) VEKRUN_CALL_PLAIN();                                         \
    const auto x = static_cast<std::int32_t>(get_dword(run.stack + at));                   \
    const auto y = static_cast<std::int32_t>(get_dword(p + 16));                           \
    const int compare = get_word(p + 20) >> 3;                                             \
    const bool truth_of = compare == OP_LEQ ? x == y : compare == OP_LGT ? x > y : x >= y; \
    const WORD b = W(p + 8, 0);                                                            \
    run.set_reg32(b, x);                                                                   \
    run.set_reg32(W(p + 2, 0), y);                                                         \
    run.set_reg16(b, static_cast<WORD>(truth(truth_of) ^ ((pure) == 5u ? 0xFFFF : 0)));    \
    VEKRUN_CALL_LAST(                                                                      \
        pure, jz_at, 6, if (run.reg16(W(o, 0)) == 0) {                                     \
            next = run.target(W(o, 1));                                                    \
            VEKRUN_NEXT(next <= ip, true);                                                 \
        } VEKRUN_NEXT(true, true))
l_call_test_not : { VEKRUN_CALL_TEST(5u, 30); }
l_call_test : { VEKRUN_CALL_TEST(4u, 26); }
#undef VEKRUN_CALL_TEST
l_call_copy_byref : {
    // LDL a, off; LDIND32 b, a; LDL c, off; then STIND32 c, b
    VEKRUN_CALL_ENTRY(3u);
    const WORD fp = run.fp();
    const auto from_ref = static_cast<WORD>(fp + S(p + 2, 1));
    const auto to_ref = static_cast<WORD>(fp + S(p + 14, 1));
    if (from_ref + 2u > kStackSize || to_ref + 2u > kStackSize) VEKRUN_CALL_PLAIN();
    const WORD from = get_word(run.stack + from_ref);
    const WORD to = get_word(run.stack + to_ref);
    if (from + 4u > kStackSize || to + 4u > kStackSize) VEKRUN_CALL_PLAIN();
    run.set_reg16(W(p + 2, 0), from);
    std::memcpy(run.reg(W(p + 8, 0)), run.stack + from, 4);
    run.set_reg16(W(p + 14, 0), to);
    VEKRUN_CALL_LAST(3u, 18, 6, std::memcpy(run.stack + to, run.reg(W(o, 1)), 4);
                     VEKRUN_NEXT(true, true));
}
// LDL a, off; then LDIND32 or STIND32 through a
#define VEKRUN_CALL_BYREF(last)                                 \
    VEKRUN_CALL_ENTRY(1u);                                      \
    const auto ref = static_cast<WORD>(run.fp() + S(p + 2, 1)); \
    if (ref + 2u > kStackSize) VEKRUN_CALL_PLAIN();             \
    run.set_reg16(W(p + 2, 0), get_word(run.stack + ref));      \
    VEKRUN_CALL_LAST(1u, 6, 6, last(run, o); VEKRUN_NEXT(true, true))
l_call_load_byref : { VEKRUN_CALL_BYREF(op_ldind32); }
l_call_store_byref : { VEKRUN_CALL_BYREF(op_stind32); }
#undef VEKRUN_CALL_BYREF
l_call_temporaries_keeping : {
    // SAVE r; SUBI SP, n; then STIND64 r, off, v
    VEKRUN_CALL_ENTRY(2u);
    const WORD top = run.sp();
    if (top > kStackSize || top < 2u + kStackGuard) VEKRUN_CALL_PLAIN();
    const auto frame = static_cast<WORD>(top - 2);
    const auto kept = static_cast<WORD>(frame + S(p + 12, 1));
    if (kept + 8u > kStackSize) VEKRUN_CALL_PLAIN();
    const WORD r = W(p + 2, 0);
    put_word(run.stack + frame, run.reg16(r));
    run.set_reg16(r, frame);
    run.set_sp(static_cast<WORD>(frame - W(p + 6, 1)));
    VEKRUN_CALL_LAST(2u, 10, 8, std::memcpy(run.stack + kept, run.reg(W(o, 2)), 8);
                     VEKRUN_NEXT(true, true));
}
l_call_temporaries : {
    // SAVE GP; then SUBI SP, n
    VEKRUN_CALL_ENTRY(1u);
    const WORD top = run.sp();
    if (top > kStackSize || top < 2u + kStackGuard) VEKRUN_CALL_PLAIN();
    const WORD r = W(p + 2, 0);
    const auto frame = static_cast<WORD>(top - 2);
    put_word(run.stack + frame, run.reg16(r));
    run.set_sp(frame);
    run.set_reg16(r, frame);
    VEKRUN_CALL_LAST(1u, 4, 6, op_subi(run, o); VEKRUN_NEXT(true, true));
}
l_call_result_call : {
    // LDI32 a, k; STG32 off, a; LEAG a, off; PUSH a; then CALL
    VEKRUN_CALL_ENTRY(4u);
    const auto slot = static_cast<WORD>(run.gp() + S(p + 10, 0));
    const WORD top = run.sp();
    if (slot + 4u > kStackSize || top < 2 || top > kStackSize) VEKRUN_CALL_PLAIN();
    const WORD a = W(p + 2, 0);
    std::memcpy(run.reg(a), p + 4, 4);
    std::memcpy(run.stack + slot, p + 4, 4);
    run.set_reg16(a, slot);
    put_word(run.stack + top - 2, slot);
    run.set_sp(static_cast<WORD>(top - 2));
    VEKRUN_CALL_LAST(4u, 24, 4, next = op_call(run, o, next); VEKRUN_NEXT(false, true));
}
l_call_result_enter : {
    // LDI32 a, k; STG32 off, a; LEAG a, off; PUSH a; CALL t; and at t SAVE FP;
    // ALLOC n; then ENTER (the CALL does not count toward the pump)
    VEKRUN_CALL_ENTRY(6u);
    const auto slot = static_cast<WORD>(run.gp() + S(p + 10, 0));
    const WORD top = run.sp();
    const WORD target = W(p + 26, 0);
    const WORD n = W(code + target + 6, 0);
    if (slot + 4u > kStackSize || top > kStackSize || top < n + 6u + kStackGuard)
        VEKRUN_CALL_PLAIN();
    const WORD a = W(p + 2, 0);
    std::memcpy(run.reg(a), p + 4, 4);
    std::memcpy(run.stack + slot, p + 4, 4);
    run.set_reg16(a, slot);
    put_word(run.stack + top - 2, slot);
    put_word(run.stack + top - 4, static_cast<WORD>(ip + 28));
    const auto frame = static_cast<WORD>(top - 6);
    put_word(run.stack + frame, run.fp());
    run.set_reg16(REG_FP, frame);
    std::memset(run.stack + frame - n, 0, n);
    run.set_sp(static_cast<WORD>(frame - n));
    ip = target;
    VEKRUN_CALL_LAST(6u, 8, 2, op_enter(run); VEKRUN_NEXT(true, true));
}
l_call_temporary_argument : {
    // STG32 off, b; LEAG a, off; then PUSH a
    VEKRUN_CALL_ENTRY(2u);
    const auto slot = static_cast<WORD>(run.gp() + S(p + 2, 0));
    if (slot + 4u > kStackSize) VEKRUN_CALL_PLAIN();
    std::memcpy(run.stack + slot, run.reg(W(p + 2, 1)), 4);
    run.set_reg16(W(p + 8, 0), slot);
    VEKRUN_CALL_LAST(2u, 12, 4, op_push(run, o); VEKRUN_NEXT(true, true));
}
l_call_result_sum : {
    // LDIND64 d, GP, off; LDG32 a, off; RESTORE GP; LADD d, a; LDL c, off; then
    // STIND32 c, d
    VEKRUN_CALL_ENTRY(5u);
    const WORD frame = run.gp();
    const auto kept = static_cast<WORD>(frame + S(p + 2, 2));
    const auto slot = static_cast<WORD>(frame + S(p + 10, 1));
    const auto ref = static_cast<WORD>(run.fp() + S(p + 26, 1));
    if (kept + 8u > kStackSize || slot + 4u > kStackSize || frame + 2u > kStackSize ||
        ref + 2u > kStackSize)
        VEKRUN_CALL_PLAIN();
    const long long sum =
        static_cast<long long>(static_cast<std::int32_t>(get_dword(run.stack + kept))) +
        static_cast<std::int32_t>(get_dword(run.stack + slot));
    const WORD at = get_word(run.stack + ref);
    if (sum < std::numeric_limits<std::int32_t>::min() ||
        sum > std::numeric_limits<std::int32_t>::max())
        VEKRUN_CALL_PLAIN();
    const WORD d = W(p + 2, 0);
    std::memcpy(run.reg(d), run.stack + kept, 8);
    std::memcpy(run.reg(W(p + 10, 0)), run.stack + slot, 4);
    run.set_reg16(REG_GP, get_word(run.stack + frame));
    run.set_sp(static_cast<WORD>(frame + 2));
    run.set_reg32(d, static_cast<std::int32_t>(sum));
    run.set_reg16(W(p + 26, 0), at);
    // The store checks its address as STIND32 does, with lpIP at it.
    VEKRUN_CALL_LAST(5u, 30, 6, store32(run, at, static_cast<DWORD>(sum)); VEKRUN_NEXT(true, true));
}
l_call_result_read_kept : {
    // LDIND64 d, GP, off; LDG32 a, off; then RESTORE GP
    VEKRUN_CALL_ENTRY(2u);
    const WORD frame = run.gp();
    const auto kept = static_cast<WORD>(frame + S(p + 2, 2));
    const auto slot = static_cast<WORD>(frame + S(p + 10, 1));
    if (kept + 8u > kStackSize || slot + 4u > kStackSize) VEKRUN_CALL_PLAIN();
    std::memcpy(run.reg(W(p + 2, 0)), run.stack + kept, 8);
    std::memcpy(run.reg(W(p + 10, 0)), run.stack + slot, 4);
    VEKRUN_CALL_LAST(2u, 14, 4, op_restore(run, o); VEKRUN_NEXT(true, true));
}
l_call_result_read : {
    // LDG32 a, off; then RESTORE GP
    VEKRUN_CALL_ENTRY(1u);
    const auto slot = static_cast<WORD>(run.gp() + S(p + 2, 1));
    if (slot + 4u > kStackSize) VEKRUN_CALL_PLAIN();
    std::memcpy(run.reg(W(p + 2, 0)), run.stack + slot, 4);
    VEKRUN_CALL_LAST(1u, 6, 4, op_restore(run, o); VEKRUN_NEXT(true, true));
}
l_call_argument_arithmetic : {
    // LDL a, off; LDIND32 b, a; LDI32 a, k; LSUB or LADD b, a; STG32 s, b; LEAG a, s;
    // then PUSH a
    VEKRUN_CALL_ENTRY(6u);
    const auto ref = static_cast<WORD>(run.fp() + S(p + 2, 1));
    if (ref + 2u > kStackSize) VEKRUN_CALL_PLAIN();
    const WORD at = get_word(run.stack + ref);
    if (at + 4u > kStackSize) VEKRUN_CALL_PLAIN();
    const long long x = static_cast<std::int32_t>(get_dword(run.stack + at));
    const auto k = static_cast<std::int32_t>(get_dword(p + 16));
    const long long value = (get_word(p + 20) >> 3) == OP_LSUB ? x - k : x + k;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        VEKRUN_CALL_PLAIN();
    const auto slot = static_cast<WORD>(run.gp() + S(p + 28, 0));
    const WORD top = run.sp();
    if (slot + 4u > kStackSize || top < 2 || top > kStackSize) VEKRUN_CALL_PLAIN();
    const WORD a = W(p + 2, 0);
    run.set_reg32(W(p + 8, 0), static_cast<std::int32_t>(value));
    run.set_reg32(a, k);
    run.set_reg16(a, slot);
    put_dword(run.stack + slot, static_cast<DWORD>(value));
    put_word(run.stack + top - 2, slot);
    VEKRUN_CALL_LAST(6u, 38, 4, run.set_sp(static_cast<WORD>(top - 2)); VEKRUN_NEXT(true, true));
}
#undef VEKRUN_CALL_LAST
#undef VEKRUN_CALL_PLAIN
#undef VEKRUN_CALL_ENTRY
l_fast_jz:
    ctx.lpIP = code + ip;
    o = code + ip + 2;
    next = static_cast<WORD>(ip + 6);
    goto l_jz;
l_fast_jmp:
    ctx.lpIP = code + ip;
    o = code + ip + 2;
    next = static_cast<WORD>(ip + 4);
    goto l_jmp;
    // The sequences of loop_sequences.h. Each works out what its instructions
    // would do before it changes anything; when one of them would fail, or
    // the pump falls due inside it and may find something to do, the
    // instructions run one by one from the first instead. Otherwise it leaves
    // the registers, the stack and the pump count as the instructions would
    // and goes on where they would go on. `frame` is the stack at FP, all the
    // sequence's locals lying within kFrameReach below it.
#define VEKRUN_LOOP_ENTRY(most)                                          \
    if (pump.count - 1u < (most) && !quiet_pump(ctx)) goto l_loop_plain; \
    const BYTE* const p = code + ip;                                     \
    BYTE* const frame = frame_of(run);                                   \
    if (frame == nullptr) goto l_loop_plain
#define VEKRUN_LOOP_END(counted, to)                \
    pump.count = counted_on(pump.count, (counted)); \
    next = (to);                                    \
    VEKRUN_NEXT(false, true)
// The step of a long or integer (T) variable by a constant at p, stored, and
// its jump back to t, which is left pointing at the test; the registers of the
// step are left to VEKRUN_STEP_REGISTERS.
#define VEKRUN_CONSTANT_STEP(T)                                  \
    BYTE* const var = frame + S(p + 2, 1);                       \
    const T before = value_at<T>(var);                           \
    const T step = value_at<T>(p + 10);                          \
    const long long sum = static_cast<long long>(before) + step; \
    if (sum != static_cast<T>(sum)) goto l_loop_plain;           \
    put_value(var, static_cast<T>(sum));                         \
    const BYTE* const t = code + W(p + step_layout(limit_width(sizeof(T), true)).jump + 2, 0)
#define VEKRUN_STEP_REGISTERS(T)                      \
    set_value(run, W(p + 2, 0), static_cast<T>(sum)); \
    set_value(run, W(p + 8, 0), step)
// kForNext, kForNextLocal and their integer forms, T the type of the values.
#define VEKRUN_FOR_NEXT(T, constant)                                           \
    VEKRUN_LOOP_ENTRY(10u);                                                    \
    VEKRUN_CONSTANT_STEP(T);                                                   \
    VEKRUN_STEP_REGISTERS(T);                                                  \
    constexpr TestLayout tl = test_layout(limit_width(sizeof(T), (constant))); \
    const T v = value_at<T>(frame + S(t + 2, 1));                              \
    const T lim = value_at<T>((constant) ? t + 10 : frame + S(t + 8, 1));      \
    set_value(run, W(t + 2, 0), v);                                            \
    set_value(run, W(t + 8, 0), lim);                                          \
    run.set_reg16(W(t + 2, 0), static_cast<WORD>(~truth(v > lim)));            \
    if (v > lim) {                                                             \
        VEKRUN_LOOP_END(9u, W(t + tl.jz + 2, 1));                              \
    }                                                                          \
    VEKRUN_LOOP_END(10u, static_cast<WORD>(t - code + tl.body))
l_for_next : { VEKRUN_FOR_NEXT(std::int32_t, true); }
l_for_next_local : { VEKRUN_FOR_NEXT(std::int32_t, false); }
l_for_next_integer : { VEKRUN_FOR_NEXT(std::int16_t, true); }
l_for_next_integer_local : { VEKRUN_FOR_NEXT(std::int16_t, false); }
#undef VEKRUN_FOR_NEXT
// kForNextDifference, kForNextSum and their integer forms, T the type of the
// values.
#define VEKRUN_FOR_NEXT_COMPUTED(T, op)                                                         \
    VEKRUN_LOOP_ENTRY(12u);                                                                     \
    VEKRUN_CONSTANT_STEP(T);                                                                    \
    /* The limit is worked out from the locals as the step left them; where */                  \
    /* it overflows, the variable gets its value back and the instructions run. */              \
    const T second = value_at<T>(frame + S(t + 8, 1));                                          \
    const long long limit = static_cast<long long>(value_at<T>(frame + S(t + 2, 1))) op second; \
    if (limit != static_cast<T>(limit)) {                                                       \
        put_value(var, before);                                                                 \
        goto l_loop_plain;                                                                      \
    }                                                                                           \
    VEKRUN_STEP_REGISTERS(T);                                                                   \
    const auto lim = static_cast<T>(limit);                                                     \
    set_value(run, W(t + 8, 0), second);                                                        \
    set_value(run, W(t + 2, 0), lim);                                                           \
    const BYTE* const tested = t + kComputedVariable + 2;                                       \
    const T v = value_at<T>(frame + S(tested, 1));                                              \
    set_value(run, W(tested, 0), v);                                                            \
    run.set_reg16(W(tested, 0), static_cast<WORD>(~truth(v > lim)));                            \
    if (v > lim) {                                                                              \
        VEKRUN_LOOP_END(11u, W(t + kComputedJz + 2, 1));                                        \
    }                                                                                           \
    VEKRUN_LOOP_END(12u, static_cast<WORD>(t - code + kComputedBody))
l_for_next_difference : { VEKRUN_FOR_NEXT_COMPUTED(std::int32_t, -); }
l_for_next_sum : { VEKRUN_FOR_NEXT_COMPUTED(std::int32_t, +); }
l_for_next_integer_difference : { VEKRUN_FOR_NEXT_COMPUTED(std::int16_t, -); }
l_for_next_integer_sum : { VEKRUN_FOR_NEXT_COMPUTED(std::int16_t, +); }
#undef VEKRUN_FOR_NEXT_COMPUTED
#undef VEKRUN_STEP_REGISTERS
#undef VEKRUN_CONSTANT_STEP
// kStepNext, kStepNextLocal and their integer forms, T the type of the values.
#define VEKRUN_STEP_NEXT(T, constant)                                                  \
    VEKRUN_LOOP_ENTRY(15u);                                                            \
    constexpr HeadLayout hl =                                                          \
        head_layout(limit_width(sizeof(T), true), limit_width(sizeof(T), (constant))); \
    const BYTE* const h = code + W(p + step_layout(6).jump + 2, 0);                    \
    const BYTE* const up = h + hl.up;                                                  \
    const BYTE* const down = h + hl.down;                                              \
    BYTE* const var = frame + S(p + 2, 1);                                             \
    BYTE* const hidden = frame + S(p + 8, 1);                                          \
    const T old_step = value_at<T>(hidden);                                            \
    const long long sum = static_cast<long long>(value_at<T>(var)) + old_step;         \
    if (sum != static_cast<T>(sum)) goto l_loop_plain;                                 \
    put_value(var, static_cast<T>(sum));                                               \
    set_value(run, W(p + 2, 0), static_cast<T>(sum));                                  \
    set_value(run, W(p + 8, 0), old_step);                                             \
    const T step = value_at<T>(frame + S(h + 2, 1));                                   \
    set_value(run, W(h + 2, 0), step);                                                 \
    put_value(hidden, step);                                                           \
    const T sign = value_at<T>(hidden);                                                \
    const T zero = value_at<T>(h + kHeadSign + 10);                                    \
    set_value(run, W(h + kHeadSign + 2, 0), sign);                                     \
    set_value(run, W(h + kHeadSign + 8, 0), zero);                                     \
    run.set_reg16(W(h + kHeadSign + 2, 0), truth(sign > zero));                        \
    const WORD body = static_cast<WORD>(h - code + hl.body);                           \
    const WORD exit = W(h + hl.up_exit + 2, 0);                                        \
    const BYTE* const half = sign > zero ? up : down;                                  \
    const T v = value_at<T>(frame + S(half + 2, 1));                                   \
    const T lim = value_at<T>((constant) ? half + 10 : frame + S(half + 8, 1));        \
    set_value(run, W(half + 2, 0), v);                                                 \
    set_value(run, W(half + 8, 0), lim);                                               \
    if (sign > zero) {                                                                 \
        run.set_reg16(W(up + 2, 0), truth(v > lim));                                   \
        if (v > lim) {                                                                 \
            VEKRUN_LOOP_END(15u, exit);                                                \
        }                                                                              \
        VEKRUN_LOOP_END(14u, body);                                                    \
    }                                                                                  \
    run.set_reg16(W(down + 2, 0), static_cast<WORD>(~truth(v >= lim)));                \
    if (v >= lim) {                                                                    \
        VEKRUN_LOOP_END(14u, body);                                                    \
    }                                                                                  \
    VEKRUN_LOOP_END(15u, exit)
l_step_next : { VEKRUN_STEP_NEXT(std::int32_t, true); }
l_step_next_local : { VEKRUN_STEP_NEXT(std::int32_t, false); }
l_step_next_integer : { VEKRUN_STEP_NEXT(std::int16_t, true); }
l_step_next_integer_local : { VEKRUN_STEP_NEXT(std::int16_t, false); }
#undef VEKRUN_STEP_NEXT
// kPushDifference and kPushSum.
#define VEKRUN_PUSH_SUBSCRIPT(op)                                                           \
    VEKRUN_LOOP_ENTRY(5u);                                                                  \
    const WORD top = run.sp();                                                              \
    if (top < 2 || top > kStackSize) goto l_loop_plain;                                     \
    const std::int32_t second = long_at(frame + S(p + 8, 1));                               \
    const long long value = static_cast<long long>(long_at(frame + S(p + 2, 1))) op second; \
    if (value < -32768 || value > 32767) goto l_loop_plain;                                 \
    run.set_reg32(W(p + 2, 0), static_cast<std::int32_t>(value));                           \
    run.set_reg32(W(p + 8, 0), second);                                                     \
    basic::put_word(run.stack + top - 2, static_cast<WORD>(value));                         \
    run.set_sp(static_cast<WORD>(top - 2));                                                 \
    VEKRUN_LOOP_END(5u, static_cast<WORD>(ip + kPushEnd))
l_push_difference : { VEKRUN_PUSH_SUBSCRIPT(-); }
l_push_sum : { VEKRUN_PUSH_SUBSCRIPT(+); }
#undef VEKRUN_PUSH_SUBSCRIPT
l_store_constant : {
    VEKRUN_LOOP_ENTRY(4u);
    const WORD top = run.sp();
    if (top + 2u > kStackSize) goto l_loop_plain;
    const WORD handle = get_word(frame + S(p + kConstantHandle + 2, 1));
    const long element = vector_element(run, handle, get_word(run.stack + top), 2);
    if (element == 0) goto l_loop_plain;
    const WORD value = W(p + 2, 1);
    run.set_reg16(W(p + 2, 0), value);
    run.set_reg16(W(p + kConstantHandle + 2, 0), handle);
    run.set_reg16(W(p + kConstantIndex + 2, 0), static_cast<WORD>(element));
    run.set_sp(static_cast<WORD>(top + 2));
    basic::put_word(run.heap->at(static_cast<WORD>(handle + element)), value);
    VEKRUN_LOOP_END(4u, static_cast<WORD>(ip + kConstantEnd));
}
// kLoadElement and kLoadElementAside: the ALOAD at `access`, the sequence
// `counted` instructions long up to `end`, with `aside` the LDL32 before the
// ALOAD.
#define VEKRUN_LOAD_ELEMENT(counted, access, end, aside)                                           \
    VEKRUN_LOOP_ENTRY(counted);                                                                    \
    const WORD top = run.sp();                                                                     \
    if (top < 2 || top > kStackSize) goto l_loop_plain;                                            \
    const std::int32_t i = long_at(frame + S(p + 2, 1));                                           \
    if (i < -32768 || i > 32767) goto l_loop_plain;                                                \
    /* The handle is loaded after the push: where the two overlap, the */                          \
    /* instructions run one by one. */                                                             \
    const BYTE* const handle_slot = frame + S(p + kLoadHandle + 2, 1);                             \
    const BYTE* const pushed = run.stack + top - 2;                                                \
    if (handle_slot + 2 > pushed && handle_slot < pushed + 2) goto l_loop_plain;                   \
    const WORD handle = get_word(handle_slot);                                                     \
    const BYTE* const load = p + (access) + 2;                                                     \
    const WORD n = W(load, 2);                                                                     \
    const long element = vector_element(run, handle, static_cast<WORD>(i), n);                     \
    if (element == 0) goto l_loop_plain;                                                           \
    run.set_reg32(W(p + 2, 0), i);                                                                 \
    basic::put_word(run.stack + top - 2, static_cast<WORD>(i));                                    \
    /* The element's value takes the handle's place in its register. */                            \
    run.set_reg16(W(load, 1), static_cast<WORD>(element));                                         \
    if (aside) run.set_reg32(W(p + kAsideLoad + 2, 0), long_at(frame + S(p + kAsideLoad + 2, 1))); \
    copy_value(run.reg(W(load, 0)), run.heap->at(static_cast<WORD>(handle + element)), n);         \
    VEKRUN_LOOP_END(counted, static_cast<WORD>(ip + (end)))
l_load_element : { VEKRUN_LOAD_ELEMENT(6u, kLoadLoad, kLoadEnd, false); }
l_load_element_aside : { VEKRUN_LOAD_ELEMENT(7u, kAsideElement, kAsideEnd, true); }
#undef VEKRUN_LOAD_ELEMENT
// kSumOfLocals and kDifferenceOfLocals.
#define VEKRUN_LOCALS(op)                                                                   \
    VEKRUN_LOOP_ENTRY(3u);                                                                  \
    const std::int32_t second = long_at(frame + S(p + 8, 1));                               \
    const long long value = static_cast<long long>(long_at(frame + S(p + 2, 1))) op second; \
    if (value != static_cast<std::int32_t>(value)) goto l_loop_plain;                       \
    run.set_reg32(W(p + 8, 0), second);                                                     \
    run.set_reg32(W(p + 2, 0), static_cast<std::int32_t>(value));                           \
    VEKRUN_LOOP_END(3u, static_cast<WORD>(ip + kLocalsEnd))
l_sum_of_locals : { VEKRUN_LOCALS(+); }
l_difference_of_locals : { VEKRUN_LOCALS(-); }
#undef VEKRUN_LOCALS
l_store_element : {
    VEKRUN_LOOP_ENTRY(3u);
    const WORD top = run.sp();
    if (top + 2u > kStackSize) goto l_loop_plain;
    const WORD handle = get_word(frame + S(p + 2, 1));
    const BYTE* const store = p + kStoreStore + 2;
    const WORD n = W(store, 3);
    const long element = vector_element(run, handle, get_word(run.stack + top), n);
    if (element == 0) goto l_loop_plain;
    run.set_reg16(W(store, 0), handle);
    run.set_reg16(W(store, 1), static_cast<WORD>(element));
    run.set_sp(static_cast<WORD>(top + 2));
    copy_value(run.heap->at(static_cast<WORD>(handle + element)), run.reg(W(store, 2)), n);
    VEKRUN_LOOP_END(3u, static_cast<WORD>(ip + kStoreEnd));
}
l_push_subscript : {
    VEKRUN_LOOP_ENTRY(3u);
    const WORD top = run.sp();
    if (top < 2 || top > kStackSize) goto l_loop_plain;
    const std::int32_t i = long_at(frame + S(p + 2, 1));
    if (i < -32768 || i > 32767) goto l_loop_plain;
    run.set_reg32(W(p + 2, 0), i);
    basic::put_word(run.stack + top - 2, static_cast<WORD>(i));
    run.set_sp(static_cast<WORD>(top - 2));
    VEKRUN_LOOP_END(3u, static_cast<WORD>(ip + kSubscriptEnd));
}
l_add_store : {
    VEKRUN_LOOP_ENTRY(2u);
    const WORD a = W(p + 2, 0);
    const long long sum = static_cast<long long>(run.reg32(a)) + run.reg32(W(p + 2, 1));
    if (sum != static_cast<std::int32_t>(sum)) goto l_loop_plain;
    run.set_reg32(a, static_cast<std::int32_t>(sum));
    basic::put_dword(frame + S(p + 8, 0), static_cast<DWORD>(sum));
    VEKRUN_LOOP_END(2u, static_cast<WORD>(ip + kAddStoreEnd));
}
l_long_as_double : {
    VEKRUN_LOOP_ENTRY(2u);
    if (detail::math_error_word != 0) goto l_loop_plain;
    run.set_regd(W(p + 2, 0), static_cast<double>(long_at(frame + S(p + 2, 1))));
    VEKRUN_LOOP_END(2u, static_cast<WORD>(ip + kAsDoubleEnd));
}
// The kDouble sequences: the operand's load `load` bytes long, from the
// constant in it or from a local, then the operation and with `store` the
// store of its result. A result that is not finite is left to the
// instructions, which report it.
#define VEKRUN_DOUBLE_OP(load, constant, store)                        \
    VEKRUN_LOOP_ENTRY((store) ? 3u : 2u);                              \
    if (detail::math_error_word != 0) goto l_loop_plain;               \
    const BYTE* const op_at = p + (load);                              \
    const WORD b = W(p + 2, 0);                                        \
    const WORD x = W(op_at + 2, 0);                                    \
    const WORD y = W(op_at + 2, 1);                                    \
    double loaded;                                                     \
    std::memcpy(&loaded, (constant) ? p + 4 : frame + S(p + 2, 2), 8); \
    const double left = x == b ? loaded : run.regd(x);                 \
    const double right = y == b ? loaded : run.regd(y);                \
    const double value = double_result(get_word(op_at), left, right);  \
    if (!std::isfinite(value)) goto l_loop_plain;                      \
    run.set_regd(b, loaded);                                           \
    run.set_regd(x, value);                                            \
    if (store) std::memcpy(frame + S(op_at + 8, 1), &value, 8);        \
    VEKRUN_LOOP_END((store) ? 3u : 2u, static_cast<WORD>(ip + (load) + ((store) ? 14 : 6)))
l_double_constant_op : { VEKRUN_DOUBLE_OP(kDoubleConstantLoad, true, false); }
l_double_constant_op_store : { VEKRUN_DOUBLE_OP(kDoubleConstantLoad, true, true); }
l_double_local_op : { VEKRUN_DOUBLE_OP(kDoubleLocalLoad, false, false); }
l_double_local_op_store : { VEKRUN_DOUBLE_OP(kDoubleLocalLoad, false, true); }
#undef VEKRUN_DOUBLE_OP
// kDoubleLocalAndConstantStore and kLongAndDoubleConstant: the first value
// (in register a) from `first`, the constant (in register b) from the LDI64
// at `constant`, the operation at `operation` on the two, its result stored
// with `store`; four counted instructions up to `end`.
#define VEKRUN_DOUBLE_PAIR(first, constant, operation, store, end)    \
    VEKRUN_LOOP_ENTRY(4u);                                            \
    if (detail::math_error_word != 0) goto l_loop_plain;              \
    const BYTE* const op_at = p + (operation);                        \
    const WORD a = W(p + 2, 0);                                       \
    const WORD b = W(p + (constant) + 2, 0);                          \
    const double value_a = (first);                                   \
    double value_b;                                                   \
    std::memcpy(&value_b, p + (constant) + 4, 8);                     \
    const double left = W(op_at + 2, 0) == a ? value_a : value_b;     \
    const double right = W(op_at + 2, 1) == a ? value_a : value_b;    \
    const double value = double_result(get_word(op_at), left, right); \
    if (!std::isfinite(value)) goto l_loop_plain;                     \
    run.set_regd(a, value_a);                                         \
    run.set_regd(b, value_b);                                         \
    run.set_regd(W(op_at + 2, 0), value);                             \
    if (store) std::memcpy(frame + S(op_at + 8, 1), &value, 8);       \
    VEKRUN_LOOP_END(4u, static_cast<WORD>(ip + (end)))
l_double_local_and_constant_store : {
    VEKRUN_DOUBLE_PAIR(frame_double(frame + S(p + 2, 2)), kDoubleLocalLoad, kPairLocalOperation,
                       true, kPairLocalEnd);
}
l_long_and_double_constant : {
    VEKRUN_DOUBLE_PAIR(static_cast<double>(long_at(frame + S(p + 2, 1))), kAsDoubleEnd,
                       kPairLongOperation, false, kPairLongEnd);
}
#undef VEKRUN_DOUBLE_PAIR
l_equal_or_jump : {
    if (pump.count - 1u < 3u && !quiet_pump(ctx)) goto l_loop_plain;
    const BYTE* const p = code + ip;
    const WORD a = W(p + 8, 0);
    const WORD c = W(p + 2, 1);
    run.set_reg16(W(p + 2, 0), c);
    const bool equal = run.reg16(a) == c;
    run.set_reg16(a, truth(equal));
    if (!equal) {
        VEKRUN_LOOP_END(2u, W(p + kEqualJz + 2, 1));
    }
    VEKRUN_LOOP_END(3u, static_cast<WORD>(ip + kEqualEnd));
}
l_loop_plain:
    goto* kOperations[operation(get_word(code + ip))];
#undef VEKRUN_LOOP_END
#undef VEKRUN_LOOP_ENTRY
#undef VEKRUN_FAST_STEP_END
#undef VEKRUN_FAST_COMPARE
#undef VEKRUN_FAST_CONSTANT
#undef VEKRUN_FAST_LOCAL
#undef VEKRUN_FAST_ENTRY
#undef VEKRUN_FUSED
#undef VEKRUN_NEXT
#undef VEKRUN_END
#undef VEKRUN_DISPATCH
}

// The first line entry above the offset, or 0 when there is none.
WORD next_line_start(const Run& run, WORD offset) {
    for (WORD start : run.lines)
        if (start != 0 && start > offset) return start;
    return 0;
}

// Decides where an error goes: true with run.next set to go on, false after
// the report that ends the run.
bool decide(Run& run) {
    tagRUNCONTEXT& ctx = run.ctx;
    if (ctx.wErrCode != 1) {
        const WORD level = run.levels.back();
        if (level == 2) {
            const WORD start = next_line_start(run, run.ip());
            if (start != 0) {
                run.next = start;
                return true;
            }
        } else if (level != 0 && (level & 1) == 0) {
            run.levels.back() = static_cast<WORD>(level + 1);
            run.next = level;
            return true;
        }
    }
    report_error(run, ctx.wErrValue);
    return false;
}

// The catch point: the after-call clean-up of a failed built-in call, then
// the decision. An error raised during the clean-up takes its place.
bool catch_error(Run& run) {
    for (;;) {
        try {
            const WORD failed = run.ip();
            run.ctx.wFailIP = failed;
            if (basic::get_word(run.code.data() + failed) == kCallbWithOperand) {
                run.next = static_cast<WORD>(failed + 4);
                for (;;) {
                    if (run.next + 2u > run.code.size() || !run.starts[run.next]) break;
                    // The after-call instructions run straight on; a transfer of
                    // control or another call is no part of them and ends the
                    // clean-up before it runs (so no clean-up can loop).
                    const int op = basic::get_word(run.code.data() + run.next) >> 3;
                    if (basic::op_info(op).transfers || op == basic::OP_CALLB ||
                        op == basic::OP_CALLDLL || op == basic::OP_CALLDLLF)
                        break;
                    const bool go_on = execute_instructions<true>(run);
                    if (!go_on || (basic::get_word(run.ctx.lpIP) >> 3) == basic::OP_RESTORE) break;
                }
            }
            return decide(run);
        } catch (const RunError&) {
            continue;
        }
    }
}

// Takes and dispatches the waiting messages until none is left, a WM_QUIT
// comes or the run is asked to stop.
[[gnu::noinline]] void pump_waiting_messages(Run& run) {
    tagRUNCONTEXT& ctx = run.ctx;
    Desktop& d = desktop();
    PumpMessage msg;
    while (d.peek_message(msg)) {
        if (msg.message == kWM_QUIT) {
            ctx.wStopFlag = 1;
            run.quit_seen = true;
            run.quit_code = static_cast<std::int16_t>(msg.wParam);
            break;
        }
        d.dispatch(msg);
        if (ctx.wStopFlag != 0) break;
    }
}

std::string format_report(Run& run, WORD number, int line) {
    char head[64];
    std::snprintf(head, sizeof head, runtime_text(kTextErrorInLine), static_cast<int>(number),
                  line);
    std::string text = head;
    const char* body = nullptr;
    if (number == 0) {
        body = run.ctx.lpErrText != nullptr ? run.ctx.lpErrText : "";
    } else {
        body = runtime_text(number);
        if (body == nullptr) body = runtime_text(kTextUnknownError);
    }
    // Both the table's texts and an extension's text are cut to the buffer.
    const std::size_t room = kReportBound > text.size() ? kReportBound - text.size() : 0;
    text.append(body, strnlen(body, room));
    static_assert(kReportBound < kReportBuffer);
    return text;
}

}  // namespace

void set_instruction_budget(unsigned long long instructions) {
    g_budget = instructions;
}
unsigned long long instruction_budget() {
    return g_budget;
}

int line_of_instruction(const Run& run) {
    return basic::line_of_offset(run.lines, run.ip());
}

void report_error(Run& run, WORD number) {
    const int line = line_of_instruction(run);
    run.ctx.wResult = static_cast<std::int16_t>(line);
    const std::string text = format_report(run, number, line);
    if (run.ctx.lpfnError != nullptr) {
        run.ctx.lpfnError(run.ctx.hwndParent, static_cast<std::int16_t>(line), text.c_str());
    } else {
        desktop().error_box(run.ctx.hwndParent, text.c_str());
    }
}

void report_stop(Run& run) {
    char text[64];
    std::snprintf(text, sizeof text, runtime_text(kTextStoppedAtLine), line_of_instruction(run));
    desktop().error_box(run.ctx.hwndParent, text);
}

void call_builtin(Run& run, WORD number) {
    tagRUNCONTEXT& ctx = run.ctx;
    if (number < kBuiltinCount) {
        if (BuiltinRoutine routine = builtin_routine(number)) {
            routine(&ctx);
            return;
        }
    } else if (ctx.lpfnBuiltinExt != nullptr) {
        try {
            ctx.lpfnBuiltinExt(&ctx, number, ctx.lpHostData);
        } catch (const RunError&) {
            throw;
        } catch (...) {
            // A host routine that fails in its own way ends in the run's error.
            run.host_error.reset();
            raise_error(ctx, 10);
        }
        if (run.host_error) [[unlikely]] {
            const RunError e = *run.host_error;
            run.host_error.reset();
            raise_error(ctx, e.value, e.code);
        }
        return;
    }
    desktop().error_box(ctx.hwndParent, runtime_text(kTextBuiltinOutOfRange));
}

void pump_messages(Run& run) {
    tagRUNCONTEXT& ctx = run.ctx;
    if (ctx.wStopFlag == 0 && desktop().may_have_messages_now()) pump_waiting_messages(run);
    ctx.wPumpCount = kPumpInterval;
}

std::int16_t run_program(Run& run, WORD first_instruction) {
    tagRUNCONTEXT& ctx = run.ctx;
    ctx.wStopFlag = 0;
    ctx.wPumpCount = 1;
    ctx.run = &run;
    run.budget = g_budget;
    register_run(run.task_key, &ctx);
    // However the run ends, its entry leaves the table with it.
    struct Registration {
        WORD key;
        ~Registration() { unregister_run(key); }
    } registration{run.task_key};
    run.levels.assign(1, 0);
    ctx.hErrLevels = &run.levels;
    ctx.lpIP = run.code.data() + first_instruction;

    bool running = debugger_start(run);
    run.next = first_instruction;
    while (running) {
        try {
            if (run.budget != 0)
                execute_instructions<false, true>(run);
            else if (run.break_block != nullptr)
                execute_instructions<false, false, true>(run);
            else
                execute_instructions<false>(run);
            running = false;
        } catch (const RunError&) {
            running = catch_error(run);
        } catch (const std::bad_alloc&) {
            ctx.wErrValue = 301;
            ctx.wErrCode = 1;
            running = catch_error(run);
        } catch (...) {
            ctx.wErrValue = 1;
            ctx.wErrCode = 1;
            running = catch_error(run);
        }
        // A trapped error counts against an instruction budget too, so a
        // program that fails and resumes the same statement forever still ends.
        if (running && run.budget != 0 && --run.budget == 0) running = false;
    }

    debugger_end(run);
    run.levels.clear();
    ctx.hErrLevels = nullptr;
    return ctx.wResult;
}

void raise_error(tagRUNCONTEXT& ctx, WORD value, WORD code) {
    ctx.wErrValue = value;
    ctx.wErrCode = code;
    throw RunError{value, code};
}

void raise_fatal(tagRUNCONTEXT& ctx) {
    raise_error(ctx, 1, 1);
}

}  // namespace vekrun
