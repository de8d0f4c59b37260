// The BUILTINS table format, in which the compiler's own built-ins and every
// host's extensions are declared, and the one writer of such tables.
//
// A table is a sequence of sections, each a word (the section kind) followed
// by its entries and closed by BSECT_END; one more BSECT_END ends the table.
// A procedure entry is: word flags (kind, BPROC_OVERLOAD, BPROC_TOKEN), the
// name (zero-terminated text, or one keyword-token word with BPROC_TOKEN),
// word routine, word result type (functions only), word minimum, word count
// and the count argument type words. A constant entry is: word type (1 to 5),
// zero-terminated name, then the value (2, 4 or 8 bytes, or a zero-terminated
// text for strings). All words are little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basic/value_types.h"
#include "win/types.h"

namespace basic {

using win::BYTE;

constexpr WORD BSECT_PROCS = 1;
constexpr WORD BSECT_CONSTS = 2;
constexpr WORD BSECT_END = 0xFFFF;

constexpr WORD BPROC_FUNCTION = 0;
constexpr WORD BPROC_COMMAND = 1;
constexpr WORD BPROC_ENTRY = 2;
constexpr WORD BPROC_OVERLOAD = 0x4000;
constexpr WORD BPROC_TOKEN = 0x8000;

constexpr std::size_t kMaxBuiltinNameLength = 79;

// One declaration of a built-in command, function or entry point.
struct BuiltinProc {
    WORD kind = BPROC_COMMAND;  // BPROC_FUNCTION, BPROC_COMMAND or BPROC_ENTRY
    std::string name;           // empty when a keyword token names it
    WORD token = 0;             // the keyword token naming it, when name is empty
    WORD routine = 0;           // not used by entry points
    WORD result = BT_ANY;       // functions only
    std::vector<WORD> args;     // argument type words, BT_ARRAY and BT_BYREF included
    int minimum = -1;           // arguments that may not be left out; -1 for all
};

// Builds a table entry by entry. Procedures and constants may come in any
// order; a change from one to the other starts a new section. A declaration
// whose kind and name (compared without regard to case) or token an earlier
// one of the table has is written as an overload. The writer writes what it is
// given: limits (name length, argument count) are the reader's to check.
class BuiltinsTableWriter {
  public:
    void procedure(const BuiltinProc& proc);
    void integer_constant(std::string_view name, std::int16_t value);
    void long_constant(std::string_view name, std::int32_t value);
    void single_constant(std::string_view name, float value);
    void double_constant(std::string_view name, double value);
    void string_constant(std::string_view name, std::string_view text);

    // The table, closed; the writer starts again empty.
    std::vector<BYTE> finish();

  private:
    struct Declared {
        WORD kind;
        WORD token;
        std::string name;  // upper case
    };
    void open(WORD section);
    void word(WORD w);
    void text(std::string_view s);
    void constant_head(WORD type, std::string_view name);
    void value_bytes(const void* value, std::size_t size);

    std::vector<BYTE> bytes_;
    WORD section_ = BSECT_END;  // the open section; BSECT_END when none is
    std::vector<Declared> declared_;
};

}  // namespace basic
