// Helpers of the built-in routines over the call frame: a function's result
// goes to slot 0 and its arguments follow; a command's arguments start at
// slot 0. The count word says how many arguments were given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "builtins.h"
#include "string_values.h"

namespace vekrun::builtins {

// Number of arguments given to the call.
inline int arg_count(tagRUNCONTEXT& ctx) {
    return static_cast<int>(param_get_dword(ctx, -1) & 0xFFFF);
}
inline std::int16_t arg_int(tagRUNCONTEXT& ctx, int i) {
    return static_cast<std::int16_t>(param_get_word(ctx, i));
}
inline std::int32_t arg_long(tagRUNCONTEXT& ctx, int i) {
    return static_cast<std::int32_t>(param_get_dword(ctx, i));
}
inline double arg_double(tagRUNCONTEXT& ctx, int i) {
    return param_get_double(ctx, i);
}
inline float arg_single(tagRUNCONTEXT& ctx, int i) {
    return param_get_single(ctx, i);
}
// The text of a string argument, by its length word.
inline std::string_view arg_text(tagRUNCONTEXT& ctx, int i) {
    return string_text(ctx, param_get_word(ctx, i));
}
// The same text cut at its first zero byte.
inline std::string_view arg_ztext(tagRUNCONTEXT& ctx, int i) {
    std::string_view t = arg_text(ctx, i);
    const std::size_t z = t.find('\0');
    return z == std::string_view::npos ? t : t.substr(0, z);
}

inline void result_int(tagRUNCONTEXT& ctx, int v) {
    param_set_word(ctx, 0, static_cast<WORD>(v));
}
inline void result_long(tagRUNCONTEXT& ctx, std::int32_t v) {
    param_set_dword(ctx, 0, static_cast<DWORD>(v));
}
inline void result_double(tagRUNCONTEXT& ctx, double v) {
    param_set_double(ctx, 0, v);
}
inline void result_single(tagRUNCONTEXT& ctx, float v) {
    param_set_single(ctx, 0, v);
}
// A new string block as the result; the empty text gives handle 0. No room
// raises 301, which cannot be trapped.
inline void result_text(tagRUNCONTEXT& ctx, std::string_view text) {
    param_set_word(ctx, 0, text.empty() ? WORD{0} : new_string_or_raise(ctx, text));
}
// The same, but an exhausted heap raises 301 as an error that ON ERROR traps.
inline void result_text_trappable(tagRUNCONTEXT& ctx, std::string_view text) {
    WORD h = 0;
    if (!text.empty()) {
        h = new_string(ctx, text);
        if (h == 0) raise_error(ctx, 301);
    }
    param_set_word(ctx, 0, h);
}

// One entry of a family's part of the routine table.
struct Entry {
    int number;
    BuiltinRoutine routine;
};

}  // namespace vekrun::builtins
