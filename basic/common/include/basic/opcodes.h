// The instruction set of compiled modules: operation numbers, the instruction
// word OPWORD and the operand layout of every operation. The compiler writes
// instructions from this table; the run time's loader checks them against it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace basic {

using WORD = std::uint16_t;

// Operation numbers (the instruction word is number x 8 + operand count).
enum Op : std::uint8_t {
    OP_BREAK = 0,
    OP_RET = 1,
    OP_JMP = 2,
    OP_LDI = 3,
    OP_LDL = 4,
    OP_STL = 5,
    OP_STLI = 6,
    OP_SCAT = 7,
    OP_CALLB = 8,
    OP_CALL = 9,
    OP_PUSH = 10,
    OP_PUSHI = 11,
    OP_POP = 12,
    OP_NOT = 13,
    OP_IMUL = 14,
    OP_IDIV = 15,
    OP_IADD = 16,
    OP_ISUB = 17,
    OP_SEQ = 18,
    OP_IEQ = 19,
    OP_JZ = 20,
    OP_ADDI = 21,
    OP_MOV = 22,
    OP_LDIND = 23,
    OP_STIND = 24,
    OP_SFREE = 25,
    OP_SFREEL = 26,
    OP_LEAL = 27,
    OP_ALLOC = 28,
    OP_LEAG = 29,
    OP_STG = 30,
    OP_SDUP = 31,
    OP_SFREEG = 32,
    OP_LDG = 33,
    OP_SAVE = 34,
    OP_RESTORE = 35,
    OP_SUBI = 36,
    OP_IGT = 37,
    OP_IGE = 38,
    OP_SGT = 39,
    OP_SGE = 40,
    OP_STGI = 41,
    OP_NEWARRAY = 42,
    OP_ALOAD = 43,
    OP_ASTORE = 44,
    OP_NEWDLG = 45,
    OP_STD = 46,
    OP_LDD = 47,
    OP_LDBLK = 48,
    OP_ONERROR = 49,
    OP_ENTER = 50,
    OP_LEAVE = 51,
    OP_RESUME = 52,
    OP_IXOR = 53,
    OP_LXOR = 54,
    OP_STBLK = 55,
    OP_LDI32 = 56,
    OP_LDL32 = 57,
    OP_STL32 = 58,
    OP_STLI32 = 59,
    OP_LMUL = 60,
    OP_LDIV = 61,
    OP_LADD = 62,
    OP_LSUB = 63,
    OP_LEQ = 64,
    OP_LGT = 65,
    OP_LGE = 66,
    OP_LDIND32 = 67,
    OP_STIND32 = 68,
    OP_STG32 = 69,
    OP_STGI32 = 70,
    OP_LDG32 = 71,
    OP_CVTIL = 72,
    OP_CVTLI = 73,
    OP_CALLDLL = 74,
    OP_CALLDLLF = 75,
    OP_END = 76,
    OP_STOP = 77,
    OP_IMOD = 78,
    OP_IPOW = 79,
    OP_LMOD = 80,
    OP_LPOW = 81,
    OP_JNZ = 82,
    OP_GOSUB = 83,
    OP_RETSUB = 84,
    OP_IAND = 85,
    OP_IOR = 86,
    OP_LAND = 87,
    OP_LOR = 88,
    OP_LNOT = 89,
    OP_HALT = 90,
    OP_AINDEX = 91,
    OP_LDI64 = 92,
    OP_LDIND64 = 93,
    OP_STIND64 = 94,
    OP_STINDI64 = 95,
    OP_CVTIS = 96,
    OP_CVTLD = 97,
    OP_CVTLS = 98,
    OP_CVTSL = 99,
    OP_CVTSD = 100,
    OP_CVTDL = 101,
    OP_CVTDS = 102,
    OP_FADD = 103,
    OP_FSUB = 104,
    OP_FMUL = 105,
    OP_FDIV = 106,
    OP_FPOW = 107,
    OP_FEQ = 108,
    OP_FGT = 109,
    OP_FGE = 110,
    OP_DADD = 111,
    OP_DSUB = 112,
    OP_DMUL = 113,
    OP_DDIV = 114,
    OP_DPOW = 115,
    OP_DEQ = 116,
    OP_DGT = 117,
    OP_DGE = 118,
    OP_FIDIV = 119,
    OP_DIDIV = 120,
};

constexpr int kOpCount = 121;

// Register operands are byte offsets into the run context's register area.
constexpr WORD REG_T0 = 0;
constexpr WORD REG_T1 = 8;
constexpr WORD REG_T2 = 16;
constexpr WORD REG_T3 = 24;
constexpr WORD REG_T4 = 32;
constexpr WORD REG_SP = 40;
constexpr WORD REG_FP = 44;
constexpr WORD REG_GP = 46;
constexpr int kRegisterAreaSize = 48;

constexpr WORD opword(Op op, int operand_count) {
    return static_cast<WORD>(op * 8 + operand_count);
}
constexpr int opword_op(WORD word) {
    return word >> 3;
}
constexpr int opword_operands(WORD word) {
    return word & 7;
}

// What one operand word (or group of words) of an instruction means.
enum class Operand : std::uint8_t {
    kNone,
    kReg2,          // register, 16-bit value
    kReg4,          // register, 32-bit value
    kReg8,          // register, 64-bit value
    kRegN,          // register whose width is the instruction's count operand (ALOAD, ASTORE)
    kImm,           // 16-bit immediate
    kImm32,         // 32-bit immediate, two words, low first
    kImm64,         // 64-bit immediate (a double), four words, lowest first
    kOff,           // signed offset from REG_FP, REG_GP or a stack pointer
    kDataWord,      // data-block offset of a word
    kDataString,    // data-block offset of a tagSTRCONST
    kDataDialog,    // data-block offset of a tagDLGDESC
    kTarget,        // code offset of an instruction
    kErrorTarget,   // 0, 2 or the code offset of a handler (OP_ONERROR)
    kResumeTarget,  // 0, 1 or the code offset of a label (OP_RESUME)
    kBuiltin,       // built-in routine number
    kCount,         // a count or size
};

// Number of operand words an operand kind occupies.
constexpr int operand_words(Operand kind) {
    switch (kind) {
        case Operand::kNone:
            return 0;
        case Operand::kImm32:
            return 2;
        case Operand::kImm64:
            return 4;
        default:
            return 1;
    }
}

struct OpInfo {
    const char* mnemonic;  // without the OP_ prefix
    std::uint8_t words;    // operand words after the instruction word
    Operand operands[4];   // operand kinds in order, kNone after the last
    bool emitted;          // false for the operations the compiler never writes
    bool transfers;        // sets the next address itself (does not count toward the pump)
};

// The table entry of an operation number 0 to 120.
const OpInfo& op_info(int op);
// The operation of a mnemonic, with or without the OP_ prefix, case ignored.
std::optional<Op> find_op(std::string_view mnemonic);
// The instruction word an operation is written with.
inline WORD op_word(Op op) {
    return opword(op, op_info(op).words);
}

}  // namespace basic
