// The values of an engine record (a FIELD_MARK dynamic array, numbered from
// 1) and the lists within a value (VALUE_MARK).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qv/marks.h"

namespace entboxes {

inline constexpr char kFieldMark = static_cast<char>(qv::FIELD_MARK);
inline constexpr char kValueMark = static_cast<char>(qv::VALUE_MARK);

// Every part between the marks: "a<m>b" gives {"a", "b"}, "" gives {""}.
inline std::vector<std::string> split_at(std::string_view text, char mark) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(mark, at);
        out.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) return out;
        at = end + 1;
    }
}

inline std::string join_with(const std::vector<std::string>& parts, char mark) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += mark;
        out += parts[i];
    }
    return out;
}

// Value n of the record; empty when the record has fewer.
inline std::string record_value(std::string_view record, std::size_t n) {
    const auto values = split_at(record, kFieldMark);
    return n >= 1 && n <= values.size() ? values[n - 1] : std::string();
}

// The record with value n replaced, empty values added when it has fewer;
// the values after n stay as they were.
inline std::string with_value(std::string_view record, std::size_t n, std::string_view value) {
    auto values = split_at(record, kFieldMark);
    if (n == 0) return std::string(record);
    while (values.size() < n) values.emplace_back();
    values[n - 1] = value;
    return join_with(values, kFieldMark);
}

}  // namespace entboxes
