/*
 * Converts, classifies and compares text one byte at a time by fixed rules for the Windows Western
 * character set, without consulting the system locale. The two single-character conversions are
 * the base: the string versions, the letter test and both comparisons are built on them. The full
 * comparison runs the caseless one first and looks at case only to break a tie.
 */
#include "ansi_text.h"

namespace vekrun::builtins {

// Most pairs lie 32 apart; 0xF7 is the division sign and stays. 0xFF maps to 0x9F, since 0xFF - 32
// would give 0xDF, the sharp s.
unsigned char ansi_upper(unsigned char ch) {
    if (ch >= 'a' && ch <= 'z') return static_cast<unsigned char>(ch - 32);
    if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return static_cast<unsigned char>(ch - 32);
    switch (ch) {
        case 0x9A:
            return 0x8A;
        case 0x9C:
            return 0x8C;
        case 0x9E:
            return 0x8E;
        case 0xFF:
            return 0x9F;
        default:
            return ch;
    }
}

// Mirrors ansi_upper; 0xD7, the multiplication sign, is left out of the range.
unsigned char ansi_lower(unsigned char ch) {
    if (ch >= 'A' && ch <= 'Z') return static_cast<unsigned char>(ch + 32);
    if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return static_cast<unsigned char>(ch + 32);
    switch (ch) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            return ch;
    }
}

// A character that either conversion changes is a letter; the codes listed are letters without a
// case partner here.
bool ansi_alpha(unsigned char ch) {
    return ansi_upper(ch) != ch || ansi_lower(ch) != ch || ch == 0xDF || ch == 0xAA || ch == 0xBA ||
           ch == 0xB5 || ch == 0x83;
}

bool ansi_alphanumeric(unsigned char ch) {
    return (ch >= '0' && ch <= '9') || ansi_alpha(ch);
}

std::string ansi_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(ansi_upper(static_cast<unsigned char>(c)));
    return out;
}

std::string ansi_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(ansi_lower(static_cast<unsigned char>(c)));
    return out;
}

// Orders by upper-case codes as unsigned bytes; when one text is a prefix of the other, the
// shorter sorts first.
int ansi_compare_nocase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int x = ansi_upper(static_cast<unsigned char>(a[i]));
        const int y = ansi_upper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int ansi_compare(std::string_view a, std::string_view b) {
    // Past this line both texts have equal length, so indexing b by a's size stays in range.
    if (int c = ansi_compare_nocase(a, b)) return c;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        // Same letter in another case: lower case first.
        return ansi_lower(x) == x ? -1 : 1;
    }
    return 0;
}

}  // namespace vekrun::builtins
