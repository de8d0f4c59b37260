// The sequences the instruction cycle runs as one operation (FOR tests and
// steps, the halves of a STEP test, a long subscript pushed, whole FOR steps
// with their tests, element loads and stores, the sequences of a procedure
// call, a concatenation stored into a string variable), run beside the same
// programs instruction by instruction (a run with an instruction budget): the
// same registers, stack and string heap at every pump, the same errors in the
// same lines, the same failing instruction and pump count at a handler.
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter.h"
#include "run_fixture.h"

namespace vekrun::testing {
namespace {

struct Trace {
    int result = 0;
    std::vector<std::string> errors;                     // "line: text"
    std::vector<std::array<std::int64_t, 6>> pumps;      // R0 to R4 and the local at FP - 4
    std::vector<std::array<int, 3>> probes;              // wFailIP, wPumpCount, the local at FP - 4
    std::vector<std::array<std::int64_t, 5>> registers;  // R0 to R4 at each probe
    std::vector<std::vector<BYTE>> states;               // the registers and the stack at each pump
    std::vector<std::size_t> heaps;  // at every pump and probe: the string heap's bytes, hashed
};

// The string heap's blocks, size and every byte of its segment, as one number.
std::size_t heap_digest(tagRUNCONTEXT& ctx) {
    const StringHeap& heap = *run_of(ctx).heap;
    const std::string_view bytes(reinterpret_cast<const char*>(heap.at(0)),
                                 StringHeap::kSegmentSize);
    return std::hash<std::string_view>{}(bytes) ^ (heap.live_blocks() << 20) ^ heap.size();
}

struct ErrorCase {
    const char* what;
    const char* setup;
    const char* sequence;
    const char* error = nullptr;  // the report's text, where the case fixes it
};

class FusedSequences : public RunTest {
  protected:
    void TearDown() override {
        set_instruction_budget(0);
        RunTest::TearDown();
    }

    // Runs the program in the main cycle, or instruction by instruction.
    Trace trace(const std::string& text, bool by_instruction) {
        Trace t;
        tagRUNCONTEXT* running = nullptr;
        auto local = [](tagRUNCONTEXT& ctx) {
            vekrun::Run& r = run_of(ctx);
            if (r.fp() < 4 || r.fp() > kStackSize) return 0;
            return static_cast<std::int32_t>(basic::get_dword(r.stack + r.fp() - 4));
        };
        on_probe = [&](tagRUNCONTEXT& ctx) {
            running = &ctx;
            t.probes.push_back({ctx.wFailIP, ctx.wPumpCount, local(ctx)});
            const vekrun::Run& r = run_of(ctx);
            std::array<std::int64_t, 5> temporaries{};
            std::memcpy(temporaries.data(), r.ctx.registers, sizeof temporaries);
            t.registers.push_back(temporaries);
            t.heaps.push_back(heap_digest(ctx));
        };
        desk.on_peek = [&] {
            if (running == nullptr) return;
            const vekrun::Run& r = run_of(*running);
            std::array<std::int64_t, 6> seen{};
            std::memcpy(seen.data(), r.ctx.registers, 5 * sizeof(std::int64_t));
            seen[5] = local(*running);
            t.pumps.push_back(seen);
            std::vector<BYTE> state(running->registers,
                                    running->registers + basic::kRegisterAreaSize);
            // The stack's handle beside SP differs from run to run.
            state[basic::REG_SP + 2] = state[basic::REG_SP + 3] = 0;
            state.insert(state.end(), r.stack, r.stack + kStackSize);
            t.states.push_back(std::move(state));
            t.heaps.push_back(heap_digest(*running));
        };
        errors.clear();
        set_instruction_budget(by_instruction ? 100000000 : 0);
        t.result = run(text);
        set_instruction_budget(0);
        for (const ErrorReport& e : errors)
            t.errors.push_back(std::to_string(e.line) + ": " + e.text);
        on_probe = nullptr;
        desk.on_peek = nullptr;
        return t;
    }

    // Runs the program both ways and compares; answers the main cycle's trace.
    Trace expect_same(const std::string& text, const std::string& what) {
        const Trace fused = trace(text, false);
        const Trace plain = trace(text, true);
        EXPECT_EQ(fused.result, plain.result) << what;
        EXPECT_EQ(fused.errors, plain.errors) << what;
        EXPECT_EQ(fused.pumps, plain.pumps) << what;
        EXPECT_EQ(fused.probes, plain.probes) << what;
        EXPECT_EQ(fused.registers, plain.registers) << what;
        EXPECT_TRUE(fused.states == plain.states) << what;
        EXPECT_EQ(fused.heaps, plain.heaps) << what;
        return fused;
    }
    // Runs each error case after 0 to 21 instructions, so that the pump falls
    // due at each place in its sequence and before it, trapped (the handler
    // sees the failing instruction and the pump count, and resumes at the next
    // line) and untrapped (the report names the line), on a desktop that looks
    // at every pump and on one that tells when its queue is empty.
    template <std::size_t kCount>
    void expect_same_errors(const ErrorCase (&cases)[kCount]) {
        for (const bool quiet : {false, true}) {
            desk.quiet = quiet;
            for (const ErrorCase& c : cases) {
                for (int before = 0; before <= 21; ++before) {
                    std::string prefix;
                    for (int i = 0; i < before; ++i) prefix += "ADDI R4, 1\n";
                    for (const char* handler : {"ONERROR h", "ONERROR 0"}) {
                        const std::string text =
                            std::string(
                                ".string sixteen \"xxxxxxxxxxxxxxxx\"; .string fifteen "
                                "\"xxxxxxxxxxxxxxx\"\n"
                                "main: SAVE FP; ALLOC 16; ENTER; CALLB 300\n.line 2\n") +
                            c.setup + "\n" + handler + "\n.line 3\n" + prefix +
                            "loop: " + c.sequence +
                            "\n.line 4\nCALLB 300; END\n.line 5\nh: CALLB 300; RESUME 1";
                        const std::string what = std::string(c.what) + " after " +
                                                 std::to_string(before) + " with " + handler +
                                                 (quiet ? " on a quiet desktop" : "");
                        const Trace fused = expect_same(text, what);
                        if (std::string(handler) == "ONERROR 0") {
                            ASSERT_EQ(fused.errors.size(), 1u) << what;
                            EXPECT_EQ(fused.errors[0].substr(0, 3), "3: ") << what;
                            if (c.error != nullptr) {
                                EXPECT_NE(fused.errors[0].find(c.error), std::string::npos)
                                    << what << ": " << fused.errors[0];
                            }
                        } else if (fused.errors.empty()) {
                            // The handler ran, then line 4's probe (a fatal
                            // error is reported instead).
                            EXPECT_EQ(fused.probes.size(), 3u) << what;
                        }
                    }
                }
            }
        }
    }
};

// Every sequence in a loop long enough for the pump to fall due at each place.
const char* const kLoops = R"(main: SAVE FP; ALLOC 16; ENTER; CALLB 300
        STLI32 -4, 0
        STLI32 -8, 250
        STLI32 -12, 3
        STLI32 -16, 0
    .line 2
    top: LDL32 R0, -4; LDI32 R1, 300; LGT R0, R1; NOT R0; JZ R0, second
        LDL32 R0, -16; LDL32 R1, -4; LADD R0, R1; STL32 -16, R0
        LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP top
    second: STLI32 -4, 0
    .line 3
    top2: LDL32 R0, -4; LDL32 R1, -8; LGT R0, R1; NOT R0; JZ R0, third
        LDL32 R0, -4; LDL32 R1, -12; LADD R0, R1; STL32 -4, R0; JMP top2
    third: STLI32 -4, 0
    .line 4
    top3: LDL32 R0, -12; LDI32 R1, 0; LGT R0, R1; JZ R0, done
        LDL32 R0, -4; LDL32 R1, -8; LGT R0, R1; JZ R0, body3
        JMP done
    body3: LDL32 R0, -4; CVTLI R0; PUSH R0; POP R2
        LDL32 R0, -4; LDL32 R1, -12; LADD R0, R1; STL32 -4, R0; JMP top3
    .line 5
    done: LDL32 R0, -4; LDI32 R1, 400; LGT R1, R0; NOT R1; JZ R1, body5
        JMP end
    body5: LDL32 R0, -4; LDI32 R0, 1; LADD R0, R0; LDL32 R0, -4; LDI32 R2, 1; LADD R0, R2
        STL32 -4, R0; JMP done
    end: CALLB 300; END)";

TEST_F(FusedSequences, LoopsPumpAsInstructionByInstruction) {
    const Trace t = expect_same(kLoops, "loops");
    EXPECT_GT(t.pumps.size(), 50u);
    ASSERT_EQ(t.probes.size(), 2u);
    EXPECT_EQ(t.probes[1][2], 400);  // the last loop's variable at its end
}

// Strings built by concatenation stores, the right operand a constant freed
// as a temporary or another string, and one whose loads do not fit the fast
// form (the constant on both sides), in a loop whose body is seven
// instructions longer than the pump's interval.
TEST_F(FusedSequences, StringStoresPumpAsInstructionByInstruction) {
    const Trace t = expect_same(R"(.string ab "ab"; .string x "x"
        main: SAVE FP; ALLOC 10; ENTER; CALLB 300
            STLI -6, 0
            STLI -8, x
            STLI -10, 0
            STLI32 -4, 0
        .line 2
        top: LDL32 R0, -4; LDI32 R1, 200; LGT R0, R1; NOT R0; JZ R0, done
            LDL R0, -6; LDI R1, ab; SCAT R2, R0, R1; SFREE R1; SFREEL -6; STL -6, R2
            LDI R0, x; LDL R1, -8; SCAT R2, R0, R1; SFREEL -8; STL -8, R2
            LDL R0, -10; LDI R0, x; SCAT R2, R0, R0; SFREE R0; SFREEL -10; STL -10, R2
            LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP top
        done: LDL R0, -6; LDL R1, -8; CALLB 300; SFREEL -6; SFREEL -8; SFREEL -10; END)",
                                "string stores");
    EXPECT_GT(t.pumps.size(), 200u);
    EXPECT_EQ(t.probes.size(), 2u);
}

// An error in each sequence, after every number of instructions before it, so
// that the pump falls due at each place in the sequence and before it: trapped
// (the handler sees the failing instruction and the pump count, and resumes at
// the next line) and untrapped (the report names the line).
TEST_F(FusedSequences, ErrorsLeaveTheFailingInstructionAndThePumpCount) {
#define STEP "LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP loop"
// A new array of integers with the given bounds, its handle at FP - 6.
#define ARRAY(bounds, dims) \
    "SAVE GP; " bounds "; NEWARRAY 2, " #dims "; RESTORE GP; STL -6, R0; STLI32 -4, 0"
// A BYREF long at FP - 4 with the given value, its reference at FP - 6.
#define BYREF(value) "STLI32 -4, " value "; LEAL R0, -4; STL -6, R0"
    const ErrorCase cases[] = {
        {"a step that overflows", "STLI32 -4, 2147483600",
         "LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP loop"},
        {"a step by a local that overflows", "STLI32 -4, 2147483600; STLI32 -8, 7",
         "LDL32 R0, -4; LDL32 R1, -8; LADD R0, R1; STL32 -4, R0; JMP loop"},
        {"a subscript out of an integer's range", "STLI32 -4, 32700",
         "LDL32 R0, -4; CVTLI R0; PUSH R0; POP R2\n"
         "LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP loop"},
        {"a test reading outside the stack", "STLI32 -4, 0",
         "LDL32 R0, 3000; LDI32 R1, 5; LGT R0, R1; NOT R0; JZ R0, loop"},
        {"a test with a local outside the stack", "STLI32 -4, 0",
         "LDL32 R0, -4; LDL32 R1, 3000; LGT R0, R1; JZ R0, loop"},
        {"a step storing outside the stack", "STLI32 -4, 0",
         "LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 3000, R0; JMP loop"},
        {"a computed subscript out of an integer's range", "STLI32 -4, 32700",
         "LDL32 R0, -4; LDI32 R1, 0; LADD R0, R1; CVTLI R0; PUSH R0; POP R2\n" STEP},
        {"an element stored past the array's end", ARRAY("PUSHI 0; PUSHI 30", 1),
         "LDL32 R0, -4; CVTLI R0; PUSH R0; LDI R0, 1; LDL R1, -6; AINDEX R2, R1, 1\n"
         "ASTORE R1, R2, R0, 2\n" STEP},
        {"an element loaded past the array's end", ARRAY("PUSHI 0; PUSHI 30", 1),
         "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R1, -6; AINDEX R2, R1, 1; ALOAD R1, R2, 2\n" STEP},
        {"an element of an array with two dimensions",
         ARRAY("PUSHI 0; PUSHI 3; PUSHI 0; PUSHI 3", 2),
         "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R1, -6; AINDEX R2, R1, 1; ALOAD R1, R2, 2\n" STEP},
        {"an element of no array", "STLI -6, 0; STLI32 -4, 0",
         "LDL32 R0, -4; CVTLI R0; PUSH R0; LDI R0, 1; LDL R1, -6; AINDEX R2, R1, 1\n"
         "ASTORE R1, R2, R0, 2\n" STEP},
        {"an element of a handle that names no block", "STLI -6, 3; STLI32 -4, 0",
         "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R1, -6; AINDEX R2, R1, 1; ALOAD R1, R2, 2\n" STEP},
        // The sequences of a call.
        {"a frame set up on a full stack", "LDI R0, 129",
         "MOV SP, R0; SAVE FP; ALLOC 2; ENTER; CALLB 300"},
        {"a frame's locals on a full stack", "LDI R0, 131",
         "MOV SP, R0; SAVE FP; ALLOC 2; ENTER; CALLB 300"},
        {"a frame torn down outside the stack", "LDI R0, 3000",
         "MOV FP, R0; LEAVE; RESTORE FP; RET"},
        {"a BYREF test reading outside the stack", "STLI -6, 3000",
         "LDL R0, -6; LDIND32 R1, R0; LDI32 R0, 2; LGE R1, R0; NOT R1; JZ R1, loop"},
        {"a BYREF test with its reference outside the stack", "",
         "LDL R0, 3000; LDIND32 R1, R0; LDI32 R0, 2; LGT R1, R0; JZ R1, loop"},
        {"a BYREF long read outside the stack", "STLI -6, 3000", "LDL R0, -6; LDIND32 R1, R0"},
        {"a BYREF reference read outside the stack", "", "LDL R0, 3000; LDIND32 R1, R0"},
        {"a BYREF long stored outside the stack", "STLI -6, 3000", "LDL R0, -6; STIND32 R0, R1"},
        {"temporaries on a full stack", "LDI R0, 129", "MOV SP, R0; SAVE GP; SUBI SP, 8"},
        {"a temporary argument outside the stack", "",
         "SAVE GP; LDI32 R1, 5; STG32 3000, R1; LEAG R0, 3000; PUSH R0"},
        {"a temporary argument pushed on a full stack", "SAVE GP; LDI R0, 1",
         "MOV SP, R0; LDI32 R1, 5; STG32 -4, R1; LEAG R0, -4; PUSH R0"},
        {"a function result's slot outside the stack", "",
         "SAVE GP; LDI32 R0, 0; STG32 3000, R0; LEAG R0, 3000; PUSH R0; CALL loop"},
        {"a function result's slot pushed on a full stack", "SAVE GP; LDI R0, 1",
         "MOV SP, R0; LDI32 R0, 0; STG32 -4, R0; LEAG R0, -4; PUSH R0; CALL loop"},
        {"a function result read outside the stack", "", "SAVE GP; LDG32 R0, 3000; RESTORE GP"},
        {"a kept value outside the stack", "", "SAVE GP; SUBI SP, 16; STIND64 GP, 3000, R0"},
        {"a kept value read outside the stack", "",
         "SAVE GP; SUBI SP, 16; LDIND64 R0, GP, 3000; LDG32 R1, -4; RESTORE GP"},
        {"a function result read outside the stack beside a kept value", "",
         "SAVE GP; SUBI SP, 16; LDIND64 R0, GP, -12; LDG32 R1, 3000; RESTORE GP"},
        {"a sum of results that overflows", BYREF("0"),
         "SAVE GP; SUBI SP, 16; LDI32 R0, 2147483647; STIND64 GP, -12, R0; STGI32 -4, 1\n"
         "LDIND64 R0, GP, -12; LDG32 R1, -4; RESTORE GP; LADD R0, R1; LDL R1, -6; STIND32 R1, R0"},
        {"a sum of results stored outside the stack", "STLI -6, 3000",
         "SAVE GP; SUBI SP, 16; LDI32 R0, 5; STIND64 GP, -12, R0; STGI32 -4, 1\n"
         "LDIND64 R0, GP, -12; LDG32 R1, -4; RESTORE GP; LADD R0, R1; LDL R1, -6; STIND32 R1, R0"},
        {"a sum of results with its frame restored from outside the stack", BYREF("0"),
         "LDI R2, 2047; MOV GP, R2\n"
         "LDIND64 R0, GP, -1000; LDG32 R1, -1004; RESTORE GP; LADD R0, R1; LDL R1, -6\n"
         "STIND32 R1, R0"},
        {"a BYREF long copied from outside the stack", "STLI -6, 3000; LEAL R0, -4; STL -8, R0",
         "LDL R0, -6; LDIND32 R1, R0; LDL R0, -8; STIND32 R0, R1"},
        {"a BYREF long copied to outside the stack", BYREF("5") "; LDI R1, 3000; STL -8, R1",
         "LDL R0, -6; LDIND32 R1, R0; LDL R0, -8; STIND32 R0, R1"},
        {"a callee's frame set up on a full stack", "SAVE GP; LDI R2, 133",
         "MOV SP, R2; LDI32 R0, 0; STG32 -4, R0; LEAG R0, -4; PUSH R0; CALL callee\n"
         "callee: SAVE FP; ALLOC 2; ENTER; CALLB 300"},
        {"a callee's locals on a full stack", "SAVE GP; LDI R2, 135",
         "MOV SP, R2; LDI32 R0, 0; STG32 -4, R0; LEAG R0, -4; PUSH R0; CALL callee\n"
         "callee: SAVE FP; ALLOC 2; ENTER; CALLB 300"},
        {"an argument's sum that overflows", BYREF("2147483647"),
         "SAVE GP; SUBI SP, 8; LDL R0, -6; LDIND32 R1, R0; LDI32 R0, 1; LADD R1, R0\n"
         "STG32 -8, R1; LEAG R0, -8; PUSH R0"},
        {"an argument's difference that overflows", BYREF("-2147483647"),
         "SAVE GP; SUBI SP, 8; LDL R0, -6; LDIND32 R1, R0; LDI32 R0, 2; LSUB R1, R0\n"
         "STG32 -8, R1; LEAG R0, -8; PUSH R0"},
        {"an argument read outside the stack", BYREF("5"),
         "SAVE GP; SUBI SP, 8; LDL R0, 3000; LDIND32 R1, R0; LDI32 R0, 1; LSUB R1, R0\n"
         "STG32 -8, R1; LEAG R0, -8; PUSH R0"},
        {"an argument's temporary outside the stack", BYREF("5"),
         "SAVE GP; LDL R0, -6; LDIND32 R1, R0; LDI32 R0, 1; LSUB R1, R0\n"
         "STG32 3000, R1; LEAG R0, 3000; PUSH R0"},
        {"an argument pushed on a full stack", BYREF("5") "; SAVE GP; LDI R2, 1",
         "MOV SP, R2; LDL R0, -6; LDIND32 R1, R0; LDI32 R0, 1; LSUB R1, R0\n"
         "STG32 -8, R1; LEAG R0, -8; PUSH R0"},
        // A string doubled until it is too long, or until the heap has no room
        // for the new one while the old one still stands.
        {"a concatenation too long for a string", "STLI -6, sixteen; STLI32 -4, 0",
         "LDL R0, -6; LDL R1, -6; SCAT R2, R0, R1; SFREEL -6; STL -6, R2\n" STEP, "Out of memory"},
        {"a concatenation the heap has no room for", "STLI -6, fifteen; STLI32 -4, 0",
         "LDL R0, -6; LDL R1, -6; SCAT R2, R0, R1; SFREEL -6; STL -6, R2\n" STEP, "Out of memory"},
        {"a concatenation with a temporary the heap has no room for",
         "STLI -6, fifteen; STLI32 -4, 0",
         "LDL R1, -6; SDUP R1; LDL R0, -6; SCAT R2, R0, R1; SFREE R1; SFREEL -6; STL -6, "
         "R2\n" STEP},
        {"a constant added on with no room left",
         "STLI -6, fifteen; STLI32 -4, 0\n"
         "grow: LDL R0, -6; LDL R1, -6; SCAT R2, R0, R1; SFREEL -6; STL -6, R2\n"
         "LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0\n"
         "LDL32 R0, -4; LDI32 R1, 10; LGT R0, R1; JZ R0, grow; STLI32 -4, 0",
         "LDL R0, -6; LDI R1, fifteen; SCAT R2, R0, R1; SFREE R1; SFREEL -6; STL -6, R2\n" STEP,
         "Out of memory"},
        {"a string freed as a temporary and again as the variable",
         "STLI -6, sixteen; STLI32 -4, 0",
         "LDL R0, -6; LDL R1, -6; SCAT R2, R0, R1; SFREE R1; SFREEL -6; STL -6, R2\n" STEP},
        {"a string operand that names no block", "STLI -6, 16385; STLI32 -4, 0",
         "LDL R0, -6; LDI R1, sixteen; SCAT R2, R0, R1; SFREE R1; SFREEL -6; STL -6, R2\n" STEP},
    };
#undef BYREF
#undef ARRAY
#undef STEP
    expect_same_errors(cases);
}

// The compiler's FOR loops over longs and array elements: a step by a
// constant with the test against a local, a computed and a constant limit,
// upward and downward STEP loops (one whose step is the variable itself),
// subscripts pushed from a local or computed from two, elements stored from a
// constant or a register, element loads (one with the other operand of a sum
// loaded beside it), the sum stored, a compare with a constant, and double
// operations on a constant or a local, their results stored; then the same
// FOR loops over an integer variable (and to a computed limit), which leave
// the upper bytes of the registers as they were. Each body probes, so the registers and the pump
// count are compared at every pass.
const char* const kCompiledLoops = R"(main: SAVE FP; ALLOC 48; ENTER; CALLB 300
        SAVE GP; PUSHI 0; PUSHI 60; NEWARRAY 2, 1; RESTORE GP; STL -6, R0
        SAVE GP; PUSHI 0; PUSHI 60; NEWARRAY 4, 1; RESTORE GP; STL -8, R0
        STLI32 -12, 40
        STLI32 -16, 2
        STLI32 -20, 0
    .line 2
    PREFIX
        STLI32 -4, 0
    top: LDL32 R0, -4; LDL32 R1, -12; LGT R0, R1; NOT R0; JZ R0, second
        LDL32 R0, -4; LDL32 R1, -16; LADD R0, R1; CVTLI R0; PUSH R0
        LDI R0, 5; LDL R1, -6; AINDEX R2, R1, 1; ASTORE R1, R2, R0, 2
        LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -6; AINDEX R3, R0, 1; ALOAD R0, R3, 2
        LDI R3, 5; IEQ R0, R3; JZ R0, skip
        LDL32 R0, -20; LDI32 R3, 1; LADD R0, R3; STL32 -20, R0
    skip: LDL32 R0, -4; CVTLI R0; PUSH R0; LDL32 R0, -4; LDL32 R1, -16; LADD R0, R1
        LDL R1, -8; AINDEX R2, R1, 1; ASTORE R1, R2, R0, 4; CALLB 300
        LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP top
    .line 3
    second: STLI32 -4, 0
    top2: LDL32 R0, -12; LDL32 R3, -16; LSUB R0, R3; LDL32 R3, -4; LGT R3, R0; NOT R3; JZ R3, third
        LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -8; AINDEX R1, R0, 1; LDL32 R2, -20
        ALOAD R0, R1, 4; LADD R2, R0; STL32 -20, R2; CALLB 300
        LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP top2
    .line 4
    third: STLI32 -24, 3; STLI32 -4, 2
    head: LDL32 R0, -24; STL32 -28, R0; LDL32 R0, -28; LDI32 R2, 0; LGT R0, R2; JZ R0, down
        LDL32 R0, -4; LDL32 R2, -12; LGT R0, R2; JZ R0, body; JMP fourth
    down: LDL32 R0, -4; LDL32 R3, -12; LGE R0, R3; NOT R0; JZ R0, body; JMP fourth
    body: LDL32 R0, -4; LDL32 R3, -16; LSUB R0, R3; CVTLI R0; PUSH R0
        LDI R0, 9; LDL R3, -6; AINDEX R4, R3, 1; ASTORE R3, R4, R0, 2; CALLB 300
        LDL32 R0, -4; LDL32 R3, -28; LADD R0, R3; STL32 -4, R0; JMP head
    .line 5
    fourth: STLI32 -24, -3; STLI32 -4, 50
    head2: LDL32 R0, -24; STL32 -28, R0; LDL32 R0, -28; LDI32 R2, 0; LGT R0, R2; JZ R0, down2
        LDL32 R0, -4; LDI32 R2, 4; LGT R0, R2; JZ R0, body2; JMP fifth
    down2: LDL32 R0, -4; LDI32 R3, 4; LGE R0, R3; NOT R0; JZ R0, body2; JMP fifth
    body2: LDL32 R0, -4; CVTLI R0; PUSH R0; LDI R0, 1; LDL R3, -6; AINDEX R4, R3, 1
        ASTORE R3, R4, R0, 2; CALLB 300
        LDL32 R0, -4; LDL32 R3, -28; LADD R0, R3; STL32 -4, R0; JMP head2
    .line 6
    fifth: STLI32 -4, 1
    head3: LDL32 R0, -4; STL32 -28, R0; LDL32 R0, -28; LDI32 R2, 0; LGT R0, R2; JZ R0, down3
        LDL32 R0, -4; LDI32 R2, 1000; LGT R0, R2; JZ R0, body3; JMP sixth
    down3: LDL32 R0, -4; LDI32 R3, 1000; LGE R0, R3; NOT R0; JZ R0, body3; JMP sixth
    body3: CALLB 300
        LDL32 R0, -4; LDL32 R3, -28; LADD R0, R3; STL32 -4, R0; JMP head3
    .line 7
    sixth: STLI32 -4, 0
    top6: LDL32 R0, -4; LDI32 R1, 300; LGT R0, R1; NOT R0; JZ R0, seventh
        LDL32 R0, -20; LDL32 R1, -4; LADD R0, R1; STL32 -20, R0
        LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP top6
    .line 8
    seventh: STINDI64 FP, -36, 0.0; STLI32 -4, 0
    top7: LDL32 R0, -4; LDI32 R1, 40; LGT R0, R1; NOT R0; JZ R0, end
        LDL32 R0, -4; CVTLD R0; LDI64 R1, 2.0; DMUL R1, R0; LDI64 R0, 1.5; DADD R1, R0
        CALLB 300; LDIND64 R0, FP, -36; DDIV R0, R1; LDIND64 R1, FP, -36; DADD R1, R0; STIND64 FP, -36, R1
        LDIND64 R0, FP, -36; LDI64 R1, 0.5; DSUB R1, R0; STIND64 FP, -36, R1; CALLB 300
        LDL32 R2, -4; CVTLD R2; LDIND64 R3, FP, -36; DADD R3, R2; STIND64 FP, -36, R3
        LDI64 R3, 0.25; DMUL R3, R2; STIND64 FP, -36, R3
        LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP top7
    .line 9
    end: STLI32 -4, 0; STLI -40, 0; STLI -4, 1
    top9: LDL R0, -4; LDI R1, 300; IGT R0, R1; NOT R0; JZ R0, tenth
        LDL R0, -40; LDL R1, -4; IXOR R0, R1; STL -40, R0
        LDL R0, -4; LDI R1, 1; IADD R0, R1; STL -4, R0; JMP top9
    .line 10
    tenth: STLI -42, 25; STLI -4, -5
    top10: LDL R0, -4; LDL R1, -42; IGT R0, R1; NOT R0; JZ R0, eleventh
        CALLB 300
        LDL R0, -4; LDI R1, 3; IADD R0, R1; STL -4, R0; JMP top10
    .line 11
    eleventh: STLI -44, 4; STLI -4, 2
    head11: LDL R0, -44; STL -46, R0; LDL R0, -46; LDI R1, 0; IGT R0, R1; JZ R0, down11
        LDL R0, -4; LDI R1, 50; IGT R0, R1; JZ R0, body11; JMP twelfth
    down11: LDL R0, -4; LDI R2, 50; IGE R0, R2; NOT R0; JZ R0, body11; JMP twelfth
    body11: CALLB 300
        LDL R0, -4; LDL R2, -46; IADD R0, R2; STL -4, R0; JMP head11
    .line 12
    twelfth: STLI -44, -3; STLI -42, -7; STLI -4, 30
    head12: LDL R0, -44; STL -46, R0; LDL R0, -46; LDI R1, 0; IGT R0, R1; JZ R0, down12
        LDL R0, -4; LDL R1, -42; IGT R0, R1; JZ R0, body12; JMP thirteenth
    down12: LDL R0, -4; LDL R2, -42; IGE R0, R2; NOT R0; JZ R0, body12; JMP thirteenth
    body12: CALLB 300
        LDL R0, -4; LDL R2, -46; IADD R0, R2; STL -4, R0; JMP head12
    .line 13
    thirteenth: STLI -4, 1
    head13: LDL R0, -4; STL -46, R0; LDL R0, -46; LDI R1, 0; IGT R0, R1; JZ R0, down13
        LDL R0, -4; LDI R1, 1000; IGT R0, R1; JZ R0, body13; JMP fourteenth
    down13: LDL R0, -4; LDI R2, 1000; IGE R0, R2; NOT R0; JZ R0, body13; JMP fourteenth
    body13: CALLB 300
        LDL R0, -4; LDL R2, -46; IADD R0, R2; STL -4, R0; JMP head13
    .line 14
    fourteenth: STLI -42, 20; STLI -44, 3; STLI -4, 1
    top14: LDL R0, -42; LDL R1, -44; ISUB R0, R1; LDL R1, -4; IGT R1, R0; NOT R1; JZ R1, fifteenth
        CALLB 300
        LDL R0, -4; LDI R1, 1; IADD R0, R1; STL -4, R0; JMP top14
    .line 15
    fifteenth: STLI -4, 1
    top15: LDL R0, -42; LDL R1, -44; IADD R0, R1; LDL R1, -4; IGT R1, R0; NOT R1; JZ R1, last
        CALLB 300
        LDL R0, -4; LDI R1, 2; IADD R0, R1; STL -4, R0; JMP top15
    last: CALLB 300; SFREEL -6; SFREEL -8; END)";

// With the pump falling due at each place in the loops (a prefix of 0 to 19
// instructions moves it), and with a desktop that looks at its queue at every
// pump as well as one that tells when the queue is empty.
TEST_F(FusedSequences, CompiledLoopsRunAsInstructionByInstruction) {
    const std::string program = kCompiledLoops;
    const std::size_t at = program.find("PREFIX");
    for (const bool quiet : {false, true}) {
        desk.quiet = quiet;
        for (int before = 0; before < 20; ++before) {
            std::string prefix;
            for (int i = 0; i < before; ++i) prefix += "ADDI R4, 1\n";
            std::string text = program;
            text.replace(at, 6, prefix);
            const std::string what =
                std::string(quiet ? "quiet" : "looking") + " after " + std::to_string(before);
            const Trace t = expect_same(text, what);
            EXPECT_TRUE(t.errors.empty()) << what;
            ASSERT_FALSE(t.probes.empty()) << what;
            // 41 passes storing 5, 39 adding longs, 13 upward, 16 downward,
            // 10 doubling, 41 with doubles probing twice (the 301 passes adding the variable
            // do not probe); over integers 11 by a constant step to a local, 13 upward, 13
            // downward, 10 doubling, 17 to a difference and 12 to a sum (the 300 passes of the
            // first do not probe).
            EXPECT_EQ(t.probes.size(),
                      1u + 41 + 39 + 13 + 16 + 10 + 82 + 11 + 13 + 13 + 10 + 17 + 12 + 1)
                << what;
            EXPECT_EQ(t.probes.back()[2] & 0xFFFF, 25) << what;  // the integer variable
            EXPECT_EQ(t.pumps.empty(), quiet) << what;
        }
    }
}

// An error in each of these sequences, with the pump falling due at each place
// before it: trapped and untrapped, on both desktops.
TEST_F(FusedSequences, ErrorsInCompiledLoopsAreTheInstructionsOwn) {
#define LOOP(limit, after) \
    "LDL32 R0, -4; LDI32 R1, " limit "; LGT R0, R1; NOT R0; JZ R0, out\n" after "\n"
#define NEXT "LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP loop\nout: "
#define ARRAY(bounds, dims) \
    "SAVE GP; " bounds "; NEWARRAY 2, " #dims "; RESTORE GP; STL -6, R0; STLI32 -4, 0"
#define INTEGER_STEP_HEAD(limit)                                                 \
    "LDL R0, -8; STL -12, R0; LDL R0, -12; LDI R2, 0; IGT R0, R2; JZ R0, down\n" \
    "LDL R0, -4; LDI R2, " limit                                                 \
    "; IGT R0, R2; JZ R0, body; JMP out\n"                                       \
    "down: LDL R0, -4; LDI R3, " limit                                           \
    "; IGE R0, R3; NOT R0; JZ R0, body; JMP out\n"                               \
    "body: ADDI R3, 1\nLDL R0, -4; LDL R3, -12; IADD R0, R3; STL -4, R0; JMP loop\nout: "
#define STEP_HEAD(limit)                                                                 \
    "LDL32 R0, -8; STL32 -12, R0; LDL32 R0, -12; LDI32 R2, 0; LGT R0, R2; JZ R0, down\n" \
    "LDL32 R0, -4; LDI32 R2, " limit                                                     \
    "; LGT R0, R2; JZ R0, body; JMP out\n"                                               \
    "down: LDL32 R0, -4; LDI32 R3, " limit "; LGE R0, R3; NOT R0; JZ R0, body; JMP out\nbody: "
    const ErrorCase cases[] = {
        {"an integer step by a constant that overflows", "STLI -4, 32700",
         "LDL R0, -4; LDI R1, 32767; IGT R0, R1; NOT R0; JZ R0, out\nADDI R3, 1\n"
         "LDL R0, -4; LDI R1, 40; IADD R0, R1; STL -4, R0; JMP loop\nout: ",
         "Overflow"},
        {"an integer step to a local limit that overflows", "STLI -4, 32700; STLI -6, 32767",
         "LDL R0, -4; LDL R1, -6; IGT R0, R1; NOT R0; JZ R0, out\nADDI R3, 1\n"
         "LDL R0, -4; LDI R1, 40; IADD R0, R1; STL -4, R0; JMP loop\nout: "},
        // The limit's operand grows in the body until the limit overflows.
        {"an integer limit computed as a sum that overflows", "STLI -4, 0; STLI -8, 16380",
         "LDL R0, -8; LDL R3, -8; IADD R0, R3; LDL R3, -4; IGT R3, R0; NOT R3; JZ R3, out\n"
         "LDL R0, -8; LDI R1, 1; IADD R0, R1; STL -8, R0\n"
         "LDL R0, -4; LDI R1, 1; IADD R0, R1; STL -4, R0; JMP loop\nout: ",
         "Overflow"},
        {"an integer limit computed as a difference that overflows",
         "STLI -4, 0; STLI -8, 16380; STLI -10, -16380",
         "LDL R0, -8; LDL R3, -10; ISUB R0, R3; LDL R3, -4; IGT R3, R0; NOT R3; JZ R3, out\n"
         "LDL R0, -8; LDI R1, 1; IADD R0, R1; STL -8, R0\n"
         "LDL R0, -4; LDI R1, 1; IADD R0, R1; STL -4, R0; JMP loop\nout: "},
        {"a long limit computed as a sum that overflows", "STLI32 -4, 0; STLI32 -8, 1073741820",
         "LDL32 R0, -8; LDL32 R3, -8; LADD R0, R3; LDL32 R3, -4; LGT R3, R0; NOT R3; JZ R3, out\n"
         "LDL32 R0, -8; LDI32 R1, 1; LADD R0, R1; STL32 -8, R0\n"
         "LDL32 R0, -4; LDI32 R1, 1; LADD R0, R1; STL32 -4, R0; JMP loop\nout: ",
         "Overflow"},
        {"an integer STEP that overflows", "STLI -4, 32000; STLI -8, 500",
         INTEGER_STEP_HEAD("32767"), "Overflow"},
        {"an integer STEP downward that overflows", "STLI -4, -32000; STLI -8, -500",
         INTEGER_STEP_HEAD("-32768")},
        {"a step by a constant that overflows", "STLI32 -4, 2147483600",
         LOOP("2147483647", "ADDI R3, 1") "LDL32 R0, -4; LDI32 R1, 40; LADD R0, R1; STL32 -4, R0\n"
                                          "JMP loop\nout: "},
        {"a computed limit that overflows", "STLI32 -4, 0; STLI32 -8, 2147483600",
         "LDL32 R0, -8; LDL32 R3, -8; LADD R0, R3; LDL32 R3, -4; LGT R3, R0; NOT R3; JZ R3, out\n"
         "ADDI R3, 1\n" NEXT},
        {"a STEP that overflows", "STLI32 -4, 2147483000; STLI32 -8, 50",
         STEP_HEAD(
             "2147483647") "ADDI R3, 1\n"
                           "LDL32 R0, -4; LDL32 R3, -12; LADD R0, R3; STL32 -4, R0; JMP loop\n"
                           "out: "},
        {"a computed subscript out of an integer's range", "STLI32 -4, 0; STLI32 -8, 32760",
         LOOP("100", "LDL32 R0, -4; LDL32 R1, -8; LADD R0, R1; CVTLI R0; PUSH R0; POP R2") NEXT},
        {"a difference that overflows", "STLI32 -4, 0; STLI32 -8, -2147483600",
         LOOP("100", "LDL32 R0, -8; LDL32 R1, -4; LSUB R0, R1; CVTLI R0; PUSH R0; POP R2") NEXT},
        {"a constant stored past the array's end", ARRAY("PUSHI 0; PUSHI 30", 1),
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0\n"
              "LDI R0, 1; LDL R1, -6; AINDEX R2, R1, 1; ASTORE R1, R2, R0, 2") NEXT},
        {"a constant stored into an array of two dimensions",
         ARRAY("PUSHI 0; PUSHI 3; PUSHI 0; PUSHI 3", 2),
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0\n"
              "LDI R0, 1; LDL R1, -6; AINDEX R2, R1, 1; ASTORE R1, R2, R0, 2") NEXT},
        {"a constant stored into no array", "STLI -6, 0; STLI32 -4, 0",
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0\n"
              "LDI R0, 1; LDL R1, -6; AINDEX R2, R1, 1; ASTORE R1, R2, R0, 2") NEXT},
        {"an element loaded past the array's end", ARRAY("PUSHI 5; PUSHI 30", 1) "; STLI32 -4, 5",
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -6\n"
              "AINDEX R3, R0, 1; ALOAD R0, R3, 2; LDI R3, 0; IEQ R0, R3\n"
              "JZ R0, out") NEXT},
        {"an element loaded with a subscript out of an integer's range",
         ARRAY("PUSHI 0; PUSHI 30", 1) "; STLI32 -4, 32766",
         LOOP("40000",
              "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -6\n"
              "AINDEX R3, R0, 1; ALOAD R0, R3, 2") NEXT},
        {"a long element loaded from an integer array", ARRAY("PUSHI 0; PUSHI 30", 1),
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -6\n"
              "AINDEX R3, R0, 1; ALOAD R0, R3, 4") NEXT},
        {"a long stored past the array's end",
         "SAVE GP; PUSHI 0; PUSHI 30; NEWARRAY 4, 1; RESTORE GP; STL -6, R0; STLI32 -4, 0",
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL32 R0, -4; LDL32 R1, -4; LADD R0, R1\n"
              "LDL R1, -6; AINDEX R2, R1, 1; ASTORE R1, R2, R0, 4") NEXT},
        {"a sum of locals that overflows", "STLI32 -4, 0; STLI32 -8, 2147483600",
         LOOP("100", "LDL32 R0, -8; LDL32 R1, -4; LADD R0, R1; STL32 -12, R0") NEXT},
        {"a long element summed past the array's end",
         "SAVE GP; PUSHI 0; PUSHI 30; NEWARRAY 4, 1; RESTORE GP; STL -6, R0; STLI32 -4, 0",
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -6; AINDEX R1, R0, 1\n"
              "LDL32 R2, -12; ALOAD R0, R1, 4; LADD R2, R0; STL32 -12, R2") NEXT},
        {"a sum stored that overflows", "STLI32 -4, 0; STLI32 -8, 2147483600",
         LOOP("100",
              "LDL32 R0, -8; LDL32 R1, -4; LADD R0, R1; LDI32 R2, 7; LADD R0, R2\n"
              "STL32 -12, R0") NEXT},
        {"an element of a handle that names no block", "STLI -6, 3; STLI32 -4, 0",
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -6\n"
              "AINDEX R3, R0, 1; ALOAD R0, R3, 2") NEXT},
        {"a double divided by zero", "STLI32 -4, 0; STINDI64 FP, -16, 0.0",
         LOOP("100", "LDI64 R0, 1.0; LDIND64 R1, FP, -16; DDIV R0, R1") NEXT},
        {"a double product that overflows", "STLI32 -4, 0; STINDI64 FP, -16, 1e300",
         LOOP("100", "LDIND64 R0, FP, -16; LDI64 R1, 1e10; DMUL R0, R1; STIND64 FP, -16, R0") NEXT},
        {"an element whose handle is read where its subscript was pushed",
         ARRAY("PUSHI 0; PUSHI 30", 1) "; STL -18, R0",
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -18\n"
              "AINDEX R3, R0, 1; ALOAD R0, R3, 2") NEXT},
        {"an element summed with a long read where its subscript was pushed",
         ARRAY("PUSHI 0; PUSHI 30", 1),
         LOOP("100",
              "LDL32 R0, -4; CVTLI R0; PUSH R0; LDL R0, -6; AINDEX R1, R0, 1\n"
              "LDL32 R2, -20; ALOAD R0, R1, 2; LADD R2, R0; STL32 -12, R2") NEXT},
        {"a long times a double constant that overflows", "STLI32 -4, 0",
         LOOP("100", "LDL32 R0, -4; CVTLD R0; LDI64 R1, 1e308; DMUL R0, R1") NEXT},
        {"a double difference of infinities", "STLI32 -4, 0; STINDI64 FP, -16, 1e300",
         LOOP("100",
              "LDIND64 R0, FP, -16; LDIND64 R1, FP, -16; DMUL R0, R1\n"
              "LDIND64 R1, FP, -16; LDIND64 R2, FP, -16; DMUL R1, R2; DSUB R0, R1") NEXT},
    };
#undef STEP_HEAD
#undef INTEGER_STEP_HEAD
#undef ARRAY
#undef NEXT
#undef LOOP
    expect_same_errors(cases);
}

// A recursive function of a BYREF long, as the compiler writes one: the IF's
// test of the argument against a constant, then either the argument stored
// to the function result or two calls with temporary arguments, their
// results added. `test` is the compare (and NOT) after LDI32 R0, k; `first`
// names the body the test falls into; the second call's argument is n -
// `second`, or n + `second` for LADD. SUB main calls it with `n` after `before` instructions, so
// that the pump falls due at every place of every sequence.
std::string recursive_function(const char* test, const char* first, int second, int n, int before,
                               const char* second_op = "LSUB", const char* main_handler = "",
                               const char* own_handler = "") {
    std::string prefix;
    for (int i = 0; i < before; ++i) prefix += "ADDI R3, 1\n";
    const std::string base = "base: LDL R0, 6; LDIND32 R1, R0; LDL R0, 4; STIND32 R0, R1";
    const std::string recurse =
        "recurse: SAVE GP; SUBI SP, 8\n"
        "LDL R0, 6; LDIND32 R1, R0; LDI32 R0, 1; LSUB R1, R0; STG32 -8, R1; LEAG R0, -8; PUSH R0\n"
        "LDI32 R0, 0; STG32 -4, R0; LEAG R0, -4; PUSH R0; CALL f\n"
        "LDG32 R0, -4; RESTORE GP\n"
        "SAVE GP; SUBI SP, 16; STIND64 GP, -12, R0\n"
        "LDL R1, 6; LDIND32 R2, R1; LDI32 R1, " +
        std::to_string(second) + "; " + second_op +
        " R2, R1; STG32 -16, R2; LEAG R1, -16; PUSH R1\n"
        "LDI32 R1, 0; STG32 -4, R1; LEAG R1, -4; PUSH R1; CALL f\n"
        "LDIND64 R0, GP, -12; LDG32 R1, -4; RESTORE GP\n"
        "LADD R0, R1; LDL R1, 4; STIND32 R1, R0";
    const bool base_first = std::string(first) == "base";
    // R0 and R1 start with all their bytes set, so that a value kept across a
    // call carries them.
    return std::string("main: SAVE FP; ALLOC 2; ENTER; LDI64 R0, -3; LDI64 R1, -5; CALLB 300; ") +
           main_handler + "\n" + prefix +
           ".line 2\n"
           "SAVE GP; SAVE GP; SUBI SP, 8; STGI32 -8, " +
           std::to_string(n) +
           "; LEAG R0, -8; PUSH R0\n"
           "LDI32 R0, 0; STG32 -4, R0; LEAG R0, -4; PUSH R0; CALL f\n"
           "LDG32 R0, -4; RESTORE GP; RESTORE GP; CALLB 300\n"
           ".line 3\nLEAVE; RESTORE FP; END\n"
           ".line 5\nh: CALLB 300; END\n"
           ".line 10\nf: SAVE FP; ALLOC 2; ENTER; " +
           own_handler +
           "\n.line 11\n"
           "LDL R0, 6; LDIND32 R1, R0; " +
           test + "; JZ R1, " + (base_first ? "recurse" : "base") + "\n" +
           (base_first ? base : recurse) + "; JMP return\n" + (base_first ? recurse : base) +
           "\n.line 12\nreturn: LEAVE; RESTORE FP; RET";
}

// Each form of the IF's test, the pump due at every place of the calls.
TEST_F(FusedSequences, CallsPumpAsInstructionByInstruction) {
    struct Case {
        const char* what;
        const char* test;
        const char* first;
        int second;
        const char* second_op;
        int n;
        std::int32_t result;
    };
    const Case cases[] = {
        {"n < 2", "LDI32 R0, 2; LGE R1, R0; NOT R1", "base", 2, "LSUB", 9, 34},
        {"n <= 1", "LDI32 R0, 1; LGT R1, R0; NOT R1", "base", 2, "LSUB", 9, 34},
        {"n > 1", "LDI32 R0, 1; LGT R1, R0", "recurse", 2, "LSUB", 9, 34},
        {"n >= 2", "LDI32 R0, 2; LGE R1, R0", "recurse", 2, "LSUB", 9, 34},
        {"n = 1", "LDI32 R0, 1; LEQ R1, R0", "base", 1, "LSUB", 9, 256},
        {"n <> 1", "LDI32 R0, 1; LEQ R1, R0; NOT R1", "recurse", 1, "LSUB", 9, 256},
        {"n < 2, the second argument n + -2", "LDI32 R0, 2; LGE R1, R0; NOT R1", "base", -2, "LADD",
         9, 34},
        // Longs with both halves set, in the registers as in the frames.
        {"n < 65538", "LDI32 R0, 65538; LGE R1, R0; NOT R1", "base", 2, "LSUB", 65545, 3604514},
    };
    for (const Case& c : cases) {
        for (int before = 0; before < 20; ++before) {
            const std::string what = std::string(c.what) + " after " + std::to_string(before);
            snapshots.clear();
            const Trace t = expect_same(
                recursive_function(c.test, c.first, c.second, c.n, before, c.second_op), what);
            EXPECT_TRUE(t.errors.empty()) << what;
            EXPECT_GT(t.pumps.size(), 50u) << what;
            ASSERT_EQ(snapshots.size(), 4u) << what;  // two probes a run
            EXPECT_EQ(snapshots[1].l(basic::REG_T0), c.result) << what;
        }
    }
}

// Recursion without end, from stacks of every depth mod a frame's size, so
// that the stack overflows in each instruction of the call path that lowers
// it: untrapped; trapped by SUB main's handler (which sees only an overflow
// in the first call's frame set up); trapped by the function's own handler
// (an overflow in the caller's frame set up or in its own temporaries).
TEST_F(FusedSequences, DeepRecursionOverflowsAsInstructionByInstruction) {
    struct Case {
        const char* what;
        const char* main_handler;
        const char* own_handler;
    };
    const Case cases[] = {
        {"untrapped", "", ""},
        {"trapped by main", "ONERROR h", ""},
        {"trapped by the function", "", "ONERROR h"},
    };
    std::vector<int> depths;
    for (int depth = 0; depth < 20; depth += 2) depths.push_back(depth);
    // Deep enough that the first call's frame overflows, or its temporaries.
    for (int depth = 1860; depth < 1900; depth += 2) depths.push_back(depth);
    for (const Case& c : cases) {
        int trapped = 0;
        for (const int depth : depths) {
            const std::string what = std::string(c.what) + " from " + std::to_string(depth);
            std::string text = recursive_function("LDI32 R0, 0; LGE R1, R0", "recurse", 2, 1000000,
                                                  0, "LSUB", c.main_handler, c.own_handler);
            text.replace(text.find(".line 2\n"), 8,
                         ".line 2\nSUBI SP, " + std::to_string(depth) + "\n");
            const Trace t = expect_same(text, what);
            if (t.errors.empty()) {
                ASSERT_EQ(t.probes.size(), 2u) << what;
                ++trapped;
            } else {
                ASSERT_EQ(t.errors.size(), 1u) << what;
                const std::string& e = t.errors[0];
                EXPECT_EQ(e.substr(e.find(':')),
                          ": Error 11 in line " + e.substr(0, e.find(':')) + ": Stack overflow")
                    << what;
            }
        }
        if (*c.main_handler == 0 && *c.own_handler == 0)
            EXPECT_EQ(trapped, 0);
        else
            EXPECT_GT(trapped, 0) << c.what;
    }
}

// A string store whose instructions lie in lines of their own (the compiler
// keeps them in one, the cycle does not rely on it): an error in any of them
// is reported in its own line, after every number of instructions before it.
TEST_F(FusedSequences, AStringStoreFailsInTheLineOfItsInstruction) {
    struct Case {
        const char* what;
        const char* setup;
        const char* left;        // line 3
        const char* right;       // line 4
        const char* free_right;  // line 6 (SCAT is line 5)
        const char* variable;    // freed in line 7, stored in line 8
        int line;
    };
    const Case cases[] = {
        {"a left operand outside the stack", "", "LDL R0, 3000", "LDI R1, ab", "SFREE R1", "-6", 3},
        {"a right operand outside the stack", "STLI -6, 0", "LDL R0, -6", "LDL R1, 3000", "", "-6",
         4},
        {"a left operand that names no block", "STLI -6, 16385", "LDL R0, -6", "LDI R1, ab",
         "SFREE R1", "-6", 5},
        {"a right operand that names no block", "STLI -6, 0; STLI -8, 16385", "LDL R0, -6",
         "LDL R1, -8", "", "-6", 5},
        {"a variable outside the stack", "STLI -6, 0", "LDL R0, -6", "LDI R1, ab", "SFREE R1",
         "3000", 7},
    };
    for (const Case& c : cases) {
        for (int before = 0; before <= 21; ++before) {
            std::string prefix;
            for (int i = 0; i < before; ++i) prefix += "ADDI R3, 1\n";
            const std::string text =
                std::string(".string ab \"ab\"\nmain: SAVE FP; ALLOC 8; ENTER; CALLB 300\n") +
                ".line 2\n" + c.setup + "\n" + prefix + "\n.line 3\nloop: " + c.left +
                "\n.line 4\n" + c.right + "\n.line 5\nSCAT R2, R0, R1\n.line 6\n" + c.free_right +
                "\n.line 7\nSFREEL " + c.variable + "\n.line 8\nSTL " + c.variable +
                ", R2; JMP loop";
            const std::string what = std::string(c.what) + " after " + std::to_string(before);
            const Trace fused = expect_same(text, what);
            ASSERT_EQ(fused.errors.size(), 1u) << what;
            EXPECT_EQ(fused.errors[0].substr(0, 2), std::to_string(c.line) + ":") << what;
        }
    }
}

}  // namespace
}  // namespace vekrun::testing
