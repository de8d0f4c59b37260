// A code block back to assembler text (syntax in assembler.h).
#include <cstdio>
#include <cstring>
#include <set>

#include "basic/assembler.h"
#include "basic/opcodes.h"

namespace basic {
namespace {

// Four upper-case hex digits, so offset 26 becomes L001A. Definitions and operands both use this
// function, which keeps their spelling the same.
std::string label(WORD offset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "L%04X", offset);
    return buf;
}

// A number that is none of the named registers is printed in decimal, so bad code still gives
// readable text.
std::string register_name(WORD reg) {
    switch (reg) {
        case REG_T0:
            return "R0";
        case REG_T1:
            return "R1";
        case REG_T2:
            return "R2";
        case REG_T3:
            return "R3";
        case REG_T4:
            return "R4";
        case REG_SP:
            return "SP";
        case REG_FP:
            return "FP";
        case REG_GP:
            return "GP";
        default:
            return std::to_string(reg);
    }
}

// Decodes the instruction at offset when it is a whole, known instruction.
const OpInfo* decode(std::span<const BYTE> code, std::size_t end, std::size_t offset) {
    if (offset + 2 > end) return nullptr;
    const WORD word = get_word(code.data() + offset);
    // Zero is taken as BREAK before the operand count is looked at, and it takes up two bytes.
    if (word == 0 && offset + 2 <= end) return &op_info(OP_BREAK);
    const int op = opword_op(word);
    if (op >= kOpCount) return nullptr;
    const OpInfo& info = op_info(op);
    // The operand count packed into the word must agree with the table, and the whole instruction
    // must end by end. LDI with its two operand words needs six bytes.
    if (opword_operands(word) != info.words || offset + 2 + 2u * info.words > end) return nullptr;
    return &info;
}

}  // namespace

// Walks the code twice with the same decoding. The first walk collects label offsets, because a
// jump may point back to text that would already be written; the second writes the lines. Code
// shorter than its header gives an empty string.
std::string disassemble(std::span<const BYTE> code, std::span<const BYTE> data,
                        std::span<const BYTE> debug) {
    std::string out;
    if (code.size() < kCodeHeaderSize) return out;
    std::size_t end = get_dword(code.data());
    // A size field that cannot be right is replaced by the length of the block, so damaged code is
    // still listed. check_module refuses such a field when it exceeds the block or is below the
    // header size.
    if (end < kCodeHeaderSize || end > code.size()) end = code.size();
    end = std::min<std::size_t>(end, kMaxCodeBlockSize);

    // Labels: every target and every entry.
    std::set<WORD> labels;
    for (std::size_t off = kCodeHeaderSize; off < end;) {
        const OpInfo* info = decode(code, end, off);
        if (info == nullptr) {
            // Steps over one word and tries again. The second walk moves in the same way, so both
            // see the same instruction boundaries.
            off += 2;
            continue;
        }
        const BYTE* operand = code.data() + off + 2;
        for (Operand kind : info->operands) {
            if (kind == Operand::kNone) break;
            const WORD v = get_word(operand);
            // Small values of these two kinds are codes and not offsets: up to 2 for an error
            // target, up to 1 for a resume target. They get no label and are printed as numbers
            // below.
            if (kind == Operand::kTarget || (kind == Operand::kErrorTarget && v > 2) ||
                (kind == Operand::kResumeTarget && v > 1))
                labels.insert(v);
            operand += 2 * operand_words(kind);
        }
        off += 2 + 2u * info->words;
    }
    std::string entries;
    for (int i = 0; i < kEntryCount; ++i) {
        auto entry = entry_code_offset(data, i);
        // An entry of 0 means that the module lacks it, so neither a label nor an .entry line is
        // made.
        if (entry && *entry != 0) {
            labels.insert(*entry);
            entries += ".entry " + std::to_string(i) + " " + label(*entry) + "\n";
        }
    }
    if (debug.empty()) out += ".nodebug\n";
    out += entries;
    const std::vector<WORD> lines = line_table(debug);

    for (std::size_t off = kCodeHeaderSize; off < end;) {
        for (std::size_t l = 0; l < lines.size(); ++l)
            if (lines[l] == off) out += ".line " + std::to_string(l + 1) + "\n";
        const auto here = static_cast<WORD>(off);
        // The blanks are as wide as a label with its colon, such as L001A:, so the mnemonics line
        // up.
        out += labels.count(here) ? label(here) + ":" : std::string(5 + 1, ' ');
        out += "  ";
        const OpInfo* info = decode(code, end, off);
        if (info == nullptr) {
            // A last odd byte is shown as the low byte of a word.
            const WORD w = off + 2 <= end ? get_word(code.data() + off) : code[off];
            char buf[32];
            std::snprintf(buf, sizeof buf, ".word 0x%04X\n", w);
            out += buf;
            off += 2;
            continue;
        }
        // decode reports a zero word as BREAK, so it arrives here with info set and must be caught
        // before the mnemonic is written.
        if (get_word(code.data() + off) == 0) {
            out += ".word 0\n";  // a breakpoint patched into the code
            off += 2;
            continue;
        }
        out += info->mnemonic;
        const BYTE* operand = code.data() + off + 2;
        bool first = true;
        for (Operand kind : info->operands) {
            if (kind == Operand::kNone) break;
            out += first ? " " : ", ";
            first = false;
            const WORD v = get_word(operand);
            char buf[64];
            switch (kind) {
                case Operand::kReg2:
                case Operand::kReg4:
                case Operand::kReg8:
                case Operand::kRegN:
                    out += register_name(v);
                    break;
                case Operand::kOff:
                    // Read as signed: the word 0xFFFE is printed as -2.
                    out += std::to_string(static_cast<std::int16_t>(v));
                    break;
                case Operand::kImm32:
                    out += std::to_string(static_cast<std::int32_t>(get_dword(operand)));
                    break;
                case Operand::kImm64: {
                    double d = 0;
                    std::memcpy(&d, operand, 8);
                    // Seventeen significant digits are enough to get the same double back from the
                    // text.
                    std::snprintf(buf, sizeof buf, "%.17g", d);
                    out += buf;
                    // A whole number such as 3 prints without a point and becomes 3.0, which keeps
                    // it recognisable as floating point. The n in the set leaves nan and inf as
                    // they are.
                    if (!std::strpbrk(buf, ".eEn")) out += ".0";
                    break;
                }
                case Operand::kTarget:
                    out += label(v);
                    break;
                case Operand::kErrorTarget:
                    out += v > 2 ? label(v) : std::to_string(v);
                    break;
                case Operand::kResumeTarget:
                    out += v > 1 ? label(v) : std::to_string(v);
                    break;
                case Operand::kImm:
                    out += std::to_string(static_cast<std::int16_t>(v));
                    break;
                default:
                    out += std::to_string(v);
                    break;
            }
            // Operands differ in length: a 32-bit constant takes two words and a 64-bit one four,
            // so the step depends on the kind.
            operand += 2 * operand_words(kind);
        }
        out += "\n";
        off += 2 + 2u * info->words;
    }
    return out;
}

}  // namespace basic
