// Instruction words of compiled code: operation number x 8 + operand count,
// exactly as the run time decodes them.
#pragma once

#include <cstdint>

#include "basic/opcodes.h"

namespace vekcom::op {

// The operation numbers are the shared instruction set's, so compiler and run
// time cannot disagree on them.
constexpr uint16_t word(basic::Op op, int operands) {
    // The operand count sits in the low three bits, so it must stay within 0 to 7; a count of 8
    // would change the operation number. The largest count used below is 6.
    return basic::opword(op, operands);
}

// Registers: byte offsets into the run context.
constexpr uint16_t REG_SP = basic::REG_SP;
// Register offsets are operand values and not instruction words, so they are taken over unchanged
// and do not pass through word().
constexpr uint16_t REG_FP = basic::REG_FP;
constexpr uint16_t REG_GP = basic::REG_GP;

// From here on each constant has the same name as the operation number it is built from but a
// different value: OP_SAVE is 273 here while basic::OP_SAVE is 34. Code that emits instructions
// needs these words, not the bare numbers.
constexpr uint16_t OP_RET = word(basic::OP_RET, 0);
constexpr uint16_t OP_JMP = word(basic::OP_JMP, 1);
constexpr uint16_t OP_LDI = word(basic::OP_LDI, 2);
constexpr uint16_t OP_LDL = word(basic::OP_LDL, 2);
constexpr uint16_t OP_STL = word(basic::OP_STL, 2);
constexpr uint16_t OP_STLI = word(basic::OP_STLI, 2);
constexpr uint16_t OP_SCAT = word(basic::OP_SCAT, 3);
constexpr uint16_t OP_CALLB = word(basic::OP_CALLB, 1);
constexpr uint16_t OP_CALL = word(basic::OP_CALL, 1);
constexpr uint16_t OP_PUSH = word(basic::OP_PUSH, 1);
constexpr uint16_t OP_PUSHI = word(basic::OP_PUSHI, 1);
constexpr uint16_t OP_NOT = word(basic::OP_NOT, 1);
constexpr uint16_t OP_IMUL = word(basic::OP_IMUL, 2);
constexpr uint16_t OP_IDIV = word(basic::OP_IDIV, 2);
constexpr uint16_t OP_IADD = word(basic::OP_IADD, 2);
constexpr uint16_t OP_ISUB = word(basic::OP_ISUB, 2);
constexpr uint16_t OP_SEQ = word(basic::OP_SEQ, 3);
constexpr uint16_t OP_IEQ = word(basic::OP_IEQ, 2);
// The conditional jumps OP_JZ and OP_JNZ carry two operands, OP_JMP only one, so an emitter cannot
// swap one word for the other without changing the operands as well.
constexpr uint16_t OP_JZ = word(basic::OP_JZ, 2);
constexpr uint16_t OP_LDIND = word(basic::OP_LDIND, 2);
constexpr uint16_t OP_STIND = word(basic::OP_STIND, 2);
constexpr uint16_t OP_SFREE = word(basic::OP_SFREE, 1);
constexpr uint16_t OP_SFREEL = word(basic::OP_SFREEL, 1);
constexpr uint16_t OP_LEAL = word(basic::OP_LEAL, 2);
// The place in this list is not the operation number. This is the 25th word, yet 225 is 28 x 8 +
// 1, so its number is 28.
constexpr uint16_t OP_ALLOC = word(basic::OP_ALLOC, 1);
constexpr uint16_t OP_LEAG = word(basic::OP_LEAG, 2);
constexpr uint16_t OP_STG = word(basic::OP_STG, 2);
constexpr uint16_t OP_SDUP = word(basic::OP_SDUP, 1);
constexpr uint16_t OP_SFREEG = word(basic::OP_SFREEG, 1);
constexpr uint16_t OP_LDG = word(basic::OP_LDG, 2);
constexpr uint16_t OP_SAVE = word(basic::OP_SAVE, 1);
constexpr uint16_t OP_RESTORE = word(basic::OP_RESTORE, 1);
constexpr uint16_t OP_SUBI = word(basic::OP_SUBI, 2);
// The comparisons come as EQ, GT and GE for the I, S, L, F and D groups. There is no word for
// less-than or not-equal, so those have to be made from these.
constexpr uint16_t OP_IGT = word(basic::OP_IGT, 2);
constexpr uint16_t OP_IGE = word(basic::OP_IGE, 2);
constexpr uint16_t OP_SGT = word(basic::OP_SGT, 3);
constexpr uint16_t OP_SGE = word(basic::OP_SGE, 3);
constexpr uint16_t OP_STGI = word(basic::OP_STGI, 2);
constexpr uint16_t OP_NEWARRAY = word(basic::OP_NEWARRAY, 2);
constexpr uint16_t OP_ALOAD = word(basic::OP_ALOAD, 3);
constexpr uint16_t OP_ASTORE = word(basic::OP_ASTORE, 4);
constexpr uint16_t OP_NEWDLG = word(basic::OP_NEWDLG, 2);
constexpr uint16_t OP_STD = word(basic::OP_STD, 2);
constexpr uint16_t OP_LDD = word(basic::OP_LDD, 2);
constexpr uint16_t OP_ONERROR = word(basic::OP_ONERROR, 1);
// Without operands the word is a plain multiple of eight: 50 x 8 = 400, and OP_LEAVE follows with
// 51 x 8 = 408.
constexpr uint16_t OP_ENTER = word(basic::OP_ENTER, 0);
constexpr uint16_t OP_LEAVE = word(basic::OP_LEAVE, 0);
constexpr uint16_t OP_RESUME = word(basic::OP_RESUME, 1);
constexpr uint16_t OP_IXOR = word(basic::OP_IXOR, 2);
constexpr uint16_t OP_LXOR = word(basic::OP_LXOR, 2);
constexpr uint16_t OP_STBLK = word(basic::OP_STBLK, 3);
constexpr uint16_t OP_LDBLK = word(basic::OP_LDBLK, 2);
// One operand more than OP_LDI, which fits a value that takes two 16-bit words instead of one.
// OP_STLI32 and OP_STGI32 differ from their short forms in the same way.
constexpr uint16_t OP_LDI32 = word(basic::OP_LDI32, 3);
constexpr uint16_t OP_LDL32 = word(basic::OP_LDL32, 2);
constexpr uint16_t OP_STL32 = word(basic::OP_STL32, 2);
constexpr uint16_t OP_STLI32 = word(basic::OP_STLI32, 3);
constexpr uint16_t OP_LMUL = word(basic::OP_LMUL, 2);
constexpr uint16_t OP_LDIV = word(basic::OP_LDIV, 2);
constexpr uint16_t OP_LADD = word(basic::OP_LADD, 2);
constexpr uint16_t OP_LSUB = word(basic::OP_LSUB, 2);
constexpr uint16_t OP_LEQ = word(basic::OP_LEQ, 2);
constexpr uint16_t OP_LGT = word(basic::OP_LGT, 2);
constexpr uint16_t OP_LGE = word(basic::OP_LGE, 2);
constexpr uint16_t OP_LDIND32 = word(basic::OP_LDIND32, 2);
constexpr uint16_t OP_STIND32 = word(basic::OP_STIND32, 2);
constexpr uint16_t OP_STG32 = word(basic::OP_STG32, 2);
constexpr uint16_t OP_STGI32 = word(basic::OP_STGI32, 3);
constexpr uint16_t OP_LDG32 = word(basic::OP_LDG32, 2);
constexpr uint16_t OP_CVTIL = word(basic::OP_CVTIL, 1);
constexpr uint16_t OP_CVTLI = word(basic::OP_CVTLI, 1);
// Both DLL call words take three operands, unlike OP_CALL and OP_CALLB with one.
constexpr uint16_t OP_CALLDLL = word(basic::OP_CALLDLL, 3);
constexpr uint16_t OP_CALLDLLF = word(basic::OP_CALLDLLF, 3);
constexpr uint16_t OP_END = word(basic::OP_END, 0);
constexpr uint16_t OP_STOP = word(basic::OP_STOP, 0);
constexpr uint16_t OP_IMOD = word(basic::OP_IMOD, 2);
constexpr uint16_t OP_IPOW = word(basic::OP_IPOW, 2);
constexpr uint16_t OP_LMOD = word(basic::OP_LMOD, 2);
constexpr uint16_t OP_LPOW = word(basic::OP_LPOW, 2);
constexpr uint16_t OP_JNZ = word(basic::OP_JNZ, 2);
constexpr uint16_t OP_GOSUB = word(basic::OP_GOSUB, 1);
constexpr uint16_t OP_RETSUB = word(basic::OP_RETSUB, 0);
constexpr uint16_t OP_IAND = word(basic::OP_IAND, 2);
constexpr uint16_t OP_IOR = word(basic::OP_IOR, 2);
constexpr uint16_t OP_LAND = word(basic::OP_LAND, 2);
constexpr uint16_t OP_LOR = word(basic::OP_LOR, 2);
constexpr uint16_t OP_LNOT = word(basic::OP_LNOT, 1);
constexpr uint16_t OP_AINDEX = word(basic::OP_AINDEX, 3);
// Five operands fit one operand word followed by a 64-bit value in four 16-bit words.
constexpr uint16_t OP_LDI64 = word(basic::OP_LDI64, 5);
constexpr uint16_t OP_LDIND64 = word(basic::OP_LDIND64, 3);
constexpr uint16_t OP_STIND64 = word(basic::OP_STIND64, 3);
// The largest operand count in the list: 95 x 8 + 6 = 766. A count of six still fits the three low
// bits.
constexpr uint16_t OP_STINDI64 = word(basic::OP_STINDI64, 6);
constexpr uint16_t OP_CVTIS = word(basic::OP_CVTIS, 1);
constexpr uint16_t OP_CVTLD = word(basic::OP_CVTLD, 1);
constexpr uint16_t OP_CVTLS = word(basic::OP_CVTLS, 1);
constexpr uint16_t OP_CVTSL = word(basic::OP_CVTSL, 1);
constexpr uint16_t OP_CVTSD = word(basic::OP_CVTSD, 1);
constexpr uint16_t OP_CVTDL = word(basic::OP_CVTDL, 1);
constexpr uint16_t OP_CVTDS = word(basic::OP_CVTDS, 1);
constexpr uint16_t OP_FADD = word(basic::OP_FADD, 2);
constexpr uint16_t OP_FSUB = word(basic::OP_FSUB, 2);
constexpr uint16_t OP_FMUL = word(basic::OP_FMUL, 2);
constexpr uint16_t OP_FDIV = word(basic::OP_FDIV, 2);
constexpr uint16_t OP_FPOW = word(basic::OP_FPOW, 2);
constexpr uint16_t OP_FEQ = word(basic::OP_FEQ, 2);
constexpr uint16_t OP_FGT = word(basic::OP_FGT, 2);
constexpr uint16_t OP_FGE = word(basic::OP_FGE, 2);
constexpr uint16_t OP_DADD = word(basic::OP_DADD, 2);
constexpr uint16_t OP_DSUB = word(basic::OP_DSUB, 2);
constexpr uint16_t OP_DMUL = word(basic::OP_DMUL, 2);
constexpr uint16_t OP_DDIV = word(basic::OP_DDIV, 2);
constexpr uint16_t OP_DPOW = word(basic::OP_DPOW, 2);
constexpr uint16_t OP_DEQ = word(basic::OP_DEQ, 2);
constexpr uint16_t OP_DGT = word(basic::OP_DGT, 2);
constexpr uint16_t OP_DGE = word(basic::OP_DGE, 2);
// The F and D groups have two divide words each, OP_FDIV and OP_FIDIV, OP_DDIV and OP_DIDIV, all
// with two operands. Mixing them up would therefore not show in the length of the code.
constexpr uint16_t OP_FIDIV = word(basic::OP_FIDIV, 2);
constexpr uint16_t OP_DIDIV = word(basic::OP_DIDIV, 2);

// Pins sample words by value, so renumbering one of these operations in the shared set, or
// changing its operand count here, stops the build. Words that are not listed in these checks can
// change unnoticed.
static_assert(OP_SAVE == 273 && OP_ALLOC == 225 && OP_ENTER == 400 && OP_LEAVE == 408);
// Worked out: 35 x 8 + 1 = 281, 8 x 8 + 1 = 65 and 6 x 8 + 2 = 50.
static_assert(OP_RESTORE == 281 && OP_CALLB == 65 && OP_STLI == 50 && OP_STINDI64 == 766);
// These reach into the later numbers: 91 x 8 + 3 = 731, 120 x 8 + 2 = 962 and 59 x 8 + 3 = 475. An
// operation inserted ahead of them in the shared numbering would shift them and fail here.
static_assert(OP_AINDEX == 731 && OP_DIDIV == 962 && OP_STLI32 == 475);

}  // namespace vekcom::op
