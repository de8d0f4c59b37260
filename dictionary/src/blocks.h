// Movable global blocks as the library hands them out and keeps its texts in.
#pragma once

#include <string>
#include <string_view>

#include "win/kernel.h"

namespace dictkit {

// A new movable, zero-filled block holding the bytes and `zeros` zero bytes
// after them; 0 when memory is short.
win::HGLOBAL new_block(std::string_view bytes, win::DWORD zeros = 1);
// The text of a block up to its first zero byte (empty for 0).
std::string block_text(win::HGLOBAL block);
void free_block(win::HGLOBAL& block);

// A record kept in a movable block, locked while the object lives.
template <typename T>
class Locked {
  public:
    explicit Locked(win::HGLOBAL h)
        : handle_(h),
          ptr_(h && win::GlobalSize(h) >= sizeof(T) ? static_cast<T*>(win::GlobalLock(h))
                                                    : nullptr) {}
    ~Locked() {
        if (ptr_) win::GlobalUnlock(handle_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    explicit operator bool() const { return ptr_ != nullptr; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }

  private:
    win::HGLOBAL handle_;
    T* ptr_;
};

}  // namespace dictkit
