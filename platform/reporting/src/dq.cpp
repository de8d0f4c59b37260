// DQ, the data engine, over one SQLite database. Report statements are
// rewritten only in their table list (paths become the catalogue's tables
// under their aliases), their literals are bound as parameters, and each is
// run as exactly one read-only statement.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reporting/modules.h"
#include "reporting/sql_names.h"
#include "sql_text.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/text.h"

namespace rpt {
namespace {

// What the database looks like to the engine's connection: any write
// through it (rows or schema, its own or a temporary one) or by another
// connection changes one of these.
struct DatabaseStamp {
    sqlite3_int64 changes = -1;
    sqlite3_int64 data_version = -1;
    sqlite3_int64 schema_version = -1;
    sqlite3_int64 temp_schema_version = -1;
    bool operator==(const DatabaseStamp&) const = default;
};

// One column of one fetched record as the fetch reads it: its type, its
// number, and its text where the text was read.
struct Cell {
    int type;
    double value;
    const unsigned char* text;  // not zero-terminated; nullptr: not read
    std::size_t bytes;
};

// Where a fetched column goes: the evaluation block of the column's field
// (none when the column has no field) and its value text buffer, with the
// bytes the buffer holds before its final zero.
struct Destination {
    tagEVALREC* ev = nullptr;
    char* text = nullptr;
    std::size_t room = 0;
};

Destination destination_of(const tagOBJNODE* node) {
    Destination d;
    d.ev = node ? node->eval.get() : nullptr;
    if (!d.ev) return d;
    const FARPTR text = d.ev->text.v;
    d.text = static_cast<char*>(far_resolve(text));
    if (d.text) d.room = far_size(text) - 1;
    return d;
}

// Copies `n` bytes. The texts of fields are mostly short: up to 32 bytes
// are moved inline as two pieces of the same size, one from each end (they
// overlap when the text is shorter than both), reading and writing only the
// text's own bytes.
template <std::size_t kPiece>
inline void copy_ends(unsigned char* to, const unsigned char* from, std::size_t n) {
    unsigned char head[kPiece], tail[kPiece];
    std::memcpy(head, from, kPiece);
    std::memcpy(tail, from + n - kPiece, kPiece);
    std::memcpy(to, head, kPiece);
    std::memcpy(to + n - kPiece, tail, kPiece);
}
inline void copy_text(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (n >= 16) {
        if (n <= 32) return copy_ends<16>(d, s, n);
        std::memcpy(d, s, n);
    } else if (n >= 8) {
        copy_ends<8>(d, s, n);
    } else if (n >= 4) {
        copy_ends<4>(d, s, n);
    } else if (n) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

// Puts a text of `n` bytes (no zero byte among them, no more than the
// buffer holds) and a number into a field's evaluation block.
inline void store(const Destination& d, const char* text, std::size_t n, double value) {
    if (d.text) {
        copy_text(d.text, text, n);
        d.text[n] = 0;
    }
    d.ev->value = value;
}

// The bytes of a fetched text up to its first zero byte.
std::size_t text_length(const unsigned char* text, std::size_t bytes) {
    return text && bytes ? strnlen(reinterpret_cast<const char*>(text), bytes) : 0;
}

// The records of a statement that ran to its end, kept so that the same
// statement run again on an unchanged database is answered from them in the
// same order. The report runs its statement twice (the summary pass and the
// detail pass). The records are kept one after another in blocks that never
// move, each as it is read back: its length and which of its cells do not
// answer a text, then cell by cell the number, the text's length and whether
// the cell answers a text, and the text itself up to its first zero byte (no
// field takes more of it). A record does not cross from one block to the
// next: a block ends with a length of 0 where the next record would start.
class KeptResult {
  public:
    // Beyond this the statement is simply run again.
    static constexpr std::size_t kDefaultLimit = 32u << 20;
    static inline std::size_t limit = kDefaultLimit;
    // One cell as it is read back.
    struct KeptCell {
        double value;
        const char* text;  // `bytes` long; not zero-terminated
        std::uint32_t bytes;
        // Whether the cell gives what a field with a value text buffer
        // takes: a text was read, or the value is NULL.
        bool answers_text;
    };
    std::string key;  // the statement as prepared and its bound values
    DatabaseStamp stamp;
    int columns = 0;
    bool whole = false;  // ran to its end with nothing changed meanwhile

    std::size_t rows() const { return rows_; }
    void clear() { *this = KeptResult(); }

    // Writing: begin_row(), then add() for each of the columns, then
    // end_row(). begin_row() and add() are false when the records would take
    // more than the limit: the result is then no longer kept.
    bool begin_row() {
        row_start_ = used_;
        row_lacking_ = 0;
        if (!make_room(kRowHeader)) return false;
        used_ += kRowHeader;
        return true;
    }
    // Column `c` of the record, with `n` bytes of its text.
    bool add(int c, const Cell& cell, std::size_t n) {
        const bool answers = cell.text != nullptr || cell.type == SQLITE_NULL;
        if (!make_room(kCellHeader + n)) return false;
        unsigned char* at = block_ + used_;
        poke<double>(at, 0, cell.value);
        poke<std::uint32_t>(at, 8, static_cast<std::uint32_t>(n << 1 | answers));
        copy_text(at + kCellHeader, cell.text, n);
        used_ += kCellHeader + n;
        if (!answers) row_lacking_ |= column_bit(c);
        return true;
    }
    void end_row() {
        poke<std::uint32_t>(block_, row_start_, static_cast<std::uint32_t>(used_ - row_start_));
        poke<std::uint32_t>(block_, row_start_ + 4, row_lacking_);
        ++rows_;
    }
    // A column's bit in a set of columns: the columns from 31 on share the
    // last one.
    static std::uint32_t column_bit(int c) { return std::uint32_t{1} << std::min(c, 31); }

    // Reading: where a record is kept (the first at {}), and the record
    // there: its cells one after another and where the next one is kept.
    struct Position {
        std::size_t block = 0;
        std::size_t offset = 0;
    };
    struct Row {
        const unsigned char* cells;
        Position next;
        std::uint32_t lacking;  // the columns whose cells do not answer a text
    };
    Row row_at(Position p) const {
        const unsigned char* at = blocks_[p.block].get() + p.offset;
        std::uint32_t header = peek<std::uint32_t>(at, 0);
        if (header == 0) {
            p = {p.block + 1, 0};
            at = blocks_[p.block].get();
            header = peek<std::uint32_t>(at, 0);
        }
        return {at + kRowHeader, {p.block, p.offset + header}, peek<std::uint32_t>(at, 4)};
    }
    // The cell at `at`, and `at` moved past it.
    static KeptCell next_cell(const unsigned char*& at) {
        const auto header = peek<std::uint32_t>(at, 8);
        const KeptCell k{peek<double>(at, 0), reinterpret_cast<const char*>(at + kCellHeader),
                         header >> 1, (header & 1) != 0};
        at += kCellHeader + k.bytes;
        return k;
    }

  private:
    static constexpr std::size_t kRowHeader = 8;
    static constexpr std::size_t kCellHeader = 12;
    static constexpr std::size_t kBlock = 256u << 10;
    // Room for `n` more bytes of the record being written; false beyond
    // the limit (or for a record of 2 GB or more: its lengths are kept in
    // 31 bits). Below `end_` there is room without looking further.
    bool make_room(std::size_t n) { return used_ + n <= end_ || make_more_room(n); }
    // When the block has no room, the record so far moves to a new one.
    bool make_more_room(std::size_t n) {
        const std::size_t row = used_ - row_start_;
        if (n > limit - std::min(kept_ + used_, limit) || row + n > kLongestRow) return false;
        // The block keeps room for the 0 that ends it.
        if (n + 4 > room_ - used_) {
            const std::size_t room = std::max(kBlock, row + n + 4);
            blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(room));
            unsigned char* block = blocks_.back().get();
            if (block_) {
                if (row) std::memcpy(block, block_ + row_start_, row);
                poke<std::uint32_t>(block_, row_start_, 0);
                kept_ += row_start_;
            }
            block_ = block;
            room_ = room;
            used_ = row;
            row_start_ = 0;
        }
        end_ = std::min({room_ - 4, limit - std::min(kept_, limit), row_start_ + kLongestRow});
        return true;
    }
    static constexpr std::size_t kLongestRow = 0x7FFFFFFF;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    unsigned char* block_ = nullptr;  // the last block
    std::size_t room_ = 0;            // its size
    std::size_t used_ = 0;            // its bytes written
    std::size_t kept_ = 0;            // bytes of the blocks before it
    std::size_t rows_ = 0;
    std::size_t end_ = 0;        // of the room in the last block
    std::size_t row_start_ = 0;  // of the record being written, in the last block
    std::uint32_t row_lacking_ = 0;
};

// The fields of the report's columns found in a connection's column list
// (none when the list names no block), kept while the list, its nodes and
// their blocks are as they were when found: none of the far blocks changed,
// and the connection, the list and each node still name what they named.
class ColumnFields {
  public:
    const std::vector<Destination>& of(const tagCONNECTREC* first) {
        if (!same(first->columns, first->columnCount)) find(first->columns, first->columnCount);
        return destinations_;
    }
    // Whether the list names a block.
    bool listed() const { return list_ != nullptr; }
    // The columns whose fields take a text, as KeptResult::column_bit sets
    // them.
    std::uint32_t with_text() const { return with_text_; }
    void clear() { *this = ColumnFields(); }

  private:
    // What a column's field was found through: the node the list named, and
    // the evaluation block and text buffer the node and block named (where
    // there was no node or block, a slot of none that stays none).
    struct Found {
        FARPTR node;
        FARPTR eval;
        FARPTR text;
        const FARSLOT* eval_slot;
        const FARSLOT* text_slot;
    };
    bool same(FARPTR list_at, SHORT column_count) const {
        if (changes_ != far_changes() || list_at != list_at_ || column_count != column_count_)
            return false;
        const FARSLOT* list = list_;
        for (const Found& f : found_) {
            if (*list++ != f.node || *f.eval_slot != f.eval || *f.text_slot != f.text) return false;
        }
        return true;
    }
    void find(FARPTR list_at, SHORT column_count) {
        const auto* list = static_cast<const FARSLOT*>(far_resolve(list_at));
        const int count = list ? std::max<int>(column_count, 0) : 0;
        destinations_.resize(static_cast<std::size_t>(count));
        found_.resize(static_cast<std::size_t>(count));
        with_text_ = 0;
        for (int c = 0; c < count; ++c) {
            const auto* node = static_cast<const tagOBJNODE*>(far_resolve(list[c]));
            destinations_[c] = destination_of(node);
            const tagEVALREC* ev = destinations_[c].ev;
            if (destinations_[c].text) with_text_ |= KeptResult::column_bit(c);
            found_[c] = {list[c], node ? FARPTR{node->eval.v} : 0, ev ? FARPTR{ev->text.v} : 0,
                         node ? &node->eval.v : &kNone, ev ? &ev->text.v : &kNone};
        }
        list_at_ = list_at;
        column_count_ = column_count;
        list_ = list;
        changes_ = far_changes();
    }
    static constexpr FARSLOT kNone = 0;
    std::uint64_t changes_ = ~std::uint64_t{0};
    FARPTR list_at_ = 0;
    SHORT column_count_ = 0;
    const FARSLOT* list_ = nullptr;
    std::vector<Found> found_;
    std::vector<Destination> destinations_;
    std::uint32_t with_text_ = 0;
};

struct Engine {
    sqlite3* db = nullptr;
    std::string default_dir = "C:\\DATA";
    DWORD next_connection = 1;
    std::map<std::string, std::string> symbolic;  // "table!field" -> script
    // The running single statement of a fetch.
    sqlite3_stmt* fetch = nullptr;
    tagJOBREC* fetch_job = nullptr;
    // The column block handed to the fetch's callback, kept from record to
    // record while the statement runs.
    FARPTR fetch_column = 0;
    // The number of the running statement's columns.
    int fetch_columns = 0;
    // The fields of the report's columns.
    ColumnFields fields;
    // The last whole result, and the one the running fetch is recording (its
    // key empty when the running statement is not kept).
    KeptResult kept;
    KeptResult recording;
    // A fetch answered from `kept`: the next of its records.
    bool replaying = false;
    std::size_t replay_row = 0;
    KeptResult::Position replay_at;  // where that record is kept
    // The columns the statement cuts to their fields (their texts have no
    // zero byte), by position.
    std::vector<unsigned char> cut;
    bool cut_column(int c) const { return static_cast<std::size_t>(c) < cut.size() && cut[c]; }
    // Of those, the ones the statement answers whole and the fetch cuts, with
    // the characters their fields show (0 for the others), by position.
    std::vector<std::size_t> cut_after;
    std::size_t cut_after_column(int c) const {
        return static_cast<std::size_t>(c) < cut_after.size() ? cut_after[c] : 0;
    }
    // "SELECT dq_cut(?1, ?2)": cuts a value the fetch does not cut itself,
    // made when first needed on the connection. Its answer is read until
    // the next value is cut; it is reset when the fetch ends.
    sqlite3_stmt* cut_value = nullptr;
    bool fetching() const { return fetch || replaying; }
    void end_fetch() {
        if (fetch) sqlite3_finalize(fetch);
        fetch = nullptr;
        fetch_job = nullptr;
        replaying = false;
        replay_row = 0;
        replay_at = {};
        cut.clear();
        cut_after.clear();
        if (cut_value) sqlite3_reset(cut_value);
        fetch_columns = 0;
        recording.clear();
        far_free(fetch_column);
        fetch_column = 0;
    }
    ~Engine() {
        if (fetch) sqlite3_finalize(fetch);
        if (cut_value) sqlite3_finalize(cut_value);
        if (db) sqlite3_close(db);
    }
};

// Asked for by every call, once per record: read inline.
__attribute__((always_inline)) inline Engine& engine() {
    static Engine e;
    return e;
}

// The running statements of fetches table by table, by job and tree node's table.
struct TableFetch {
    sqlite3_stmt* st = nullptr;
    std::string parent;  // the join value the statement was bound with
};

std::map<std::pair<tagJOBREC*, FARPTR>, TableFetch>& table_fetches() {
    static std::map<std::pair<tagJOBREC*, FARPTR>, TableFetch> f;
    return f;
}

void set_status(tagJOBREC* job, std::string_view text) {
    if (!job) return;
    tagSTATUSREC* st = job->status.get();
    if (!st) return;
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    std::memcpy(st->text, text.data(), n);
    st->text[n] = 0;
}

using win::text::upper;

bool has_drive(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// C:\DATA\CUST.DBF -> CUST; a server name SERVER<tab>CUSTOMERS -> CUSTOMERS.
std::string table_base(std::string_view name) {
    if (auto tab = name.find('\t'); tab != std::string_view::npos)
        return std::string(name.substr(tab + 1));
    auto slash = name.find_last_of("\\/:");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (auto dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
    return std::string(file);
}

std::string quote_ident(std::string_view name) {
    return sql_quoted(name);
}

// The catalogue's name of a table, or empty when the database has none.
std::string find_table(std::string_view base) {
    Engine& e = engine();
    if (!e.db || base.empty()) return {};
    sqlite3_stmt* st = nullptr;
    std::string found;
    if (sqlite3_prepare_v2(e.db,
                           "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND "
                           "name = ?1 COLLATE NOCASE",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, base.data(), static_cast<int>(base.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            found = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    return found;
}

// Declared column type to the engine's type code and length.
void map_type(std::string decl, tagCOLDESCREC& d) {
    std::string t = upper(decl);
    int length = 0;
    if (auto p = t.find('('); p != std::string::npos) {
        length = std::atoi(t.c_str() + p + 1);
        t = t.substr(0, p);
    }
    while (!t.empty() && t.back() == ' ') t.pop_back();
    struct Map {
        const char* word;
        SHORT type;
        SHORT length;
    };
    static const Map kMap[] = {
        {"MEMO", 77, 254},   {"RTF", 16, 254},    {"SMALLINT", 4, 6},   {"INTEGER", 3, 11},
        {"INT", 3, 11},      {"DOUBLE", 7, 20},   {"REAL", 7, 20},      {"FLOAT", 9, 20},
        {"NUMERIC", 78, 20}, {"DECIMAL", 78, 20}, {"DATE", 68, 10},     {"TIME", 14, 8},
        {"BOOLEAN", 76, 1},  {"CHAR", 67, 254},   {"VARCHAR", 67, 254}, {"TEXT", 67, 254},
    };
    d.type = 67;
    d.length = 254;
    for (const Map& m : kMap) {
        if (t == m.word) {
            d.type = m.type;
            d.length = m.length;
            break;
        }
    }
    if (length > 0 && length < 32768) d.length = static_cast<SHORT>(length);
}

// Whether a function of SQLite's answers the same for the same arguments on
// an unchanged database (the date and time functions read the clock,
// random() does not repeat, and any other function is not known).
bool repeatable_function(const char* name) {
    static const char* const kRepeatable[] = {
        "abs",          "avg",   "char",   "coalesce", "count",  "format",    "glob",
        "group_concat", "hex",   "iif",    "ifnull",   "instr",  "length",    "like",
        "lower",        "ltrim", "max",    "min",      "nullif", "printf",    "quote",
        "replace",      "round", "rtrim",  "sign",     "substr", "substring", "sum",
        "total",        "trim",  "typeof", "unicode",  "upper"};
    if (!name) return false;
    for (const char* f : kRepeatable)
        if (win::text::equal_nocase(name, f)) return true;
    return win::text::equal_nocase(name, sql::kCutFunction);
}

// Allows only reading; `repeatable` (a bool) is cleared when the statement
// calls a function that may answer differently when run again.
int authorize_read_only(void* repeatable, int action, const char*, const char* function,
                        const char*, const char*) {
    switch (action) {
        case SQLITE_FUNCTION:
            if (!repeatable_function(function)) *static_cast<bool*>(repeatable) = false;
            return SQLITE_OK;
        case SQLITE_SELECT:
        case SQLITE_READ:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}

struct Prepared {
    std::string sql;
    std::vector<std::string> values;  // literals to bind, in order
    std::vector<bool> numeric;
};

// The items of a comma-separated list outside quotes and brackets.
std::vector<std::string_view> top_level_items(std::string_view list) {
    std::vector<std::string_view> items;
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        const char c = i < list.size() ? list[i] : ',';
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            items.push_back(win::text::trim(list.substr(start, i - start)));
            start = i + 1;
        }
    }
    return items;
}

// Rewrites a report statement for SQLite: the table list becomes the
// catalogue's tables under their aliases, and literals of the conditions
// become bound parameters. False when it names an unknown table or holds
// something the engine refuses.
// Position of a top-level keyword (outside quotes and brackets) preceded and
// followed by a blank, or npos.
std::size_t find_top_level(std::string_view s, std::string_view word, std::size_t from) {
    int depth = 0;
    char quote = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (depth == 0 && c == ' ' && i + word.size() + 1 < s.size() &&
                 upper(s.substr(i + 1, word.size())) == word && s[i + 1 + word.size()] == ' ')
            return i;
    }
    return std::string_view::npos;
}

// Rewrites a report statement for SQLite: the table list becomes the
// catalogue's tables under their aliases, and literals of the conditions
// become bound parameters. False when it names an unknown table or holds
// something the engine refuses.
bool rewrite_statement(std::string_view statement, Prepared& out, std::string& error) {
    const std::size_t from = find_top_level(statement, "FROM", 0);
    if (from == std::string_view::npos) {
        error = "The statement has no table list.";
        return false;
    }
    std::size_t list_end = find_top_level(statement, "WHERE", from + 6);
    if (list_end == std::string_view::npos)
        list_end = find_top_level(statement, "ORDER BY", from + 6);
    if (list_end == std::string_view::npos) list_end = statement.size();
    const std::string_view select = statement.substr(0, from);
    const std::string list(statement.substr(from + 6, list_end - from - 6));
    const std::string_view tail = statement.substr(list_end);
    for (std::string_view part : {select, tail})
        for (const auto& t : sql::tokenize(part))
            if (t.kind == sql::Tok::Bad) {
                error = "The statement holds text the data engine does not accept: " +
                        std::string(t.text);
                return false;
            }
    std::string sql(select);
    sql += " FROM ";
    // The table list: each item is a path or an alias, quoted or not.
    bool first = true;
    for (const std::string_view item : top_level_items(list)) {
        std::string alias = table_base(sql_unquoted(item));
        std::string base = alias;
        if (base.rfind("ESP", 0) == 0 && find_table(base).empty()) base = base.substr(3);
        const std::string table = find_table(base);
        if (table.empty() || (item.find('"') != std::string::npos && item.front() != '"')) {
            error = "Table not found: " + std::string(item);
            return false;
        }
        if (!first) sql += ", ";
        first = false;
        sql += quote_ident(table) + " AS " + quote_ident(alias);
    }
    // Conditions and sort order; literals of the conditions are bound.
    bool in_order = false;
    for (const auto& t : sql::tokenize(tail)) {
        if (t.kind == sql::Tok::Ident && upper(t.text) == "ORDER") in_order = true;
        if (!in_order && (t.kind == sql::Tok::Number || t.kind == sql::Tok::String)) {
            std::string v(t.text);
            const bool numeric = t.kind == sql::Tok::Number;
            if (!numeric) {
                v = v.substr(1, v.size() - 2);
                std::string un;
                for (std::size_t k = 0; k < v.size(); ++k) {
                    un += v[k];
                    if (v[k] == '\'' && k + 1 < v.size() && v[k + 1] == '\'') ++k;
                }
                v = un;
            }
            out.values.push_back(v);
            out.numeric.push_back(numeric);
            sql += "?" + std::to_string(out.values.size());
        } else {
            sql += t.text;
        }
    }
    out.sql = sql;
    return true;
}

// The statement prepared and bound, or nullptr with the job's status set.
// `repeatable`, when given, says whether running it again on an unchanged
// database gives the same records.
sqlite3_stmt* prepare_read_only(tagJOBREC* job, const Prepared& p, bool* repeatable = nullptr) {
    Engine& e = engine();
    bool same_again = true;
    sqlite3_set_authorizer(e.db, authorize_read_only, &same_again);
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(e.db, p.sql.c_str(), -1, &st, &tail);
    sqlite3_set_authorizer(e.db, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        set_status(job, sqlite3_errmsg(e.db));
        sqlite3_finalize(st);
        return nullptr;
    }
    while (tail && *tail && std::isspace(static_cast<unsigned char>(*tail))) ++tail;
    if (!st || (tail && *tail) || !sqlite3_stmt_readonly(st)) {
        set_status(job, "Only one reading statement can be run.");
        sqlite3_finalize(st);
        return nullptr;
    }
    for (std::size_t k = 0; k < p.values.size(); ++k) {
        const int idx = static_cast<int>(k + 1);
        if (p.numeric[k]) {
            const std::string& v = p.values[k];
            if (v.find_first_of(".eE") == std::string::npos)
                sqlite3_bind_int64(st, idx, std::strtoll(v.c_str(), nullptr, 10));
            else
                sqlite3_bind_double(st, idx, std::strtod(v.c_str(), nullptr));
        } else {
            sqlite3_bind_text(st, idx, p.values[k].c_str(), -1, SQLITE_TRANSIENT);
        }
    }
    if (repeatable) *repeatable = same_again;
    return st;
}

// The statement and its bound values, as one text.
std::string statement_key(const Prepared& p) {
    std::string key = p.sql;
    for (std::size_t k = 0; k < p.values.size(); ++k) {
        key += '\0';
        key += p.numeric[k] ? 'n' : 't';
        key += p.values[k];
    }
    return key;
}

sqlite3_int64 pragma_number(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_int64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

DatabaseStamp stamp_of(sqlite3* db) {
    return {sqlite3_total_changes64(db), pragma_number(db, "PRAGMA data_version"),
            pragma_number(db, "PRAGMA main.schema_version"),
            pragma_number(db, "PRAGMA temp.schema_version")};
}

// How many bytes of a text column its field can show: its value text buffer
// less the final zero; 0 for fields of other types, which stay whole.
std::size_t shown_bytes(tagOBJNODE* node) {
    tagEVALREC* ev = node ? node->eval.get() : nullptr;
    if (!ev || !ev->text || !node->record || node->record->kind != kKindDbField) return 0;
    switch (reinterpret_cast<tagDBFIELDREC*>(node->record.get())->dataType) {
        case 1:
        case 2:
        case 10:
        case 16:
            break;
        default:
            return 0;
    }
    const std::size_t cap = far_size(ev->text.v);
    return cap > 1 ? cap - 1 : 1;
}

// A column expression cut to `bytes` bytes of text by the database, so that
// neither sorting nor fetching ever moves more of a value than is shown.
std::string cut_text(std::string_view expression, std::size_t bytes) {
    return std::string(sql::kCutFunction) + "(" + std::string(expression) + ", " +
           std::to_string(bytes) + ")";
}

// A sort term as the expression sorted by and its direction (" ASC",
// " DESC" or none).
std::pair<std::string_view, std::string_view> split_direction(std::string_view term) {
    std::string_view direction;
    for (std::string_view d : {std::string_view(" ASC"), std::string_view(" DESC")})
        if (term.size() > d.size() &&
            win::text::equal_nocase(term.substr(term.size() - d.size()), d)) {
            direction = term.substr(term.size() - d.size());
            term = win::text::trim(term.substr(0, term.size() - d.size()));
        }
    return {term, direction};
}

// Whether a column of the select list, cut to its field after the
// statement answered it rather than by the statement, gives the same records
// in the same order: the column is named plainly (no alias, nothing
// computed), the sort order does not name it, and nothing in the statement
// compares or counts the select list's values (no DISTINCT, grouping,
// compound select or window) or names its columns by number.
bool may_cut_after(std::string_view item, std::string_view statement, bool in_order) {
    if (in_order || item.empty()) return false;
    for (const sql::Token& t : sql::tokenize(item))
        if (t.kind != sql::Tok::Ident && t.kind != sql::Tok::Quoted && t.kind != sql::Tok::Dot)
            return false;
    static constexpr std::string_view kGrouping[] = {"DISTINCT",  "GROUP",  "HAVING", "UNION",
                                                     "INTERSECT", "EXCEPT", "WINDOW", "OVER"};
    const std::size_t order = find_top_level(statement, "ORDER BY", 0);
    const std::vector<sql::Token> tokens = sql::tokenize(statement);
    for (const sql::Token& t : tokens) {
        if (t.kind == sql::Tok::Ident)
            for (std::string_view w : kGrouping)
                if (win::text::equal_nocase(t.text, w)) return false;
        const auto at = static_cast<std::size_t>(t.text.data() - statement.data());
        if (t.kind == sql::Tok::Number && order != std::string_view::npos && at >= order)
            return false;
    }
    return true;
}

// The report statement with each text column of its select list cut to what
// the column's field can show (`bytes`, by position; 0 leaves a column
// whole), there and where the sort order names the same column;
// `cut_columns` says which columns are cut. A column that may be cut after
// the statement answered it (see may_cut_after) is left whole in the
// statement, with its bytes in `cut_after` (0 for the others): cutting it
// in the statement would cost a call into our function for every record.
std::string cut_to_fields(std::string_view statement, const std::vector<std::size_t>& bytes,
                          std::vector<unsigned char>& cut_columns,
                          std::vector<std::size_t>& cut_after) {
    cut_columns.clear();
    cut_after.clear();
    constexpr std::string_view kSelect = "SELECT ";
    if (statement.size() < kSelect.size() ||
        !win::text::equal_nocase(statement.substr(0, kSelect.size()), kSelect))
        return std::string(statement);
    const std::size_t from = find_top_level(statement, "FROM", 0);
    if (from == std::string_view::npos) return std::string(statement);
    const std::vector<std::string_view> items =
        top_level_items(statement.substr(kSelect.size(), from - kSelect.size()));
    const std::size_t order = find_top_level(statement, "ORDER BY", from);
    const std::vector<std::string_view> terms = order == std::string_view::npos
                                                    ? std::vector<std::string_view>{}
                                                    : top_level_items(statement.substr(order + 10));
    std::vector<std::pair<std::string_view, std::string>> cut;
    std::string out(kSelect);
    for (std::size_t c = 0; c < items.size(); ++c) {
        std::string item(items[c]);
        cut_columns.push_back(c < bytes.size() && bytes[c] > 0);
        cut_after.push_back(0);
        if (cut_columns.back()) {
            const bool in_order = std::any_of(terms.begin(), terms.end(), [&](std::string_view t) {
                return split_direction(t).first == items[c];
            });
            if (may_cut_after(items[c], statement, in_order)) {
                cut_after.back() = bytes[c];
            } else {
                cut.emplace_back(items[c], cut_text(items[c], bytes[c]));
                item = cut.back().second;
            }
        }
        out += (c ? ", " : "") + item;
    }
    if (order == std::string_view::npos) return out + std::string(statement.substr(from));
    out += statement.substr(from, order - from);
    out += " ORDER BY ";
    for (std::size_t k = 0; k < terms.size(); ++k) {
        const auto [term, direction] = split_direction(terms[k]);
        std::string written(term);
        for (const auto& [original, replaced] : cut)
            if (original == term) written = replaced;
        out += (k ? ", " : "") + written + std::string(direction);
    }
    return out;
}

tagCONNECTREC* first_connection(tagJOBREC* job) {
    tagTABLENODE* t = job->tables.get();
    if (!t || !t->cursor) return nullptr;
    return static_cast<tagCONNECTREC*>(far_resolve(t->cursor->connection));
}

// The first connection of the job a fetch asks for record after record
// when it holds a statement, and the job's first table node, kept while none
// of the far blocks changed and the way from the job to the statement names
// the same blocks.
class FirstConnection {
  public:
    tagCONNECTREC* of(tagJOBREC* job) {
        if (job == job_ && changes_ == far_changes() && job->tables.v == table_at_ &&
            table_->cursor.v == cursor_at_ && cursor_->connection == conn_at_ &&
            conn_->statement.v == statement_at_)
            return conn_;
        tagCONNECTREC* conn = first_connection(job);
        if (conn && !conn->statement) conn = nullptr;
        job_ = conn ? job : nullptr;
        if (conn) {
            changes_ = far_changes();
            table_ = job->tables.get();
            cursor_ = table_->cursor.get();
            table_at_ = job->tables.v;
            cursor_at_ = table_->cursor.v;
            conn_at_ = cursor_->connection;
            statement_at_ = conn->statement.v;
            conn_ = conn;
        }
        return conn;
    }
    // The table node the connection was found through.
    const tagTABLENODE* table() const { return table_; }

  private:
    const tagJOBREC* job_ = nullptr;
    std::uint64_t changes_ = 0;
    const tagTABLENODE* table_ = nullptr;
    const tagCURSORREC* cursor_ = nullptr;
    FARPTR table_at_ = 0, cursor_at_ = 0, conn_at_ = 0, statement_at_ = 0;
    tagCONNECTREC* conn_ = nullptr;
};

// The engine's connection is only used from the one thread that runs the
// report: SQLite need not lock it on every call.
constexpr int kOpenFlags = SQLITE_OPEN_NOMUTEX;

}  // namespace

bool dq_open_database(const std::string& path) {
    Engine& e = engine();
    dq_close_database();
    if (sqlite3_open_v2(path.c_str(), &e.db,
                        kOpenFlags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK ||
        !sql::add_cut_function(e.db)) {
        sqlite3_close(e.db);
        e.db = nullptr;
        return false;
    }
    return true;
}

bool dq_open_existing_database(const std::string& path, std::string* why) {
    Engine& e = engine();
    dq_close_database();
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        if (e.db) sqlite3_close(e.db);
        e.db = nullptr;
        return false;
    };
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return fail("no such file");
    if (!std::filesystem::is_regular_file(status)) return fail("not a file");
    // Every SQLite database file starts with this header; an empty file is
    // not a database either.
    static constexpr char kHeader[] = "SQLite format 3";
    char header[sizeof kHeader] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(header, sizeof header) || std::memcmp(header, kHeader, sizeof kHeader) != 0)
        return fail("not an SQLite database");
    if (sqlite3_open_v2(path.c_str(), &e.db, kOpenFlags | SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        !sql::add_cut_function(e.db))
        return fail(sqlite3_errmsg(e.db));
    // The schema must be readable, or the file is damaged.
    if (sqlite3_exec(e.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return fail(std::string("not an SQLite database: ") + sqlite3_errmsg(e.db));
    return true;
}

void dq_close_database() {
    Engine& e = engine();
    for (auto& [key, f] : table_fetches()) sqlite3_finalize(f.st);
    table_fetches().clear();
    e.end_fetch();
    e.kept.clear();
    e.fields.clear();
    sqlite3_finalize(e.cut_value);
    e.cut_value = nullptr;
    if (e.db) sqlite3_close(e.db);
    e.db = nullptr;
    e.symbolic.clear();
}

void dq_set_default_directory(std::string_view dir) {
    engine().default_dir = std::string(dir);
}

sqlite3* dq_database() {
    return engine().db;
}

std::size_t dq_set_kept_result_limit(std::size_t bytes) {
    engine().kept.clear();
    return std::exchange(KeptResult::limit, bytes);
}

int DQCONNECT(tagJOBREC* job, tagCONNECTREC* conn) {
    Engine& e = engine();
    if (!conn) return 0;
    if (!e.db) {
        set_status(job, "The data engine has no database open.");
        return 0;
    }
    conn->environment = 1;
    conn->connection = e.next_connection++;
    return 1;
}

int DQDISCONNECT(void*, tagCONNECTREC* conn) {
    if (conn) conn->connection = 0;
    return 1;
}

int DQFREEENVIRONMENT(void*, tagCONNECTREC* conn) {
    if (conn) conn->environment = 0;
    return 1;
}

FARPTR DQLOADCOLDESCARRAY(COLDESCPROC proc, tagJOBREC* job, tagTABLENODE* table,
                          tagCONNECTREC* conn, SHORT* count) {
    Engine& e = engine();
    if (count) *count = 0;
    if (!e.db || !table || !table->record) return 0;
    tagTABLEREC* rec = table->record.get();
    const std::string name(far_text(rec->name.v));
    const std::string tname = find_table(table_base(name));
    if (tname.empty()) {
        set_status(job, "Table not found: " + name);
        return 0;
    }
    if (tagCURSORREC* cur = table->cursor.get()) {
        std::string path = has_drive(name) || name.find('\t') != std::string::npos
                               ? name
                               : e.default_dir + "\\" + name;
        path.resize(std::min<std::size_t>(path.size(), 259));
        std::memset(cur->path, 0, sizeof cur->path);
        std::memcpy(cur->path, path.data(), path.size());
    }
    sqlite3_stmt* st = nullptr;
    std::vector<FARPTR> descs;
    if (sqlite3_prepare_v2(e.db, "SELECT name, type, pk FROM pragma_table_info(?1)", -1, &st,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, tname.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            FARPTR p = far_alloc(sizeof(tagCOLDESCREC));
            auto* d = static_cast<tagCOLDESCREC*>(far_resolve(p));
            std::string col = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            col.resize(std::min<std::size_t>(col.size(), 50));
            std::memcpy(d->name, col.data(), col.size());
            const unsigned char* decl = sqlite3_column_text(st, 1);
            map_type(decl ? reinterpret_cast<const char*>(decl) : "", *d);
            d->keyPart = static_cast<SHORT>(sqlite3_column_int(st, 2));
            d->classLetter = 'C';
            auto sym = e.symbolic.find(upper(tname) + "!" + upper(col));
            (void)sym;
            descs.push_back(p);
        }
    }
    sqlite3_finalize(st);
    if (descs.empty()) {
        set_status(job, "Table has no columns: " + name);
        return 0;
    }
    FARPTR array = far_alloc(descs.size() * 4);
    std::memcpy(far_resolve(array), descs.data(), descs.size() * 4);
    if (count) *count = static_cast<SHORT>(descs.size());
    if (proc) {
        for (FARPTR p : descs) {
            auto* d = static_cast<tagCOLDESCREC*>(far_resolve(p));
            if (!proc(0, 0, 0, 0, d, 0, table)) break;
        }
    }
    (void)conn;
    return array;
}

WORD DQGETTABLENAMES(tagJOBREC*, int, int what, int) {
    Engine& e = engine();
    if (!e.db) return 0;
    std::string list;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(e.db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!list.empty()) list += what == 7 ? ',' : '\xFE';
            list += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
    }
    sqlite3_finalize(st);
    return win::new_text_block(list);
}

int DQENUMDATABASES(tagJOBREC*, tagCONNECTREC*, ENUMPROC proc, DWORD user) {
    if (!engine().db || !proc) return 0;
    std::vector<char> item(515, 0);
    std::memcpy(item.data() + 179, "SQLITE", 6);
    proc(item.data(), user);
    return 1;
}

int DQENUMTABLENAMES(tagJOBREC*, void*, tagCONNECTREC*, ENUMPROC proc, DWORD user) {
    Engine& e = engine();
    if (!e.db || !proc) return 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(e.db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<char> info(1048, 0);
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            name.resize(std::min<std::size_t>(name.size(), 259));
            std::memcpy(info.data() + 179, name.data(), name.size());
            poke<SHORT>(info.data(), 1040, 1);
            proc(info.data(), user);
        }
    }
    sqlite3_finalize(st);
    return 1;
}

int DQCOMPILECALCFIELDSCRIPT(tagJOBREC* job, tagOBJNODE* node) {
    if (!node || !node->record) return 0;
    auto* rec = reinterpret_cast<tagCALCFIELDREC*>(node->record.get());
    const std::string_view script = far_text(rec->script.v);
    int type;
    std::string error;
    if (rec->calcClass == 1) {
        type = dq_is_safe_sql_expression(script) ? 7 : -1;
        if (type < 0) error = "The SQL expression is not valid: " + std::string(script);
    } else {
        type = vkb_compile(job, script, &error);
    }
    VKBFREESCRIPT(rec->code.v);
    rec->code.v = 0;
    if (type < 0) {
        rec->dataType = -1;
        set_status(job, error);
        return 0;
    }
    // The compiled form: a 6-byte header (mark, type, text length) and the text.
    FARPTR code = far_alloc(6 + script.size());
    auto* b = static_cast<BYTE*>(far_resolve(code));
    poke<WORD>(b, 0, 0x4B56);
    poke<WORD>(b, 2, static_cast<WORD>(type));
    poke<WORD>(b, 4, static_cast<WORD>(std::min<std::size_t>(script.size(), 0xFFFF)));
    std::memcpy(b + 6, script.data(), script.size());
    rec->code.v = code;
    rec->dataType = static_cast<SHORT>(type);
    return 1;
}

int DQCOMPILEFILTERSCRIPT(tagJOBREC* job, tagCRITERIAREC* c) {
    if (!c) return 0;
    const std::string_view text = far_text(c->text.v);
    std::string error;
    bool ok;
    if (c->kind == 1) {
        ok = dq_is_safe_sql_expression(text);
        if (!ok) error = "The SQL criteria are not valid: " + std::string(text);
    } else {
        ok = vkb_compile(job, text, &error) >= 0;
    }
    VKBFREESCRIPT(c->compiled.v);
    c->compiled.v = 0;
    if (!ok) {
        set_status(job, error);
        return 0;
    }
    FARPTR code = far_alloc(6 + text.size());
    auto* b = static_cast<BYTE*>(far_resolve(code));
    poke<WORD>(b, 0, 0x4B56);
    poke<WORD>(b, 2, 11);
    poke<WORD>(b, 4, static_cast<WORD>(std::min<std::size_t>(text.size(), 0xFFFF)));
    std::memcpy(b + 6, text.data(), text.size());
    c->compiled.v = code;
    return 1;
}

int DQTESTCALCFIELDSCRIPT(tagJOBREC* job, const char* text, SHORT) {
    std::string error;
    if (vkb_compile(job, text ? text : "", &error) < 0) {
        set_status(job, error);
        return 0;
    }
    return 1;
}

int DQTESTFILTERSCRIPT(tagJOBREC* job, const char* text, SHORT kind, tagCONNECTREC*) {
    const std::string_view t = text ? text : "";
    if (kind == 1) {
        if (!dq_is_safe_sql_expression(t)) {
            set_status(job, "The SQL criteria are not valid: " + std::string(t));
            return 0;
        }
        // The statement as rebuilt with these criteria must prepare.
        tagCONNECTREC* conn = job ? first_connection(job) : nullptr;
        if (conn && conn->statement) {
            Prepared p;
            std::string error;
            if (!rewrite_statement(far_text(conn->statement.v), p, error)) {
                set_status(job, error);
                return 0;
            }
            sqlite3_stmt* st = prepare_read_only(job, p);
            if (!st) return 0;
            sqlite3_finalize(st);
        }
        return 1;
    }
    std::string error;
    if (vkb_compile(job, t, &error) < 0) {
        set_status(job, error);
        return 0;
    }
    return 1;
}

int DQCATALOGSYMBOLIC(const char* table, const char* field, const char* script) {
    if (!table || !field) return 0;
    engine().symbolic[upper(table_base(table)) + "!" + upper(field)] = script ? script : "";
    return 7;
}

int DQUNCATALOGSYMBOLIC(const char* table, const char* field) {
    if (!table || !field) return 0;
    return engine().symbolic.erase(upper(table_base(table)) + "!" + upper(field)) ? 1 : 0;
}

std::string dq_symbolic_catalogue() {
    std::string out;
    for (const auto& [k, v] : engine().symbolic) out += k + "=" + v + "\n";
    return out;
}

int DQSAVECURSOR(tagJOBREC*, tagTABLENODE*, const char*) {
    return 1;
}
int DQDROPSORTTEMP(tagJOBREC*, tagCONNECTREC*, tagTABLENODE*) {
    return 1;
}
int DQCLOSEFILE(tagJOBREC*, void*, tagTABLENODE*) {
    return 1;
}

namespace {

// The number of text value `v`, whose text and length are `text` and
// `bytes`. SQLite reads a text that starts with a letter as the number 0:
// such a text is not parsed again.
inline double text_number(sqlite3_value* v, const unsigned char* text, std::size_t bytes) {
    const bool letter_first = text && bytes && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z');
    return letter_first ? 0.0 : sqlite3_value_double(v);
}

// A column of the statement's current record, read as far as its
// destination needs it: only the number for a column without a field; the
// text too for a text, and for any column whose field has a value text
// buffer (asking SQLite for the text of a number makes it write the number
// out as text, for nothing when the field does not show it).
// `v` is the column's value, read through its own handle: the engine's
// connection is used by one thread only.
inline Cell read_value(sqlite3_value* v, sqlite3_stmt* st, int c, const Destination& d) {
    Cell cell{sqlite3_value_type(v), 0, nullptr, 0};
    if (!d.ev) {
        cell.value = sqlite3_value_double(v);
        return cell;
    }
    const bool is_text = cell.type == SQLITE_TEXT;
    if (is_text || d.text) {
        cell.text = sqlite3_value_text(v);
        // A text SQLite could not make is asked for through the statement,
        // which then reports the failure.
        if (!cell.text && cell.type != SQLITE_NULL) cell.text = sqlite3_column_text(st, c);
        cell.bytes = cell.text ? static_cast<std::size_t>(sqlite3_value_bytes(v)) : 0;
    }
    cell.value = is_text ? text_number(v, cell.text, cell.bytes) : sqlite3_value_double(v);
    return cell;
}
inline Cell read_cell(sqlite3_stmt* st, int c, const Destination& d) {
    return read_value(sqlite3_column_value(st, c), st, c, d);
}

// Column `c` of the statement's current record, which the statement
// answered whole, as dq_cut(X, n) would have answered it and read as
// read_cell reads it: a text no longer than n bytes and without a zero
// byte, and NULL, are what dq_cut answers; any other value is handed to
// dq_cut itself. False with nothing read when dq_cut cannot answer.
bool read_cut_cell(Engine& e, sqlite3_stmt* st, int c, std::size_t n, const Destination& d,
                   Cell& cell) {
    sqlite3_value* v = sqlite3_column_value(st, c);
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_value_text(v);
        const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(v));
        if (text && bytes <= n && !std::memchr(text, 0, bytes)) {
            // As read_value reads it, from the text and length just read.
            cell = {SQLITE_TEXT, text_number(v, text, bytes), d.ev ? text : nullptr,
                    d.ev ? bytes : 0};
            return true;
        }
    } else if (type == SQLITE_NULL) {
        cell = read_value(v, st, c, d);
        return true;
    }
    if (!e.cut_value) {
        const std::string sql = std::string("SELECT ") + sql::kCutFunction + "(?1, ?2)";
        if (sqlite3_prepare_v2(e.db, sql.c_str(), -1, &e.cut_value, nullptr) != SQLITE_OK)
            return false;
    }
    sqlite3_reset(e.cut_value);
    if (sqlite3_bind_value(e.cut_value, 1, v) != SQLITE_OK ||
        sqlite3_bind_int64(e.cut_value, 2, static_cast<sqlite3_int64>(n)) != SQLITE_OK ||
        sqlite3_step(e.cut_value) != SQLITE_ROW)
        return false;
    cell = read_cell(e.cut_value, 0, d);
    return true;
}

// Puts a fetched column into its field: its text up to its first zero
// byte, cut to the field's buffer.
inline void store_cell(const Cell& c, const Destination& d) {
    if (!d.ev) return;
    store(d, reinterpret_cast<const char*>(c.text),
          d.text ? text_length(c.text, std::min(c.bytes, d.room)) : 0, c.value);
}

std::string field_name_of(tagOBJNODE* n) {
    if (!n || !n->record || n->record->kind != kKindDbField) return {};
    return std::string(far_text(reinterpret_cast<tagDBFIELDREC*>(n->record.get())->name.v));
}

std::string value_text(tagOBJNODE* n) {
    tagEVALREC* ev = n ? n->eval.get() : nullptr;
    if (!ev) return {};
    if (ev->text) return std::string(far_text(ev->text.v));
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", static_cast<double>(ev->value));
    return b;
}

int next_of_table(tagJOBREC* job, RECPROC proc, void* user, tagCONNECTREC* conn) {
    Engine& e = engine();
    if (!user) return -1;
    auto* tnode = static_cast<tagTABLENODE*>(far_resolve(peek<FARPTR>(user, kTreeNodeTable)));
    if (!tnode || !tnode->record || !tnode->cursor) return -1;
    const FARPTR tkey = peek<FARPTR>(user, kTreeNodeTable);
    tagCURSORREC* cur = tnode->cursor.get();
    const std::string table = find_table(table_base(far_text(tnode->record->name.v)));
    if (table.empty()) {
        set_status(job, "Table not found: " + std::string(far_text(tnode->record->name.v)));
        return -1;
    }
    auto* list = static_cast<FARPTR*>(far_resolve(conn->columns));
    std::vector<tagOBJNODE*> cols;
    for (int i = 0; list && i < conn->columnCount; ++i)
        cols.push_back(static_cast<tagOBJNODE*>(far_resolve(list[i])));
    // The join: the relation by which the table is reached and its field.
    std::string join_column, parent_value;
    bool related = peek<SHORT>(cur, kCursorRelated) != 0;
    if (related) {
        auto* rel = static_cast<tagRELATIONREC*>(far_resolve(peek<FARPTR>(cur, kCursorRelation)));
        auto* from = static_cast<tagOBJNODE*>(far_resolve(peek<FARPTR>(cur, kCursorFromField)));
        if (!rel || !from) return -1;
        const FARPTR own_field = rel->table2 == tnode->record->id ? rel->field2 : rel->field1;
        auto* own = static_cast<tagTPLOBJREC*>(far_resolve(own_field));
        join_column = own ? field_name_of(own->node.get()) : std::string();
        parent_value = value_text(from);
        if (join_column.empty()) return -1;
    }
    TableFetch& f = table_fetches()[{job, tkey}];
    if (f.st && related && f.parent != parent_value) {
        sqlite3_finalize(f.st);
        f.st = nullptr;
    }
    if (!f.st) {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const std::string name = field_name_of(cols[i]);
            std::string column = name.empty() ? std::string("NULL") : quote_ident(name);
            if (const std::size_t bytes = shown_bytes(cols[i]); bytes > 0 && !name.empty())
                column = cut_text(column, bytes);
            sql += (i ? ", " : "") + column;
        }
        if (cols.empty()) sql += "1";
        sql += " FROM " + quote_ident(table);
        Prepared p;
        if (related) {
            sql += " WHERE " + quote_ident(join_column) + " = ?1";
            p.values.push_back(parent_value);
            p.numeric.push_back(false);
        }
        p.sql = sql;
        f.st = prepare_read_only(job, p);
        if (!f.st) return -1;
        if (related) {
            // Numbers join as numbers.
            char* end = nullptr;
            const double v = std::strtod(parent_value.c_str(), &end);
            if (end && *end == 0 && !parent_value.empty()) sqlite3_bind_double(f.st, 1, v);
        }
        f.parent = parent_value;
    }
    const int rc = sqlite3_step(f.st);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) set_status(job, sqlite3_errmsg(e.db));
        sqlite3_finalize(f.st);
        table_fetches().erase({job, tkey});
        return 1;
    }
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const Destination d = destination_of(cols[i]);
        store_cell(read_cell(f.st, static_cast<int>(i), d), d);
    }
    if (proc) proc(0, 0, 0, 0, 0, 0, 0, user);
    return 0;
}

}  // namespace

namespace {

// Starts the fetch of the job's statement: answered from the kept records
// when the same statement ran to its end before on the database as it is
// now, else run, and recorded when it may be kept. False with the job's
// status set when it cannot run.
bool start_fetch(tagJOBREC* job, tagCONNECTREC* first) {
    Engine& e = engine();
    e.end_fetch();
    Prepared p;
    std::string error;
    std::vector<std::size_t> bytes;
    auto* list = static_cast<FARPTR*>(far_resolve(first->columns));
    for (int c = 0; list && c < first->columnCount; ++c)
        bytes.push_back(shown_bytes(static_cast<tagOBJNODE*>(far_resolve(list[c]))));
    if (!rewrite_statement(cut_to_fields(far_text(first->statement.v), bytes, e.cut, e.cut_after),
                           p, error)) {
        set_status(job, error);
        return false;
    }
    std::string key = statement_key(p);
    const DatabaseStamp now = stamp_of(e.db);
    if (e.kept.whole && e.kept.key == key && e.kept.stamp == now) {
        e.replaying = true;
        e.fetch_job = job;
        return true;
    }
    bool repeatable = false;
    e.fetch = prepare_read_only(job, p, &repeatable);
    if (!e.fetch) return false;
    e.fetch_job = job;
    if (repeatable) {
        e.recording.key = std::move(key);
        e.recording.stamp = now;
        e.recording.columns = sqlite3_column_count(e.fetch);
    }
    return true;
}

// Goes on with the statement itself where the kept records cannot answer a
// record (a field now takes a text that was not kept): run again and stepped
// past the records already given. False with the job's status set when it
// cannot.
bool run_again(tagJOBREC* job, tagCONNECTREC* first, std::size_t given) {
    Engine& e = engine();
    e.kept.clear();
    if (!start_fetch(job, first)) return false;
    e.recording.clear();
    for (std::size_t r = 0; r < given; ++r)
        if (sqlite3_step(e.fetch) != SQLITE_ROW) {
            set_status(job, sqlite3_errmsg(e.db));
            e.end_fetch();
            return false;
        }
    return true;
}

// The numbers of one record's columns, without an allocation for the usual
// few.
class RecordValues {
  public:
    explicit RecordValues(int n) : data_(few_) {
        if (n > kFew) {
            more_.resize(static_cast<std::size_t>(n));
            data_ = more_.data();
        }
    }
    RecordValues(const RecordValues&) = delete;
    RecordValues& operator=(const RecordValues&) = delete;
    double& operator[](int c) { return data_[c]; }

  private:
    static constexpr int kFew = 16;
    double few_[kFew];
    std::vector<double> more_;
    double* data_;
};

// The next kept record of a replayed fetch into the fields of the report's
// columns and their numbers into `values`: the number of columns given; -1
// at the end; 0 with nothing stored when a field takes a text that was not
// kept.
int next_kept_record(Engine& e, const std::vector<Destination>& destinations,
                     RecordValues& values) {
    if (e.replay_row >= e.kept.rows()) {
        e.end_fetch();
        return -1;
    }
    const int n = std::min(e.kept.columns, static_cast<int>(destinations.size()));
    const KeptResult::Row row = e.kept.row_at(e.replay_at);
    const unsigned char* at = row.cells;
    if (row.lacking & e.fields.with_text()) {
        for (int c = 0; c < n; ++c)
            if (!KeptResult::next_cell(at).answers_text && destinations[c].text) return 0;
        at = row.cells;
    }
    for (int c = 0; c < n; ++c) {
        const KeptResult::KeptCell k = KeptResult::next_cell(at);
        const Destination& d = destinations[c];
        if (d.ev) store(d, k.text, std::min<std::size_t>(k.bytes, d.room), k.value);
        values[c] = k.value;
    }
    e.replay_at = row.next;
    ++e.replay_row;
    return n;
}

// The next record of the fetch into the fields of the report's columns
// (`destinations`, by position) and their numbers into `values`: the number
// of columns given, or -1 at the end or on an error (the job's status set).
int next_record(Engine& e, tagJOBREC* job, tagCONNECTREC* first,
                const std::vector<Destination>& destinations, RecordValues& values) {
    const int count = static_cast<int>(destinations.size());
    if (e.replaying) {
        const int n = next_kept_record(e, destinations, values);
        if (n != 0 || count == 0 || e.kept.columns == 0) return n;
        if (!run_again(job, first, e.replay_row)) return -1;
    }
    const int rc = sqlite3_step(e.fetch);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) {
            set_status(job, sqlite3_errmsg(e.db));
        } else if (!e.recording.key.empty() && e.recording.stamp == stamp_of(e.db)) {
            e.recording.whole = true;
            e.kept = std::move(e.recording);
        }
        e.end_fetch();
        return -1;
    }
    if (!e.fetch_columns) e.fetch_columns = sqlite3_column_count(e.fetch);
    const int n = std::min(e.fetch_columns, count);
    // Every column of the statement is kept, whether the report takes it or
    // not, so that the kept rows stand for the statement.
    bool keep = !e.recording.key.empty() && e.recording.begin_row();
    const int columns = keep ? e.recording.columns : n;
    static const Destination kNoField;
    for (int c = 0; c < columns; ++c) {
        const Destination& d = c < n ? destinations[c] : kNoField;
        Cell cell;
        if (const std::size_t cut = e.cut_after_column(c); !cut)
            cell = read_cell(e.fetch, c, d);
        else if (!read_cut_cell(e, e.fetch, c, cut, d, cell)) {
            set_status(job, sqlite3_errmsg(e.db));
            e.end_fetch();
            return -1;
        }
        // The text up to its first zero byte is kept, and as much of it as
        // the field holds stored. A text cut by the statement has none.
        const std::size_t length = !keep && !d.text ? 0
                                   : cell.type == SQLITE_TEXT && e.cut_column(c)
                                       ? cell.bytes
                                       : text_length(cell.text, cell.bytes);
        if (d.ev)
            store(d, reinterpret_cast<const char*>(cell.text),
                  d.text ? std::min(length, d.room) : 0, cell.value);
        if (keep && !e.recording.add(c, cell, length)) keep = false;
        if (c < n) values[c] = cell.value;
    }
    if (keep)
        e.recording.end_row();
    else if (!e.recording.key.empty())
        e.recording.clear();
    return n;
}

}  // namespace

int DQGETNEXTRECORD(tagJOBREC* job, void* callback, void* user, int, tagCONNECTREC* conn) {
    Engine& e = engine();
    if (!job || !e.db) return -1;
    if (conn) return next_of_table(job, reinterpret_cast<RECPROC>(callback), user, conn);
    const auto proc = reinterpret_cast<FETCHPROC>(callback);
    static FirstConnection first_of;
    tagCONNECTREC* first = first_of.of(job);
    if (!first) return -1;
    if (e.fetch_job != job || !e.fetching()) {
        e.fields.clear();
        if (!start_fetch(job, first)) return -1;
    }
    // The fields of the report's columns, found once while they stay.
    const std::vector<Destination>& destinations = e.fields.of(first);
    const int count = static_cast<int>(destinations.size());
    RecordValues values(count);
    const int given = next_record(e, job, first, destinations, values);
    if (given < 0) {
        e.fields.clear();
        return 1;
    }
    if (!proc) return 0;
    // One column record for the record's columns in turn: the callback reads
    // it during its call only. It is held here while the callbacks run, which
    // may end the fetch.
    FARPTR colp = std::exchange(e.fetch_column, 0);
    if (!colp && e.fields.listed()) colp = far_alloc(sizeof(tagFETCHCOLREC));
    auto* column = static_cast<tagFETCHCOLREC*>(far_resolve(colp));
    // Nothing since the connection was found wrote the job: its first table
    // node is the one found with the connection.
    const FARPTR table = first_of.table()->record.v;
    for (int c = 0; c < given; ++c) {
        // Written in place, field by field: a record built aside and copied
        // over would be read back across the narrower stores just made.
        std::memset(column, 0, sizeof(tagFETCHCOLREC));
        column->index = static_cast<WORD>(c);
        column->value = values[c];
        tagFETCHREC rec{};
        rec.table.v = table;
        rec.column.v = colp;
        proc(&rec);
    }
    if (e.fetching() && !e.fetch_column)
        e.fetch_column = colp;
    else
        far_free(colp);
    return 0;
}

int DQENDSQL(tagJOBREC* job, tagCONNECTREC*) {
    Engine& e = engine();
    for (auto it = table_fetches().begin(); it != table_fetches().end();) {
        if (it->first.first == job) {
            sqlite3_finalize(it->second.st);
            it = table_fetches().erase(it);
        } else {
            ++it;
        }
    }
    if (e.fetch_job == job && e.fetching()) e.end_fetch();
    e.fields.clear();
    return 1;
}

int DQRELATEINIT(tagJOBREC*, tagCONNECTREC*, void*) {
    return 1;
}
int DQRELATEFREE(tagJOBREC* job, tagCONNECTREC* conn, void*) {
    return DQENDSQL(job, conn);
}
int DQCREATESORTTEMP(tagJOBREC*, tagCONNECTREC*, tagTABLENODE*, const WORD*, WORD) {
    return 1;
}
int DQBINDCOL(tagJOBREC*, tagCONNECTREC*, tagTABLENODE*) {
    return 1;
}
int DQCONNECTLOCK(int) {
    return 1;
}

bool dq_is_safe_sql_expression(std::string_view text) {
    auto toks = sql::tokenize(text);
    int depth = 0;
    bool any = false;
    static const char* const kAllowed[] = {
        "AND",  "OR",   "NOT",  "LIKE", "IN",   "BETWEEN", "IS",     "NULL", "ESCAPE", "CASE",
        "WHEN", "THEN", "ELSE", "END",  "GLOB", "COLLATE", "NOCASE", "ASC",  "DESC"};
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const auto& t = toks[i];
        switch (t.kind) {
            case sql::Tok::Bad:
                return false;
            case sql::Tok::LParen:
                ++depth;
                break;
            case sql::Tok::RParen:
                if (--depth < 0) return false;
                break;
            case sql::Tok::Ident:
                if (sql::is_keyword(t.text)) {
                    bool ok = false;
                    for (const char* w : kAllowed) ok = ok || upper(t.text) == w;
                    if (!ok) return false;
                }
                break;
            default:
                break;
        }
        if (t.kind != sql::Tok::Space) any = true;
    }
    return any && depth == 0;
}

}  // namespace rpt
