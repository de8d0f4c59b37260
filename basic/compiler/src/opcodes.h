// Instruction words of compiled code: operation number x 8 + operand count,
// exactly as the run time decodes them.
#pragma once

#include <cstdint>

namespace vekcom::op {

constexpr uint16_t word(int opcode, int operands) {
    return uint16_t(opcode * 8 + operands);
}

// Registers: byte offsets into the run context.
constexpr uint16_t REG_SP = 40;
constexpr uint16_t REG_FP = 44;
constexpr uint16_t REG_GP = 46;

constexpr uint16_t OP_RET = word(1, 0);
constexpr uint16_t OP_JMP = word(2, 1);
constexpr uint16_t OP_LDI = word(3, 2);
constexpr uint16_t OP_LDL = word(4, 2);
constexpr uint16_t OP_STL = word(5, 2);
constexpr uint16_t OP_STLI = word(6, 2);
constexpr uint16_t OP_SCAT = word(7, 3);
constexpr uint16_t OP_CALLB = word(8, 1);
constexpr uint16_t OP_CALL = word(9, 1);
constexpr uint16_t OP_PUSH = word(10, 1);
constexpr uint16_t OP_PUSHI = word(11, 1);
constexpr uint16_t OP_NOT = word(13, 1);
constexpr uint16_t OP_IMUL = word(14, 2);
constexpr uint16_t OP_IDIV = word(15, 2);
constexpr uint16_t OP_IADD = word(16, 2);
constexpr uint16_t OP_ISUB = word(17, 2);
constexpr uint16_t OP_SEQ = word(18, 3);
constexpr uint16_t OP_IEQ = word(19, 2);
constexpr uint16_t OP_JZ = word(20, 2);
constexpr uint16_t OP_LDIND = word(23, 2);
constexpr uint16_t OP_STIND = word(24, 2);
constexpr uint16_t OP_SFREE = word(25, 1);
constexpr uint16_t OP_SFREEL = word(26, 1);
constexpr uint16_t OP_LEAL = word(27, 2);
constexpr uint16_t OP_ALLOC = word(28, 1);
constexpr uint16_t OP_LEAG = word(29, 2);
constexpr uint16_t OP_STG = word(30, 2);
constexpr uint16_t OP_SDUP = word(31, 1);
constexpr uint16_t OP_SFREEG = word(32, 1);
constexpr uint16_t OP_LDG = word(33, 2);
constexpr uint16_t OP_SAVE = word(34, 1);
constexpr uint16_t OP_RESTORE = word(35, 1);
constexpr uint16_t OP_SUBI = word(36, 2);
constexpr uint16_t OP_IGT = word(37, 2);
constexpr uint16_t OP_IGE = word(38, 2);
constexpr uint16_t OP_SGT = word(39, 3);
constexpr uint16_t OP_SGE = word(40, 3);
constexpr uint16_t OP_STGI = word(41, 2);
constexpr uint16_t OP_NEWARRAY = word(42, 2);
constexpr uint16_t OP_ALOAD = word(43, 3);
constexpr uint16_t OP_ASTORE = word(44, 4);
constexpr uint16_t OP_NEWDLG = word(45, 2);
constexpr uint16_t OP_STD = word(46, 2);
constexpr uint16_t OP_LDD = word(47, 2);
constexpr uint16_t OP_ONERROR = word(49, 1);
constexpr uint16_t OP_ENTER = word(50, 0);
constexpr uint16_t OP_LEAVE = word(51, 0);
constexpr uint16_t OP_RESUME = word(52, 1);
constexpr uint16_t OP_IXOR = word(53, 2);
constexpr uint16_t OP_LXOR = word(54, 2);
constexpr uint16_t OP_STBLK = word(55, 3);
constexpr uint16_t OP_LDI32 = word(56, 3);
constexpr uint16_t OP_LDL32 = word(57, 2);
constexpr uint16_t OP_STL32 = word(58, 2);
constexpr uint16_t OP_STLI32 = word(59, 3);
constexpr uint16_t OP_LMUL = word(60, 2);
constexpr uint16_t OP_LDIV = word(61, 2);
constexpr uint16_t OP_LADD = word(62, 2);
constexpr uint16_t OP_LSUB = word(63, 2);
constexpr uint16_t OP_LEQ = word(64, 2);
constexpr uint16_t OP_LGT = word(65, 2);
constexpr uint16_t OP_LGE = word(66, 2);
constexpr uint16_t OP_LDIND32 = word(67, 2);
constexpr uint16_t OP_STIND32 = word(68, 2);
constexpr uint16_t OP_STG32 = word(69, 2);
constexpr uint16_t OP_STGI32 = word(70, 3);
constexpr uint16_t OP_LDG32 = word(71, 2);
constexpr uint16_t OP_CVTIL = word(72, 1);
constexpr uint16_t OP_CVTLI = word(73, 1);
constexpr uint16_t OP_CALLDLL = word(74, 3);
constexpr uint16_t OP_CALLDLLF = word(75, 3);
constexpr uint16_t OP_END = word(76, 0);
constexpr uint16_t OP_STOP = word(77, 0);
constexpr uint16_t OP_IMOD = word(78, 2);
constexpr uint16_t OP_IPOW = word(79, 2);
constexpr uint16_t OP_LMOD = word(80, 2);
constexpr uint16_t OP_LPOW = word(81, 2);
constexpr uint16_t OP_JNZ = word(82, 2);
constexpr uint16_t OP_GOSUB = word(83, 1);
constexpr uint16_t OP_RETSUB = word(84, 0);
constexpr uint16_t OP_IAND = word(85, 2);
constexpr uint16_t OP_IOR = word(86, 2);
constexpr uint16_t OP_LAND = word(87, 2);
constexpr uint16_t OP_LOR = word(88, 2);
constexpr uint16_t OP_LNOT = word(89, 1);
constexpr uint16_t OP_AINDEX = word(91, 3);
constexpr uint16_t OP_LDI64 = word(92, 5);
constexpr uint16_t OP_LDIND64 = word(93, 3);
constexpr uint16_t OP_STIND64 = word(94, 3);
constexpr uint16_t OP_STINDI64 = word(95, 6);
constexpr uint16_t OP_CVTIS = word(96, 1);
constexpr uint16_t OP_CVTLD = word(97, 1);
constexpr uint16_t OP_CVTLS = word(98, 1);
constexpr uint16_t OP_CVTSL = word(99, 1);
constexpr uint16_t OP_CVTSD = word(100, 1);
constexpr uint16_t OP_CVTDL = word(101, 1);
constexpr uint16_t OP_CVTDS = word(102, 1);
constexpr uint16_t OP_FADD = word(103, 2);
constexpr uint16_t OP_FSUB = word(104, 2);
constexpr uint16_t OP_FMUL = word(105, 2);
constexpr uint16_t OP_FDIV = word(106, 2);
constexpr uint16_t OP_FPOW = word(107, 2);
constexpr uint16_t OP_FEQ = word(108, 2);
constexpr uint16_t OP_FGT = word(109, 2);
constexpr uint16_t OP_FGE = word(110, 2);
constexpr uint16_t OP_DADD = word(111, 2);
constexpr uint16_t OP_DSUB = word(112, 2);
constexpr uint16_t OP_DMUL = word(113, 2);
constexpr uint16_t OP_DDIV = word(114, 2);
constexpr uint16_t OP_DPOW = word(115, 2);
constexpr uint16_t OP_DEQ = word(116, 2);
constexpr uint16_t OP_DGT = word(117, 2);
constexpr uint16_t OP_DGE = word(118, 2);
constexpr uint16_t OP_FIDIV = word(119, 2);
constexpr uint16_t OP_DIDIV = word(120, 2);

static_assert(OP_SAVE == 273 && OP_ALLOC == 225 && OP_ENTER == 400 && OP_LEAVE == 408);
static_assert(OP_RESTORE == 281 && OP_CALLB == 65 && OP_STLI == 50 && OP_STINDI64 == 766);
static_assert(OP_AINDEX == 731 && OP_DIDIV == 962 && OP_STLI32 == 475);

}  // namespace vekcom::op
