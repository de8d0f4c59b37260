// The process-wide table of far blocks. A far address is a selector in the
// high word and an offset in the low word, as on the segmented platform: each
// block gets one selector (blocks above 64 KB a run of consecutive ones), so
// addresses inside a block are the block's address plus the offset.
#include "reporting/far_pointer.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace rpt {

FarTable far_table;
std::uint64_t far_changes_count = 0;

namespace {

constexpr std::size_t kSelectors = 0x10000;
constexpr std::uint32_t kFirst = 1, kLast = 0xFFFE;  // 0 is null, 0xFFFF is never handed out

// What freeing needs besides the windows: where a block's run of selectors
// starts, how long the block is, and its memory.
struct Entry {
    std::uint32_t first = 0;  // first selector of the block's run
    std::size_t size = 0;     // the block's size, 0 for a free selector
    unsigned char* memory = nullptr;
};

// Gives selector `sel` its window on a block: `bytes` from its first byte
// `at` to the end of the block (none when 0).
void set_window(std::uint32_t sel, unsigned char* at, std::size_t bytes) {
    const std::uint64_t first = std::uint64_t{sel} << 16;
    far_table.end[sel] = bytes ? first + bytes : 0;
    far_table.bias[sel] = bytes ? reinterpret_cast<std::uintptr_t>(at) - first : 0;
}

struct Heap {
    std::vector<Entry> table = std::vector<Entry>(kSelectors);
    std::uint32_t next = kFirst;
    std::size_t live = 0;

    ~Heap() {
        for (std::size_t sel = 0; sel < kSelectors; ++sel) {
            if (table[sel].size && table[sel].first == sel) std::free(table[sel].memory);
            set_window(static_cast<std::uint32_t>(sel), nullptr, 0);
        }
    }
};

Heap& heap() {
    static Heap h;
    return h;
}

// The block entry of a far address's selector, or nullptr when it names none.
const Entry* entry_of(FARPTR p) {
    const std::uint32_t sel = p >> 16;
    if (!heap().table[sel].size) return nullptr;
    return &heap().table[sel];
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
        while (k < run && !h.table[start + k].size) ++k;
        if (k == run) break;
        tried += k + 1;
        start += k + 1;
        if (tried > 2 * kLast) throw std::bad_alloc();
    }
    auto* mem = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!mem) throw std::bad_alloc();
    for (std::uint32_t k = 0; k < run; ++k) {
        h.table[start + k] = Entry{start, bytes, mem};
        set_window(start + k, mem + std::size_t{k} * 0x10000, bytes - std::size_t{k} * 0x10000);
    }
    h.next = start + run > kLast ? kFirst : start + run;
    ++h.live;
    ++far_changes_count;
    return start << 16;
}

void far_free(FARPTR p) {
    const Entry* e = entry_of(p);
    if (!e || (p & 0xFFFF) != 0 || (p >> 16) != e->first) return;
    Heap& h = heap();
    const std::uint32_t first = e->first;
    const std::uint32_t run = static_cast<std::uint32_t>((e->size + 0xFFFF) / 0x10000);
    std::free(e->memory);
    for (std::uint32_t k = 0; k < run; ++k) {
        h.table[first + k] = Entry{};
        set_window(first + k, nullptr, 0);
    }
    --h.live;
    ++far_changes_count;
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

}  // namespace rpt
