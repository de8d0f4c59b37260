// The engine store on SQLite: one file per engine home (":memory:" in tests).
// It holds the engine's settings, the databases' users, the stored procedures
// and the rows of every table, the repository's tables (SYSAPPS, SYSREPOS,
// SYSREPOSTYPES, ...) among them. Every statement is prepared with bound values.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace engine {

struct StoreError {
    std::string text;
};

struct UserRecord {
    std::string database, name, salt, hash;
    int level = 0;
};

class Store {
  public:
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::optional<std::string> setting(std::string_view name);
    void set_setting(std::string_view name, std::string_view value);

    void put_user(const UserRecord& user);
    std::optional<UserRecord> user(std::string_view database, std::string_view name);
    std::vector<UserRecord> users(std::string_view database);
    std::vector<std::string> databases();
    void add_database(std::string_view name);

    // Stored procedures: their source and, once compiled, the object record.
    void put_procedure(std::string_view name, std::string_view source);
    std::optional<std::string> procedure_source(std::string_view name);
    std::vector<std::string> procedure_names();

    // Rows of tables: key and record (a dynamic array).
    std::optional<std::string> read_row(std::string_view table, std::string_view key);
    void write_row(std::string_view table, std::string_view key, std::string_view record);
    bool delete_row(std::string_view table, std::string_view key);
    int delete_all(std::string_view table);
    std::vector<std::string> keys(std::string_view table);

    // Writes made while a Transaction lives are kept together: commit() keeps
    // them, and an end without commit (an error thrown, the process killed)
    // keeps none of them. Transactions nest; only the outermost one's commit
    // makes the writes durable.
    class Transaction {
      public:
        explicit Transaction(Store& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

      private:
        Store& store_;
        int level_;
        bool open_ = true;
    };

    // Called after every row written or deleted (tests stop the process there).
    void set_write_observer(std::function<void()> observer) { observer_ = std::move(observer); }

    // How long a statement waits for another process that holds the store.
    static constexpr int kBusyTimeoutMs = 5000;

  private:
    void exec(const char* sql);
    void wrote() const;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    std::function<void()> observer_;
};

}  // namespace engine
