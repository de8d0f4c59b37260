// Settings files and the clock of the system built-ins: ReadINI$ (77),
// ReadINISection (106), WriteINI (112) and Timer (147).
#include <cstring>
#include <string>
#include <vector>

#include "arrays.h"
#include "dos_clock.h"
#include "frame.h"
#include "tables.h"
#include "win/profile.h"

namespace vekrun::builtins {
namespace {

constexpr int kValueSize = 256;  // at most 255 characters and the zero
// The room for all names of a section with their zeros; the profile call cuts a longer list.
constexpr int kNamesSize = 4096;

void read_ini(tagRUNCONTEXT* ctx) {
    const std::string section(arg_ztext(*ctx, 1));
    const std::string key(arg_ztext(*ctx, 2));
    char value[kValueSize] = {};
    // The arguments of a function start at slot 1, so a count of 3 means that slot 3 holds the
    // file. Without it the call reads WIN.INI. A missing key gives the empty default and no error.
    if (arg_count(*ctx) > 2) {
        const std::string file(arg_ztext(*ctx, 3));
        win::GetPrivateProfileString(section.c_str(), key.c_str(), "", value, kValueSize,
                                     file.c_str());
    } else {
        win::GetProfileString(section.c_str(), key.c_str(), "", value, kValueSize);
    }
    result_text(*ctx, value);
}

void read_ini_section(tagRUNCONTEXT* ctx) {
    const std::string section(arg_ztext(*ctx, 0));
    // Checked before the profile is read; the array is the second argument, in slot 1.
    if (array_dimensions(*ctx, param_get_word(*ctx, 1)) > 1) raise_error(*ctx, 311, 1);
    std::vector<char> buffer(kNamesSize, '\0');
    if (arg_count(*ctx) > 2) {
        const std::string file(arg_ztext(*ctx, 2));
        // A null key asks for the names of all keys in the section, each ended by a zero and the
        // list by one more.
        win::GetPrivateProfileString(section.c_str(), nullptr, "", buffer.data(), kNamesSize,
                                     file.c_str());
    } else {
        // Without a file, an empty section becomes null, and the call then lists the section names
        // of WIN.INI.
        win::GetProfileString(section.empty() ? nullptr : section.c_str(), nullptr, "",
                              buffer.data(), kNamesSize);
    }
    std::vector<std::string> names;
    // Each step goes past one name and its zero, and an empty name ends the list: A, zero, BC,
    // zero, zero gives A and BC.
    for (const char* p = buffer.data(); *p != '\0' && p < buffer.data() + kNamesSize;
         p += std::strlen(p) + 1)
        names.emplace_back(p);
    fill_string_array(*ctx, 1, names);
}

void write_ini(tagRUNCONTEXT* ctx) {
    const std::string section(arg_ztext(*ctx, 0));
    const std::string key(arg_ztext(*ctx, 1));
    const std::string value(arg_ztext(*ctx, 2));
    // An empty key deletes the section, an empty value the key.
    const char* k = key.empty() ? nullptr : key.c_str();
    // Null and the empty text differ for the profile calls: null deletes, while an empty text
    // would be stored as the value. With a null key the value no longer matters.
    const char* v = value.empty() ? nullptr : value.c_str();
    bool ok;
    if (arg_count(*ctx) > 3) {
        const std::string file(arg_ztext(*ctx, 3));
        ok = win::WritePrivateProfileString(section.c_str(), k, v, file.c_str()) != 0;
    } else {
        ok = win::WriteProfileString(section.c_str(), k, v) != 0;
    }
    if (!ok) raise_error(*ctx, 355);
}

// Seconds since midnight by the DOS clock, rounded up past half a second.
void timer(tagRUNCONTEXT* ctx) {
    // One reading supplies all fields, so they belong to the same moment. At 23:59:59.51 the
    // result is 86400 and not 0; exactly 50 hundredths do not round up.
    const win::clock::DateTime now = dos_now();
    result_long(*ctx,
                (now.hour * 60 + now.minute) * 60 + now.second + (now.hundredths > 50 ? 1 : 0));
}

constexpr Entry kEntries[] = {
    {77, read_ini},
    {106, read_ini_section},
    {112, write_ini},
    {147, timer},
};

}  // namespace

std::span<const Entry> settings_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
