// A compiled procedure: its object code with one line instruction at the start
// of each source line, and beside it the source, the line map and the symbol
// table the debugger reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opcodes of the object code. Operands follow the opcode byte, little-endian.
enum Op : std::uint8_t {
    OP_LINE = 1,     // u16 line (from 1)
    OP_NUM = 2,      // f64
    OP_STR = 3,      // u16 length, bytes
    OP_LOADL = 4,    // u16 slot
    OP_STOREL = 5,   // u16 slot
    OP_LOADC = 6,    // u16 block (0 = blank common), u16 index (from 1)
    OP_STOREC = 7,   // u16 block, u16 index
    OP_EXTRACT = 8,  // u8 depth: array, positions -> value
    OP_REPLACE = 9,  // u8 depth: array, positions, value -> array
    OP_ADD = 10,
    OP_SUB = 11,
    OP_MUL = 12,
    OP_DIV = 13,
    OP_CAT = 14,
    OP_NEG = 15,
    OP_EQ = 16,
    OP_NE = 17,
    OP_LT = 18,
    OP_GT = 19,
    OP_LE = 20,
    OP_GE = 21,
    OP_AND = 22,
    OP_OR = 23,
    OP_NOT = 24,
    OP_JMP = 30,       // u16 target offset
    OP_JF = 31,        // u16 target offset; pops the condition
    OP_CALL = 40,      // u8 argument count, u8 name length, name -> first result
    OP_CALLBACK = 41,  // u8 letter (G S M U B E), u8 argument count -> reply
    OP_BUILTIN = 42,   // u8 function, u8 argument count -> value
    OP_PRINT = 43,
    OP_FAIL = 44,
    OP_RET = 45,  // u8 value count
    OP_POP = 46,
    OP_CALLI = 47,   // u8 argument count: name, arguments -> first result
    OP_BREAK = 231,  // a line instruction with a breakpoint set by the debugger
};

enum Builtin : std::uint8_t { BI_LEN = 1, BI_DCOUNT, BI_UPCASE, BI_FIELD, BI_NUM, BI_TRIM };

// The object code header: byte 0 flags (bit 7 belongs to the debugger),
// bytes 1-2 the number of local variables, bytes 3-4 the number of parameters.
constexpr std::size_t kCodeHeader = 5;
constexpr std::uint16_t kNoCode = 0xFFFF;
// Locals of one procedure: its frame block (32 bytes and 16 per local) stays
// below 64 KB in engine memory.
constexpr std::size_t kMaxLocals = 4000;

struct Program {
    std::string name;    // upper case
    std::string source;  // lines separated by FIELD_MARK
    std::vector<std::uint8_t> code;
    std::vector<std::uint16_t> line_map;  // per line from 0: offset of its line instruction
    std::vector<std::string> locals;      // slot names; parameters first
    std::uint16_t params = 0;
    std::vector<std::string> commons;         // labeled common block names, block n at n - 1
    std::vector<std::uint16_t> common_sizes;  // members of each labeled common block
    std::uint16_t blank_size = 0;             // variables of blank common
    std::string symbols;                      // symbol table text

    // The object record: u16 offsets of sections 2, 3 and 4, then the symbol
    // table text, the line map, the labeled common names (FIELD_MARK list) and
    // the (empty) label table.
    std::string object_record() const;
};

struct CompileError {
    int line;  // from 1
    std::string text;
};

// Source lines may be separated by FIELD_MARK, CR LF or LF.
Program compile(std::string_view name, std::string_view source);

}  // namespace engine
