// Text helpers shared by the desktop and the modules on it: names (atoms,
// classes, properties, profile sections and keys, file names, keywords)
// compare without regard to case. Only ASCII letters fold, so the field-mark
// bytes 0xFC to 0xFF never equal anything else.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace win::text {

inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

inline bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Copies text into a buffer of `size` bytes, cut to fit, always ending with a 0
// byte; answers the bytes copied without the 0 (0 when size < 1).
inline int copy_out(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    if (n) std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

inline std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The character after the '&' of a control's or item's text, upper-cased; 0
// when there is none ("&&" stands for an '&' itself).
inline char mnemonic(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return upper(text[i + 1]);
    }
    return 0;
}

}  // namespace win::text
