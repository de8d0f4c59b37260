// The profile-file reader on any bytes: reading, listing, changing and writing
// back must never crash, and what is written reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "win/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    win::ProfileFile profile = win::ProfileFile::parse(text);
    const auto sections = profile.sections();
    std::size_t keys = 0;
    for (const auto& section : sections) {
        for (const auto& key : profile.keys(section)) {
            ++keys;
            if (!profile.get(section, key)) std::abort();  // a listed key is found
        }
    }
    // The text written back reads back the same.
    const win::ProfileFile again = win::ProfileFile::parse(profile.text());
    if (again.sections() != sections) std::abort();
    // Changes on the parsed file keep it readable.
    const std::string first = sections.empty() ? std::string("S") : sections.front();
    profile.set(first, "FuzzKey", "value");
    const auto value = win::ProfileFile::parse(profile.text()).get(first, "fuzzkey");
    if (first.find_first_of("]\r\n") == std::string::npos && (!value || *value != "value"))
        std::abort();
    profile.remove_key(first, "FuzzKey");
    if (!sections.empty()) profile.remove_section(sections.back());
    (void)profile.text();
    (void)keys;
    return 0;
}
