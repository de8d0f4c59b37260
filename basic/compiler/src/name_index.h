// Names compared without regard to case: their folded keys and an index of
// folded names to 16-bit values, the lookup behind every name the scanner
// reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vekcom {

// Case-insensitive key of a name: ASCII letters fold to lower case; bytes from
// 0x80 are compared as they are.
inline char fold_char(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
std::string fold_name(std::string_view name);

// The folded key of a name and its hash, without an allocation for the names
// the scanner delivers (at most 40 characters).
class NameKey {
  public:
    explicit NameKey(std::string_view name);
    NameKey(const NameKey&) = delete;
    NameKey& operator=(const NameKey&) = delete;

    std::string_view view() const {
        return size_ <= sizeof small_ ? std::string_view(small_, size_) : std::string_view(large_);
    }
    uint32_t hash() const { return hash_; }

  private:
    char small_[48];
    std::string large_;
    size_t size_;
    uint32_t hash_ = 2166136261u;
};

// Folded names to values: open addressing, never more than half full.
class NameIndex {
  public:
    // The value of the name, or -1.
    int find(const NameKey& key) const;
    // Adds a name that is not in the index yet.
    void insert(const NameKey& key, uint16_t value);

  private:
    struct Slot {
        uint32_t hash = 0;
        int32_t name = -1;  // index into names_, -1 for an empty slot
        uint16_t value = 0;
    };
    void place(const Slot& slot);

    std::vector<Slot> slots_;
    std::vector<std::string> names_;
};

}  // namespace vekcom
