/*
 * Cuts marked text into parts and puts parts back together, with the caller choosing the mark on
 * each call. Empty text counts as one empty part, so splitting and counting agree, and joining
 * what was split gives the original text. Field positions count from one. Splitting and field
 * lookup return views into the caller's text, which must outlive them, while joining, replacing
 * and quoting build new strings.
 */
#include "qv/marks.h"

namespace qv {

std::vector<std::string_view> split(std::string_view text, char mark) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(mark, start);
        if (end == std::string_view::npos) {
            // After a trailing mark start equals text.size(), which substr still accepts, giving
            // the empty last part.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

namespace {
template <typename Parts>
std::string join_parts(const Parts& parts, char mark) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back(mark);
        out.append(parts[i]);
    }
    return out;
}
}  // namespace

std::string join(const std::vector<std::string_view>& parts, char mark) {
    return join_parts(parts, mark);
}

std::string join(const std::vector<std::string>& parts, char mark) {
    return join_parts(parts, mark);
}

std::string_view field(std::string_view text, char mark, std::size_t position) {
    if (position == 0) return {};
    std::size_t start = 0;
    // Steps over position - 1 marks. Running out of them gives an empty view, which the caller
    // can't tell from a field that is present but empty.
    for (std::size_t i = 1; i < position; ++i) {
        const std::size_t next = text.find(mark, start);
        if (next == std::string_view::npos) return {};
        start = next + 1;
    }
    const std::size_t end = text.find(mark, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::size_t count_parts(std::string_view text, char mark) {
    std::size_t n = 1;
    for (char c : text)
        if (c == mark) ++n;
    return n;
}

std::string replace_field(std::string_view text, char mark, std::size_t position,
                          std::string_view value) {
    auto parts = split(text, mark);
    if (position == 0) return std::string(text);
    while (parts.size() < position) parts.emplace_back();
    // Padding has made this index valid: position 3 in "a" grows one part to three before the last
    // is set.
    parts[position - 1] = value;
    return join(parts, mark);
}

// Doubles each single quote inside the value; the enclosing quotes are not added here.
std::string quote_argument(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    for (char c : value) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return out;
}

}  // namespace qv
