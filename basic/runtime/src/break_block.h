// The breakpoint block of a debugged run: its breakpoints by source line and
// the two traps that stepping and re-arming place. Each trap is the
// instruction word 0 written over an instruction of the code block, and each
// record keeps the word it replaced.
#pragma once

#include <array>

#include "win/types.h"

namespace vekrun {

struct BreakSlot {
    win::WORD line = 0;    // 0: a free slot
    win::WORD offset = 0;  // a free slot: the index of the next free slot
    win::WORD saved = 0;   // the instruction word the breakpoint replaced
};

struct BreakBlock {
    static constexpr int kSlots = 256;
    static constexpr win::WORD kNoSlot = 0xFFFF;

    win::WORD step_saved = 0;   // the word the step target replaced
    win::WORD step = 0;         // code offset of the step target (0 = none)
    win::WORD rearm = 0;        // code offset of the re-arm trap (0 = none)
    win::WORD rearm_break = 0;  // the breakpoint the re-arm trap restores (0 = none)
    win::WORD rearm_saved = 0;  // the word the re-arm trap replaced
    bool tracing = false;       // the step in progress stops inside called procedures
    win::WORD free_head = 0;
    std::array<BreakSlot, kSlots> slots{};

    BreakBlock() {
        for (int i = 0; i < kSlots; ++i)
            slots[i].offset = static_cast<win::WORD>(i + 1 < kSlots ? i + 1 : kNoSlot);
    }
};

}  // namespace vekrun
