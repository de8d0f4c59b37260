// TPLFORMATDATA over the formatter. The print library hands a 100-byte buffer
// (and formats in place), so the text written is cut to 99 characters.
#include <algorithm>
#include <cstring>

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

}  // namespace

SHORT TPLFORMATDATA(const char* value, const char* picture, char* output, SHORT type) {
    if (!value || !output) return 0;
    const std::string_view pic = picture ? picture : "";
    // A figure of a column is written without the text of the general way.
    char number[kNumberRoom];
    if (std::size_t size = 0; format_plain_number(value, pic, type, number, size)) {
        write_cut(output, number, size);
        return 0;
    }
    const Formatted f = format_value(value, pic, type);
    if (f.written) write_cut(output, f.text.data(), f.text.size());
    return static_cast<SHORT>(f.result);
}

}  // namespace tpl
