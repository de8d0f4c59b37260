/*
 * Keeps the engine's settings, databases, users, procedures and table rows in one SQLite database.
 * Each query method prepares a Stmt, binds values in the order of the question marks, steps it,
 * and copies columns out before the statement is finalised; SQLite errors leave as StoreError.
 * Transaction maps nested scopes to savepoints through the store's shared depth counter, so scopes
 * must end in the reverse order of their start. Changes to rows are also reported to the observer,
 * while changes to settings, users and procedures are not.
 */
#include "engine/store.h"

#include <sqlite3.h>

#include <string>

namespace engine {

namespace {

// One prepared statement with bound values, finalised on every path.
class Stmt {
  public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        // On a failed prepare SQLite sets s_ to null, so nothing leaks even though the destructor
        // does not run when a constructor throws.
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) fail();
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt& bind(std::string_view v) {
        // Values are bound as blobs because SQLite never treats a blob and a text as equal: a key
        // written one way would not be found the other way. SQLITE_TRANSIENT makes SQLite copy the
        // bytes, so the view may end before step().
        if (sqlite3_bind_blob(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            fail();
        return *this;
    }
    Stmt& bind(int v) {
        if (sqlite3_bind_int(s_, ++n_, v) != SQLITE_OK) fail();
        return *this;
    }
    // True means a row is ready to read, false that the statement has finished. A write runs
    // completely in its first step and gives false, which is why writers ignore the result.
    bool step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    std::string text(int col) {
        // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both become
        // an empty string. The bytes are copied because the pointer is valid only until the next
        // step.
        const void* p = sqlite3_column_blob(s_, col);
        const int n = sqlite3_column_bytes(s_, col);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string();
    }
    int integer(int col) { return sqlite3_column_int(s_, col); }

  private:
    [[noreturn]] void fail() { throw StoreError{std::string("Store: ") + sqlite3_errmsg(db_)}; }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
    // Position of the last bound parameter. SQLite counts them from 1, hence the increment before
    // each use.
    int n_ = 0;
};

}  // namespace

Store::Store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails, so the message must be
        // taken from it before it is closed. A null handle means there was no memory for one.
        const std::string err = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError{"Cannot open the engine store " + path + ": " + err};
    }
    // A second process on the same engine home waits for the first one's
    // writes instead of failing at once, and readers do not wait for a writer.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // In-memory databases and the temporary one that an empty path opens cannot use WAL. For a
    // real file this is also the first statement to read it, as opening alone does not notice that
    // the file is no database.
    if (path != ":memory:" && !path.empty()) {
        try {
            exec("PRAGMA journal_mode=WAL");
        } catch (const StoreError&) {
            // The destructor does not run when the constructor throws, so the handle is closed
            // here.
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError{"Cannot open the engine store " + path + ": not a database"};
        }
    }
    // IF NOT EXISTS lets an existing store pass through unchanged. The records of all engine
    // tables share the rows table, told apart by tbl.
    exec(
        "CREATE TABLE IF NOT EXISTS settings (name BLOB PRIMARY KEY, value BLOB NOT NULL);"
        "CREATE TABLE IF NOT EXISTS databases (name BLOB PRIMARY KEY);"
        "CREATE TABLE IF NOT EXISTS users (db BLOB NOT NULL, name BLOB NOT NULL,"
        " salt BLOB NOT NULL, hash BLOB NOT NULL, level INTEGER NOT NULL,"
        " PRIMARY KEY (db, name));"
        "CREATE TABLE IF NOT EXISTS procedures (name BLOB PRIMARY KEY, source BLOB NOT NULL);"
        "CREATE TABLE IF NOT EXISTS rows (tbl BLOB NOT NULL, key BLOB NOT NULL,"
        " record BLOB NOT NULL, PRIMARY KEY (tbl, key));");
}

Store::~Store() {
    sqlite3_close(db_);
}

void Store::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied before being freed and
        // thrown.
        const std::string text = err ? err : "error";
        sqlite3_free(err);
        throw StoreError{"Store: " + text};
    }
}

Store::Transaction::Transaction(Store& store) : store_(store), level_(store.depth_ + 1) {
    const std::string sql = "SAVEPOINT t" + std::to_string(level_);
    store_.exec(sql.c_str());
    // Depth rises only once the savepoint exists, so a failed SAVEPOINT leaves it unchanged. From
    // depth 0 the first transaction is t1 and one nested in it is t2.
    store_.depth_ = level_;
}

Store::Transaction::~Transaction() {
    if (!open_) return;
    // Undo this transaction's writes; a failure here leaves nothing to do.
    const std::string n = std::to_string(level_);
    // ROLLBACK TO undoes the writes but leaves the savepoint on the stack, so RELEASE must follow
    // to remove it. The result is ignored because a destructor must not throw.
    sqlite3_exec(store_.db_, ("ROLLBACK TO t" + n + "; RELEASE t" + n).c_str(), nullptr, nullptr,
                 nullptr);
    store_.depth_ = level_ - 1;
}

// Releasing a nested savepoint only merges its writes into the enclosing one, which can still undo
// them. A second call does nothing, and if RELEASE throws, open_ stays set so that the destructor
// rolls back.
void Store::Transaction::commit() {
    if (!open_) return;
    const std::string sql = "RELEASE t" + std::to_string(level_);
    store_.exec(sql.c_str());
    open_ = false;
    store_.depth_ = level_ - 1;
}

void Store::wrote() const {
    if (observer_) observer_();
}

std::optional<std::string> Store::setting(std::string_view name) {
    Stmt s(db_, "SELECT value FROM settings WHERE name = ?");
    s.bind(name);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

void Store::set_setting(std::string_view name, std::string_view value) {
    Stmt s(db_, "INSERT OR REPLACE INTO settings (name, value) VALUES (?, ?)");
    s.bind(name).bind(value).step();
}

void Store::put_user(const UserRecord& u) {
    // Makes databases() list the user's database too; an existing entry is left as it is.
    add_database(u.database);
    Stmt s(db_,
           "INSERT OR REPLACE INTO users (db, name, salt, hash, level) VALUES (?, ?, ?, ?, ?)");
    s.bind(u.database).bind(u.name).bind(u.salt).bind(u.hash).bind(u.level).step();
}

std::optional<UserRecord> Store::user(std::string_view database, std::string_view name) {
    Stmt s(db_, "SELECT salt, hash, level FROM users WHERE db = ? AND name = ?");
    s.bind(database).bind(name);
    if (!s.step()) return std::nullopt;
    return UserRecord{std::string(database), std::string(name), s.text(0), s.text(1), s.integer(2)};
}

std::vector<UserRecord> Store::users(std::string_view database) {
    // Blobs sort by byte value, so upper case names come before lower case ones.
    Stmt s(db_, "SELECT name, salt, hash, level FROM users WHERE db = ? ORDER BY name");
    s.bind(database);
    std::vector<UserRecord> out;
    while (s.step())
        out.push_back({std::string(database), s.text(0), s.text(1), s.text(2), s.integer(3)});
    return out;
}

std::vector<std::string> Store::databases() {
    Stmt s(db_, "SELECT name FROM databases ORDER BY name");
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

void Store::add_database(std::string_view name) {
    Stmt s(db_, "INSERT OR IGNORE INTO databases (name) VALUES (?)");
    s.bind(name).step();
}

void Store::put_procedure(std::string_view name, std::string_view source) {
    Stmt s(db_, "INSERT OR REPLACE INTO procedures (name, source) VALUES (?, ?)");
    s.bind(name).bind(source).step();
}

std::optional<std::string> Store::procedure_source(std::string_view name) {
    Stmt s(db_, "SELECT source FROM procedures WHERE name = ?");
    s.bind(name);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

std::vector<std::string> Store::procedure_names() {
    Stmt s(db_, "SELECT name FROM procedures ORDER BY name");
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

std::optional<std::string> Store::read_row(std::string_view table, std::string_view key) {
    Stmt s(db_, "SELECT record FROM rows WHERE tbl = ? AND key = ?");
    s.bind(table).bind(key);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

void Store::write_row(std::string_view table, std::string_view key, std::string_view record) {
    Stmt s(db_, "INSERT OR REPLACE INTO rows (tbl, key, record) VALUES (?, ?, ?)");
    s.bind(table).bind(key).bind(record).step();
    wrote();
}

bool Store::delete_row(std::string_view table, std::string_view key) {
    Stmt s(db_, "DELETE FROM rows WHERE tbl = ? AND key = ?");
    s.bind(table).bind(key).step();
    // The count is that of the connection's latest write, so it is read before the observer gets a
    // chance to write. The observer is called even when no row matched.
    const bool deleted = sqlite3_changes(db_) > 0;
    wrote();
    return deleted;
}

int Store::delete_all(std::string_view table) {
    Stmt s(db_, "DELETE FROM rows WHERE tbl = ?");
    s.bind(table).step();
    const int deleted = sqlite3_changes(db_);
    wrote();
    return deleted;
}

std::vector<std::string> Store::keys(std::string_view table) {
    // Keys come in byte order, not numeric order: "10" precedes "9".
    Stmt s(db_, "SELECT key FROM rows WHERE tbl = ? ORDER BY key");
    s.bind(table);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

}  // namespace engine
