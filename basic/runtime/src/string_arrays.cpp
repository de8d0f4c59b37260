// String arrays: where they are made, and the freeing of their strings.
#include "string_arrays.h"

#include <algorithm>

#include "basic/opcodes.h"
#include "basic/value_types.h"

namespace vekrun {
namespace {

using basic::get_word;

// One procedure's code range and the frame offsets of its string arrays.
struct ProcedureArrays {
    WORD first = 0;
    WORD last = 0;
    std::vector<std::int16_t> offsets;
};

// The procedures of a debug block that have string arrays.
std::vector<ProcedureArrays> procedures_with_string_arrays(std::span<const BYTE> debug) {
    std::vector<ProcedureArrays> found;
    for (const basic::ProcDebug& proc : basic::debug_procedures(debug)) {
        ProcedureArrays arrays{proc.first, proc.last, {}};
        for (const basic::VarDebug& var : proc.vars)
            if (var.type == (basic::BT_ARRAY | basic::BT_STRING))
                arrays.offsets.push_back(var.frame_offset);
        if (!arrays.offsets.empty()) found.push_back(std::move(arrays));
    }
    return found;
}

// The frame offset of the variable that takes the handle a NEWARRAY leaves in
// register 0, from the instructions that follow it: the stack bracket's
// RESTORE GP, then STL offset, R0 (a local) or LDL a, offset; STIND a, R0 (an
// array parameter). Zero when they are not there.
std::int16_t array_variable(std::span<const BYTE> code, const std::vector<bool>& starts, WORD at) {
    auto instruction = [&](WORD offset, basic::Op op) -> const BYTE* {
        if (offset >= starts.size() || !starts[offset]) return nullptr;
        if (get_word(code.data() + offset) != basic::op_word(op)) return nullptr;
        return code.data() + offset + 2;
    };
    auto next = [&](WORD offset) {
        return static_cast<WORD>(offset + 2 +
                                 2 * basic::opword_operands(get_word(code.data() + offset)));
    };
    if (const BYTE* o = instruction(at, basic::OP_RESTORE); o && get_word(o) == basic::REG_GP)
        at = next(at);
    if (const BYTE* o = instruction(at, basic::OP_STL); o && get_word(o + 2) == basic::REG_T0)
        return static_cast<std::int16_t>(get_word(o));
    if (const BYTE* o = instruction(at, basic::OP_LDL)) {
        const BYTE* store = instruction(next(at), basic::OP_STIND);
        if (store && get_word(store) == get_word(o) && get_word(store + 2) == basic::REG_T0)
            return static_cast<std::int16_t>(get_word(o + 2));
    }
    return 0;
}

}  // namespace

std::vector<bool> string_array_sites(std::span<const BYTE> code, const std::vector<bool>& starts,
                                     std::span<const BYTE> debug) {
    std::vector<bool> sites;
    for (const ProcedureArrays& proc : procedures_with_string_arrays(debug)) {
        if (proc.first >= starts.size() || !starts[proc.first]) continue;
        for (WORD at = proc.first; at < starts.size() && starts[at] && at <= proc.last;) {
            const WORD word = get_word(code.data() + at);
            const auto next = static_cast<WORD>(at + 2 + 2 * basic::opword_operands(word));
            if (word == basic::op_word(basic::OP_NEWARRAY)) {
                const std::int16_t variable = array_variable(code, starts, next);
                if (variable != 0 && std::find(proc.offsets.begin(), proc.offsets.end(),
                                               variable) != proc.offsets.end()) {
                    if (sites.empty()) sites.assign(starts.size(), false);
                    sites[at] = true;
                }
            }
            if (next <= at) break;
            at = next;
        }
    }
    return sites;
}

void free_array_strings(tagRUNCONTEXT& ctx, WORD handle) {
    StringHeap& heap = *run_of(ctx).heap;
    const DWORD size = heap.block_size(handle);
    if (size < 4) raise_fatal(ctx);
    const WORD dims = get_word(heap.at(handle));
    if (get_word(heap.at(static_cast<WORD>(handle + 2))) != 2) return;  // no string elements
    const DWORD header = 4 + 4 * static_cast<DWORD>(dims);
    if (header > size) raise_fatal(ctx);
    DWORD count = dims == 0 ? 0 : 1;
    for (WORD k = 0; k < dims && count != 0; ++k) {
        const BYTE* pair = heap.at(static_cast<WORD>(handle + 4 + 4 * k));
        const long upper = static_cast<std::int16_t>(get_word(pair));
        const long lower = static_cast<std::int16_t>(get_word(pair + 2));
        count = upper < lower ? 0 : count * static_cast<DWORD>(upper - lower + 1);
        if (header + 2 * count > size) raise_fatal(ctx);
    }
    for (DWORD k = 0; k < count; ++k) {
        BYTE* element = heap.at(static_cast<WORD>(handle + header + 2 * k));
        const WORD string = get_word(element);
        // An element naming its own array would free the block being read.
        if (string == handle) raise_fatal(ctx);
        if (string >= ctx.wConstLimit && !heap.free(string)) raise_fatal(ctx);
        basic::put_word(element, 0);
    }
}

}  // namespace vekrun
