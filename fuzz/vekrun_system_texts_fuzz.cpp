// The texts of system settings the run time takes apart, on any bytes: a
// colour scheme gives at most as many values as asked and one per item, and
// a printer entry three pieces without commas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "builtins/system_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int limit = size > 0 ? data[0] % 32 : 0;
    const auto colors = vekrun::builtins::scheme_colors(text, limit);
    if (static_cast<int>(colors.size()) > limit) std::abort();
    std::size_t items = text.empty() ? 0 : 1;
    for (char c : text) items += c == ',' ? 1 : 0;
    if (colors.size() > items) std::abort();
    for (const auto& piece : vekrun::builtins::device_entries(text))
        if (piece.find(',') != std::string::npos) std::abort();
    return 0;
}
