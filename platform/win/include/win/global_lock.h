// A movable global block locked for as long as a GlobalLocked lives, and the
// two moves between texts and blocks that every module makes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "win/kernel.h"

namespace win {

// Locks the block on construction and unlocks it on destruction. A block of 0,
// one that names no block, or one smaller than T leaves the lock empty (false).
template <typename T = BYTE>
class GlobalLocked {
  public:
    GlobalLocked() = default;
    explicit GlobalLocked(HGLOBAL block) : block_(block) {
        if (block == 0) return;
        const DWORD size = GlobalSize(block);
        if (size < sizeof(T)) return;
        data_ = static_cast<T*>(GlobalLock(block));
        if (data_ != nullptr) size_ = size;
    }
    ~GlobalLocked() { release(); }
    GlobalLocked(const GlobalLocked&) = delete;
    GlobalLocked& operator=(const GlobalLocked&) = delete;
    GlobalLocked(GlobalLocked&& other) noexcept
        : block_(other.block_), data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    GlobalLocked& operator=(GlobalLocked&& other) noexcept {
        if (this != &other) {
            release();
            block_ = other.block_;
            data_ = other.data_;
            size_ = other.size_;
            other.data_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }

    explicit operator bool() const { return data_ != nullptr; }
    T* get() const { return data_; }
    T* operator->() const { return data_; }
    T& operator*() const { return *data_; }
    T& operator[](std::size_t i) const { return data_[i]; }
    HGLOBAL handle() const { return block_; }
    // The block's exact size in bytes (0 when not locked).
    DWORD size() const { return size_; }
    // The whole block as bytes.
    std::span<BYTE> bytes() const { return {reinterpret_cast<BYTE*>(data_), size_}; }
    // Unlocks now; the object is then empty.
    void release() {
        if (data_ != nullptr) GlobalUnlock(block_);
        data_ = nullptr;
        size_ = 0;
    }

  private:
    HGLOBAL block_ = 0;
    T* data_ = nullptr;
    DWORD size_ = 0;
};

// A new movable block (with `flags`, zero-filled by default) holding the bytes
// followed by `zeros` zero bytes; 0 when the text is too large or memory is
// short.
HGLOBAL new_text_block(std::string_view text, DWORD zeros = 1, UINT flags = GHND);

// A new movable block (with `flags`, zero-filled by default) holding the
// bytes, such as a dialog template; 0 when memory is short.
HGLOBAL new_bytes_block(std::span<const BYTE> bytes, UINT flags = GHND);

// The text of a block up to its first zero byte, never past the block's size;
// empty for 0 or a handle that names no block.
std::string block_text(HGLOBAL block);

// The whole contents of a block as bytes, zeros included.
std::string block_bytes(HGLOBAL block);

}  // namespace win
