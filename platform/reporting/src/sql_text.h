// Tokens of SQL text, as the data engine reads the statements and criteria
// the report engine writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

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

// The function by which the engine's statements cut a column to the
// characters its field shows: dq_cut(X, n) answers what SQLite's
// substr(X, 1, n) does, without its general substring work for the texts
// that already fit. Only statements themselves may call it, not views or
// triggers. False when it cannot be made on the connection.
constexpr const char* kCutFunction = "dq_cut";
bool add_cut_function(sqlite3* db);

}  // namespace rpt::sql
