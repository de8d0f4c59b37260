/*
 * Pins the binary layout that BuiltinsTableWriter produces. The tests declare procedures and
 * constants, call finish and compare the bytes. A table is a run of sections, each opened by a
 * kind word (1 procedures, 2 constants) and closed by 0xFFFF, with one more 0xFFFF after the last;
 * words are stored low byte first.
 */
#include "basic/builtins_table.h"

#include <gtest/gtest.h>

namespace basic {
namespace {

using Bytes = std::vector<BYTE>;

TEST(BuiltinsTableWriter, AnEmptyTableIsItsEndWord) {
    BuiltinsTableWriter w;
    // With nothing declared no section is opened, so the closing word of a section is absent and
    // just the table's end word remains.
    EXPECT_EQ(w.finish(), (Bytes{0xFF, 0xFF}));
}

TEST(BuiltinsTableWriter, ProceduresEntriesAndTokenNames) {
    BuiltinsTableWriter w;
    // Members not named in the braces keep their defaults, which is why the entry's routine number
    // and counts come out as zero words.
    w.procedure({.kind = BPROC_ENTRY, .name = "go"});
    w.procedure({.kind = BPROC_COMMAND,
                 .name = "Beep",
                 .routine = 300,
                 .args = {BT_STRING | BT_BYREF, BT_INTEGER | BT_ARRAY},
                 .minimum = 1});
    w.procedure({.kind = BPROC_FUNCTION, .name = "x#", .routine = 301, .result = BT_DOUBLE});
    w.procedure({.kind = BPROC_COMMAND, .token = 303});
    // After the flags word and name come the routine, for a function its result type, then the
    // minimum, the argument count and the argument words. Routine 300 is 0x012C, stored 0x2C, 1. A
    // token name sets 0x8000 in the flags and puts the token, 303 = 0x012F, where the text would
    // be.
    EXPECT_EQ(w.finish(),
              (Bytes{1,    0,    2,    0,   'g', 'o',  0, 0,    0, 0, 0, 0, 0,  // entry go
                     1,    0,    'B',  'e', 'e', 'p',  0, 0x2C, 1,              // command 300
                     1,    0,    2,    0,   3,   4,    1, 0x80,                 // 1 of 2: @s, i*
                     0,    0,    'x',  '#', 0,   0x2D, 1, 5,    0, 0, 0, 0, 0,  // x# 301 double
                     1,    0x80, 47,   1,   0,   0,    0, 0,    0, 0,  // command by token 303
                     0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(BuiltinsTableWriter, ASecondDeclarationOfANameIsAnOverload) {
    BuiltinsTableWriter w;
    w.procedure({.kind = BPROC_COMMAND, .name = "Sel", .routine = 1, .args = {BT_STRING}});
    w.procedure({.kind = BPROC_COMMAND, .name = "SEL", .routine = 2, .args = {BT_INTEGER}});
    // The same name in another class is not an overload: names are matched without regard to case,
    // but commands and functions apart.
    w.procedure({.kind = BPROC_FUNCTION, .name = "sel", .routine = 3, .result = BT_INTEGER});
    w.procedure({.kind = BPROC_FUNCTION, .token = 303, .routine = 4, .result = BT_INTEGER});
    w.procedure({.kind = BPROC_FUNCTION, .token = 303, .routine = 5, .result = BT_INTEGER});
    const Bytes t = w.finish();
    // Where the flags word of each entry is: names of 14 bytes, tokens of 12.
    const std::size_t flags[] = {2, 16, 30, 44, 56};
    // A command "Sel" with one argument takes 2 flags + 4 name + 2 routine + 2 minimum + 2 count +
    // 2 argument = 14 bytes; a function has a result word in place of the argument. A token needs
    // 2 bytes where "Sel" needs 4, hence 12.
    const WORD expected[] = {BPROC_COMMAND, BPROC_COMMAND | BPROC_OVERLOAD, BPROC_FUNCTION,
                             BPROC_FUNCTION | BPROC_TOKEN,
                             BPROC_FUNCTION | BPROC_TOKEN | BPROC_OVERLOAD};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t[flags[i]] | t[flags[i] + 1] << 8, expected[i]) << i;

    // A table written after finish starts with no names declared.
    w.procedure({.kind = BPROC_COMMAND, .name = "Sel"});
    // Byte 2 is the low half of the first flags word, right after the section word.
    EXPECT_EQ(w.finish()[2], BPROC_COMMAND);
}

TEST(BuiltinsTableWriter, ConstantsAndSectionChanges) {
    BuiltinsTableWriter w;
    w.integer_constant("T", -1);
    w.long_constant("L", 65536);
    w.string_constant("S", "ab");
    w.single_constant("F", 1.5f);
    w.double_constant("D", -2.0);
    // Changing from constants to a procedure closes the open section and starts another;
    // declarations are kept in call order, not gathered by kind.
    w.procedure({.kind = BPROC_COMMAND, .name = "c", .routine = 290});
    w.integer_constant("Z", 0);
    // Each constant is a type word, the name with its zero, then the value in that type's own
    // width, so a reader needs the type to find the next entry.
    EXPECT_EQ(w.finish(),
              (Bytes{2,    0,                                                       // constants
                     1,    0,    'T',  0,   0xFF, 0xFF,                             // integer -1
                     2,    0,    'L',  0,   0,    0,    1,    0,                    // long 65536
                     3,    0,    'S',  0,   'a',  'b',  0,                          // string "ab"
                     4,    0,    'F',  0,   0,    0,    0xC0, 0x3F,                 // single 1.5
                     5,    0,    'D',  0,   0,    0,    0,    0,    0, 0, 0, 0xC0,  // -2.0
                     0xFF, 0xFF, 1,    0,                                           // procedures
                     1,    0,    'c',  0,   0x22, 1,    0,    0,    0, 0,           // c 290
                     0xFF, 0xFF, 2,    0,                                           // constants
                     1,    0,    'Z',  0,   0,    0,                                // integer 0
                     0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace basic
