/*
 * Cuts a writable text into parts in place; PM_NEXTPART passes numeric parts to part_number and
 * answers the place where the next call can go on.
 */
#include "next_part.h"

#include <cstring>

namespace quorvue {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

win::LONG part_number(const char* part) {
    while (*part == ' ' || *part == '\t') ++part;
    while (*part == '0') ++part;
    // One byte longer than the copy, so the text stays terminated when strncpy fills all 20.
    char copy[21] = {};
    std::strncpy(copy, part, 20);

    // Accumulated unsigned so that long digit runs wrap instead of overflowing.
    win::DWORD value = 0;
    const char* p = copy;
    // The zero of "0x1F" is already skipped, so "x1F" arrives here and gives 31.
    if (*p == 'x' || *p == 'X') {
        for (++p; hex_digit(*p) >= 0; ++p)
            value = value * 16 + static_cast<win::DWORD>(hex_digit(*p));
        return static_cast<win::LONG>(value);
    }
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<win::DWORD>(*p - '0');
    return static_cast<win::LONG>(negative ? 0u - value : value);
}

win::LPSTR PM_NEXTPART(win::LPSTR text, char delimiter, win::LPVOID out, win::WORD kind) {
    // For a delimiter of 0, strchr would find the terminating zero and the rest would begin past
    // the text.
    char* end = delimiter ? std::strchr(text, delimiter) : nullptr;
    char* rest;
    if (end) {
        *end = '\0';
        rest = end + 1;
    } else {
        rest = text + std::strlen(text);
    }
    if (!out) return rest;
    switch (kind) {
        case NP_TEXT:
            *static_cast<win::LPSTR*>(out) = text;
            break;
        // Keeps the low 16 bits: 65537 is stored as 1, -1 as 65535.
        case NP_WORD:
            *static_cast<win::WORD*>(out) = static_cast<win::WORD>(part_number(text));
            break;
        case NP_DWORD:
            *static_cast<win::DWORD*>(out) = static_cast<win::DWORD>(part_number(text));
            break;
        case NP_BYTE:
            *static_cast<win::BYTE*>(out) = static_cast<win::BYTE>(part_number(text));
            break;
        default:
            break;
    }
    return rest;
}

}  // namespace quorvue
