// Tokens of SQL text, as the data engine reads the statements and criteria
// the report engine writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rpt::sql {

enum class Tok { Ident, Quoted, Number, String, Op, Comma, Dot, LParen, RParen, Space, Bad };

struct Token {
    Tok kind;
    std::string_view text;
};

// Splits the text; a token of kind Bad marks something the engine refuses
// (an unterminated quote, a comment, a statement separator, a parameter).
std::vector<Token> tokenize(std::string_view text);

bool is_plain_identifier(std::string_view name);
bool is_keyword(std::string_view word);

}  // namespace rpt::sql
