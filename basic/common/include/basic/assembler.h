// A small assembler and disassembler for compiled modules, for tests and for
// looking at modules ("nbx dis FILE").
//
// Text syntax. Statements end at a line end or at ';'. "//" starts a comment
// that runs to the line end. Mnemonics and register names ignore case.
//
//   name:                  a code label: the offset of the next instruction;
//                          may stand before an instruction on the same line
//   MNEMONIC op, op, ...   one instruction (mnemonics as in the operation
//                          table, with or without "OP_"); commas are optional
//   .string name "text"    a string constant in the data block; its name can
//                          stand wherever a data offset or a 16-bit immediate
//                          goes (its offset is its string handle)
//   .dialog name w ...     a dialog template with the field words w
//   .words name w ...      a raw data record of words
//   .entry i label         entry i of the entry table (default: entry 0 is
//                          the label "main" when there is one)
//   .line n                the next instruction begins source line n
//   .word w ...            raw words in the code (for damaged modules)
//   .nodebug               write no debug block
//
// Operands:
//   registers   R0 R1 R2 R3 R4 (temporaries 0, 8, 16, 24, 32), SP, FP, GP, or a
//               number
//   numbers     decimal or 0x hexadecimal, with an optional '-'; for a 32-bit
//               immediate a real with the suffix 'f' gives the bits of a single;
//               for a 64-bit immediate any number gives a double ("2.5", "3")
//   strings     "text" where a string constant goes makes an unnamed constant;
//               \" \\ \n \r \t and \xHH escape inside quotes
//   targets     a label or a code offset
//
// Example:
//   main: SAVE FP; ALLOC 2; ENTER
//         LDI R0, 5; STL -2, R0
//         LEAVE; RESTORE FP; RET
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "basic/module.h"

namespace basic {

struct AsmResult {
    bool ok = false;
    int error_line = 0;  // text line of the error, from 1
    std::string error;
    ModuleImage image;
    std::map<std::string, WORD> labels;  // code labels by name
    std::map<std::string, WORD> data;    // named data records by name
};

AsmResult assemble(std::string_view text);

// The instructions of a code block as assembler text, one per line, with
// labels at every target and entry and ".line" marks from the debug block.
// Words that are no valid instruction come out as ".word".
std::string disassemble(std::span<const BYTE> code, std::span<const BYTE> data = {},
                        std::span<const BYTE> debug = {});

}  // namespace basic
