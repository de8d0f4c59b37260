// Symbol sets, the constant pool and the library-wide registry.
#include "symbols.h"

#include <algorithm>

namespace vekcom {

// ---- constant pool ----

bool ConstPool::add(std::string_view text, uint32_t& id) {
    // Each entry costs its text plus 6 bytes, so an empty pool can take one string of at most
    // 64994 characters.
    if (bytes_ + text.size() + 6 > 65000) return false;
    Entry e;
    e.used = true;
    e.text = std::string(text);
    bytes_ += text.size() + 6;
    if (free_head_ >= 0) {
        size_t i = size_t(free_head_);
        free_head_ = entries_[i].next_free;
        entries_[i] = std::move(e);
        // An id is the first id plus the position, so a reused entry takes over the id of the one
        // released.
        id = first_id_ + uint32_t(i);
    } else {
        entries_.push_back(std::move(e));
        id = first_id_ + uint32_t(entries_.size() - 1);
    }
    return true;
}

void ConstPool::release(uint32_t id) {
    Entry* e = entry(id);
    if (!e) return;
    // The size is taken off before the entry is cleared, while its text is still there.
    bytes_ -= e->text.size() + 6;
    *e = Entry{};
    e->next_free = free_head_;
    free_head_ = int(id - first_id_);
}

size_t ConstPool::in_use() const {
    return size_t(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.used; }));
}

void ConstPool::pack() {
    size_t lo = 0;
    while (lo < entries_.size() && !entries_[lo].used) ++lo;
    size_t hi = entries_.size();
    while (hi > lo && !entries_[hi - 1].used) --hi;
    std::vector<Entry> kept(entries_.begin() + long(lo), entries_.begin() + long(hi));
    // Only unused entries at the ends are cut and holes between stay, so ids in use keep their
    // meaning. With first id 10 and only positions 1 and 3 of five used, three entries remain from
    // id 11, and ids 11 and 13 still fit.
    first_id_ += uint32_t(lo);
    entries_ = std::move(kept);
    free_head_ = -1;
    // Going backwards leaves the lowest hole at the head of the free list.
    for (size_t i = entries_.size(); i-- > 0;)
        if (!entries_[i].used) {
            entries_[i].next_free = free_head_;
            free_head_ = int(i);
        }
}

// ---- symbol set ----

int SymbolSet::enter_name(std::string_view name, const NameKey& key) {
    int pos = find_name(key);
    if (pos >= 0) return pos;
    // Names are numbered in 16 bits, which limits their count as well as their bytes; -1 means
    // full.
    if (pool_bytes_ + name.size() + 3 > 64000 || names_.size() >= 65535) return -1;
    pool_bytes_ += name.size() + 3;
    names_.emplace_back(name);
    by_name_.insert(key, uint16_t(names_.size() - 1));
    return int(names_.size() - 1);
}

uint32_t SymbolSet::new_record(uint16_t name_pos) {
    Identifier rec;
    rec.name = name_pos;
    size_t i;
    if (free_head_ >= 0) {
        i = size_t(free_head_);
        free_head_ = ids_[i].next_free;
        ids_[i] = rec;
    } else {
        // A full set returns 0 in place of an id.
        if (ids_.size() >= size_t(kOwnCapacity)) return 0;
        i = ids_.size();
        ids_.push_back(rec);
    }
    ++in_use_;
    if (name_pos >= records_of_name_.size()) records_of_name_.resize(size_t(name_pos) + 1);
    std::vector<uint32_t>& same = records_of_name_[name_pos];
    // The positions under one name stay sorted; a reused record may be lower than those already
    // listed, so appending would not do.
    same.insert(std::upper_bound(same.begin(), same.end(), uint32_t(i)), uint32_t(i));
    return first_id_ + uint32_t(i);
}

void SymbolSet::end_scope() {
    for (size_t i = 0; i < ids_.size(); ++i) {
        Identifier& r = ids_[i];
        // String constants survive the end of the scope.
        if (r.scope >= 1 && r.cls != SC_FREE && r.cls != SC_STRING_CONST) {
            std::vector<uint32_t>& same = records_of_name_[r.name];
            // The record leaves its name's list before it is cleared, because the list is found
            // through r.name.
            same.erase(std::find(same.begin(), same.end(), uint32_t(i)));
            r = Identifier{};
            r.next_free = free_head_;
            free_head_ = int(i);
            --in_use_;
        }
    }
}

int SymbolSet::find_proc(uint16_t cls, int32_t key) const {
    // The class fills the upper 32 bits. The cast keeps a negative token key out of them: -300
    // becomes 0xFFFFFED4.
    auto key_of = [](uint16_t c, int32_t k) { return uint64_t(c) << 32 | uint32_t(k); };
    // Only records added since the last call are indexed. A later one replaces an earlier one with
    // the same class and key, so the last wins.
    for (; procs_indexed_ < procs_.size(); ++procs_indexed_) {
        const ProcRecord& p = procs_[procs_indexed_];
        last_proc_[key_of(p.cls, p.key)] = uint32_t(procs_indexed_);
    }
    auto it = last_proc_.find(key_of(cls, key));
    return it == last_proc_.end() ? -1 : int(it->second);
}

void SymbolSet::finish() {
    // For an empty set last_id is one below first_id.
    last_id_ = first_id_ + uint32_t(ids_.size()) - 1;
    consts_.pack();
}

// ---- library ----

Library& Library::get() {
    static Library lib;
    return lib;
}

SymbolSet* Library::find_registered(HMODULE module) {
    for (auto& s : registry)
        if (s->module == module && s->registrations > 0) return s.get();
    return nullptr;
}

int Library::entry_index(std::string_view name) const {
    std::string key = fold_name(name);
    for (size_t i = 0; i < entry_points.size(); ++i)
        if (entry_points[i] == key) return int(i);
    return -1;
}

int Library::add_entry_point(std::string_view name) {
    // A name read again (a table registered anew after it was unregistered)
    // keeps its position, so registering and unregistering never exhausts the
    // list.
    int at = entry_index(name);
    if (at >= 0) return at;
    // The limit counts distinct folded names, as known ones have returned above.
    if (entry_points.size() >= 20) return -1;
    entry_points.push_back(fold_name(name));
    return int(entry_points.size() - 1);
}

void Library::release(SymbolSet* set) {
    if (!set) return;
    if (set->lock_count > 0) --set->lock_count;
    // Erasing destroys the set, so callers must not use the pointer afterwards.
    if (set->pending_free && set->lock_count == 0)
        registry.erase(std::remove_if(registry.begin(), registry.end(),
                                      [&](auto& p) { return p.get() == set; }),
                       registry.end());
}

}  // namespace vekcom
