// The interpreter's state of one run, reached from its run context.
#pragma once

#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "basic/module.h"
#include "break_block.h"
#include "string_heap.h"
#include "vekrun/run_context.h"

namespace vekrun {

constexpr WORD kStackSize = 2048;
constexpr WORD kStackStart = 2046;
constexpr WORD kStackGuard = 0x80;

// An error on its way to the run's catch point.
struct RunError {
    WORD value;
    WORD code;
};

// Raises an error of the run: sets wErrValue and wErrCode and unwinds to the
// catch point. Code 1 cannot be trapped.
[[noreturn]] void raise_error(tagRUNCONTEXT& ctx, WORD value, WORD code);
[[noreturn]] inline void raise_error(tagRUNCONTEXT& ctx, WORD value) {
    raise_error(ctx, value, value);
}
// A module or a host handed in something that breaks the run's memory rules
// (a stack address outside the stack, a handle that names no block): error 1,
// not trappable.
[[noreturn]] void raise_fatal(tagRUNCONTEXT& ctx);

struct tagRUNRES;

class Run {
  public:
    tagRUNCONTEXT ctx{};
    BYTE* stack = nullptr;  // kStackSize bytes
    HGLOBAL stack_block = 0;
    StringHeap* heap = nullptr;
    std::span<const BYTE> code;            // the locked code block
    std::span<const BYTE> debug;           // the locked debug block, empty when none
    std::vector<bool> starts;              // instruction starts, from the loader check
    std::vector<bool> string_array_sites;  // NEWARRAY offsets that make string arrays
    std::vector<WORD> lines;               // the line table
    std::vector<WORD> levels;              // ON ERROR levels, one per procedure activation
    std::vector<const void*> threaded;     // the instruction cycle's jump per instruction start
    std::vector<WORD> sequel;              // the offset after each instruction start
    WORD task_key = 0;
    WORD next = 0;           // where the instruction cycle goes on
    bool quit_seen = false;  // the pump took a WM_QUIT
    int quit_code = 0;
    unsigned long long budget = 0;  // instructions left before a forced stop; 0 = none
    // An error a host raised through an exported function while its routine
    // ran; raised when the routine returns.
    std::optional<RunError> host_error;
    std::unique_ptr<BreakBlock> break_block;  // a debugged run's breakpoints

    // The offset of the instruction being executed (lpIP in the code).
    WORD ip() const { return static_cast<WORD>(ctx.lpIP - code.data()); }

    // Registers. They hold their values in the little-endian order of the
    // machine itself, so a value is copied in and out as it is.
    static_assert(std::endian::native == std::endian::little);
    BYTE* reg(WORD r) { return ctx.registers + r; }
    WORD reg16(WORD r) const {
        WORD v;
        std::memcpy(&v, ctx.registers + r, 2);
        return v;
    }
    void set_reg16(WORD r, WORD v) { std::memcpy(ctx.registers + r, &v, 2); }
    std::int32_t reg32(WORD r) const {
        std::int32_t v;
        std::memcpy(&v, ctx.registers + r, 4);
        return v;
    }
    void set_reg32(WORD r, std::int32_t v) { std::memcpy(ctx.registers + r, &v, 4); }
    float regf(WORD r) const {
        float f;
        std::memcpy(&f, ctx.registers + r, 4);
        return f;
    }
    void set_regf(WORD r, float f) { std::memcpy(ctx.registers + r, &f, 4); }
    double regd(WORD r) const {
        double d;
        std::memcpy(&d, ctx.registers + r, 8);
        return d;
    }
    void set_regd(WORD r, double d) { std::memcpy(ctx.registers + r, &d, 8); }
    WORD sp() const { return reg16(basic::REG_SP); }
    void set_sp(WORD v) { set_reg16(basic::REG_SP, v); }
    WORD fp() const { return reg16(basic::REG_FP); }
    WORD gp() const { return reg16(basic::REG_GP); }

    // The evaluation stack, by 16-bit offset; an access outside it is fatal.
    BYTE* stack_at(WORD offset, int width) {
        if (static_cast<unsigned>(offset) + static_cast<unsigned>(width) > kStackSize)
            raise_fatal(ctx);
        return stack + offset;
    }
    WORD stack_word(WORD offset) { return basic::get_word(stack_at(offset, 2)); }
    void set_stack_word(WORD offset, WORD v) { basic::put_word(stack_at(offset, 2), v); }
    void push(WORD v) {
        const WORD top = static_cast<WORD>(sp() - 2);
        if (sp() < 2) raise_error(ctx, 11);
        set_stack_word(top, v);
        set_sp(top);
    }
    WORD pop() {
        const WORD v = stack_word(sp());
        set_sp(static_cast<WORD>(sp() + 2));
        return v;
    }

    // The target of a transfer of control; one that is no instruction start
    // is fatal (a return address off the stack).
    WORD target(WORD offset) {
        if (offset >= starts.size() || !starts[offset]) raise_fatal(ctx);
        return offset;
    }
};

inline Run& run_of(tagRUNCONTEXT& ctx) {
    return *ctx.run;
}

}  // namespace vekrun
