// The debugger's readers of outside bytes: an HLVERROR.DAT image with an
// error text, and an object record's sections (the first byte picks which).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "error_text.h"
#include "source_cache.h"
#include "symbol_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        // Error text first (up to a 0xFF byte), then the file image.
        const std::size_t cut = all.find('\xFF');
        const std::string_view error = all.substr(0, cut);
        const std::string_view file =
            cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
        (void)hlv::FormatErrorText(file, error);
    } else {
        for (int section = 1; section <= 4; ++section) {
            std::string_view part;
            if (hlv::ParseObjectSection(all, section, part) && section == 1)
                hlv::ParseSymbolTable(part, data[0] >> 1);
        }
        hlv::ResetSymbolTable();
    }
    return 0;
}
