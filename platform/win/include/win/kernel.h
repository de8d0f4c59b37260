// KERNEL: global memory. Other kernel services (atoms, profiles, files, tasks,
// resources) have headers of their own beside this one.
#pragma once

#include <cstddef>
#include <vector>

#include "win/types.h"

namespace win {

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GMEM_DISCARDED = 0x4000;  // returned by GlobalFlags
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;  // returned by GlobalFlags

// The largest block the stand-in hands out.
constexpr DWORD kGlobalMaxBlock = 16ul * 1024 * 1024;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Resizes a block, keeping its bytes; new bytes are zero with GMEM_ZEROINIT.
// A block's address may change: pointers from GlobalLock are valid only until
// the next GlobalReAlloc of that block. With GMEM_MODIFY only the flags change.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
// The lock count in the low byte; GMEM_DISCARDABLE, GMEM_DDESHARE and
// GMEM_DISCARDED in the high byte.
UINT GlobalFlags(HGLOBAL mem);
// The handle of the block whose first byte is at the address, or 0.
HGLOBAL GlobalHandle(const void* address);
// Frees the block; answers 0 on success and the handle when it names no block.
HGLOBAL GlobalFree(HGLOBAL mem);

// Compacting answers the largest free block. The local heap of each program is
// not modelled; its free size is what memory::set_local_heap_free set (32,768
// bytes unless set), so a program's low-memory paths can be tested.
UINT LocalCompact(UINT min_free);
DWORD GlobalCompact(DWORD min_free);

namespace memory {
void set_local_heap_free(UINT bytes);
}  // namespace memory

namespace diag {
// The handles of every global block alive now, for leak checks.
std::vector<HGLOBAL> live_global_blocks();
}  // namespace diag

}  // namespace win
