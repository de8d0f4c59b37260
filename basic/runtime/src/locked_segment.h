// A movable, zero-filled global block that a run owns and keeps locked for as
// long as it lives (the evaluation stack, the string heap's segment).
#pragma once

#include "win/global_lock.h"

namespace vekrun {

class LockedSegment {
  public:
    explicit LockedSegment(win::DWORD size) : handle_(win::GlobalAlloc(win::GHND, size)) {
        if (handle_ != 0) lock_ = win::GlobalLocked<win::BYTE>(handle_);
    }
    ~LockedSegment() {
        lock_.release();
        if (handle_ != 0) win::GlobalFree(handle_);
    }
    LockedSegment(const LockedSegment&) = delete;
    LockedSegment& operator=(const LockedSegment&) = delete;

    win::HGLOBAL handle() const { return handle_; }
    // The bytes; null when the block could not be made or locked.
    win::BYTE* data() const { return lock_.get(); }

  private:
    win::HGLOBAL handle_;
    win::GlobalLocked<win::BYTE> lock_;
};

}  // namespace vekrun
