// Value type codes and the flags that travel with them in type words and
// expression descriptors.
#pragma once

#include <cstdint>

#include "basic/value_types.h"

namespace vekcom {

// The value type codes are the shared ones of compiled modules.
constexpr uint16_t BT_ANY = basic::BT_ANY;
constexpr uint16_t BT_INTEGER = basic::BT_INTEGER;
constexpr uint16_t BT_LONG = basic::BT_LONG;
constexpr uint16_t BT_STRING = basic::BT_STRING;
constexpr uint16_t BT_SINGLE = basic::BT_SINGLE;
constexpr uint16_t BT_DOUBLE = basic::BT_DOUBLE;
constexpr uint16_t BT_DIALOG = basic::BT_DIALOG;
constexpr uint16_t BT_ARRAY = basic::BT_ARRAY;
constexpr uint16_t BT_BYREF = basic::BT_BYREF;

constexpr uint16_t EXPR_BYVAL = 0x0100;
constexpr uint16_t EXPR_ELEMENT = 0x0200;
constexpr uint16_t EXPR_CONST = 0x1000;
constexpr uint16_t EXPR_MEMORY = 0x2000;
constexpr uint16_t EXPR_INDIRECT = 0x4000;

inline uint16_t type_of(uint16_t flags) {
    return flags & 0x0F;
}

// Bytes a value of the type takes in a slot.
inline uint16_t value_size(uint16_t type) {
    switch (type & 0x0F) {
        case BT_LONG:
        case BT_SINGLE:
            return 4;
        case BT_DOUBLE:
            return 8;
        default:
            return 2;
    }
}

inline char type_char(uint16_t type) {
    switch (type & 0x0F) {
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

inline uint16_t type_from_char(char c) {
    switch (c) {
        case '%':
            return BT_INTEGER;
        case '&':
            return BT_LONG;
        case '$':
            return BT_STRING;
        case '!':
            return BT_SINGLE;
        case '#':
            return BT_DOUBLE;
        default:
            return 0;
    }
}

}  // namespace vekcom
