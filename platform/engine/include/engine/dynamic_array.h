// The engine's dynamic arrays: texts whose fields, values and subvalues are
// separated by single marker bytes above 0xFB (texts are Windows-1252 bytes),
// and the helpers that split and join them. Engine commands quote their
// arguments with embedded single quotes doubled. Header-only, so a client can
// speak the format without linking the engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr char FIELD_MARK = '\xFE';
constexpr char VALUE_MARK = '\xFD';
constexpr char SUBVALUE_MARK = '\xFC';
constexpr char RECORD_MARK = '\xFF';
constexpr char PART_MARK = '\x04';

// Each mark also as a one-byte zero-terminated text.
inline constexpr char kFieldMarkText[] = "\xFE";
inline constexpr char kValueMarkText[] = "\xFD";
inline constexpr char kSubvalueMarkText[] = "\xFC";
inline constexpr char kRecordMarkText[] = "\xFF";
inline constexpr char kPartMarkText[] = "\x04";

// Splits at every mark: "a<m>b<m>" gives {"a", "b", ""}; the empty text gives {""}.
inline std::vector<std::string_view> split(std::string_view text, char mark) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(mark, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Joins the parts with one mark between each two.
template <typename Parts>
std::string join(const Parts& parts, char mark) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back(mark);
        out.append(parts[i]);
    }
    return out;
}

// The part at a 1-based position; empty when the text has fewer parts.
inline std::string_view field(std::string_view text, char mark, std::size_t position) {
    if (position == 0) return {};
    std::size_t start = 0;
    for (std::size_t i = 1; i < position; ++i) {
        const std::size_t next = text.find(mark, start);
        if (next == std::string_view::npos) return {};
        start = next + 1;
    }
    const std::size_t end = text.find(mark, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Number of parts: 1 plus the number of marks (the empty text counts as 1).
inline std::size_t count_parts(std::string_view text, char mark) {
    std::size_t n = 1;
    for (char c : text)
        if (c == mark) ++n;
    return n;
}

// Replaces the part at a 1-based position, adding empty parts when the text
// has fewer, and answers the new text.
inline std::string replace_field(std::string_view text, char mark, std::size_t position,
                                 std::string_view value) {
    if (position == 0) return std::string(text);
    auto parts = split(text, mark);
    while (parts.size() < position) parts.emplace_back();
    parts[position - 1] = value;
    return join(parts, mark);
}

// The text between single quotes as an engine command argument: every embedded
// single quote doubled.
inline std::string quote_argument(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    for (char c : value) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return out;
}

}  // namespace engine
