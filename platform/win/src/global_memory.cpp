// Global memory: movable blocks under 16-bit handles, with lock counts and an
// exact size. Every resize moves the bytes to a new place, so a pointer kept
// across a GlobalReAlloc fails loudly under the sanitizers instead of working
// by chance.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "win/handle_table.h"
#include "win/kernel.h"

namespace win {
namespace {

// Keeps memory blocks behind 16-bit handles. The handle table owns each Block, and by_address
// leads from a block's start address back to its handle; allocating, resizing and freeing must
// update both together. Callers reach the bytes through GlobalLock, and that pointer lasts until
// the block is next resized or freed.
struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    DWORD size = 0;
    UINT flags = 0;
    unsigned locks = 0;
};

struct GlobalHeap {
    HandleTable<Block> blocks;
    std::unordered_map<const void*, HGLOBAL> by_address;
};

GlobalHeap& heap() {
    static GlobalHeap h;
    return h;
}

std::unique_ptr<std::uint8_t[]> allocate(DWORD size, bool zero) {
    // A block of size 0 has a valid handle but no bytes: GlobalLock gives null and GlobalFlags
    // reports GMEM_DISCARDED.
    if (size == 0) return nullptr;
    auto p = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (zero) std::memset(p.get(), 0, size);
    return p;
}

constexpr UINT kKeptFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE | GMEM_NOT_BANKED;

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (bytes > kGlobalMaxBlock) return 0;
    auto block = std::make_unique<Block>();
    block->bytes = allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
    block->size = bytes;
    block->flags = flags & kKeptFlags;
    // Read before the move below, which leaves block empty.
    const void* address = block->bytes.get();
    const HGLOBAL h = heap().blocks.add(std::move(block));
    if (h && address) heap().by_address[address] = h;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    Block* b = heap().blocks.get(mem);
    if (!b) return 0;
    // Changes these two flags only; bytes is ignored and the data stays in place.
    if (flags & GMEM_MODIFY) {
        b->flags = (b->flags & ~(GMEM_DISCARDABLE | GMEM_MOVEABLE)) |
                   (flags & (GMEM_DISCARDABLE | GMEM_MOVEABLE));
        return mem;
    }
    if (bytes > kGlobalMaxBlock) return 0;
    auto fresh = allocate(bytes, false);
    const DWORD kept = std::min(bytes, b->size);
    if (kept) std::memcpy(fresh.get(), b->bytes.get(), kept);
    // Growth is zeroed with or without GMEM_ZEROINIT: from 10 to 16 bytes, 10 are copied and 6
    // cleared.
    if (bytes > kept) std::memset(fresh.get() + kept, 0, bytes - kept);
    // The old address must go before the assignment below frees it, or a stale key would stay in
    // the map.
    if (b->bytes) heap().by_address.erase(b->bytes.get());
    b->bytes = std::move(fresh);
    b->size = bytes;
    if (b->bytes) heap().by_address[b->bytes.get()] = mem;
    return mem;
}

void* GlobalLock(HGLOBAL mem) {
    Block* b = heap().blocks.get(mem);
    if (!b || !b->bytes) return nullptr;
    // The count stops at 255, the most that GMEM_LOCKCOUNT can report.
    if (b->locks < 0xFF) ++b->locks;
    return b->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Block* b = heap().blocks.get(mem);
    if (!b || b->locks == 0) return FALSE;
    --b->locks;
    // FALSE means the last lock is gone, but also a bad handle or a block that was not locked.
    return b->locks != 0 ? TRUE : FALSE;
}

DWORD GlobalSize(HGLOBAL mem) {
    const Block* b = heap().blocks.get(mem);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
    const Block* b = heap().blocks.get(mem);
    if (!b) return 0;
    UINT f = static_cast<UINT>(b->locks & GMEM_LOCKCOUNT);
    if (b->flags & GMEM_DISCARDABLE) f |= GMEM_DISCARDABLE;
    if (b->flags & GMEM_DDESHARE) f |= GMEM_DDESHARE;
    if (!b->bytes) f |= GMEM_DISCARDED;
    return f;
}

HGLOBAL GlobalHandle(const void* address) {
    // Finds only the exact start of a block, not an address inside it.
    const auto it = heap().by_address.find(address);
    return it == heap().by_address.end() ? 0 : it->second;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    auto b = heap().blocks.remove(mem);
    // Failure returns the handle itself, success 0.
    if (!b) return mem;
    if (b->bytes) heap().by_address.erase(b->bytes.get());
    return 0;
}

namespace diag {
std::vector<HGLOBAL> live_global_blocks() {
    std::vector<HGLOBAL> out;
    heap().blocks.for_each([&](std::uint16_t h, const Block&) { out.push_back(h); });
    return out;
}
}  // namespace diag

}  // namespace win
