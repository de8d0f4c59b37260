// Token numbers shared by the scanner, the grammar, the keyword table and
// BUILTINS tables (which may name a built-in by a keyword token).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vekcom {

enum Token : int {
    T_EOF = 0,
    T_ERROR = 256,
    T_LABEL = 257,
    T_INTEGER_LITERAL = 259,
    T_STRING_LITERAL = 260,
    T_LONG_LITERAL = 261,
    T_SINGLE_LITERAL = 262,
    T_DOUBLE_LITERAL = 263,
    T_EOL = 264,
    T_IDENT = 265,
    T_DOT = 267,
    T_END = 277,
    T_END_SUB = 278,
    T_END_FUNCTION = 279,
    T_END_DIALOG = 280,
    T_END_IF = 281,
    T_END_SELECT = 282,
    T_COMMAND_NAME = 292,
    T_FUNCTION_NAME = 293,
    T_SUB_NAME = 294,
    T_SCRIPT_FUNCTION_NAME = 295,
    T_EXTERNAL_SUB_NAME = 315,
    T_EXTERNAL_FUNCTION_NAME = 316,
    T_REM = 317,
    T_RESERVED_NAME = 339,
    T_NE = 370,
    T_GT = 371,
    T_GE = 372,
    T_LT = 373,
    T_LE = 374,
};

// The keyword's token, or 0 when the text (type character included) is no
// keyword. Case does not matter.
int keyword_token(std::string_view text);

// The display name of a token above 256 as messages show it, or an empty
// text with `found` false when it has none.
std::string_view token_display_name(int token, bool& found);

// The keyword text of a keyword token, empty for other tokens.
std::string_view keyword_text(int token);

}  // namespace vekcom
