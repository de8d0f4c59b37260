/*
 * Splits SQL text into tokens in one pass from left to right, gives SQLite a function that
 * shortens column values, and quotes or unquotes names for statements. Text that cannot be
 * accepted does not stop the tokenizer: it comes back as Bad tokens among the others, so a caller
 * has to look at the kinds. A name goes into a statement bare only if it passes the character
 * tests and is not in the keyword table; otherwise it is wrapped in double quotes. The shortening
 * function belongs to one connection and must be registered there before a statement that calls it
 * is prepared.
 */
#include "sql_text.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "reporting/sql_names.h"
#include "win/text.h"

namespace rpt::sql {
namespace {

// The cast matters: the cctype functions are undefined for negative values, which a plain char may
// hold for bytes above 127.
bool ident_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

}  // namespace

// Each branch moves i past at least one character before it pushes, so the loop ends and the
// tokens laid end to end give back the whole input. Token texts are views into s and are valid
// only as long as the caller's characters are.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    auto push = [&](Tok k, std::size_t start) { out.push_back({k, s.substr(start, i - start)}); };
    while (i < s.size()) {
        const std::size_t start = i;
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            while (i < s.size() && std::strchr(" \t\r\n", s[i]) && s[i]) ++i;
            push(Tok::Space, start);
        } else if (ident_start(c)) {
            while (i < s.size() && ident_char(s[i])) ++i;
            push(Tok::Ident, start);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() &&
                    std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
                ++i;
            // An exponent is taken only when a digit follows it: 1e+5 is one Number, while in 2e
            // the index stays on the e and the test below makes the whole 2e Bad.
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                    i = j;
                    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                }
            }
            // Letters directly after a number spoil it as a whole, so 12ab is one Bad token rather
            // than a Number and an Ident.
            if (i < s.size() && ident_char(s[i])) {
                while (i < s.size() && ident_char(s[i])) ++i;
                push(Tok::Bad, start);
            } else {
                push(Tok::Number, start);
            }
        } else if (c == '\'' || c == '"') {
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == c) {
                    // A doubled quote stands for one quote inside the text, so 'it''s' is a single
                    // String. The token keeps its outer quotes and the doubling as written.
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            // Without a closing quote the loop has run to the end, so the Bad token covers the
            // rest of the input.
            push(!closed ? Tok::Bad : (c == '"' ? Tok::Quoted : Tok::String), start);
        } else if (c == ',') {
            ++i;
            push(Tok::Comma, start);
        } else if (c == '.') {
            // Reached only when no digit follows the dot; .5 has already been read as a number.
            ++i;
            push(Tok::Dot, start);
        } else if (c == '(') {
            ++i;
            push(Tok::LParen, start);
        } else if (c == ')') {
            ++i;
            push(Tok::RParen, start);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            // The rest of the input becomes one Bad token. This test has to precede the arithmetic
            // operators, or -- would pass as two minus signs.
            i = s.size();
            push(Tok::Bad, start);
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i = s.size();
            push(Tok::Bad, start);
        } else if (c == '<' || c == '>' || c == '!' || c == '=' || c == '|') {
            ++i;
            // Takes the second character of operators such as <=, <> and ||; a ! or | left alone
            // is Bad.
            if (i < s.size() && (s[i] == '=' || s[i] == '>' || (c == '|' && s[i] == '|'))) ++i;
            const std::string_view op = s.substr(start, i - start);
            push(op == "!" || op == "|" ? Tok::Bad : Tok::Op, start);
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%') {
            ++i;
            push(Tok::Op, start);
        } else {
            // ; ? : @ $ [ ] ` and everything else
            ++i;
            push(Tok::Bad, start);
        }
    }
    return out;
}

bool is_keyword(std::string_view word) {
    static const char* const kWords[] = {
        "ABORT",       "ACTION",  "ADD",       "AFTER",     "ALL",       "ALTER",
        "ANALYZE",     "AND",     "AS",        "ASC",       "ATTACH",    "AUTOINCREMENT",
        "BEFORE",      "BEGIN",   "BETWEEN",   "BY",        "CASCADE",   "CASE",
        "CAST",        "CHECK",   "COLLATE",   "COLUMN",    "COMMIT",    "CONFLICT",
        "CONSTRAINT",  "CREATE",  "CROSS",     "CURRENT",   "DATABASE",  "DEFAULT",
        "DEFERRED",    "DELETE",  "DESC",      "DETACH",    "DISTINCT",  "DO",
        "DROP",        "EACH",    "ELSE",      "END",       "ESCAPE",    "EXCEPT",
        "EXCLUSIVE",   "EXISTS",  "EXPLAIN",   "FAIL",      "FILTER",    "FOR",
        "FOREIGN",     "FROM",    "FULL",      "GLOB",      "GROUP",     "HAVING",
        "IF",          "IGNORE",  "IMMEDIATE", "IN",        "INDEX",     "INNER",
        "INSERT",      "INSTEAD", "INTERSECT", "INTO",      "IS",        "ISNULL",
        "JOIN",        "KEY",     "LEFT",      "LIKE",      "LIMIT",     "MATCH",
        "NATURAL",     "NO",      "NOT",       "NOTNULL",   "NULL",      "OF",
        "OFFSET",      "ON",      "OR",        "ORDER",     "OUTER",     "OVER",
        "PLAN",        "PRAGMA",  "PRIMARY",   "QUERY",     "RAISE",     "RECURSIVE",
        "REFERENCES",  "REGEXP",  "REINDEX",   "RELEASE",   "RENAME",    "REPLACE",
        "RESTRICT",    "RIGHT",   "ROLLBACK",  "ROW",       "SAVEPOINT", "SELECT",
        "SET",         "TABLE",   "TEMP",      "TEMPORARY", "THEN",      "TO",
        "TRANSACTION", "TRIGGER", "UNION",     "UNIQUE",    "UPDATE",    "USING",
        "VACUUM",      "VALUES",  "VIEW",      "VIRTUAL",   "WHEN",      "WHERE",
        "WINDOW",      "WITH",    "WITHOUT"};
    // The table is in capitals, so the word is raised to capitals once and then compared exactly.
    const std::string up = win::text::upper(word);
    for (const char* w : kWords)
        if (up == w) return true;
    return false;
}

namespace {

// X cut to its first n characters as SQLite's substr(X, 1, n) cuts it: a
// blob to its first n bytes (an empty blob to NULL), anything else as its
// text up to n characters (a lead byte and the continuation bytes after it
// are one) or up to a zero byte, whichever comes first; NULL stays NULL.
void cut(sqlite3_context* context, int, sqlite3_value** argv) {
    // A NULL count reads as 0: only such a count is asked whether it is NULL.
    const int count = sqlite3_value_int(argv[1]);
    // Returning without setting a result makes the SQL result NULL.
    if (count <= 0 && sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
    sqlite3_value* x = argv[0];
    const int type = sqlite3_value_type(x);
    const sqlite3_int64 n = std::max(count, 0);
    if (type == SQLITE_BLOB) {
        const sqlite3_int64 bytes = sqlite3_value_bytes(x);
        const void* z = sqlite3_value_blob(x);
        if (!z) return;
        // The argument's memory belongs to SQLite and may go after the call, so SQLITE_TRANSIENT
        // has the bytes copied.
        sqlite3_result_blob64(context, z, static_cast<sqlite3_uint64>(std::min(n, bytes)),
                              SQLITE_TRANSIENT);
        return;
    }
    // The text is asked for before its size: this call may convert a number to text, and
    // sqlite3_value_bytes then measures that text.
    const auto* z = sqlite3_value_text(x);
    if (!z) return;
    const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(x));
    const unsigned char* end = z + bytes;
    // A text no longer than n bytes and without a zero byte is whole.
    if (bytes > static_cast<std::size_t>(n) || std::memchr(z, 0, bytes)) {
        end = z;
        // Steps by characters, not bytes, relying on the zero SQLite puts after the text to stop
        // both loops. With n = 2, "aéb" gives the a and the two bytes of é, so end - z is 3.
        for (sqlite3_int64 left = n; *end && left; --left)
            if (*end++ >= 0xC0)
                while ((*end & 0xC0) == 0x80) ++end;
    }
    // No more than the value's own bytes, which an int counts.
    sqlite3_result_text(context, reinterpret_cast<const char*>(z), static_cast<int>(end - z),
                        SQLITE_TRANSIENT);
}

}  // namespace

bool add_cut_function(sqlite3* db) {
    // The count of 2 makes SQLite reject calls with other numbers of arguments, which is why cut
    // reads argv[0] and argv[1] unchecked.
    return sqlite3_create_function_v2(db, kCutFunction, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                      nullptr, cut, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Stricter than the tokenizer's identifiers: a $ is refused here, as are keywords, so sql_name
// quotes both. The empty test must come first because name[0] is read next.
bool is_plain_identifier(std::string_view name) {
    if (name.empty() || !ident_start(name[0])) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return !is_keyword(name);
}

}  // namespace rpt::sql

namespace rpt {

// Inner quotes are doubled so that they do not end the name: a"b becomes "a""b".
std::string sql_quoted(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

std::string sql_name(std::string_view name) {
    return sql::is_plain_identifier(name) ? std::string(name) : sql_quoted(name);
}

// Undoes sql_quoted; an item without a quote at both ends is returned unchanged.
std::string sql_unquoted(std::string_view item) {
    if (item.size() < 2 || item.front() != '"' || item.back() != '"') return std::string(item);
    std::string name;
    for (std::size_t k = 1; k + 1 < item.size(); ++k) {
        name += item[k];
        // Skips the second quote of a pair: in "a""b" the quote at k = 2 is kept and the one at 3
        // passed over. The bound k + 2 keeps the closing quote from counting as half of a pair.
        if (item[k] == '"' && k + 2 < item.size() && item[k + 1] == '"') ++k;
    }
    return name;
}

}  // namespace rpt
