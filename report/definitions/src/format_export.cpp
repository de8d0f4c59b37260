// TPLFORMATDATA over the formatter. The print library hands a 100-byte buffer
// (and formats in place), so the text written is cut to 99 characters.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "format.h"
#include "internal.h"

namespace tpl {

constexpr std::size_t kFormatBuffer = 100;

namespace {

void write_cut(char* output, const char* text, std::size_t size) {
    const std::size_t n = std::min(size, kFormatBuffer - 1);
    std::memmove(output, text, n);
    output[n] = 0;
}

// Whether the output buffer and the value text share any byte.
bool overlap(const char* output, std::string_view value) {
    const auto out = reinterpret_cast<std::uintptr_t>(output);
    const auto in = reinterpret_cast<std::uintptr_t>(value.data());
    return out < in + value.size() + 1 && in < out + kFormatBuffer;
}

}  // namespace

SHORT TPLFORMATDATA(const char* value, const char* picture, char* output, SHORT type) {
    if (!value || !output) return 0;
    const std::string_view text(value);
    // A figure of a column is written without the text of the general way,
    // into the output itself unless it is where the value is read from.
    static_assert(kMostPlainFigure < kFormatBuffer);
    char number[kNumberRoom];
    char* const figure = overlap(output, text) ? number : output;
    if (std::size_t size = 0; picture && format_plain_number(text, picture, type, figure, size)) {
        if (figure == number) std::memcpy(output, number, size);
        output[size] = 0;
        return 0;
    }
    const std::string_view pic = picture ? picture : "";
    const Formatted f = format_value(text, pic, type);
    if (f.written) write_cut(output, f.text.data(), f.text.size());
    return static_cast<SHORT>(f.result);
}

}  // namespace tpl
