// The loader's check of a module before it runs. Everything a handler later
// takes from the code without looking (operand counts, registers, data
// offsets, targets) is verified here once, so a bad module is refused whole.
#include <string>

#include "basic/module.h"
#include "basic/opcodes.h"

namespace basic {
namespace {

std::string at(WORD offset) {
    return " at code offset " + std::to_string(offset);
}

// A register number is also its byte position in the register area, so the operand must fit
// between there and the end of the area. Numbers between the named registers are refused even
// where the width would fit.
bool valid_register(WORD reg, int width) {
    switch (reg) {
        case REG_T0:
        case REG_T1:
        case REG_T2:
        case REG_T3:
        case REG_T4:
        case REG_SP:
        case REG_FP:
        case REG_GP:
            return reg + width <= kRegisterAreaSize;
        default:
            return false;
    }
}

// Needs room for the length word, the text and one closing byte: a length of 3 takes six bytes
// from doff. The cast keeps the sum from wrapping.
bool valid_string_record(std::span<const BYTE> data, WORD doff) {
    if (static_cast<std::size_t>(doff) + 2 > data.size()) return false;
    const WORD length = get_word(data.data() + doff);
    return static_cast<std::size_t>(doff) + 2 + length + 1 <= data.size();
}

// The size includes its own word, so 2 is the smallest and stands for a template without fields.
bool valid_dialog_record(std::span<const BYTE> data, WORD doff) {
    if (static_cast<std::size_t>(doff) + 2 > data.size()) return false;
    const WORD size = get_word(data.data() + doff);
    return size >= 2 && size % 2 == 0 && static_cast<std::size_t>(doff) + size <= data.size();
}

// A branch operand kept until the whole code has been walked, because a target may lie further on.
// at is the offset of the branching instruction and serves the message.
struct PendingTarget {
    WORD at;
    WORD target;
};

}  // namespace

// Checks the headers first, then walks the code, then tests targets, entries and debug data
// against the instruction starts found on the way. The order matters: later steps read through
// offsets that earlier ones have bounded. The first problem ends the check.
ModuleCheck check_module(std::span<const BYTE> code, std::span<const BYTE> data,
                         std::span<const BYTE> debug) {
    ModuleCheck check;
    // Clears starts as well, so a refused module hands out no partial map of its instructions.
    auto fail = [&check](std::string problem) {
        check.ok = false;
        check.problem = std::move(problem);
        check.starts.clear();
        return check;
    };

    if (code.size() < kCodeHeaderSize) return fail("The code block is shorter than its header.");
    const DWORD code_size = get_dword(code.data());
    // The block may be longer than its size field, since GlobalAlloc can round a size up. Only the
    // bytes up to the field count as code.
    if (code_size < kCodeHeaderSize || code_size > code.size())
        return fail("The code block is truncated: its size field is " + std::to_string(code_size) +
                    " and the block holds " + std::to_string(code.size()) + " bytes.");
    if (code_size > kMaxCodeBlockSize) return fail("The code block is 64 KB or larger.");
    check.code_end = static_cast<WORD>(code_size);

    if (data.size() < kMinDataBlockSize)
        return fail("The data block is shorter than its header and entry table.");
    if (data.size() > 0xFFFF) return fail("The data block is 64 KB or larger.");
    const WORD table = get_word(data.data() + kEntryTableField);
    // The table must lie behind the header, start at an even offset and fit whole. The entry loop
    // further down reads it without another test.
    if (table < kFirstDataRecord || table % 2 != 0 ||
        static_cast<std::size_t>(table) + kEntryTableSize > data.size())
        return fail("The entry table offset " + std::to_string(table) +
                    " lies outside the data block.");

    // One flag for each code byte, header included. Only the first byte of an instruction is set,
    // so a jump into the middle of its operands is found.
    check.starts.assign(check.code_end, false);
    std::vector<PendingTarget> targets;
    WORD offset = kCodeHeaderSize;
    while (offset < check.code_end) {
        if (offset + 2 > check.code_end)
            return fail("An instruction word is cut off" + at(offset) + ".");
        const WORD word = get_word(code.data() + offset);
        // The disassembler accepts this word and lists it, but here the module is refused.
        if (word == 0) return fail("A breakpoint word stands" + at(offset) + ".");
        const int op = opword_op(word);
        if (op >= kOpCount)
            return fail("Unknown operation " + std::to_string(op) + at(offset) + ".");
        const OpInfo& info = op_info(op);
        // The walk takes its step from the table, so a count that disagrees would put every later
        // instruction at the wrong place.
        if (opword_operands(word) != info.words)
            return fail(std::string("Operation ") + info.mnemonic + " has " +
                        std::to_string(opword_operands(word)) + " operand words instead of " +
                        std::to_string(info.words) + at(offset) + ".");
        // Computed in size_t, so an instruction near the end of a large block is compared with its
        // true end and not a wrapped one. LDI at offset 16 ends at 16 + 2 + 4 = 22.
        const std::size_t next = offset + 2u + 2u * info.words;
        if (next > check.code_end) return fail("The operands are cut off" + at(offset) + ".");
        // Set only once the instruction is known to fit, operands included.
        check.starts[offset] = true;

        const BYTE* operand = code.data() + offset + 2;
        // The register operand stands before its count, so the count is fetched ahead: it is the
        // third word of ALOAD, at byte 4, and the fourth of ASTORE, at byte 6. In ASTORE the top
        // bit is not part of the size and is masked off.
        int width_n = 0;  // the count operand of ALOAD and ASTORE
        if (op == OP_ALOAD) width_n = get_word(operand + 4);
        if (op == OP_ASTORE) width_n = get_word(operand + 6) & 0x7FFF;
        for (Operand kind : info.operands) {
            if (kind == Operand::kNone) break;
            const WORD value = get_word(operand);
            int width = 0;
            switch (kind) {
                case Operand::kReg2:
                    width = 2;
                    break;
                case Operand::kReg4:
                    width = 4;
                    break;
                case Operand::kReg8:
                    width = 8;
                    break;
                case Operand::kRegN:
                    // The count must be settled here, before valid_register uses it as a width; a
                    // width of 0 would skip the register test below.
                    if (width_n < 1 || width_n > 8)
                        return fail("An element size of " + std::to_string(width_n) + " bytes" +
                                    at(offset) + " does not fit a register.");
                    width = width_n;
                    break;
                case Operand::kDataWord:
                    if (static_cast<std::size_t>(value) + 2 > data.size())
                        return fail("The data offset " + std::to_string(value) + at(offset) +
                                    " lies outside the data block.");
                    break;
                case Operand::kDataString:
                    if (!valid_string_record(data, value))
                        return fail("No string constant lies at data offset " +
                                    std::to_string(value) + at(offset) + ".");
                    break;
                case Operand::kDataDialog:
                    if (!valid_dialog_record(data, value))
                        return fail("No dialog template lies at data offset " +
                                    std::to_string(value) + at(offset) + ".");
                    break;
                case Operand::kTarget:
                    // The target may not have been walked yet, so it is only noted here.
                    targets.push_back({offset, value});
                    break;
                case Operand::kErrorTarget:
                    // 0 and 2 are codes and need no instruction behind them. A 1 is noted like an
                    // offset and then refused, since no instruction starts inside the header.
                    if (value != 0 && value != 2) targets.push_back({offset, value});
                    break;
                case Operand::kResumeTarget:
                    // 0 and 1 are codes here.
                    if (value > 1) targets.push_back({offset, value});
                    break;
                default:
                    break;
            }
            // A width of 0 means that the operand is not a register.
            if (width != 0 && !valid_register(value, width))
                return fail("The register operand " + std::to_string(value) + at(offset) +
                            " names no register.");
            operand += 2 * operand_words(kind);
        }
        // The cast loses nothing, because next was found to be at most code_end, itself a WORD.
        offset = static_cast<WORD>(next);
    }

    // The bound is tested first, as starts has no element at code_end or beyond.
    auto is_start = [&check](WORD o) { return o < check.code_end && check.starts[o]; };
    for (const PendingTarget& t : targets) {
        if (!is_start(t.target))
            return fail("The target " + std::to_string(t.target) + at(t.at) +
                        " is not the start of an instruction.");
    }
    for (int i = 0; i < kEntryCount; ++i) {
        const WORD entry = get_word(data.data() + table + 2 * i);
        // An entry of 0 is absent and passes.
        if (entry != 0 && !is_start(entry))
            return fail("Entry " + std::to_string(i) + " points at code offset " +
                        std::to_string(entry) + ", which is not the start of an instruction.");
    }

    // Debug data is optional. If present, it must be right in full, even though the code could run
    // without it.
    if (!debug.empty()) {
        if (debug.size() < kDebugHeaderSize)
            return fail("The debug block is shorter than its header.");
        // The upper half of the field is ignored, as in debug_procedures and line_table, so all
        // three agree on where the table lies.
        const DWORD line_table_at = get_dword(debug.data()) & 0xFFFF;
        if (line_table_at < kDebugHeaderSize || line_table_at + 2 > debug.size())
            return fail("The line table offset lies outside the debug block.");
        const WORD table_size = get_word(debug.data() + line_table_at);
        // The size includes its own word and must be even, because each line takes two bytes.
        if (table_size < 2 || table_size % 2 != 0 || line_table_at + table_size > debug.size())
            return fail("The line table does not fit the debug block.");
        std::size_t record = kDebugHeaderSize;
        const WORD procs = get_word(debug.data() + 4);
        for (WORD i = 0; i < procs; ++i) {
            // Records must end before the line table starts, so that table is the limit here and
            // not the end of the block.
            if (record + kProcDebugHeadSize > line_table_at)
                return fail("A procedure record runs into the line table.");
            const WORD size = get_word(debug.data() + record + 4);
            if (size < kProcDebugHeadSize || record + size > line_table_at)
                return fail("A procedure record has a bad size.");
            record += size;
        }
        for (WORD i = 0; i < (table_size - 2) / 2; ++i) {
            const WORD start = get_word(debug.data() + line_table_at + 2 + 2 * i);
            // A line without code has start 0. The others must name a real instruction.
            if (start != 0 && !is_start(start))
                return fail("Line " + std::to_string(i + 1) + " starts at code offset " +
                            std::to_string(start) + ", which is not the start of an instruction.");
        }
    }

    // Reached only when every step above has passed; each failure returned earlier.
    check.ok = true;
    return check;
}

}  // namespace basic
