// The debugger's readers of outside bytes. The first byte picks the reader
// (its low two bits) and a number for it (the rest):
//   0  an object record's sections, its symbol table checked against that
//      many locals;
//   1  an error text (up to a 0xFF byte), then an HLVERROR.DAT image;
//   2  a value as the engine gives it to an Inspect/Modify window: broken up,
//      every field opened and closed, every line built;
//   3  the engine's answers about the application's objects, zero-byte
//      separated: property names, their values, a control list, a name typed
//      for Inspect/Modify and a source line viewed at a column (the number).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app_objects.h"
#include "error_text.h"
#include "inspect_value.h"
#include "inspect_windows.h"
#include "source_cache.h"
#include "source_view.h"
#include "symbol_table.h"

namespace {

constexpr std::uint8_t kMarks[5] = {0xAE, 0xB9, 0xB2, 0xB3, 0xAA};

void every_line(const hlv::InsModValue& v) {
    for (int i = 0; i < v.line_count(); ++i) {
        bool last = false;
        hlv::InsModPosition at;
        (void)v.line_text(i, kMarks, &last, &at);
    }
}

void inspect_value(std::string_view bytes) {
    hlv::InsModValue v;
    if (!v.parse(std::string(bytes))) return;
    every_line(v);
    for (int i = 0; i < v.line_count(); ++i)
        if (v.toggle(i)) {
            every_line(v);
            v.toggle(i);
        }
}

void object_answers(std::string_view all, int column) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; parts.size() < 5;) {
        const std::size_t end = all.find('\0', at);
        parts.push_back(all.substr(std::min(at, all.size()), end == std::string_view::npos
                                                                 ? std::string_view::npos
                                                                 : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    parts.resize(5);
    (void)hlv::PropertyLines(parts[0], parts[1], !parts[1].empty(), kMarks);
    (void)hlv::JoinVisibleNames(parts[0]);
    (void)hlv::ControlNamesOf(parts[2]);
    hlv::InspectName name;
    (void)hlv::ParseInspectName(parts[3], name);
    (void)hlv::WordAt(parts[4], column);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    const int number = data[0] >> 2;
    switch (data[0] & 3) {
        case 0:
            for (int section = 1; section <= 4; ++section) {
                std::string_view part;
                if (hlv::ParseObjectSection(all, section, part) && section == 1)
                    hlv::ParseSymbolTable(part, static_cast<std::uint16_t>(number));
            }
            hlv::ResetSymbolTable();
            break;
        case 1: {
            const std::size_t cut = all.find('\xFF');
            const std::string_view error = all.substr(0, cut);
            const std::string_view file =
                cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
            (void)hlv::FormatErrorText(file, error);
            break;
        }
        case 2:
            inspect_value(all);
            break;
        default:
            object_answers(all, number);
            break;
    }
    return 0;
}
