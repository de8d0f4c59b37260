// 32-bit far addresses. The report engine's records were laid out for a
// segmented 16-bit heap: every pointer inside a record is 4 bytes wide, and the
// records are shared byte for byte by the report libraries, the data engine and
// the script store, and written to files. Here a far address is a 32-bit key
// into one process-wide table of zero-filled blocks; FarPtr<T> is a typed
// 4-byte slot that resolves through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace rpt {

using FARPTR = std::uint32_t;
// A far address stored inside a packed record, where it may stand at any
// byte offset; pointers to such slots carry no alignment promise.
typedef std::uint32_t FARSLOT __attribute__((aligned(1)));

// Allocates a zero-filled block of `bytes` (at least 1) and returns its far
// address: a selector in the high word, offset 0. Never 0 or 0xFFFFFFFF;
// selectors are handed out in turn and not again while their block lives.
// The address of byte n of a block is its address plus n.
FARPTR far_alloc(std::size_t bytes);
// Frees the block given by its address; anything else is ignored.
void far_free(FARPTR p);
// Each selector's 64 KB window on its block, both kept as sums with a far
// address of the selector so that an address is used as it is: the
// selector's first address plus the bytes from the window to the end of
// the block (0 for a free selector: no address is below it), and the
// window's first byte less the selector's first address. Every far address
// resolves through this table, so it is read inline: one table of two
// arrays of 8-byte entries, reached from one base by the selector alone.
struct FarTable {
    std::uint64_t end[0x10000];
    std::uintptr_t bias[0x10000];
};
extern FarTable far_table __attribute__((visibility("default")));

// The byte a far address names, or nullptr when it names none. A selector
// with a window has bytes: callers that test the answer need not test a
// byte found.
inline void* far_resolve(FARPTR p) {
    const std::uint32_t sel = p >> 16;
    if (p >= far_table.end[sel]) return nullptr;
    auto* byte = reinterpret_cast<unsigned char*>(far_table.bias[sel] + p);
    if (!byte) __builtin_unreachable();
    return byte;
}
// Bytes from the address to the end of its block, 0 when it names none.
inline std::size_t far_size(FARPTR p) {
    const std::uint64_t end = far_table.end[p >> 16];
    return p < end ? end - p : 0;
}
// Grows or shrinks a block: new zero-filled block, the smaller size copied,
// the old block freed. Returns the new address (0 when bytes is 0).
FARPTR far_realloc(FARPTR p, std::size_t bytes);
// A zero-terminated copy of the text in a block of its own.
FARPTR far_strdup(std::string_view text);
// A zero-terminated copy in a block of at least `capacity` bytes.
FARPTR far_strdup_in(std::string_view text, std::size_t capacity);
// Number of blocks alive, for leak checks in tests.
std::size_t far_live_blocks();
// How many blocks have been allocated or freed (far_realloc does both).
// While it stays the same, every address resolves as it did before (to the
// same byte, or to none): a cache of resolved addresses is checked with one
// compare.
extern std::uint64_t far_changes_count __attribute__((visibility("default")));
inline std::uint64_t far_changes() {
    return far_changes_count;
}

// The text held in a block, up to its terminating zero or the block's end.
inline std::string_view far_text(FARPTR p) {
    const auto* s = static_cast<const char*>(far_resolve(p));
    if (!s) return {};
    const std::size_t n = far_size(p);
    const void* end = std::memchr(s, 0, n);
    return {s, end ? static_cast<std::size_t>(static_cast<const char*>(end) - s) : n};
}

template <class T>
struct __attribute__((packed)) FarPtr {
    FARSLOT v;

    T* get() const { return static_cast<T*>(far_resolve(v)); }
    T* operator->() const { return get(); }
    // Selector 0 has no window: the null address names no byte.
    explicit operator bool() const { return get() != nullptr; }
    static FarPtr from(FARPTR a) { return FarPtr{a}; }
};

// Reads and writes of unaligned little-endian fields inside byte records.
template <class T>
inline T peek(const void* base, std::size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + offset, sizeof(T));
    return v;
}
template <class T>
inline void poke(void* base, std::size_t offset, T v) {
    std::memcpy(static_cast<unsigned char*>(base) + offset, &v, sizeof(T));
}

}  // namespace rpt
