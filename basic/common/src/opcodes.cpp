// The operation table: mnemonic, operand words and operand kinds of every
// operation of compiled code.
#include "basic/opcodes.h"

#include <array>

#include "win/text.h"

namespace basic {
namespace {

using O = Operand;
// The two-letter names keep the rows of the table short. This one stands for a register of two
// bytes, the width check_module tests with valid_register.
constexpr O R2 = O::kReg2;
constexpr O R4 = O::kReg4;
constexpr O R8 = O::kReg8;
// The width is not fixed by the kind but comes from the count operand of the same instruction.
// Only ALOAD and ASTORE use it, and check_module reads their count at fixed places, so a further
// operation with this kind needs its own case there.
constexpr O RN = O::kRegN;
// Printed as a signed number, unlike CT.
constexpr O IM = O::kImm;
constexpr O I32 = O::kImm32;
// Takes four operand words, I32 two, while the register and offset kinds take one. This is why
// LDI64 has 1 + 4 = 5 words.
constexpr O I64 = O::kImm64;
constexpr O OF = O::kOff;
constexpr O DW = O::kDataWord;
// The offset must lead to a length word with its text, while DW needs just two bytes inside the
// data block.
constexpr O DS = O::kDataString;
constexpr O DD = O::kDataDialog;
constexpr O TG = O::kTarget;
// Some small values are codes and not offsets; the same holds for RT.
constexpr O ET = O::kErrorTarget;
constexpr O RT = O::kResumeTarget;
constexpr O BI = O::kBuiltin;
constexpr O CT = O::kCount;
constexpr O NO = O::kNone;

// Set for the rows that jump, call or return within the code, such as JMP, JZ, GOSUB and RETSUB,
// and for BREAK. END, STOP and HALT carry kFlow.
constexpr bool kJump = true;
constexpr bool kFlow = false;

// The position of a row is its operation number: op_info indexes with it and find_op casts it to
// Op. The rows must therefore keep the order of Op, and a row put in the middle would give
// existing compiled code other meanings. The second field must equal the words of all the operands
// together, as with STINDI64: 1 + 1 + 4 = 6. The walk over the code steps by this field, the walk
// over the operands by their kinds, so the two must agree. Operand lists are read up to the first
// NO.
constexpr std::array<OpInfo, kOpCount> kOps = {{
    {"BREAK", 0, {NO}, false, kJump},
    {"RET", 0, {NO}, true, kJump},
    {"JMP", 1, {TG}, true, kJump},
    {"LDI", 2, {R2, IM}, true, kFlow},
    {"LDL", 2, {R2, OF}, true, kFlow},
    {"STL", 2, {OF, R2}, true, kFlow},
    {"STLI", 2, {OF, IM}, true, kFlow},
    {"SCAT", 3, {R2, R2, R2}, true, kFlow},
    {"CALLB", 1, {BI}, true, kFlow},
    {"CALL", 1, {TG}, true, kJump},
    {"PUSH", 1, {R2}, true, kFlow},
    {"PUSHI", 1, {IM}, true, kFlow},
    {"POP", 1, {R2}, false, kFlow},
    {"NOT", 1, {R2}, true, kFlow},
    {"IMUL", 2, {R2, R2}, true, kFlow},
    {"IDIV", 2, {R2, R2}, true, kFlow},
    {"IADD", 2, {R2, R2}, true, kFlow},
    {"ISUB", 2, {R2, R2}, true, kFlow},
    {"SEQ", 3, {R2, R2, R2}, true, kFlow},
    {"IEQ", 2, {R2, R2}, true, kFlow},
    {"JZ", 2, {R2, TG}, true, kJump},
    {"ADDI", 2, {R2, IM}, false, kFlow},
    {"MOV", 2, {R2, R2}, false, kFlow},
    {"LDIND", 2, {R2, R2}, true, kFlow},
    {"STIND", 2, {R2, R2}, true, kFlow},
    {"SFREE", 1, {R2}, true, kFlow},
    {"SFREEL", 1, {OF}, true, kFlow},
    {"LEAL", 2, {R2, OF}, true, kFlow},
    {"ALLOC", 1, {CT}, true, kFlow},
    {"LEAG", 2, {R2, OF}, true, kFlow},
    {"STG", 2, {OF, R2}, true, kFlow},
    {"SDUP", 1, {R2}, true, kFlow},
    {"SFREEG", 1, {OF}, true, kFlow},
    {"LDG", 2, {R2, OF}, true, kFlow},
    {"SAVE", 1, {R2}, true, kFlow},
    {"RESTORE", 1, {R2}, true, kFlow},
    {"SUBI", 2, {R2, IM}, true, kFlow},
    {"IGT", 2, {R2, R2}, true, kFlow},
    {"IGE", 2, {R2, R2}, true, kFlow},
    {"SGT", 3, {R2, R2, R2}, true, kFlow},
    {"SGE", 3, {R2, R2, R2}, true, kFlow},
    {"STGI", 2, {OF, IM}, true, kFlow},
    {"NEWARRAY", 2, {CT, CT}, true, kFlow},
    {"ALOAD", 3, {RN, R2, CT}, true, kFlow},
    {"ASTORE", 4, {R2, R2, RN, CT}, true, kFlow},
    {"NEWDLG", 2, {OF, DD}, true, kFlow},
    {"STD", 2, {DW, R2}, true, kFlow},
    {"LDD", 2, {R2, DW}, true, kFlow},
    {"LDBLK", 2, {R2, OF}, false, kFlow},
    {"ONERROR", 1, {ET}, true, kFlow},
    {"ENTER", 0, {NO}, true, kFlow},
    {"LEAVE", 0, {NO}, true, kFlow},
    {"RESUME", 1, {RT}, true, kJump},
    {"IXOR", 2, {R2, R2}, true, kFlow},
    {"LXOR", 2, {R4, R4}, true, kFlow},
    {"STBLK", 3, {R2, OF, R2}, true, kFlow},
    {"LDI32", 3, {R4, I32}, true, kFlow},
    {"LDL32", 2, {R4, OF}, true, kFlow},
    {"STL32", 2, {OF, R4}, true, kFlow},
    {"STLI32", 3, {OF, I32}, true, kFlow},
    {"LMUL", 2, {R4, R4}, true, kFlow},
    {"LDIV", 2, {R4, R4}, true, kFlow},
    {"LADD", 2, {R4, R4}, true, kFlow},
    {"LSUB", 2, {R4, R4}, true, kFlow},
    {"LEQ", 2, {R4, R4}, true, kFlow},
    {"LGT", 2, {R4, R4}, true, kFlow},
    {"LGE", 2, {R4, R4}, true, kFlow},
    {"LDIND32", 2, {R4, R2}, true, kFlow},
    {"STIND32", 2, {R2, R4}, true, kFlow},
    {"STG32", 2, {OF, R4}, true, kFlow},
    {"STGI32", 3, {OF, I32}, true, kFlow},
    {"LDG32", 2, {R4, OF}, true, kFlow},
    {"CVTIL", 1, {R4}, true, kFlow},
    {"CVTLI", 1, {R4}, true, kFlow},
    {"CALLDLL", 3, {CT, DS, DS}, true, kFlow},
    {"CALLDLLF", 3, {CT, DS, DS}, true, kFlow},
    {"END", 0, {NO}, true, kFlow},
    {"STOP", 0, {NO}, true, kFlow},
    {"IMOD", 2, {R2, R2}, true, kFlow},
    {"IPOW", 2, {R2, R2}, true, kFlow},
    {"LMOD", 2, {R4, R4}, true, kFlow},
    {"LPOW", 2, {R4, R4}, true, kFlow},
    {"JNZ", 2, {R2, TG}, true, kJump},
    {"GOSUB", 1, {TG}, true, kJump},
    {"RETSUB", 0, {NO}, true, kJump},
    {"IAND", 2, {R2, R2}, true, kFlow},
    {"IOR", 2, {R2, R2}, true, kFlow},
    {"LAND", 2, {R4, R4}, true, kFlow},
    {"LOR", 2, {R4, R4}, true, kFlow},
    {"LNOT", 1, {R4}, true, kFlow},
    {"HALT", 0, {NO}, false, kFlow},
    {"AINDEX", 3, {R2, R2, CT}, true, kFlow},
    {"LDI64", 5, {R8, I64}, true, kFlow},
    {"LDIND64", 3, {R8, R2, OF}, true, kFlow},
    {"STIND64", 3, {R2, OF, R8}, true, kFlow},
    {"STINDI64", 6, {R2, OF, I64}, true, kFlow},
    {"CVTIS", 1, {R4}, true, kFlow},
    {"CVTLD", 1, {R8}, true, kFlow},
    {"CVTLS", 1, {R4}, true, kFlow},
    {"CVTSL", 1, {R4}, true, kFlow},
    {"CVTSD", 1, {R8}, true, kFlow},
    {"CVTDL", 1, {R8}, true, kFlow},
    {"CVTDS", 1, {R8}, true, kFlow},
    {"FADD", 2, {R4, R4}, true, kFlow},
    {"FSUB", 2, {R4, R4}, true, kFlow},
    {"FMUL", 2, {R4, R4}, true, kFlow},
    {"FDIV", 2, {R4, R4}, true, kFlow},
    {"FPOW", 2, {R4, R4}, true, kFlow},
    {"FEQ", 2, {R4, R4}, true, kFlow},
    {"FGT", 2, {R4, R4}, true, kFlow},
    {"FGE", 2, {R4, R4}, true, kFlow},
    {"DADD", 2, {R8, R8}, true, kFlow},
    {"DSUB", 2, {R8, R8}, true, kFlow},
    {"DMUL", 2, {R8, R8}, true, kFlow},
    {"DDIV", 2, {R8, R8}, true, kFlow},
    {"DPOW", 2, {R8, R8}, true, kFlow},
    {"DEQ", 2, {R8, R8}, true, kFlow},
    {"DGT", 2, {R8, R8}, true, kFlow},
    {"DGE", 2, {R8, R8}, true, kFlow},
    {"FIDIV", 2, {R4, R4}, true, kFlow},
    {"DIDIV", 2, {R8, R8}, true, kFlow},
}};

}  // namespace

// Returns a reference into the constant table, which stays valid while the program runs.
const OpInfo& op_info(int op) {
    // at throws std::out_of_range for a bad number; a negative one turns into a huge index and
    // throws too. decode and check_module compare with kOpCount beforehand, so unknown operations
    // in a module do not end in an exception.
    return kOps.at(static_cast<std::size_t>(op));
}

// Ignores case and accepts the name with or without its prefix, so JMP, jmp and op_jmp find the
// same operation. An unknown name gives nullopt.
std::optional<Op> find_op(std::string_view mnemonic) {
    // More than three characters are required, so a bare OP_ is not cut down to an empty name. The
    // test also makes the three index reads valid.
    if (mnemonic.size() > 3 && (mnemonic[0] == 'O' || mnemonic[0] == 'o') &&
        (mnemonic[1] == 'P' || mnemonic[1] == 'p') && mnemonic[2] == '_') {
        mnemonic.remove_prefix(3);
    }
    // Searches the rows in order, so the first match would win if two rows had the same mnemonic.
    for (int i = 0; i < kOpCount; ++i) {
        if (win::text::equal_nocase(mnemonic, kOps[static_cast<std::size_t>(i)].mnemonic)) {
            return static_cast<Op>(i);
        }
    }
    return std::nullopt;
}

}  // namespace basic
