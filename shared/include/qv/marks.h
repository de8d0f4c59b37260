// The separators of engine texts, and helpers that split and join texts at them.
// Texts are bytes (Windows-1252); the marks are single bytes above 0xFB.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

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
std::vector<std::string_view> split(std::string_view text, char mark);

// Joins the parts with one mark between each two.
std::string join(const std::vector<std::string_view>& parts, char mark);
std::string join(const std::vector<std::string>& parts, char mark);

// The part at a 1-based position; empty when the text has fewer parts.
std::string_view field(std::string_view text, char mark, std::size_t position);

// Number of parts: 1 plus the number of marks (the empty text counts as 1).
std::size_t count_parts(std::string_view text, char mark);

// Replaces the part at a 1-based position, adding empty parts when the text
// has fewer, and answers the new text.
std::string replace_field(std::string_view text, char mark, std::size_t position,
                          std::string_view value);

// The text between single quotes as an engine command argument: every embedded
// single quote doubled.
std::string quote_argument(std::string_view value);

}  // namespace qv
