/*
 * Cuts comma-separated settings texts into their parts by moving a view past each comma, and turns
 * the parts of a colour scheme into numbers.
 */
#include "system_texts.h"

#include "number_text.h"

namespace vekrun::builtins {
namespace {

win::COLORREF scheme_value(std::string_view item) {
    std::size_t i = 0;
    while (i < item.size() && item[i] == '0') ++i;
    win::DWORD v = 0;
    for (int taken = 0; i < item.size() && taken < 9; ++i, ++taken) {
        const int digit = digit_value(item[i], 16);
        if (digit < 0) break;
        // A ninth digit pushes the first one out of the 32 bits: 123456789 gives 0x23456789.
        v = (v << 4) | static_cast<win::DWORD>(digit);
    }
    return v;
}

}  // namespace

std::vector<win::COLORREF> scheme_colors(std::string_view scheme, int limit) {
    std::vector<win::COLORREF> colors;
    while (static_cast<int>(colors.size()) < limit && !scheme.empty()) {
        const std::size_t comma = scheme.find(',');
        colors.push_back(scheme_value(scheme.substr(0, comma)));
        // A trailing comma adds no colour, but an empty item between commas counts as 0: "FF,,1,"
        // gives 0xFF, 0 and 1.
        scheme = comma == std::string_view::npos ? std::string_view() : scheme.substr(comma + 1);
    }
    return colors;
}

std::array<std::string, 3> device_entries(std::string_view entry) {
    std::array<std::string, 3> entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t comma = entry.find(',');
        entries[i] = std::string(entry.substr(0, comma));
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
    }
    return entries;
}

}  // namespace vekrun::builtins
