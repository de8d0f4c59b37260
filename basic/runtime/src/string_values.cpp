// String values of a run and the built-in call frame.
#include "string_values.h"

#include <algorithm>
#include <cstring>

#include "string_blocks.h"

namespace vekrun {

// Lends views of string text, builds and compares strings, and reads or writes the parameters of a
// call. Copies go through new_string to alloc_string_block, while concatenation and freeing go
// straight to the shared block functions. A view points into the segment itself, so it is good
// only until its block is freed. The lock table is shared by all runs and has one entry per
// parameter index, so a later lock of the same index replaces the earlier note.
std::string_view string_text(tagRUNCONTEXT& ctx, WORD handle) {
    if (handle == 0) return {};
    return blocks::text_of(ctx, *run_of(ctx).heap, handle);
}

// The 3 extra bytes are the length word and the terminating zero, which the zero-filled allocation
// already supplies. A text of 6 bytes asks for 9 and gets a block of 10.
WORD alloc_string_block(tagRUNCONTEXT& ctx, WORD n) {
    const WORD h = run_of(ctx).heap->alloc(static_cast<DWORD>(n) + 3);
    if (h != 0) basic::put_word(run_of(ctx).heap->at(h), n);
    return h;
}

WORD new_string(tagRUNCONTEXT& ctx, std::string_view text) {
    if (text.size() > 0xFFFF) return 0;
    // The text may lie in the heap itself: keep its offset, not its pointer.
    StringHeap& heap = *run_of(ctx).heap;
    const BYTE* base = heap.at(0);
    const auto* p = reinterpret_cast<const BYTE*>(text.data());
    const bool inside = p >= base && p < base + StringHeap::kSegmentSize;
    const std::ptrdiff_t from = inside ? p - base : 0;
    const WORD h = alloc_string_block(ctx, static_cast<WORD>(text.size()));
    if (h == 0) return 0;
    // The source is still intact here, because the allocation clears only the new block.
    std::memmove(heap.at(h) + 2, inside ? heap.at(0) + from : p, text.size());
    return h;
}

WORD new_string_or_raise(tagRUNCONTEXT& ctx, std::string_view text) {
    const WORD h = new_string(ctx, text);
    if (h == 0) raise_error(ctx, 301, 1);
    return h;
}

void free_string_value(tagRUNCONTEXT& ctx, WORD handle) {
    blocks::free_value(ctx, *run_of(ctx).heap, handle);
}

WORD duplicate_string(tagRUNCONTEXT& ctx, WORD handle) {
    const std::string_view text = string_text(ctx, handle);
    // A block of length 0 also gives handle 0, so no allocation is made for it.
    if (text.empty()) return 0;
    return new_string_or_raise(ctx, text);
}

WORD concat_strings(tagRUNCONTEXT& ctx, WORD a, WORD b) {
    return blocks::concatenate(ctx, *run_of(ctx).heap, a, b);
}

int compare_strings(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    // An empty view may have a null data pointer, which must not reach memcmp.
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::int16_t compare_string_values(tagRUNCONTEXT& ctx, int kind, WORD a, WORD b) {
    int c = 0;
    // Equal handles skip the lookup. Different handles can still be equal in text, such as 0 and a
    // block of length 0.
    if (a != b) c = compare_strings(string_text(ctx, a), string_text(ctx, b));
    bool truth = false;
    switch (kind) {
        case 0:
            truth = c == 0;
            break;
        case 1:
            truth = c > 0;
            break;
        default:
            truth = c >= 0;
            break;
    }
    return truth ? -1 : 0;
}

namespace {

// The length word is there so that string_length_of_text can step back 2 bytes from this text as
// from one in the heap.
constexpr char kEmptyText[3] = {0, 0, 0};  // length word 0, then the zero byte
constexpr int kLockEntries = 9;

struct StringLock {
    tagRUNCONTEXT* ctx;
    WORD handle;
};
StringLock g_locks[kLockEntries] = {};

}  // namespace

const char* lock_string_text(tagRUNCONTEXT& ctx, WORD handle) {
    if (handle == 0) return kEmptyText + 2;
    return string_text(ctx, handle).data();
}

void unlock_string_text(tagRUNCONTEXT&, WORD) {}

WORD string_length_of_text(const char* text) {
    return basic::get_word(reinterpret_cast<const BYTE*>(text) - 2);
}

const char* lock_string_param(tagRUNCONTEXT& ctx, int i) {
    const WORD handle = param_get_word(ctx, i);
    const char* text = lock_string_text(ctx, handle);
    // An index outside 0 to 8 still gets its text but leaves no note, so unlocking by that index
    // does nothing.
    if (i >= 0 && i < kLockEntries) g_locks[i] = {&ctx, handle};
    return text;
}

void unlock_string_param(int i) {
    if (i < 0 || i >= kLockEntries || g_locks[i].ctx == nullptr) return;
    unlock_string_text(*g_locks[i].ctx, g_locks[i].handle);
    // Clearing the entry makes a second unlock of the same index do nothing.
    g_locks[i] = {};
}

void unlock_string_params(std::initializer_list<int> indexes) {
    for (int i : indexes) unlock_string_param(i);
}

WORD param_slot_offset(tagRUNCONTEXT& ctx, int i) {
    Run& r = run_of(ctx);
    // Parameter 0 is read at SP + 2 and parameter 2 at SP + 6. The word found there is an offset,
    // not the value, so the getters and setters make a second access through it.
    return r.stack_word(static_cast<WORD>(r.sp() + 2 * (i + 1)));
}

DWORD param_get_dword(tagRUNCONTEXT& ctx, int i) {
    Run& r = run_of(ctx);
    if (i == -1) return r.stack_word(r.sp());
    return basic::get_dword(r.stack_at(param_slot_offset(ctx, i), 4));
}

WORD param_get_word(tagRUNCONTEXT& ctx, int i) {
    return run_of(ctx).stack_word(param_slot_offset(ctx, i));
}

void param_set_word(tagRUNCONTEXT& ctx, int i, WORD value) {
    // Index -1 would land on the count word and use the count as a stack offset.
    if (i == -1) return;
    run_of(ctx).set_stack_word(param_slot_offset(ctx, i), value);
}

void param_set_dword(tagRUNCONTEXT& ctx, int i, DWORD value) {
    if (i == -1) return;
    basic::put_dword(run_of(ctx).stack_at(param_slot_offset(ctx, i), 4), value);
}

float param_get_single(tagRUNCONTEXT& ctx, int i) {
    float f;
    // Copying the bytes avoids any demand on the alignment of the slot.
    std::memcpy(&f, run_of(ctx).stack_at(param_slot_offset(ctx, i), 4), 4);
    return f;
}

void param_set_single(tagRUNCONTEXT& ctx, int i, float value) {
    std::memcpy(run_of(ctx).stack_at(param_slot_offset(ctx, i), 4), &value, 4);
}

double param_get_double(tagRUNCONTEXT& ctx, int i) {
    double d;
    std::memcpy(&d, run_of(ctx).stack_at(param_slot_offset(ctx, i), 8), 8);
    return d;
}

void param_set_double(tagRUNCONTEXT& ctx, int i, double value) {
    std::memcpy(run_of(ctx).stack_at(param_slot_offset(ctx, i), 8), &value, 8);
}

}  // namespace vekrun
