// TPLFORMATDATA over the formatter. The print library hands a 100-byte buffer
// (and formats in place), so the text written is cut to 99 characters.
#include <algorithm>
#include <cstring>

#include "format.h"
#include "internal.h"

namespace tpl {

namespace {

// TPLFORMATDATA of what the general way formats.
[[gnu::noinline]] SHORT format_in_general(const char* value, const char* picture, char* output,
                                          SHORT type) {
    const Formatted f = format_value(value, picture ? picture : "", type);
    if (f.written) {
        const std::size_t n = std::min(f.text.size(), kFormatBuffer - 1);
        std::memmove(output, f.text.data(), n);
        output[n] = 0;
    }
    return static_cast<SHORT>(f.result);
}

}  // namespace

SHORT TPLFORMATDATA(const char* value, const char* picture, char* output, SHORT type) {
    if (!value || !output) return 0;
    // A figure of a column is written without the text of the general way.
    if (write_plain_figure(value, picture, type, output)) return 0;
    return format_in_general(value, picture, output, type);
}

}  // namespace tpl
