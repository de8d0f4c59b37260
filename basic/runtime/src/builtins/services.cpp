#include "services.h"

#include "ansi_text.h"
#include "win/dos_paths.h"

namespace vekrun::builtins {

std::int32_t digits_to_long(std::string_view text, bool& stopped) {
    stopped = false;
    std::uint32_t value = 0, scale = 1;
    for (std::size_t i = text.size(); i-- > 0;) {
        const char ch = text[i];
        if (ch < '0' || ch > '9') {
            stopped = true;
            break;
        }
        value += static_cast<std::uint32_t>(ch - '0') * scale;
        scale *= 10;
    }
    return static_cast<std::int32_t>(value);
}

void Tokenizer::skip_delimiters() {
    while (pos_ < text_.size() && delimiters_.find(text_[pos_]) != std::string_view::npos) ++pos_;
}

bool Tokenizer::start(std::string_view text, std::string_view delimiters) {
    text_ = text;
    delimiters_ = delimiters;
    pos_ = 0;
    skip_delimiters();
    return pos_ >= text_.size();
}

std::string Tokenizer::next(bool& at_end, std::size_t max_length) {
    std::string token;
    while (pos_ < text_.size() && delimiters_.find(text_[pos_]) == std::string_view::npos) {
        if (token.size() < max_length) token += text_[pos_];
        ++pos_;
    }
    skip_delimiters();
    at_end = pos_ >= text_.size();
    return token;
}

std::int32_t Tokenizer::next_number() {
    bool at_end = false, stopped = false;
    return digits_to_long(next(at_end), stopped);
}

std::string full_path_name(std::string_view path) {
    std::string full = win::dos::full_path(ansi_upper(path));
    if (full.empty()) return full;
    full = ansi_upper(full);
    // Each element to at most 8 characters before its '.' and 3 after it.
    std::string out = full.substr(0, 3);
    std::size_t pos = 3;
    while (pos <= full.size()) {
        std::size_t end = full.find('\\', pos);
        if (end == std::string::npos) end = full.size();
        std::string element = full.substr(pos, end - pos);
        if (!element.empty()) {
            const std::size_t dot = element.find('.');
            std::string name = element.substr(0, dot).substr(0, 8);
            if (dot != std::string::npos) name += "." + element.substr(dot + 1).substr(0, 3);
            if (out.back() != '\\') out += '\\';
            out += name;
        }
        pos = end + 1;
    }
    return out;
}

}  // namespace vekrun::builtins
