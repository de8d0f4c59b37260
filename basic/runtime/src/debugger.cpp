// Breakpoints, stepping and variable access of a debugged run.
#include "debugger.h"

#include <cstring>
#include <new>
#include <optional>

#include "basic/opcodes.h"
#include "basic/value_types.h"

namespace vekrun {
namespace {

using basic::get_word;

WORD word_at(const Run& run, WORD at) {
    return get_word(run.code.data() + at);
}
// The code block is the module's own, locked for the run: traps are written
// into it and taken out again before the run ends.
void put_at(Run& run, WORD at, WORD word) {
    basic::put_word(const_cast<BYTE*>(run.code.data()) + at, word);
}
bool is_start(const Run& run, WORD at) {
    return at < run.starts.size() && run.starts[at];
}
WORD operand(const Run& run, WORD at, int i) {
    return get_word(run.code.data() + at + 2 + 2 * i);
}
WORD after(WORD at, WORD word) {
    return static_cast<WORD>(at + 2 + 2 * (word & 7));
}
int line_of(const Run& run, WORD offset) {
    return basic::line_of_offset(run.lines, offset);
}
// The code offset where a source line starts; 0 for none.
WORD line_start(const Run& run, int line) {
    if (line < 1 || static_cast<std::size_t>(line) > run.lines.size()) return 0;
    return run.lines[static_cast<std::size_t>(line - 1)];
}

bool in_stack(WORD at, int width) {
    return static_cast<unsigned>(at) + static_cast<unsigned>(width) <= kStackSize;
}

BreakSlot* slot_at(BreakBlock& b, WORD offset) {
    for (BreakSlot& s : b.slots)
        if (s.line != 0 && s.offset == offset) return &s;
    return nullptr;
}

// The instruction word at an offset, a trap's record standing for the 0 it
// wrote (a breakpoint slot first).
WORD real_word(const Run& run, BreakBlock& b, WORD at) {
    const WORD w = word_at(run, at);
    if (w != 0) return w;
    if (const BreakSlot* s = slot_at(b, at)) return s->saved;
    if (at == b.rearm) return b.rearm_saved;
    if (at == b.step) return b.step_saved;
    return 0;
}

// Puts a trap's word back unless another trap still holds the offset.
void release_trap(Run& run, BreakBlock& b, WORD at, WORD saved, bool keep_if_step,
                  bool keep_if_rearm) {
    if (slot_at(b, at) != nullptr) return;
    if (keep_if_step && at == b.step) return;
    if (keep_if_rearm && at == b.rearm) return;
    put_at(run, at, saved);
}

// A trap at an offset: the word there, or when it is 0 already, the word
// another trap's record keeps.
WORD place_trap(Run& run, BreakBlock& b, WORD at) {
    const WORD w = real_word(run, b, at);
    put_at(run, at, 0);
    return w;
}

void remove_step(Run& run, BreakBlock& b) {
    if (b.step == 0) return;
    const WORD at = b.step;
    b.step = 0;
    release_trap(run, b, at, b.step_saved, false, true);
}

void set_step(Run& run, BreakBlock& b, WORD at) {
    remove_step(run, b);
    if (!is_start(run, at)) return;
    b.step_saved = place_trap(run, b, at);
    b.step = at;
}

void remove_rearm(Run& run, BreakBlock& b) {
    if (b.rearm != 0) {
        const WORD at = b.rearm;
        b.rearm = 0;
        release_trap(run, b, at, b.rearm_saved, true, false);
    }
    b.rearm_break = 0;
}

// The step target from the instruction at `from` toward the first later line
// that has code. Answers 0 when there is no such line.
WORD step_from(Run& run, BreakBlock& b, WORD from, bool into_calls) {
    b.tracing = into_calls;
    remove_step(run, b);
    WORD goal = 0;
    for (std::size_t i = static_cast<std::size_t>(line_of(run, from)); i < run.lines.size(); ++i)
        if (run.lines[i] != 0) {
            goal = run.lines[i];
            break;
        }
    if (goal == 0) return 0;
    for (WORD at = from; at != goal && is_start(run, at);) {
        const WORD w = real_word(run, b, at);
        switch (w >> 3) {
            case basic::OP_RET:
                // The entry procedure returns to 0: the program runs to its end.
                if (const auto at_back = static_cast<WORD>(run.fp() + 2); in_stack(at_back, 2))
                    if (const WORD back = run.stack_word(at_back)) set_step(run, b, back);
                return 1;
            case basic::OP_JMP:
                set_step(run, b, operand(run, at, 0));
                return 1;
            case basic::OP_CALL:
                if (into_calls) {
                    set_step(run, b, operand(run, at, 0));
                    return 1;
                }
                break;
            case basic::OP_JZ:
            case basic::OP_JNZ:
                if (at != from) {
                    set_step(run, b, at);
                    return 1;
                }
                break;
            default:
                if (word_at(run, at) == 0 && slot_at(b, at) != nullptr && at != b.rearm) {
                    set_step(run, b, goal);
                    return 1;
                }
                break;
        }
        at = after(at, w);
    }
    set_step(run, b, goal);
    return 1;
}

void free_slot(BreakBlock& b, std::size_t i) {
    b.slots[i] = {0, b.free_head, 0};
    b.free_head = static_cast<WORD>(i);
}

void clear_slot(Run& run, BreakBlock& b, std::size_t i) {
    const BreakSlot s = b.slots[i];
    free_slot(b, i);
    if (s.offset != b.step && s.offset != b.rearm) put_at(run, s.offset, s.saved);
    if (s.offset == b.rearm_break) remove_rearm(run, b);
}

// The procedure whose code encloses the current instruction.
std::optional<basic::ProcDebug> enclosing_procedure(const Run& run) {
    const WORD ip = run.ip();
    for (basic::ProcDebug& proc : basic::debug_procedures(run.debug))
        if (proc.first <= ip && ip <= proc.last) return std::move(proc);
    return std::nullopt;
}

// The same, once the program has passed the procedure's first line (its
// frame is made): only then are its variables there.
std::optional<basic::ProcDebug> current_procedure(const Run& run) {
    std::optional<basic::ProcDebug> proc = enclosing_procedure(run);
    if (proc && line_of(run, run.ip()) <= line_of(run, proc->first)) proc.reset();
    return proc;
}

// The bytes of a variable of the current frame; null when the frame does not
// hold it inside the stack.
BYTE* variable_bytes(Run& run, const basic::VarDebug& var, int& size) {
    size = basic::slot_size(var.type);
    if (size == 0) size = 2;
    WORD at = static_cast<WORD>(run.fp() + var.frame_offset);
    if (var.frame_offset > 0) {
        if (!in_stack(at, 2)) return nullptr;
        at = run.stack_word(at);
    }
    return in_stack(at, size) ? run.stack + at : nullptr;
}

// Calls the host's hook. What the services it called failed on is no error
// of the program.
bool call_hook(Run& run, int line) {
    const bool go_on = run.ctx.lpfnBreakHook(&run.ctx, static_cast<std::int16_t>(line)) != 0;
    run.host_error.reset();
    return go_on;
}

}  // namespace

bool debugger_start(Run& run) {
    if (run.ctx.lpfnBreakHook == nullptr) return true;
    // Without a block the run goes on undebugged: the services find nothing.
    try {
        run.break_block = std::make_unique<BreakBlock>();
    } catch (const std::bad_alloc&) {
        run.break_block.reset();
    }
    run.ctx.lpBreakBlock = run.break_block.get();
    return call_hook(run, 0);
}

bool debugger_break(Run& run, WORD a) {
    run.next = a;
    BreakBlock* block = run.break_block.get();
    if (block == nullptr) return false;
    BreakBlock& b = *block;
    // A breakpoint that let its instruction run is armed again; a re-arm
    // trap alone at a has done its work.
    if (b.rearm_break != 0 && slot_at(b, b.rearm_break) != nullptr) put_at(run, b.rearm_break, 0);
    if (b.rearm != 0 || b.rearm_break != 0) {
        const bool alone = a == b.rearm && slot_at(b, a) == nullptr && a != b.step;
        remove_rearm(run, b);
        if (alone) return true;
    }
    BreakSlot* slot = slot_at(b, a);
    if (a == b.step) {
        const WORD w = b.step_saved;
        b.step = 0;
        if (slot == nullptr) {
            put_at(run, a, w);
            // A conditional jump on the way: the step goes on along the
            // branch it takes, without a stop.
            const int op = w >> 3;
            if (op == basic::OP_JZ || op == basic::OP_JNZ) {
                const bool zero = run.reg16(operand(run, a, 0)) == 0;
                if (zero == (op == basic::OP_JZ))
                    set_step(run, b, operand(run, a, 1));
                else
                    step_from(run, b, a, b.tracing);
                return true;
            }
        }
    }
    if (slot != nullptr) {
        // The instruction runs with its own word; the trap after it arms the
        // breakpoint again.
        put_at(run, a, slot->saved);
        const WORD next = after(a, slot->saved);
        if (is_start(run, next)) {
            b.rearm_saved = place_trap(run, b, next);
            b.rearm = next;
            b.rearm_break = a;
        }
    }
    // A word 0 that no trap explains cannot run.
    if (word_at(run, a) == 0) return false;
    const bool go_on = call_hook(run, line_of(run, a));
    run.next = run.ip();
    return go_on;
}

void debugger_end(Run& run) {
    if (run.ctx.lpfnBreakHook == nullptr) return;
    call_hook(run, -1);
    if (BreakBlock* b = run.break_block.get()) {
        for (const BreakSlot& s : b->slots)
            if (s.line != 0) put_at(run, s.offset, s.saved);
        if (b->step != 0) put_at(run, b->step, b->step_saved);
        if (b->rearm != 0) put_at(run, b->rearm, b->rearm_saved);
    }
    run.break_block.reset();
    run.ctx.lpBreakBlock = nullptr;
}

WORD set_breakpoint(Run& run, int line) {
    BreakBlock* b = run.break_block.get();
    const WORD at = line_start(run, line);
    if (b == nullptr || at == 0 || b->free_head == BreakBlock::kNoSlot) return 0;
    if (slot_at(*b, at) != nullptr) return 0;
    const WORD saved = place_trap(run, *b, at);
    const WORD i = b->free_head;
    b->free_head = b->slots[i].offset;
    b->slots[i] = {static_cast<WORD>(line), at, saved};
    return 1;
}

WORD clear_breakpoint(Run& run, int line) {
    BreakBlock* b = run.break_block.get();
    if (b == nullptr || line <= 0) return 0;
    for (std::size_t i = 0; i < b->slots.size(); ++i)
        if (b->slots[i].line == line) {
            clear_slot(run, *b, i);
            return 1;
        }
    return 0;
}

void clear_breakpoints(Run& run) {
    BreakBlock* b = run.break_block.get();
    if (b == nullptr) return;
    for (std::size_t i = 0; i < b->slots.size(); ++i)
        if (b->slots[i].line != 0) clear_slot(run, *b, i);
    remove_rearm(run, *b);
}

WORD step_line(Run& run, bool into_calls) {
    BreakBlock* b = run.break_block.get();
    if (b == nullptr) return 0;
    return step_from(run, *b, run.ip(), into_calls);
}

WORD debug_info(Run& run, WORD out[4]) {
    const std::optional<basic::ProcDebug> proc = current_procedure(run);
    out[0] = proc ? static_cast<WORD>(line_of(run, proc->first)) : 0;
    out[1] = proc ? static_cast<WORD>(line_of(run, proc->last)) : 0;
    out[2] = proc ? static_cast<WORD>(proc->vars.size()) : 0;
    out[3] = static_cast<WORD>(line_of(run, run.ip()));
    return out[2];
}

std::int16_t var_info(Run& run, int index, WORD* type, char* name, int size) {
    const std::optional<basic::ProcDebug> proc = current_procedure(run);
    if (!proc || index < 0 || static_cast<std::size_t>(index) >= proc->vars.size()) return -1;
    const basic::VarDebug& var = proc->vars[static_cast<std::size_t>(index)];
    if (type != nullptr) *type = var.type;
    if (name != nullptr && size > 0) {
        const bool fits = var.name.size() < static_cast<std::size_t>(size);
        const std::size_t n = fits ? var.name.size() : 0;
        std::memcpy(name, var.name.data(), n);
        name[n] = '\0';
    }
    return 0;
}

std::int16_t get_var_value(Run& run, int index, void* buffer) {
    const std::optional<basic::ProcDebug> proc = current_procedure(run);
    if (!proc) return 0;
    if (index < 0 || static_cast<std::size_t>(index) >= proc->vars.size())
        return static_cast<std::int16_t>(proc->vars.size());
    int size = 0;
    const BYTE* bytes = variable_bytes(run, proc->vars[static_cast<std::size_t>(index)], size);
    if (bytes != nullptr && buffer != nullptr)
        std::memcpy(buffer, bytes, static_cast<std::size_t>(size));
    return 0;
}

std::int16_t set_var_value(Run& run, int index, const void* buffer) {
    const std::optional<basic::ProcDebug> proc = current_procedure(run);
    if (!proc) return 0;
    if (index < 0 || static_cast<std::size_t>(index) >= proc->vars.size())
        return static_cast<std::int16_t>(proc->vars.size());
    int size = 0;
    BYTE* bytes = variable_bytes(run, proc->vars[static_cast<std::size_t>(index)], size);
    if (bytes != nullptr && buffer != nullptr)
        std::memcpy(bytes, buffer, static_cast<std::size_t>(size));
    return 0;
}

WORD set_next_line(Run& run, int line) {
    if (run.break_block == nullptr) return 0;
    const WORD at = line_start(run, line);
    const std::optional<basic::ProcDebug> proc = enclosing_procedure(run);
    if (at == 0 || !proc || at <= proc->first || at > proc->last) return 0;
    run.ctx.lpIP = run.code.data() + at;
    return 1;
}

}  // namespace vekrun
