// The process-wide table of far blocks. A far address is a selector in the
// high word and an offset in the low word, as on the segmented platform: each
// block gets one selector (blocks above 64 KB a run of consecutive ones), so
// addresses inside a block are the block's address plus the offset.
#include "reporting/far_pointer.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace rpt {
namespace {

constexpr std::size_t kSelectors = 0x10000;
constexpr std::uint32_t kFirst = 1, kLast = 0xFFFE;  // 0 is null, 0xFFFF is never handed out

struct Entry {
    unsigned char* bytes = nullptr;  // the block's first byte (set on every selector of a run)
    std::uint32_t first = 0;         // first selector of the block's run
    std::size_t size = 0;            // the block's size
    bool head = false;
};

struct Heap {
    std::vector<Entry> table = std::vector<Entry>(kSelectors);
    std::uint32_t next = kFirst;
    std::size_t live = 0;

    ~Heap() {
        for (auto& e : table)
            if (e.head) std::free(e.bytes);
    }
};

Heap* g_heap = nullptr;

// Made on first use, away from the path every far address takes.
[[gnu::noinline]] Heap& first_heap() {
    static Heap h;
    g_heap = &h;
    return h;
}

Heap& heap() {
    return g_heap ? *g_heap : first_heap();
}

const Entry* entry_of(FARPTR p) {
    const std::uint32_t sel = p >> 16;
    // Before the heap is made no block exists.
    if (sel < kFirst || sel > kLast || !g_heap) return nullptr;
    const Entry& e = g_heap->table[sel];
    return e.bytes ? &e : nullptr;
}

// Offset of a far address from the start of its block, or -1.
long long offset_in_block(FARPTR p, const Entry** block) {
    const Entry* e = entry_of(p);
    if (!e) return -1;
    const long long off = static_cast<long long>((p >> 16) - e->first) * 0x10000 + (p & 0xFFFF);
    if (off >= static_cast<long long>(e->size)) return -1;
    *block = e;
    return off;
}

}  // namespace

FARPTR far_alloc(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    Heap& h = heap();
    const std::uint32_t run = static_cast<std::uint32_t>((bytes + 0xFFFF) / 0x10000);
    if (run > kLast) throw std::bad_alloc();
    // Find a run of free selectors, starting where the last search ended.
    std::uint32_t tried = 0, start = h.next;
    for (;;) {
        if (start + run - 1 > kLast) {
            tried += kLast - start + 1;
            start = kFirst;
        }
        std::uint32_t k = 0;
        while (k < run && !h.table[start + k].bytes) ++k;
        if (k == run) break;
        tried += k + 1;
        start += k + 1;
        if (tried > 2 * kLast) throw std::bad_alloc();
    }
    auto* mem = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!mem) throw std::bad_alloc();
    for (std::uint32_t k = 0; k < run; ++k) {
        Entry& e = h.table[start + k];
        e.bytes = mem;
        e.first = start;
        e.size = bytes;
        e.head = k == 0;
    }
    h.next = start + run > kLast ? kFirst : start + run;
    ++h.live;
    return start << 16;
}

void far_free(FARPTR p) {
    const Entry* e = entry_of(p);
    if (!e || (p & 0xFFFF) != 0 || (p >> 16) != e->first) return;
    Heap& h = heap();
    const std::uint32_t first = e->first;
    const std::uint32_t run = static_cast<std::uint32_t>((e->size + 0xFFFF) / 0x10000);
    std::free(e->bytes);
    for (std::uint32_t k = 0; k < run; ++k) h.table[first + k] = Entry{};
    --h.live;
}

void* far_resolve(FARPTR p) {
    const Entry* e = nullptr;
    const long long off = offset_in_block(p, &e);
    return off < 0 ? nullptr : e->bytes + off;
}

std::size_t far_size(FARPTR p) {
    const Entry* e = nullptr;
    const long long off = offset_in_block(p, &e);
    return off < 0 ? 0 : e->size - static_cast<std::size_t>(off);
}

FARPTR far_realloc(FARPTR p, std::size_t bytes) {
    if (bytes == 0) {
        far_free(p);
        return 0;
    }
    FARPTR n = far_alloc(bytes);
    const std::size_t old = far_size(p);
    if (old) std::memcpy(far_resolve(n), far_resolve(p), old < bytes ? old : bytes);
    far_free(p);
    return n;
}

FARPTR far_strdup(std::string_view text) {
    return far_strdup_in(text, text.size() + 1);
}

FARPTR far_strdup_in(std::string_view text, std::size_t capacity) {
    if (capacity < text.size() + 1) capacity = text.size() + 1;
    FARPTR p = far_alloc(capacity);
    if (!text.empty()) std::memcpy(far_resolve(p), text.data(), text.size());
    return p;
}

std::size_t far_live_blocks() {
    return heap().live;
}

std::string_view far_text(FARPTR p) {
    auto* s = static_cast<const char*>(far_resolve(p));
    if (!s) return {};
    const std::size_t n = far_size(p);
    std::size_t len = 0;
    while (len < n && s[len] != 0) ++len;
    return {s, len};
}

// The far address of a byte inside a block given by its far address.
}  // namespace rpt
