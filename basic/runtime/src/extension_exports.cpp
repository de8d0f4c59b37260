// The extension interface of VEKRUN11: what a host's BUILTINEXTPROC calls to
// work on the call it was handed (parameters, strings, blocks of the run's
// string heap, array parameters, run-time errors and the run's state). Each
// export is a thin front over the run's own services.
#include <cstring>

#include "builtins/arrays.h"
#include "host_call.h"
#include "math_error.h"
#include "qv/export.h"
#include "string_values.h"
#include "vekrun/exports.h"

using vekrun::DWORD;
using vekrun::host_call;
using vekrun::WORD;

namespace {

constexpr std::size_t kErrorTextLimit = 300;

// The one library-wide buffer of an extension's error text.
char g_error_text[kErrorTextLimit + 1] = {};

// A parameter index must name the count word (-1) or a slot of the frame:
// the arguments, and for a function the result slot on top of them. Any
// other index is refused as a fault of the host (error 1).
int checked(tagRUNCONTEXT& ctx, std::int16_t i) {
    const int count = static_cast<int>(vekrun::param_get_dword(ctx, -1) & 0xFFFF);
    if (i < -1 || i > count) vekrun::raise_fatal(ctx);
    return i;
}

vekrun::BYTE* slot_address(tagRUNCONTEXT& ctx, std::int16_t i, int width) {
    return vekrun::run_of(ctx).stack_at(vekrun::param_slot_offset(ctx, checked(ctx, i)), width);
}

}  // namespace

// ---- parameters ----

QV_EXPORT DWORD GETPARAM(tagRUNCONTEXT* context, std::int16_t i) {
    return host_call<DWORD>(context, 0, [&](tagRUNCONTEXT& ctx) {
        return vekrun::param_get_dword(ctx, checked(ctx, i));
    });
}

QV_EXPORT WORD GETPARAMSTRING(tagRUNCONTEXT* context, std::int16_t i) {
    return host_call<WORD>(context, 0, [&](tagRUNCONTEXT& ctx) {
        return i == -1 ? static_cast<WORD>(vekrun::param_get_dword(ctx, -1))
                       : vekrun::param_get_word(ctx, checked(ctx, i));
    });
}

QV_EXPORT DWORD GETPARAMSINGLE(tagRUNCONTEXT* context, std::int16_t i, void* value) {
    return host_call<DWORD>(context, 0, [&](tagRUNCONTEXT& ctx) {
        DWORD bits;
        std::memcpy(&bits, slot_address(ctx, i, 4), 4);
        if (value != nullptr) std::memcpy(value, &bits, 4);
        return bits;
    });
}

QV_EXPORT DWORD GETPARAMDOUBLE(tagRUNCONTEXT* context, std::int16_t i, void* value) {
    return host_call<DWORD>(context, 0, [&](tagRUNCONTEXT& ctx) {
        const vekrun::BYTE* slot = slot_address(ctx, i, 8);
        if (value != nullptr) std::memcpy(value, slot, 8);
        return DWORD{0};
    });
}

QV_EXPORT void* GETPARAMADDR(tagRUNCONTEXT* context, std::int16_t i) {
    return host_call<void*>(context, nullptr,
                            [&](tagRUNCONTEXT& ctx) { return slot_address(ctx, i, 2); });
}

// The slot's address as well: the name is kept for hosts that call it.
QV_EXPORT void* GETPARAMTYPE(tagRUNCONTEXT* context, std::int16_t i) {
    return GETPARAMADDR(context, i);
}

QV_EXPORT void SETPARAMWORD(tagRUNCONTEXT* context, std::int16_t i, WORD value) {
    host_call(context, [&](tagRUNCONTEXT& ctx) {
        if (i != -1) vekrun::param_set_word(ctx, checked(ctx, i), value);
    });
}

// The slot's old string is not freed: the host owns what it replaces.
QV_EXPORT void SETPARAMSTRING(tagRUNCONTEXT* context, std::int16_t i, WORD handle) {
    SETPARAMWORD(context, i, handle);
}

QV_EXPORT void SETPARAMDWORD(tagRUNCONTEXT* context, std::int16_t i, DWORD value) {
    host_call(context, [&](tagRUNCONTEXT& ctx) {
        if (i != -1) vekrun::param_set_dword(ctx, checked(ctx, i), value);
    });
}

QV_EXPORT void SETPARAMSINGLE(tagRUNCONTEXT* context, std::int16_t i, float value) {
    host_call(context, [&](tagRUNCONTEXT& ctx) {
        if (i != -1) std::memcpy(slot_address(ctx, i, 4), &value, 4);
    });
}

QV_EXPORT void SETPARAMDOUBLE(tagRUNCONTEXT* context, std::int16_t i, const void* value) {
    host_call(context, [&](tagRUNCONTEXT& ctx) {
        if (i != -1 && value != nullptr) std::memcpy(slot_address(ctx, i, 8), value, 8);
    });
}

// ---- strings ----

QV_EXPORT WORD CREATESTRING(tagRUNCONTEXT* context, const char* text) {
    return host_call<WORD>(context, 0, [&](tagRUNCONTEXT& ctx) {
        return vekrun::new_string(ctx, text != nullptr ? std::string_view(text) : "");
    });
}

QV_EXPORT WORD ALLOCSTRING(tagRUNCONTEXT* context, WORD n) {
    return host_call<WORD>(context, 0,
                           [&](tagRUNCONTEXT& ctx) { return vekrun::alloc_string_block(ctx, n); });
}

// Constants and the empty text are not to be written; a heap string's text is.
QV_EXPORT char* LOCKSTRING(tagRUNCONTEXT* context, WORD handle) {
    return host_call<char*>(context, nullptr, [&](tagRUNCONTEXT& ctx) {
        return const_cast<char*>(vekrun::lock_string_text(ctx, handle));
    });
}

QV_EXPORT void UNLOCKSTRING(tagRUNCONTEXT* context, WORD handle) {
    host_call(context, [&](tagRUNCONTEXT& ctx) { vekrun::unlock_string_text(ctx, handle); });
}

QV_EXPORT WORD STRINGLEN(const char* text) {
    return text == nullptr ? 0 : vekrun::string_length_of_text(text);
}

QV_EXPORT void FREESTRING(tagRUNCONTEXT* context, WORD handle) {
    host_call(context, [&](tagRUNCONTEXT& ctx) { vekrun::free_string_value(ctx, handle); });
}

// ---- blocks of the run's string heap ----

QV_EXPORT WORD ALLOCBLK(tagRUNCONTEXT* context, DWORD size) {
    return host_call<WORD>(
        context, 0, [&](tagRUNCONTEXT& ctx) { return vekrun::run_of(ctx).heap->alloc(size); });
}

QV_EXPORT void FREEBLK(tagRUNCONTEXT* context, WORD handle) {
    host_call(context, [&](tagRUNCONTEXT& ctx) {
        if (!vekrun::run_of(ctx).heap->free(handle)) vekrun::raise_fatal(ctx);
    });
}

QV_EXPORT void* LOCKBLK(tagRUNCONTEXT* context, WORD handle) {
    return host_call<void*>(context, nullptr, [&](tagRUNCONTEXT& ctx) -> void* {
        vekrun::StringHeap& heap = *vekrun::run_of(ctx).heap;
        return heap.is_block(handle) ? heap.at(handle) : nullptr;
    });
}

QV_EXPORT void UNLOCKBLK(tagRUNCONTEXT*, WORD) {}

QV_EXPORT WORD REALLOCBLK(tagRUNCONTEXT* context, WORD handle, DWORD size) {
    return host_call<WORD>(context, 0, [&](tagRUNCONTEXT& ctx) -> WORD {
        vekrun::StringHeap& heap = *vekrun::run_of(ctx).heap;
        if (!heap.is_block(handle)) vekrun::raise_fatal(ctx);
        return heap.realloc(handle, size);
    });
}

// ---- array parameters ----

QV_EXPORT WORD REDIMSTRARRAY(tagRUNCONTEXT* context, WORD array, std::int16_t n) {
    return host_call<WORD>(context, 0, [&](tagRUNCONTEXT& ctx) {
        return vekrun::builtins::redim_parameter_array(ctx, array, n, true);
    });
}

QV_EXPORT WORD REDIMINTARRAY(tagRUNCONTEXT* context, WORD array, std::int16_t n) {
    return host_call<WORD>(context, 0, [&](tagRUNCONTEXT& ctx) {
        return vekrun::builtins::redim_parameter_array(ctx, array, n, false);
    });
}

// ---- the run's state and its errors ----

QV_EXPORT WORD ISABORTED(tagRUNCONTEXT* context) {
    return host_call<WORD>(context, 0, [&](tagRUNCONTEXT& ctx) -> WORD {
        return ctx.wStopFlag != 0 || vekrun::run_of(ctx).host_error ? 1 : 0;
    });
}

QV_EXPORT win::HWND GETRUNTIMEPARENT(tagRUNCONTEXT* context) {
    return host_call<win::HWND>(context, 0, [&](tagRUNCONTEXT& ctx) { return ctx.hwndParent; });
}

QV_EXPORT void RUNTIMEERROR(tagRUNCONTEXT* context, std::int16_t flag, std::uintptr_t value) {
    host_call(context, [&](tagRUNCONTEXT& ctx) {
        if (value > 0xFFFF) {
            const char* text = reinterpret_cast<const char*>(value);
            const std::size_t n = strnlen(text, kErrorTextLimit);
            std::memcpy(g_error_text, text, n);
            g_error_text[n] = '\0';
            ctx.lpErrText = g_error_text;
            vekrun::raise_error(ctx, 0, 10);
        }
        // A number has no text of the host's: an earlier one is not shown with it.
        ctx.lpErrText = nullptr;
        const auto number = static_cast<WORD>(value);
        vekrun::raise_error(ctx, number, flag != 0 ? WORD{1} : number);
    });
}

QV_EXPORT void CHECKMATHERROR(tagRUNCONTEXT* context) {
    host_call(context, [&](tagRUNCONTEXT& ctx) { vekrun::raise_math_error(ctx); });
}
