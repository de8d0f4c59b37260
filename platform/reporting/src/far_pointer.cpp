// The process-wide table of far blocks.
#include "reporting/far_pointer.h"

#include <cstdlib>
#include <new>
#include <unordered_map>

namespace rpt {
namespace {

struct Block {
    unsigned char* bytes;
    std::size_t size;
};

struct Heap {
    std::unordered_map<FARPTR, Block> blocks;
    FARPTR next = 0x10000;

    ~Heap() {
        for (auto& [p, b] : blocks) std::free(b.bytes);
    }
};

Heap& heap() {
    static Heap h;
    return h;
}

}  // namespace

FARPTR far_alloc(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    auto* mem = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!mem) throw std::bad_alloc();
    Heap& h = heap();
    FARPTR p;
    do {
        p = h.next++;
        if (h.next == 0xFFFFFFFFu) h.next = 0x10000;
    } while (p == 0 || p == 0xFFFFFFFFu || h.blocks.count(p) != 0);
    h.blocks.emplace(p, Block{mem, bytes});
    return p;
}

void far_free(FARPTR p) {
    if (p == 0) return;
    Heap& h = heap();
    auto it = h.blocks.find(p);
    if (it == h.blocks.end()) return;
    std::free(it->second.bytes);
    h.blocks.erase(it);
}

void* far_resolve(FARPTR p) {
    if (p == 0) return nullptr;
    Heap& h = heap();
    auto it = h.blocks.find(p);
    return it == h.blocks.end() ? nullptr : it->second.bytes;
}

std::size_t far_size(FARPTR p) {
    if (p == 0) return 0;
    Heap& h = heap();
    auto it = h.blocks.find(p);
    return it == h.blocks.end() ? 0 : it->second.size;
}

FARPTR far_realloc(FARPTR p, std::size_t bytes) {
    if (bytes == 0) {
        far_free(p);
        return 0;
    }
    FARPTR n = far_alloc(bytes);
    std::size_t old = far_size(p);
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
    std::memcpy(far_resolve(p), text.data(), text.size());
    return p;
}

std::size_t far_live_blocks() {
    return heap().blocks.size();
}

std::string_view far_text(FARPTR p) {
    auto* s = static_cast<const char*>(far_resolve(p));
    if (!s) return {};
    std::size_t n = far_size(p);
    std::size_t len = 0;
    while (len < n && s[len] != 0) ++len;
    return {s, len};
}

}  // namespace rpt
