// The free attribute text of a new table as one list argument.
#include "attribute_list.h"

#include "engine_calls.h"

namespace dictkit {

namespace {

class ListReader {
  public:
    explicit ListReader(std::string_view text) : text_(text) {}

    // The whole text as one list.
    std::optional<std::string> whole_list() {
        auto list = read_list();
        skip_blanks();
        if (!list || pos_ != text_.size()) return std::nullopt;
        return list;
    }

  private:
    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // The characters a bare word may hold: none that quotes, brackets,
    // separates items or stands for a request argument.
    static bool bare(char c) {
        return !blank(c) && c != '\'' && c != '[' && c != ']' && c != ',' && c != '#';
    }
    void skip_blanks() {
        while (pos_ < text_.size() && blank(text_[pos_])) ++pos_;
    }
    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    // "[" items "]", from the opening bracket.
    std::optional<std::string> read_list() {
        skip_blanks();
        if (!at('[')) return std::nullopt;
        ++pos_;
        std::string out = "[";
        skip_blanks();
        if (at(']')) {
            ++pos_;
            return out + "]";
        }
        for (bool first = true;; first = false) {
            if (!first) out += ',';
            auto item = read_item();
            if (!item) return std::nullopt;
            out += *item;
            skip_blanks();
            if (at(']')) {
                ++pos_;
                return out + "]";
            }
            if (!at(',')) return std::nullopt;
            ++pos_;
        }
    }

    std::optional<std::string> read_item() {
        skip_blanks();
        if (at('[')) return read_list();
        if (at('\'')) return read_quoted();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && bare(text_[pos_])) ++pos_;
        // An empty item between commas stays empty; anything else that is not
        // a bare word cannot be carried.
        if (pos_ < text_.size() && !blank(text_[pos_]) && text_[pos_] != ',' && text_[pos_] != ']')
            return std::nullopt;
        return std::string(text_.substr(start, pos_ - start));
    }

    std::optional<std::string> read_quoted() {
        ++pos_;
        std::string value;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c != '\'') {
                value += c;
                continue;
            }
            if (!at('\'')) return "'" + quoted(value) + "'";
            value += '\'';
            ++pos_;
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::string> attribute_argument(std::string_view text) {
    if (text.starts_with("[")) return ListReader(text).whole_list();
    const std::string list = "[" + std::string(text) + "]";
    return ListReader(list).whole_list();
}

}  // namespace dictkit
