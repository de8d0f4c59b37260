// Value type codes of the NBX BASIC language, shared by the compiler, the run
// time, run arguments, debug records and BUILTINS tables.
#pragma once

#include <cstdint>

namespace basic {

using WORD = std::uint16_t;

constexpr WORD BT_ANY = 0;  // BUILTINS argument words only
constexpr WORD BT_INTEGER = 1;
constexpr WORD BT_LONG = 2;
constexpr WORD BT_STRING = 3;
constexpr WORD BT_SINGLE = 4;
constexpr WORD BT_DOUBLE = 5;
constexpr WORD BT_DIALOG = 6;

constexpr WORD BT_ARRAY = 0x8000;  // an array of the type in the low bits
constexpr WORD BT_BYREF = 0x0400;  // BUILTINS argument words only
constexpr WORD BT_TYPEMASK = 0x000F;

// Bytes a variable of the type takes in a frame slot or array element; 0 for
// BT_ANY and unknown codes. Arrays always take 2 (the handle).
constexpr int slot_size(WORD type) {
    if (type & BT_ARRAY) return 2;
    switch (type & BT_TYPEMASK) {
        case BT_INTEGER:
        case BT_STRING:
        case BT_DIALOG:
            return 2;
        case BT_LONG:
        case BT_SINGLE:
            return 4;
        case BT_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

// The type character of a type ('%', '&', '$', '!', '#'), or 0 when it has none.
constexpr char type_character(WORD type) {
    switch (type & BT_TYPEMASK) {
        case BT_INTEGER:
            return '%';
        case BT_LONG:
            return '&';
        case BT_STRING:
            return '$';
        case BT_SINGLE:
            return '!';
        case BT_DOUBLE:
            return '#';
        default:
            return 0;
    }
}

}  // namespace basic
