// Folded name keys and the name index.
#include "name_index.h"

namespace vekcom {

// Folds names to lower case and finds their values in a hash table with linear probing. A NameKey
// folds and hashes a name once, and find, insert and place then work from that hash. Slots hold
// positions in names_, so growing the table moves slots but leaves the stored names alone.
std::string fold_name(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = fold_char(c);
    return s;
}

NameKey::NameKey(std::string_view name) : size_(name.size()) {
    char* out = small_;
    if (size_ > sizeof small_) {
        large_.resize(size_);
        out = large_.data();
    }
    // FNV-1a over the folded bytes.
    for (size_t i = 0; i < size_; ++i) {
        out[i] = fold_char(name[i]);
        hash_ = (hash_ ^ uint8_t(out[i])) * 16777619u;
    }
}

int NameIndex::find(const NameKey& key) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = key.hash() & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        // An empty slot ends the probe; as at least half the slots are empty, the loop always
        // finishes.
        if (s.name < 0) return -1;
        if (s.hash == key.hash() && names_[size_t(s.name)] == key.view()) return s.value;
    }
}

void NameIndex::place(const Slot& slot) {
    const size_t mask = slots_.size() - 1;
    size_t i = slot.hash & mask;
    while (slots_[i].name >= 0) i = (i + 1) & mask;
    slots_[i] = slot;
}

void NameIndex::insert(const NameKey& key, uint16_t value) {
    // Grows before the table would be more than half full: the 33rd name turns 64 slots into 128.
    // Sizes must stay powers of two for the mask to work.
    if (2 * (names_.size() + 1) > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
        for (const Slot& s : old)
            if (s.name >= 0) place(s);
    }
    names_.emplace_back(key.view());
    place(Slot{key.hash(), int32_t(names_.size() - 1), value});
}

}  // namespace vekcom
