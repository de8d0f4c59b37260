// Symbol sets: the name pool, identifier records, procedure records and the
// constant pool of one script or one BUILTINS table, and the library-wide
// registry of the sets of registered modules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "name_index.h"
#include "win_names.h"

namespace vekcom {

// Symbol classes of identifier records.
enum SymClass : uint16_t {
    SC_FREE = 0,
    SC_LABEL = 1,
    SC_PLAIN = 2,
    SC_STRING_CONST = 3,
    SC_SCRIPT_FUNCTION = 5,
    SC_SCRIPT_SUB = 6,
    SC_BUILTIN_COMMAND = 7,
    SC_BUILTIN_FUNCTION = 8,
    SC_INTEGER_CONST = 9,
    SC_LONG_CONST = 10,
    SC_SINGLE_CONST = 11,
    SC_DOUBLE_CONST = 12,
    SC_LIBRARY_SUB = 13,
    SC_LIBRARY_FUNCTION = 14,
};

struct Identifier {
    uint16_t name = 0;  // position of the name in the set's pool
    char type_char = 0;
    uint16_t cls = SC_FREE;
    uint64_t value = 0;  // constant bits, constant id, label number ...
    int scope = 0;
    int next_free = -1;
};

constexpr uint16_t PROC_ENTRY = 1;
constexpr uint16_t PROC_OVERLOAD = 2;

struct ProcRecord {
    uint16_t cls = 0;
    int32_t key = 0;  // identifier id, or minus a keyword token
    uint16_t code = 0;
    uint16_t flags = 0;
    uint16_t library = 0;
    uint16_t alias = 0;
    uint16_t routine = 0;
    uint16_t return_type = 0;
    uint16_t minimum = 0;
    uint16_t count = 0;
    std::vector<uint16_t> types;
};

// String constants named by ids unique across every pool.
class ConstPool {
  public:
    struct Entry {
        bool used = false;
        bool kept = false;
        uint16_t data_offset = 0;
        std::string text;
        int next_free = -1;
    };

    void reset(uint32_t first_id) {
        first_id_ = first_id;
        entries_.clear();
        free_head_ = -1;
        bytes_ = 0;
    }
    uint32_t first_id() const { return first_id_; }
    uint32_t next_id() const { return first_id_ + uint32_t(entries_.size()); }
    bool holds(uint32_t id) const { return id >= first_id_ && id < next_id(); }
    // Adds a text; false when the pool's 64 KB are full.
    bool add(std::string_view text, uint32_t& id);
    Entry* entry(uint32_t id) {
        return holds(id) && entries_[id - first_id_].used ? &entries_[id - first_id_] : nullptr;
    }
    void release(uint32_t id);
    // Drops unused indexes at both ends, for a registered set.
    void pack();
    size_t in_use() const;

  private:
    uint32_t first_id_ = 0;
    std::vector<Entry> entries_;
    int free_head_ = -1;
    size_t bytes_ = 0;
};

class SymbolSet {
  public:
    static constexpr int kOwnCapacity = 999;

    explicit SymbolSet(uint32_t first_id) : first_id_(first_id) {}

    uint32_t first_id() const { return first_id_; }
    uint32_t last_id() const { return last_id_; }
    bool owns(uint32_t id) const {
        return id >= first_id_ && id <= last_id_ && id - first_id_ < ids_.size();
    }

    // The pool position of a name (type character stripped), or -1.
    int find_name(std::string_view name) const { return by_name_.find(NameKey(name)); }
    int find_name(const NameKey& key) const { return by_name_.find(key); }
    // Enters a name; -1 when the pool is full.
    int enter_name(std::string_view name) { return enter_name(name, NameKey(name)); }
    int enter_name(std::string_view name, const NameKey& key);
    std::string_view name_at(uint16_t pos) const { return names_[pos]; }

    Identifier& at(uint32_t id) { return ids_[id - first_id_]; }
    const Identifier& at(uint32_t id) const { return ids_[id - first_id_]; }
    // A new record; 0 when the table is full.
    uint32_t new_record(uint16_t name_pos);
    // Ids of the records with this pool position, in record order.
    template <typename F>
    void each_record_of(uint16_t name_pos, F&& f) const {
        if (name_pos >= records_of_name_.size()) return;
        for (uint32_t i : records_of_name_[name_pos])
            if (ids_[i].cls != SC_FREE && ids_[i].name == name_pos)
                if (!f(first_id_ + i)) return;
    }
    // Frees every record of scope 1 except string constants.
    void end_scope();
    // Shrinks the table for registration; the range ends at the last record.
    void finish();

    ConstPool& consts() { return consts_; }
    // Records are only ever appended, never changed in class or key.
    std::vector<ProcRecord>& procs() { return procs_; }
    // The index of the last procedure record of the class and key, or -1.
    int find_proc(uint16_t cls, int32_t key) const;

    // Registry fields.
    int lock_count = 0;
    int registrations = 0;
    HMODULE module = 0;
    bool pending_free = false;

  private:
    uint32_t first_id_;
    uint32_t last_id_ = 0xFFFFFFFF;
    std::vector<Identifier> ids_;
    std::vector<std::vector<uint32_t>> records_of_name_;  // by pool position, ascending
    int free_head_ = -1;
    int in_use_ = 0;
    std::vector<std::string> names_;  // by pool position
    NameIndex by_name_;
    size_t pool_bytes_ = 6;
    ConstPool consts_;
    std::vector<ProcRecord> procs_;
    // The last record of each class and key, for the records indexed so far.
    mutable std::unordered_map<uint64_t, uint32_t> last_proc_;
    mutable size_t procs_indexed_ = 0;
};

// Library-wide state: id counters, the entry-point list and the registry.
class Library {
  public:
    static Library& get();

    uint32_t next_identifier_id = 1;
    uint32_t next_constant_id = 1;
    std::vector<std::string> entry_points;             // folded names; index = entry number
    std::vector<std::unique_ptr<SymbolSet>> registry;  // newest first
    SymbolSet* own_set = nullptr;
    bool loaded = false;
    int compiles_in_progress = 0;

    SymbolSet* find_registered(HMODULE module);
    // The entry number of a name, or -1.
    int entry_index(std::string_view name) const;
    // Adds an entry name (or finds it again); -1 when the list is full.
    int add_entry_point(std::string_view name);
    void release(SymbolSet* set);
};

}  // namespace vekcom
