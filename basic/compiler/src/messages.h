// Compile messages: their texts, the phrases of syntax errors and the names
// of tokens as messages show them.
#pragma once

#include <string>
#include <string_view>

namespace vekcom {

// Message numbers used by name in the code.
enum Msg : int {
    MSG_DIFFERENT_TYPE = 0,
    MSG_RANGE_ORDER = 1,
    MSG_REDEFINITION_DEFAULT = 2,
    MSG_TOO_MANY_VARIABLES = 3,
    MSG_TYPE_CHAR_MISMATCH = 4,
    MSG_TOO_COMPLEX = 5,
    MSG_WHOLE_ARRAY = 6,
    MSG_ASSIGN_TYPES = 7,
    MSG_NOT_ARRAY_VARIABLE = 8,
    MSG_ARRAY_MISMATCH_PARAM = 9,
    MSG_ARRAY_EXPECTED_PARAM = 10,
    MSG_ARRAY_UNEXPECTED_PARAM = 11,
    MSG_INDEX_INTEGER = 12,
    MSG_INTEGER_EXPECTED = 13,
    MSG_STRING_EXPECTED = 14,
    MSG_LONG_EXPECTED = 15,
    MSG_NO_DIALOG_ELEMENT = 16,
    MSG_DOTTED_IDENT = 17,
    MSG_STRING_OPERATOR = 18,
    MSG_ARRAY_OPERATOR = 19,
    MSG_OPERATOR_MISMATCH = 20,
    MSG_NOT_VARIABLE = 21,
    MSG_NOT_ARRAY_OR_FUNCTION = 22,
    MSG_UNKNOWN = 23,
    MSG_OUT_OF_MEMORY = 24,
    MSG_TOO_MANY_PARAMS = 25,
    MSG_MISSING_PARAMS = 26,
    MSG_PARAM_MISMATCH = 27,
    MSG_MISSING_LABEL = 28,
    MSG_TOO_NESTED = 29,
    MSG_NEWLINE_IN_STRING = 30,
    MSG_DECIMAL_OVERFLOW = 31,
    MSG_HEX_OVERFLOW = 32,
    MSG_OCTAL_OVERFLOW = 33,
    MSG_NOT_CONSTANT = 34,
    MSG_PARAM_TYPE_CHAR = 36,
    MSG_ARRAY_BYVAL = 38,
    MSG_DUPLICATE_PARAM = 39,
    MSG_VARIABLE_AS_LABEL = 40,
    MSG_DUPLICATE_LABEL = 41,
    MSG_NOT_IN_FUNCTION = 42,
    MSG_NOT_IN_SUB = 43,
    MSG_ASSIGN_FUNCTION = 45,
    MSG_ALREADY_VARIABLE = 46,
    MSG_UNKNOWN_TYPE = 47,
    MSG_NOT_ARRAY_TYPE = 48,
    MSG_REDIM_TYPE = 49,
    MSG_NOT_STRING_ARRAY = 50,
    MSG_ZERO_EXPECTED = 51,
    MSG_FILE_NUMBER = 54,
    MSG_ZERO_OR_ONE = 57,
    MSG_BOOLEAN_EXPECTED = 58,
    MSG_NUMERIC_EXPECTED = 59,
    MSG_NUMERIC_FOR = 60,
    MSG_FOR_MISMATCH = 61,
    MSG_OUT_OF_STRINGS = 62,
    MSG_OUT_OF_IDENTIFIERS = 63,
    MSG_LINE_TOO_LONG = 65,
    MSG_DIVISION_BY_ZERO = 67,
    MSG_OVERFLOW = 68,
    MSG_FP_OPERATOR = 71,
    MSG_MATH_ERROR = 72,
    MSG_SINGLE_CHARACTER = 73,
    MSG_SUB_TYPE_CHAR = 74,
    MSG_TOO_LARGE = 75,
    MSG_STRING_TOO_LONG = 76,
    MSG_IDENT_TOO_LONG = 77,
};

// The format text of a message number (empty when the number has none).
std::string_view message_text(int number);

// Phrases 200 to 215.
std::string_view phrase(int id);

// The name of a token in messages: characters, end of file, the error token,
// display names of tokens above 256.
std::string token_name(int token);

}  // namespace vekcom
