// The string built-ins and number text, run from compiled scripts.
#include "script_fixture.h"

namespace vekrun::testing {
namespace {

// A number that is not negative gets a blank where the minus sign would stand, and the zero before
// the decimal point is dropped: -0.001 gives "-.001". A SINGLE is rounded to seven digits, so
// 12345678 becomes 1.234568E+7. hex$ and oct$ show a negative number in the width of its type: -1
// is FFFF or 177777 as a 16-bit INTEGER, and FFFFFFFF or 37777777777 as a LONG.
TEST(StringBuiltins, NumbersAsText) {
    check_cases({
        {"probes str$(5)", {" 5"}},
        {"probes str$(-5)", {"-5"}},
        {"DIM d AS DOUBLE\nd = 0.5\nprobes str$(d)", {" .5"}},
        {"DIM d AS DOUBLE\nd = 1E+20\nprobes str$(d)", {" 1E+20"}},
        {"DIM d AS DOUBLE\nd = 1E+15\nprobes str$(d)", {" 1E+15"}},
        {"DIM d AS DOUBLE\nd = 1.5E-20\nprobes str$(d)", {" 1.5E-20"}},
        {"DIM d AS DOUBLE\nd = -0.001\nprobes str$(d)", {"-.001"}},
        {"DIM d AS DOUBLE\nd = 123.25\nprobes CStr(d)", {" 123.25"}},
        {"DIM s AS SINGLE\ns = 12345678\nprobes str$(s)", {" 1.234568E+7"}},
        {"DIM s AS SINGLE\ns = 0.1\nprobes str$(s)", {" .1"}},
        {"DIM d AS DOUBLE\nd = 0\nprobes str$(d)", {" 0"}},
        {"DIM l AS LONG\nl = -70000\nprobes str$(l)", {"-70000"}},
        {"probes hex$(-1)", {"FFFF"}},
        {"DIM l AS LONG\nl = -1\nprobes hex$(l)", {"FFFFFFFF"}},
        {"probes hex$(255)", {"FF"}},
        {"probes oct$(8)", {"10"}},
        {"probes oct$(0)", {"0"}},
        {"probes oct$(-1)", {"177777"}},
        {"DIM l AS LONG\nl = -1\nprobes oct$(l)", {"37777777777"}},
    });
}

TEST(StringBuiltins, Substrings) {
    check_cases({
        {"probes mid$(\"abcdef\", 3, 2)", {"cd"}},
        {"probes mid$(\"abcdef\", 7)", {""}},
        {"probes mid$(\"abcdef\", 3, -1)", {"cdef"}},
        {"probes mid$(\"abcdef\", 3)", {"cdef"}},
        {"probes mid$(\"abc\", 0)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probes left$(\"abc\", 2)\nprobes left$(\"abc\", 9)\nprobes right$(\"abc\", 2)\nprobes "
         "right$(\"abc\", 9)",
         {"ab", "abc", "bc", "abc"}},
        {"probes left$(\"abc\", -1)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probes right$(\"abc\", -1)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probe len(\"abc\")\nprobe len(\"\")", {"3", "0"}},
    });
}

// The statement overwrites characters and never changes the length: "XYZW" put at position 2 of
// "abc" has room for two, which gives "aXY". A length of 2 takes just "XY" of "XYZ". Unlike the
// function, it copies nothing for a length of -1, and a start just behind the text (4 in "abc") is
// error 310. The variable b and the literal "abcdef" must keep their text although a was assigned
// from the same characters.
TEST(StringBuiltins, MidStatementWorksInPlaceAndLeavesConstantsAlone) {
    check_cases({
        {"DIM a AS STRING, b AS STRING\na = \"abcdef\"\nb = a\nMID$(a, 2) = \"XY\"\nprobes "
         "a\nprobes b\n"
         "probes \"abcdef\"",
         {"aXYdef", "abcdef", "abcdef"}},
        {"DIM a AS STRING\na = \"abc\"\nMID$(a, 2) = \"XYZW\"\nprobes a", {"aXY"}},
        {"DIM a AS STRING\na = \"abcdef\"\nMID$(a, 1, 2) = \"XYZ\"\nprobes a", {"XYcdef"}},
        {"DIM a AS STRING\na = \"abc\"\nMID$(a, 2) = \"\"\nprobes a", {"abc"}},
        {"DIM a AS STRING\na = \"abc\"\nMID$(a, 4) = \"X\"",
         {},
         "Error 310 in line 4: Invalid parameter"},
        {"DIM a AS STRING\na = \"abc\"\nMID$(a, 0) = \"X\"",
         {},
         "Error 310 in line 4: Invalid parameter"},
        {"DIM a AS STRING\na = \"abc\"\nMID$(a, 1, -1) = \"X\"\nprobes a", {"abc"}},
    });
}

// The trims take blanks only, so a leading tab stays. Case changes reach beyond ASCII: code 233
// (E9) becomes C9 and back. string$ uses the low byte of a code, so 321 - 256 = 65 gives "A", and
// of a text it repeats the first character. An empty text has no such character and is error 307,
// whereas a negative count is error 310.
TEST(StringBuiltins, TrimsCaseAndFills) {
    check_cases({
        {"probes \"[\" + ltrim$(\"  a b \") + \"]\"", {"[a b ]"}},
        {"probes \"[\" + rtrim$(\"  a b \") + \"]\"", {"[  a b]"}},
        {"probes \"[\" + trim$(\"  a b \") + \"]\"", {"[a b]"}},
        {"probes \"[\" + trim$(\"   \") + \"]\"", {"[]"}},
        {"probes \"[\" + trim$(chr$(9) + \"a \") + \"]\"", {"[\ta]"}},
        {"probes ucase$(\"abc\" + chr$(233))\nprobes lcase$(\"ABC\" + chr$(201))",
         {"ABC\xC9", "abc\xE9"}},
        {"probes space$(3) + \"|\"", {"   |"}},
        {"probes string$(3, 65)\nprobes string$(2, 321)\nprobes string$(2, \"xyz\")",
         {"AAA", "AA", "xx"}},
        {"probes space$(-1)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probes string$(-1, 65)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probes string$(2, \"\")", {}, "Error 307 in line 2: Illegal function call"},
    });
}

// chr$ takes 0 to 255 and answers both neighbours, -1 and 256, with error 307. instr finds an
// empty text at its start position, 3 in "abc", but gives 0 when the start 5 lies behind the text.
// Its search heeds case. strcomp without a mode puts "a" before "B" although the codes are 97 and
// 66, so its order is not that of the codes; mode 1 treats "abc" and "ABC" as equal.
TEST(StringBuiltins, CodesSearchAndComparison) {
    check_cases({
        {"probe asc(\"A\")\nprobe asc(chr$(255))\nprobes chr$(66)", {"65", "255", "B"}},
        {"probe asc(\"\")", {}, "Error 310 in line 2: Invalid parameter"},
        {"DIM n AS INTEGER\nn = 256\nprobes chr$(n)",
         {},
         "Error 307 in line 4: Illegal function call"},
        {"DIM n AS INTEGER\nn = -1\nprobes chr$(n)",
         {},
         "Error 307 in line 4: Illegal function call"},
        {"probe instr(\"a\", \"abc\")\nprobe instr(3, \"abc\", \"\")\nprobe instr(\"abcabc\", "
         "\"ca\")\n"
         "probe instr(3, \"abcabc\", \"b\")\nprobe instr(\"abc\", \"B\")\nprobe instr(5, \"abc\", "
         "\"\")",
         {"0", "3", "3", "5", "0", "0"}},
        {"probe instr(0, \"abc\", \"a\")", {}, "Error 310 in line 2: Invalid parameter"},
        {"probe strcomp(\"a\", \"b\")\nprobe strcomp(\"b\", \"a\")\nprobe strcomp(\"abc\", "
         "\"ABC\", 1)\n"
         "probe strcomp(\"a\", \"B\")",
         {"-1", "1", "0", "-1"}},
        {"probe strcomp(\"a\", \"b\", 2)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probes \"[\" + null + \"]\"", {"[]"}},
    });
}

// A run of blanks, commas and semicolons separates words once, but each delimiter ends an item:
// "a," has two items, the second empty. A range keeps the separators inside it, and one that asks
// for more words than there are keeps the trailing ones too: "a, b;;". CR LF counts as one break,
// and a lone CR also ends a line; a break at the end adds an empty line, so the count goes from 2
// to 3. Number 0 is an error for word$ and gives "" for item$ and line$.
TEST(StringBuiltins, WordsItemsAndLines) {
    check_cases({
        {"probe WordCount(\"a, b  c\")\nprobe WordCount(\"\")\nprobe WordCount(\" ,; \")",
         {"3", "0", "0"}},
        {"probes word$(\"a, b\", 2)", {"b"}},
        {"probes word$(\"a, b\", 1, 2)", {"a, b"}},
        {"probes word$(\"a \", 2)", {""}},
        {"probes word$(\"a, b;;\", 1, 5)", {"a, b;;"}},
        {"probes word$(\"a b c\", 3, 2)", {""}},
        {"probes word$(\"a\", 0)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probes item$(\"a,b,c\", 2, 3)", {"b,c"}},
        {"probe ItemCount(\"a\" + chr$(13) + chr$(10) + \"b\")\nprobes item$(\"a\" + chr$(13) + "
         "chr$(10) + \"b\", 2)",
         {"2", "b"}},
        {"probe ItemCount(\"\")\nprobe ItemCount(\"a,\")\nprobe ItemCount(\"a;b c\", \"; \")",
         {"0", "2", "3"}},
        {"probes item$(\"a;b c\", 3, 3, \"; \")\nprobes item$(\"a,b\", 0)\nprobes item$(\"a,b\", "
         "3)",
         {"c", "", ""}},
        {"DIM t AS STRING\nt = \"one\" + chr$(13) + chr$(10) + \"two\"\nprobes line$(t, 2)\nprobes "
         "line$(t, 3)\n"
         "probe LineCount(t)\nprobe LineCount(t + chr$(13) + chr$(10))\nprobe LineCount(\"\")",
         {"two", "", "2", "3", "0"}},
        {"DIM t AS STRING\nt = \"a\" + chr$(13) + \"b\" + chr$(13) + \"c\"\nprobes line$(t, 2, "
         "3)\nprobes line$(t, 0)",
         {"b\rc", ""}},
    });
}

}  // namespace
}  // namespace vekrun::testing
