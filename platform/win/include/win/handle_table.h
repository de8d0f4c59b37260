// A table of objects of one kind under 16-bit handles. Handles are never 0 and
// are handed out in rotation, so a handle that was just freed is not at once
// given to a new object: a stale handle fails instead of reaching a stranger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace win {

template <typename T>
class HandleTable {
  public:
    constexpr explicit HandleTable(std::uint16_t first = 1, std::uint16_t last = 0xFFFF)
        : first_(first), last_(last), next_(first) {}

    // Stores the object and answers its handle, or 0 when the table is full.
    std::uint16_t add(std::unique_ptr<T> object) {
        if (live_ > static_cast<std::size_t>(last_ - first_)) return 0;
        for (;;) {
            const std::uint16_t h = next_;
            next_ = next_ == last_ ? first_ : static_cast<std::uint16_t>(next_ + 1);
            const std::size_t i = h - first_;
            if (i >= slots_.size()) slots_.resize(i + 1);
            if (!slots_[i]) {
                slots_[i] = std::move(object);
                ++live_;
                return h;
            }
        }
    }

    T* get(std::uint16_t h) const {
        if (h < first_ || h > last_) return nullptr;
        const std::size_t i = h - first_;
        return i < slots_.size() ? slots_[i].get() : nullptr;
    }

    // Takes the object out of the table; null when the handle names none.
    std::unique_ptr<T> remove(std::uint16_t h) {
        if (!get(h)) return nullptr;
        --live_;
        return std::move(slots_[h - first_]);
    }

    std::size_t size() const { return live_; }

    template <typename F>
    void for_each(F&& f) const {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) f(static_cast<std::uint16_t>(first_ + i), *slots_[i]);
    }

    void clear() {
        slots_.clear();
        live_ = 0;
        next_ = first_;
    }

  private:
    std::uint16_t first_;
    std::uint16_t last_;
    std::uint16_t next_;
    std::size_t live_ = 0;
    std::vector<std::unique_ptr<T>> slots_;
};

}  // namespace win
