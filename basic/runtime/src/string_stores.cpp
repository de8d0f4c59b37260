// The fast form of a concatenation stored into a local string variable.
#include "string_stores.h"

#include "instructions.h"
#include "string_blocks.h"

namespace vekrun {

void run_string_append(Run& run, const BYTE* p, bool constant_right) {
    using ops::add;
    using ops::S;
    using ops::W;
    tagRUNCONTEXT& ctx = run.ctx;
    StringHeap& heap = *run.heap;
    // The count does not reach 0 here, so it goes down by one after each
    // instruction or, when the run does not pump, stays 0.
    const WORD step = ctx.wPumpCount != 0 ? 1 : 0;
    const auto counted = [&ctx, step] {
        ctx.wPumpCount = static_cast<WORD>(ctx.wPumpCount - step);
    };
    // LDL a, x
    const WORD left = run.stack_word(add(run.fp(), S(p + 2, 1)));
    run.set_reg16(W(p + 2, 0), left);
    counted();
    // LDI b, k or LDL b, y
    ctx.lpIP = p + 6;
    const WORD right = constant_right ? W(p + 8, 1) : run.stack_word(add(run.fp(), S(p + 8, 1)));
    run.set_reg16(W(p + 8, 0), right);
    counted();
    // SCAT d, a, b
    ctx.lpIP = p + kAppendScat;
    run.set_reg16(W(p + kAppendScat + 2, 0), blocks::concatenate(ctx, heap, left, right));
    counted();
    // SFREE b
    if (constant_right) {
        ctx.lpIP = p + kAppendFreeRight;
        blocks::free_value(ctx, heap, right);
        counted();
    }
    // SFREEL z
    const BYTE* const free_old = p + appended_free_old(constant_right);
    ctx.lpIP = free_old;
    blocks::free_value(ctx, heap, run.stack_word(add(run.fp(), S(free_old + 2, 0))));
    counted();
}

}  // namespace vekrun
