// Texts of the compile messages and phrases.
#include "messages.h"

#include <cstdio>

#include "tokens.h"

namespace vekcom {
namespace {

// Holds the message and phrase texts and turns token codes into readable names. The position of a
// text is its number: entry 31 is MSG_DECIMAL_OVERFLOW, and entry 35 is an empty text that keeps
// the later numbers in place. Many texts are printf formats, so whoever prints one must pass
// arguments that match its placeholders. token_name picks characters, phrases or
// token_display_name according to the range of the code. The array sizes are fixed, so a removed
// line would leave a null pointer at the end.
constexpr const char* kMessages[78] = {
    "Identifier already defined as a different type",
    "letter range must be in ascending order",
    "Redefinition of default type",
    "Out of memory, too many variables defined",
    "Type character doesn't match defined type",
    "Expression too complex",
    "Cannot assign whole array",
    "Assignment variable and expression are different types",
    "Identifier is not a array variable",
    "Array type mismatch in parameter",
    "Array type expected for parameter",
    "Array type unexpected for parameter",
    "Integer expression expected for an array index",
    "Integer expression expected",
    "String expression expected",
    "Long expression expected",
    "Can't find specified dialog element",
    "Dotted identifier only supported for dialog variables",
    "Invalid string operator",
    "Can't apply operator to array type",
    "Operator type mismatch",
    "'%s' is not a variable",
    "'%s' is not a array variable or a function",
    "Unknown %s '%s'",
    "Out of memory",
    "%s: Too many parameters encountered",
    "%s: Missing parameter(s)",
    "%s: Type mismatch in parameter %u",
    "Missing label '%s'",
    "Too many nested statements",
    "Encountered newline in string",
    "Overflow in decimal value",
    "Overflow in hex value",
    "Overflow in octal value",
    "Expression is not constant",
    "",
    "No type characters allowed on parameters with explicit type",
    "Missing type for variable",
    "Can't pass an array by value",
    "'%s' is already declared as a parameter",
    "Variable name used as label name",
    "Duplicate label",
    "Not inside a function",
    "Not inside a sub",
    "Long expression expected",
    "Can't assign to function",
    "Identifier is already a variable",
    "Unknown type",
    "Variable is not an array type",
    "Can't redimension an array to a different type",
    "Identifier is not an string array variable",
    "0 expected",
    "Parameter 1: string expected",
    "Parameter 2: string expected",
    "Integer expression expected for file number",
    "Unsubscripted array in expression",
    "String variable expected for parameter 1",
    "Expecting 0 or 1",
    "Boolean expression expected.",
    "Numeric expression expected",
    "Numeric type FOR variable expected",
    "for...next variable mismatch",
    "Out of string storage space",
    "Out of identifier storage space",
    "Internal error 1",
    "Maximum line length exceeded",
    "Internal error 3",
    "Division by zero",
    "Overflow in expression",
    "Floating point expression expected",
    "Floating point expression expected",
    "Invalid floating point operator",
    "Math error",
    "single character expected",
    "Subroutine identifier can't have a type declaration character",
    "script is too large to be compiled",
    "Maximum string length exceeded",
    "Identifier too long",
};

// Entry 0 is phrase 200, so 203 is "[end of file]" and 215 the last. The formats of 205 and 206
// are written out again in token_name, and a change of wording has to be made in both places.
constexpr const char* kPhrases[16] = {
    "expecting: ", "line %d ",    "encountered: %s\n", "[end of file]",
    "[error]",     "Token %u",    "char %d (0x%X)",    "<expression>",
    "<operator>",  "<statement>", "Error %d",          "Syntax error",
    "external",    "command",     "function",          "Can't compile script: %u scripts compiling",
};

}  // namespace

std::string_view message_text(int number) {
    // Numbers outside the table give an empty view, the same result as the unused number 35. The
    // 78 must follow the array size.
    if (number < 0 || number >= 78) return {};
    return kMessages[number];
}

std::string_view phrase(int id) {
    // Both bounds are inclusive: 200 to 215 covers the 16 entries.
    if (id < 200 || id > 215) return {};
    return kPhrases[id - 200];
}

std::string token_name(int token) {
    // Large enough for the longest text formatted here, "char -2147483648 (0xFFFFFFFF)" with 29
    // characters.
    char buf[64];
    if (token == 0) return std::string(phrase(203));
    // Must come before the general character case, which would print these as numbers. Token 10
    // picks entry 3, shown as a visible backslash and n, not as a line break.
    if (token >= 7 && token <= 13) {
        static constexpr const char* kEscapes[] = {"'\\a'", "'\\b'", "'\\t'", "'\\n'",
                                                   "'\\v'", "'\\f'", "'\\r'"};
        return kEscapes[token - 7];
    }
    // Tested before the character range and the display names, so it wins wherever its code lies.
    if (token == kErrorToken) return std::string(phrase(204));
    // Codes below 256 stand for single characters: 65 gives 'A' in quotes, 127 gives "char 127
    // (0x7F)".
    if (token < 256) {
        if (token >= 27 && token <= 126)
            std::snprintf(buf, sizeof buf, "'%c'", token);
        else
            std::snprintf(buf, sizeof buf, "char %d (0x%X)", token, token);
        return buf;
    }
    bool found = false;
    std::string_view name = token_display_name(token, found);
    // Tests the flag and not the text, because a known token may have an empty name.
    if (found) return std::string(name);
    std::snprintf(buf, sizeof buf, "Token %u", static_cast<unsigned>(token));
    return buf;
}

}  // namespace vekcom
