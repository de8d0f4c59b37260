// The data engine's repository: reports, queries and the picture files of
// stored reports, kept in an SQLite database of their own (in memory unless a
// file is opened). Item names travel only as bound parameters; a name that
// could not come back out of an item list (it holds the list's separators) is
// refused at the store.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <string_view>

#include "reporting/modules.h"
#include "win/global_lock.h"

namespace rpt {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reports(name TEXT PRIMARY KEY COLLATE NOCASE, data BLOB NOT NULL,"
    " tables TEXT NOT NULL, external INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS queries(name TEXT PRIMARY KEY COLLATE NOCASE, data BLOB NOT NULL,"
    " tables TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS graphics(item TEXT NOT NULL COLLATE NOCASE, file TEXT NOT NULL,"
    " UNIQUE(item, file));";

// Separators of the item lists the repository hands out.
constexpr char kItemSeparator = '\xFE';
constexpr char kNameEnd = '\t';

struct Repository {
    sqlite3* db = nullptr;
    ~Repository() {
        if (db) sqlite3_close(db);
    }
};

Repository& repository() {
    static Repository r;
    return r;
}

bool open_at(const std::string& path) {
    Repository& r = repository();
    if (r.db) sqlite3_close(r.db);
    r.db = nullptr;
    if (sqlite3_open(path.c_str(), &r.db) != SQLITE_OK ||
        sqlite3_exec(r.db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(r.db);
        r.db = nullptr;
        return false;
    }
    return true;
}

// The open repository; an empty one in memory when none was opened.
sqlite3* db() {
    if (!repository().db) open_at(":memory:");
    return repository().db;
}

// One prepared statement, finalized when it goes.
class Statement {
  public:
    explicit Statement(const char* sql) {
        if (sqlite3* d = db()) sqlite3_prepare_v2(d, sql, -1, &st_, nullptr);
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return st_ != nullptr; }
    Statement& text(int i, std::string_view s) {
        if (st_) sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& blob(int i, const void* bytes, std::size_t n) {
        // An empty blob must still be a blob, not NULL.
        static const char kEmpty = 0;
        if (st_)
            sqlite3_bind_blob(st_, i, n ? bytes : &kEmpty, static_cast<int>(n), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& number(int i, int v) {
        if (st_) sqlite3_bind_int(st_, i, v);
        return *this;
    }
    bool row() { return st_ && sqlite3_step(st_) == SQLITE_ROW; }
    bool done() { return st_ && sqlite3_step(st_) == SQLITE_DONE; }
    sqlite3_stmt* get() const { return st_; }

  private:
    sqlite3_stmt* st_ = nullptr;
};

std::string_view text_of(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}

// A name the repository can store and hand back in its lists.
bool storable_name(std::string_view name) {
    return !name.empty() && name.find(kItemSeparator) == std::string_view::npos &&
           name.find(kNameEnd) == std::string_view::npos;
}

// The table list sent with a store: names separated by 0xFE, ending at the
// first zero or at the end of its area.
std::string table_list(const char* list) {
    return list ? std::string(list, strnlen(list, kRepositoryTableListSize)) : std::string();
}

// The stored bytes of an item as a global block of exactly their size.
WORD load(const char* sql, const char* name) {
    if (!name || !*name) return 0;
    Statement st(sql);
    if (!st.text(1, name).row()) return 0;
    const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(st.get(), 0));
    const int n = sqlite3_column_bytes(st.get(), 0);
    if (!bytes || n <= 0) return 0;
    return win::new_bytes_block({bytes, static_cast<std::size_t>(n)});
}

// Items separated by 0xFE; after each name a TAB and what kind of item it is.
WORD list(const char* sql, std::string_view kind) {
    Statement st(sql);
    if (!st) return 0;
    std::string out;
    while (st.row()) {
        if (!out.empty()) out += kItemSeparator;
        out += reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        out += kNameEnd;
        out += kind;
    }
    return win::new_text_block(out);
}

SHORT exists(const char* sql, const char* name) {
    if (!name || !*name) return 0;
    Statement st(sql);
    return st.text(1, name).row() ? 1 : 0;
}

}  // namespace

bool dq_open_repository(const std::string& sqlite_path) {
    return open_at(sqlite_path);
}

void dq_close_repository() {
    Repository& r = repository();
    if (r.db) sqlite3_close(r.db);
    r.db = nullptr;
}

WORD DQLOADREPORT(const char* name, WORD) {
    if (kt_locked_by_other(false, name)) return 0;
    return load("SELECT data FROM reports WHERE name = ?1 AND external = 0", name);
}

WORD DQLOADQUERY(const char* name) {
    if (kt_locked_by_other(true, name)) return 0;
    return load("SELECT data FROM queries WHERE name = ?1", name);
}

int DQSAVEREPORT(const char* name, const void* data, DWORD size, const char* tables, void*,
                 const char* flag) {
    const std::string_view n = text_of(name);
    const std::string_view f = text_of(flag);
    if (!storable_name(n) || (!data && size) || (f != "0" && f != "1")) return 0;
    if (kt_locked_by_other(false, name)) return 0;
    const bool external = f == "1";
    // An external item holds the path of its file, a text without a zero that
    // fits the buffer KT names it in.
    if (external && (size == 0 || size >= kExternalNameSize || std::memchr(data, 0, size)))
        return 0;
    Statement st(
        "INSERT INTO reports(name, data, tables, external) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(name) DO UPDATE SET data = ?2, tables = ?3, external = ?4");
    return st.text(1, n).blob(2, data, size).text(3, table_list(tables)).number(4, external).done()
               ? 1
               : 0;
}

int DQSAVEQUERY(const char* name, const void* data, DWORD size, const char* tables) {
    const std::string_view n = text_of(name);
    if (!storable_name(n) || (!data && size)) return 0;
    if (kt_locked_by_other(true, name)) return 0;
    Statement st(
        "INSERT INTO queries(name, data, tables) VALUES (?1, ?2, ?3)"
        " ON CONFLICT(name) DO UPDATE SET data = ?2, tables = ?3");
    return st.text(1, n).blob(2, data, size).text(3, table_list(tables)).done() ? 1 : 0;
}

WORD DQLISTREPORTS(int) {
    return list("SELECT name FROM reports ORDER BY name", "Report");
}

WORD DQLISTQUERIES(int) {
    return list("SELECT name FROM queries ORDER BY name", "Query");
}

SHORT DQREPORTEXISTS(const char* name) {
    return exists("SELECT 1 FROM reports WHERE name = ?1", name);
}

SHORT DQQUERYEXISTS(const char* name) {
    return exists("SELECT 1 FROM queries WHERE name = ?1", name);
}

int DQADDREPOSITORYGRAPHIC(const char* item, const char* file) {
    if (!item || !*item || !file || !*file) return 0;
    Statement st("INSERT OR IGNORE INTO graphics(item, file) VALUES (?1, ?2)");
    return st.text(1, item).text(2, file).done() ? 1 : 0;
}

std::string dq_repository_graphics(const char* item) {
    Statement st("SELECT file FROM graphics WHERE item = ?1 ORDER BY rowid");
    st.text(1, text_of(item));
    std::string out;
    while (st.row()) {
        out += reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        out += '\n';
    }
    return out;
}

std::string dq_repository_external_path(const char* name) {
    if (!name || !*name) return {};
    Statement st("SELECT data FROM reports WHERE name = ?1 AND external = 1");
    if (!st.text(1, name).row()) return {};
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st.get(), 0));
    const int n = sqlite3_column_bytes(st.get(), 0);
    return bytes && n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace rpt
