/*
 * Reads, resizes and fills BASIC arrays that live as blocks in the run's string heap. A block
 * starts with four words, the dimension count, element size, upper and lower bound, and its
 * elements follow at byte 8; an empty array keeps only the first two words. Each operation first
 * decodes this header through shape_of. A resize may answer a different handle, which the caller
 * must store in place of the old one.
 */
#include "arrays.h"

#include "string_arrays.h"
#include "string_values.h"

namespace vekrun::builtins {
namespace {

struct Shape {
    WORD dims = 0;
    WORD element = 0;
    std::int16_t upper = 0, lower = 0;
    DWORD count = 0;
};

// Handle 0 gives an empty shape. Bounds and count are read for one dimension only; with more, just
// dims and element are meaningful.
Shape shape_of(tagRUNCONTEXT& ctx, WORD handle) {
    Shape s;
    if (handle == 0) return s;
    StringHeap& heap = *run_of(ctx).heap;
    const DWORD size = heap.block_size(handle);
    if (size < 4) raise_fatal(ctx);
    s.dims = basic::get_word(heap.at(handle));
    s.element = basic::get_word(heap.at(static_cast<WORD>(handle + 2)));
    if (s.dims == 1) {
        if (size < 8) raise_fatal(ctx);
        s.upper =
            static_cast<std::int16_t>(basic::get_word(heap.at(static_cast<WORD>(handle + 4))));
        s.lower =
            static_cast<std::int16_t>(basic::get_word(heap.at(static_cast<WORD>(handle + 6))));
        s.count = s.upper >= s.lower ? static_cast<DWORD>(s.upper - s.lower + 1) : 0;
        // The elements the header claims must fit the block: bounds 1 to 5 with 2-byte elements
        // need 18 bytes.
        if (8 + s.count * s.element > size) raise_fatal(ctx);
    }
    return s;
}

// Keeps the old lower bound, or 0 for a new array. On failure ok is false and the old handle comes
// back.
WORD resize(tagRUNCONTEXT& ctx, WORD handle, int n, bool strings, bool& ok) {
    ok = true;
    const Shape s = shape_of(ctx, handle);
    if (s.dims > 1) raise_error(ctx, 311);
    StringHeap& heap = *run_of(ctx).heap;
    // An integer array that already has n elements is left untouched.
    if (!strings && s.dims == 1 && s.count == static_cast<DWORD>(n) && s.element == 2)
        return handle;
    // The old strings go first because every slot is overwritten with 0 below.
    if (strings && s.dims == 1) free_array_strings(ctx, handle);
    const std::int16_t lower = s.dims == 1 ? s.lower : 0;
    const DWORD bytes = n > 0 ? 8 + 2 * static_cast<DWORD>(n) : 4;
    // The byte limit allows 32756 elements, and the upper bound must fit a signed word: with lower
    // bound 100, 32756 elements would end at 32855 and are refused.
    if (bytes > 0xFFF0 || lower + static_cast<long>(n) - 1 > 32767) {
        ok = false;
        return handle;
    }
    const WORD h = handle == 0 ? heap.alloc(bytes) : heap.realloc(handle, bytes);
    if (h == 0) {
        ok = false;
        return handle;
    }
    if (strings) heap.set_owns_strings(h);
    BYTE* block = heap.at(h);
    basic::put_word(block, n > 0 ? 1 : 0);
    basic::put_word(block + 2, 2);
    if (n > 0) {
        basic::put_word(block + 4, static_cast<WORD>(lower + n - 1));
        basic::put_word(block + 6, static_cast<WORD>(lower));
        if (strings)
            for (int k = 0; k < n; ++k) basic::put_word(block + 8 + 2 * k, 0);
    }
    return h;
}

}  // namespace

WORD array_dimensions(tagRUNCONTEXT& ctx, WORD handle) {
    return shape_of(ctx, handle).dims;
}

WORD resize_string_array(tagRUNCONTEXT& ctx, WORD handle, int n, bool& ok) {
    return resize(ctx, handle, n, true, ok);
}

WORD resize_int_array(tagRUNCONTEXT& ctx, WORD handle, int n, bool& ok) {
    return resize(ctx, handle, n, false, ok);
}

// A zero handle or an array without dimensions yields an empty list; code_311 is the code raised
// along with error 311.
StringArrayItems read_string_array(tagRUNCONTEXT& ctx, WORD handle, WORD code_311) {
    const Shape s = shape_of(ctx, handle);
    if (s.dims > 1) raise_error(ctx, 311, code_311);
    StringArrayItems out;
    if (s.dims != 1) return out;
    out.lower = s.lower;
    StringHeap& heap = *run_of(ctx).heap;
    for (DWORD i = 0; i < s.count; ++i)
        out.items.emplace_back(
            string_text(ctx, basic::get_word(heap.at(static_cast<WORD>(handle + 8 + 2 * i)))));
    return out;
}

void fill_string_array(tagRUNCONTEXT& ctx, int slot, const std::vector<std::string>& names) {
    bool ok = false;
    const WORD h =
        resize_string_array(ctx, param_get_word(ctx, slot), static_cast<int>(names.size()), ok);
    // Stored before the failure test, so the parameter already names the block if it moved.
    param_set_word(ctx, slot, h);
    if (!ok) raise_error(ctx, 301, 1);
    StringHeap& heap = *run_of(ctx).heap;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The string is made before the slot's address is taken, so no heap address is held across
        // an allocation.
        const WORD s = new_string_or_raise(ctx, names[k]);
        basic::put_word(heap.at(static_cast<WORD>(h + 8 + 2 * k)), s);
    }
}

WORD redim_parameter_array(tagRUNCONTEXT& ctx, WORD array, std::int16_t n, bool strings) {
    if (array == 0 || n < 0) return 0;
    if (array_dimensions(ctx, array) > 1) raise_error(ctx, 311, 1);
    bool ok = false;
    const WORD h =
        strings ? resize_string_array(ctx, array, n, ok) : resize_int_array(ctx, array, n, ok);
    // Every slot holding the old handle is updated, so an array passed twice follows in both
    // places. The extra slot allows for a function's result in slot 0.
    if (h != array) {
        const int slots = static_cast<int>(param_get_dword(ctx, -1) & 0xFFFF) + 1;
        for (int i = 0; i < slots; ++i)
            if (param_get_word(ctx, i) == array) param_set_word(ctx, i, h);
    }
    return ok ? 1 : 0;
}

}  // namespace vekrun::builtins
