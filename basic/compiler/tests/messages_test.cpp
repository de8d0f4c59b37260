// Compile messages: their exact texts, their lines and how they are
// delivered.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "compiler.h"

namespace vekcom::testing {
namespace {

// One script with the single message it must produce. `line` serves twice: it is the value the
// compile returns and the number that the message names. In the syntax error table `text` may be
// null, which leaves the wording after the first line of the message unchecked.
struct MessageCase {
    const char* source;
    int line;
    const char* text;
};

// One case per message, each with the line it must name.
TEST(VekcomMessages, TextsAndLines) {
    const MessageCase cases[] = {
        {"SUB main\n x% = 1\n x$ = \"a\"\nEND SUB\n", 3,
         "Identifier already defined as a different type"},
        {"DEFINT c-a\n", 1, "letter range must be in ascending order"},
        {"DEFINT a-c\nDEFLNG c\n", 2, "Redefinition of default type"},
        {"DEFINT ab\n", 1, "single character expected"},
        {"SUB main\n DIM x AS STRING\n x = 1\nEND SUB\n", 3,
         "Assignment variable and expression are different types"},
        {"SUB main\n x = 1 + \"a\"\nEND SUB\n", 2, "Operator type mismatch"},
        {"SUB main\n a$ = \"a\" - \"b\"\nEND SUB\n", 2, "Invalid string operator"},
        {"SUB main\n y = z\nEND SUB\n", 2, "'z' is not a variable"},
        {"SUB main\n y = z(1)\nEND SUB\n", 2, "'z' is not a array variable or a function"},
        {"SUB main\n x = 1\n x(1) = 2\nEND SUB\n", 3, "Identifier is not a array variable"},
        {"SUB main\n DIM a(2)\n DIM b(2)\n a = b\nEND SUB\n", 4, "Cannot assign whole array"},
        {"SUB main\n DIM a(2)\n x = a(\"s\")\nEND SUB\n", 3,
         "Integer expression expected for an array index"},
        {"SUB main\n x = 1 / 0\nEND SUB\n", 2, "Division by zero"},
        {"SUB main\n x& = 2147483647 + 1\nEND SUB\n", 2, "Overflow in expression"},
        {"SUB main\n x$ = CHR$(256)\nEND SUB\n", 2, "Overflow in expression"},
        {"SUB main\n x$ = \"ab\n\"\nEND SUB\n", 2, "Encountered newline in string"},
        {"SUB main\n x# = 1E999\nEND SUB\n", 2, "Overflow in decimal value"},
        {"SUB main\n x = &H1G\nEND SUB\n", 2, "Overflow in hex value"},
        {"SUB main\n x = &H123456789\nEND SUB\n", 2, "Overflow in hex value"},
        {"SUB main\n x& = &O12345670123\nEND SUB\n", 2, "Overflow in octal value"},
        {"SUB main\n x$ = "
         "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"\nEND SUB\n",
         2, "Maximum line length exceeded"},
        {"SUB main\n aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa = 1\nEND SUB\n", 2,
         "Identifier too long"},
        {"CONST a = b\n", 1, "'b' is not a variable"},
        {"SUB main\n GOTO nowhere\nEND SUB\n", 3, "Missing label 'nowhere'"},
        {"SUB main\nhere:\nhere:\nEND SUB\n", 3, "Duplicate label"},
        {"SUB main\n x = 1\n GOTO x\nEND SUB\n", 3, "Variable name used as label name"},
        {"SUB main\n EXIT FUNCTION\nEND SUB\n", 2, "Not inside a function"},
        {"FUNCTION f\n EXIT SUB\nEND FUNCTION\n", 2, "Not inside a sub"},
        {"SUB main\n DIM x\n DIM x\nEND SUB\n", 3, "Identifier is already a variable"},
        {"SUB main\n DIM x AS thing\nEND SUB\n", 2, "Unknown type"},
        {"SUB main\n x = 1\n REDIM x(3)\nEND SUB\n", 3, "Variable is not an array type"},
        {"SUB main\n DIM a(3) AS INTEGER\n REDIM a(4) AS STRING\nEND SUB\n", 3,
         "Can't redimension an array to a different type"},
        {"SUB main\n ON ERROR GOTO 1\nEND SUB\n", 2, "0 expected"},
        {"OPTION BASE 2\n", 1, "Expecting 0 or 1"},
        {"SUB main\n x! = 1\n IF x! THEN x = 1\nEND SUB\n", 3, "Boolean expression expected."},
        {"SUB main\n FOR i = \"a\" TO 3\n NEXT\nEND SUB\n", 2, "Numeric expression expected"},
        {"SUB main\n s$ = \"\"\n FOR s$ = 1 TO 3\n NEXT\nEND SUB\n", 3,
         "Numeric type FOR variable expected"},
        {"SUB main\n FOR i = 1 TO 3\n NEXT j\nEND SUB\n", 3, "for...next variable mismatch"},
        {"SUB main\n a = 1\n f = 2\nEND SUB\nFUNCTION f\nEND FUNCTION\nSUB other\n f = 1\nEND "
         "SUB\n",
         8, "Can't assign to function"},
        {"SUB s(x, x)\nEND SUB\n", 1, "'x' is already declared as a parameter"},
        {"SUB s(x% AS INTEGER)\nEND SUB\n", 1,
         "No type characters allowed on parameters with explicit type"},
        {"SUB s(BYVAL a())\nEND SUB\n", 1, "Can't pass an array by value"},
        {"SUB s%\nEND SUB\n", 1, "Subroutine identifier can't have a type declaration character"},
        {"SUB s(a, b)\nEND SUB\nSUB main\n s 1\nEND SUB\n", 4, "s: Missing parameter(s)"},
        {"SUB s(a)\nEND SUB\nSUB main\n s 1, 2\nEND SUB\n", 4,
         "s: Too many parameters encountered"},
        {"SUB s(a$)\nEND SUB\nSUB main\n s 5\nEND SUB\n", 4, "s: Type mismatch in parameter 1"},
        {"SUB main(x)\nEND SUB\n", 1, "main: Too many parameters encountered"},
        {"DECLARE FUNCTION f (x AS INTEGER) AS INTEGER\nFUNCTION f (x AS LONG) AS INTEGER\nEND "
         "FUNCTION\n",
         2, "f: Type mismatch in parameter 1"},
        {"SUB s(a())\nEND SUB\nSUB main\n s 1\nEND SUB\n", 4, "Array type expected for parameter"},
        {"SUB s(a)\nEND SUB\nSUB main\n DIM b(2)\n s b\nEND SUB\n", 5,
         "Array type unexpected for parameter"},
        {"SUB s(a%())\nEND SUB\nSUB main\n DIM b$(2)\n s b$\nEND SUB\n", 5,
         "Array type mismatch in parameter"},
        {"SUB main\n x = len(1)\nEND SUB\n", 2, "len: Type mismatch in parameter 1"},
        {"SUB main\n x = a.b\nEND SUB\n", 2, "'a' is not a variable"},
    };
    for (const MessageCase& m : cases) {
        Compiled c = compile_text(m.source);
        std::string want = "line " + std::to_string(m.line) + " : " + m.text + "\r\n";
        // A failed compile returns the line of its error, so 0 is left to mean success.
        EXPECT_EQ(c.result, m.line) << m.source;
        // This has to be an ASSERT: the checks after it index the first message and would read
        // past the end of an empty vector. It also catches a compile that goes on to report
        // follow-up errors.
        ASSERT_EQ(c.messages.size(), 1u) << m.source;
        EXPECT_EQ(c.messages[0], want) << m.source;
        // The line also reaches the callback as a number of its own, apart from the text, and both
        // must agree.
        EXPECT_EQ(c.lines[0], m.line) << m.source;
    }
}

TEST(VekcomMessages, SyntaxErrorsNameTheTokenAndTheExpectedOnes) {
    const MessageCase cases[] = {
        {"SUB main\n x = 1\n\n FOR\nEND SUB\n", 4,
         "Syntax error\r\nencountered: end of line\n  expecting: <identifier>"},
        {"SUB main\n a = 1 +\nEND SUB\n", 2,
         "Syntax error\r\nencountered: end of line\n  expecting: <expression>, <single>, <double>, "
         "seek"},
        {"SUB main\n x = 1 2\nEND SUB\n", 2,
         "Syntax error\r\nencountered: <integer>\n  expecting: <operator>, ':', end of line, else, "
         "elseif"},
        {"x = 1\n", 1,
         "Syntax error\r\nencountered: <identifier>\n  expecting: [end of file], end of line, "
         "static, sub, const, "
         "function, declare, rem, option, defint, deflng, defsng, defdbl, defstr, begin"},
        {"SUB main\nstart: x = 1\nEND SUB\n", 2,
         "Syntax error\r\nencountered: <identifier>\n  expecting: ':', end of line"},
        {"SUB main\n x = 1 : NEXT\nEND SUB\n", 2, nullptr},
        {"SUB main\n s\nEND SUB\nSUB s\nEND SUB\n", 2, nullptr},
        {"SUB main\n x = curdir\nEND SUB\n", 2,
         "Syntax error\r\nencountered: reserved name\n  expecting: <expression>, <single>, "
         "<double>, seek"},
    };
    for (const MessageCase& m : cases) {
        Compiled c = compile_text(m.source);
        EXPECT_EQ(c.result, m.line) << m.source;
        ASSERT_EQ(c.messages.size(), 1u) << m.source;
        // The part that every syntax error shares. It is compared as a prefix, so it also checks
        // the cases without a full text.
        std::string head = "line " + std::to_string(m.line) + " : Syntax error\r\n";
        EXPECT_EQ(c.messages[0].substr(0, head.size()), head) << m.source;
        if (m.text) {
            // No CR LF is appended here, unlike in the table of plain messages: a syntax error
            // ends directly after its last expected token.
            EXPECT_EQ(c.messages[0], "line " + std::to_string(m.line) + " : " + m.text) << m.source;
        }
    }
}

TEST(VekcomMessages, TooManyNestedStatements) {
    // The test brackets the limit without fixing it: 190 open parentheses must be refused and 60
    // must compile. A change of the parse stack's size that stays between these two does not break
    // it.
    std::string deep =
        "SUB main\n x = " + std::string(190, '(') + "1" + std::string(190, ')') + "\nEND SUB\n";
    Compiled c = compile_text(deep);
    EXPECT_EQ(c.message(), "line 2 : Too many nested statements\r\n");
    std::string ok =
        "SUB main\n x = " + std::string(60, '(') + "1" + std::string(60, ')') + "\nEND SUB\n";
    EXPECT_EQ(compile_text(ok).result, 0);
}

// Nesting far beyond the parse stack, or any other limit, ends the compile
// with one message, never with the program's own stack.
TEST(VekcomMessages, DeepNestingOfEveryKindIsReported) {
    // Far above the depth of any accepted script, so that a recursive step without a limit of its
    // own would crash the test program instead of passing by luck.
    constexpr int kDepth = 10000;
    auto repeat = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    const std::string nested = "Too many nested statements\r\n";
    std::string thirty = "SUB p(a0";
    for (int i = 1; i < 30; ++i) thirty += ", a" + std::to_string(i);
    thirty += ")\nEND SUB\n";
    // The body goes between SUB main and END SUB. Only the end of the message is given, since the
    // line at which a limit is hit depends on the statement and is not part of what is tested.
    struct Case {
        const char* name;
        std::string body;
        std::string message;  // the end of the one message
    };
    // Block statements are closed as often as they are opened, so the depth is the only thing
    // wrong with these scripts. The ELSEIF chain has a single END IF, yet it counts as nesting
    // too: each ELSEIF goes one level deeper than the one before it.
    const Case cases[] = {
        {"parentheses", " x = " + repeat("(", kDepth) + "1" + repeat(")", kDepth) + "\n", nested},
        {"minus signs", " x = " + repeat("-", kDepth) + "1\n", nested},
        {"NOT", " x = " + repeat("NOT ", kDepth) + "1\n", nested},
        {"IF blocks", repeat(" IF 1 THEN\n", kDepth) + repeat(" END IF\n", kDepth), nested},
        {"ELSEIF chain", " IF 0 THEN\n" + repeat(" ELSEIF 0 THEN\n", kDepth) + " END IF\n", nested},
        {"single-line IF", repeat(" IF 1 THEN", kDepth) + " x = 1\n", nested},
        {"WHILE loops", repeat(" WHILE 1\n", kDepth) + repeat(" WEND\n", kDepth), nested},
        {"FOR loops", repeat(" FOR i = 1 TO 2\n", kDepth) + repeat(" NEXT\n", kDepth), nested},
        {"DO loops", repeat(" DO\n", kDepth) + repeat(" LOOP\n", kDepth), nested},
        {"SELECT CASE",
         repeat(" SELECT CASE 1\n CASE 1\n", kDepth) + repeat(" END SELECT\n", kDepth), nested},
        // The type context of the arguments runs out first.
        {"function calls",
         " x = " + repeat("len(str$(", kDepth) + "1" + repeat("))", kDepth) + "\n",
         "Expression too complex\r\n"},
        // The 30 parameters of a SUB stop a long argument list.
        {"arguments", " p 1" + repeat(", 1", kDepth) + "\n",
         "p: Too many parameters encountered\r\n"},
    };
    for (const Case& k : cases) {
        Compiled c = compile_text(thirty + "SUB main\n" + k.body + "END SUB\n");
        // Any positive result will do: it proves that the compile failed without tying the test to
        // the line where the limit was reached.
        EXPECT_GT(c.result, 0) << k.name;
        ASSERT_EQ(c.messages.size(), 1u) << k.name;
        EXPECT_TRUE(c.messages[0].ends_with(k.message)) << k.name << ": " << c.messages[0];
    }
}

TEST(VekcomMessages, RegistersRunOutAtSix) {
    // The parentheses lean to the right, so each product has to be kept until the sum to its right
    // is known. With five products, four are waiting when `i * j` is computed, and that is too
    // many. The variables keep the compiler from folding the expression into a constant.
    EXPECT_EQ(compile_text("SUB main\n a=1:b=1:c=1:d=1:e=1:f=1:g=1:h=1:i=1:j=1\n"
                           " x = (a * b) + ((c * d) + ((e * f) + ((g * h) + (i * j))))\nEND SUB\n")
                  .message(),
              "line 3 : Expression too complex\r\n");
    // One product fewer: three are waiting when `g * h` is computed, and the expression still
    // fits. The two scripts together fix the limit from both sides.
    EXPECT_EQ(compile_text("SUB main\n a=1:b=1:c=1:d=1:e=1:f=1:g=1:h=1\n"
                           " x = (a * b) + ((c * d) + ((e * f) + (g * h)))\nEND SUB\n")
                  .result,
              0);
}

TEST(VekcomMessages, HundredSlotsPerProcedure) {
    std::string body;
    // Assigning to a new name creates the variable, so this makes v0 to v99 without any DIM.
    for (int i = 0; i < 100; ++i) body += " v" + std::to_string(i) + " = 1\n";
    // Two procedures with a hundred variables each compile, which shows that the limit applies to
    // a procedure and not to the script.
    EXPECT_EQ(
        compile_text("SUB main\n" + body + "END SUB\nSUB again\n" + body + "END SUB\n").result, 0);
    Compiled c = compile_text("SUB main\n" + body + " w = 1\nEND SUB\n");
    EXPECT_EQ(c.message(), "line 102 : Out of memory, too many variables defined\r\n");
}

TEST(VekcomMessages, ThousandthIdentifierRunsOut) {
    std::string body;
    // Labels are used because they take up identifiers without using any of the hundred variable
    // slots, whose limit would otherwise be reached first.
    for (int i = 0; i < 1000; ++i) body += "l" + std::to_string(i) + ":\n";
    Compiled c = compile_text("SUB main\n" + body + "END SUB\n");
    // The text is searched rather than compared, so the exact label at which the storage ends
    // stays open.
    EXPECT_NE(c.message().find(": Out of identifier storage space\r\n"), std::string::npos)
        << c.message();
    body.clear();
    // 1800 labels in total pass when they are split over two procedures, and the same names may be
    // used again. The labels of a finished procedure therefore must not count against the next
    // one.
    for (int i = 0; i < 900; ++i) body += "l" + std::to_string(i) + ":\n";
    EXPECT_EQ(
        compile_text("SUB main\n" + body + "END SUB\nSUB again\n" + body + "END SUB\n").result, 0);
}

TEST(VekcomMessages, ScriptTooLarge) {
    std::string body;
    // One variable and one short statement, repeated: neither the variables nor the identifiers
    // nor the nesting can run out, so the size of the program is the only limit left to hit.
    for (int i = 0; i < 4000; ++i) body += " x = x + 1\n";
    Compiled c = compile_text("SUB main\n" + body + "END SUB\n");
    EXPECT_GT(c.result, 1);
    EXPECT_NE(c.message().find(": script is too large to be compiled\r\n"), std::string::npos)
        << c.message();
}

// Running count of the boxes asked for. The delivery test resets it once and then checks after
// each compile that it has not moved when another route was taken.
int g_boxes = 0;
std::string g_box_text;
// Takes the place of the real message box, so that the test never waits for a user. It keeps only
// the latest text.
int record_box(win::HWND, win::LPCSTR text, win::LPCSTR, win::UINT) {
    ++g_boxes;
    g_box_text = text;
    return 1;
}

TEST(VekcomMessages, DeliveryGoesToTheCallbackTheBoxOrNowhere) {
    const char* bad = "SUB main\n\n x = \nEND SUB\n";
    // Must be set before the first compile below, which has no callback and therefore asks for a
    // box.
    set_message_box_seam(record_box);
    g_boxes = 0;
    tagMODULEREC m{};
    EXPECT_EQ(compile(0, 7, bad, &m, nullptr), 3);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_box_text.rfind("line 3 : Syntax error\r\n", 0), 0u);
    // Even a failed compile hands out code and data blocks, and the caller owns them. They are
    // freed before m is used again, since the next compile overwrites the handles.
    EXPECT_NE(m.hCode, 0);
    EXPECT_NE(m.hData, 0);
    free_module(m);

    Compiled quiet;
    current().push_back(&quiet);
    // A second argument of 0 silences the compile: the callback is given but not called, and no
    // box appears either. The error is still visible in the result. The collector is pushed only
    // so that an unwanted report would have a place to land.
    EXPECT_EQ(compile(0, 0, bad, &m, collect), 3);
    current().pop_back();
    EXPECT_TRUE(quiet.messages.empty());
    EXPECT_EQ(g_boxes, 1);
    free_module(m);

    // The normal case: the callback gets the message and the box count stays at 1.
    Compiled c = compile_text(bad);
    EXPECT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(g_boxes, 1);
    // The seam outlives the test, so it is put back for the tests that run later in the same
    // process.
    set_message_box_seam(nullptr);
}

TEST(VekcomMessages, FailedCompileHandsOutBlocksThatCannotRun) {
    Compiled c = compile_text("SUB main\n x = 1\nEND SUB\nSUB other\n y = \nEND SUB\n");
    EXPECT_EQ(c.result, 5);
    ASSERT_GE(c.data.size(), 58u);
    // The entry table is found through a 16-bit offset, low byte first, in bytes 16 and 17 of the
    // data block. Bytes 0x40 and 0x01, for instance, would give 0x0140, or 320.
    uint16_t table = uint16_t(c.data[16] | c.data[17] << 8);
    // Each entry is two bytes wide. Joining them with OR gives 0 only when both are 0, so the byte
    // order does not matter for this check.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(c.data[table + 2 * i] | c.data[table + 2 * i + 1], 0);
}

}  // namespace
}  // namespace vekcom::testing
