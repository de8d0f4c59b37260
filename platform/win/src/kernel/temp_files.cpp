// Temporary file names.
#include <cstdio>
#include <fstream>
#include <system_error>

#include "win/text.h"
#include "win/dos_paths.h"
#include "win/timers.h"

namespace win {
namespace {

// Builds temporary file names from a directory, "~", up to three letters of prefix and four hex
// digits, such as C:\TEMP\~ABC1F2E.TMP. The directory is the one set by set_temp_directory, else
// C:\TEMP if it exists, else the root of C:.
std::string& temp_dir() {
    static std::string dir;
    return dir;
}

}  // namespace

namespace dos {

void set_temp_directory(std::string_view dos_path) {
    temp_dir() = dos_path.empty() ? std::string() : full_path(dos_path);
}

std::string temp_directory() {
    if (!temp_dir().empty()) return temp_dir();
    std::error_code ec;
    const auto temp = to_linux("C:\\TEMP");
    if (temp && std::filesystem::is_directory(*temp, ec)) return "C:\\TEMP";
    return "C:\\";
}

}  // namespace dos

int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR temp_file) {
    if (!temp_file) return 0;
    std::string dir = dos::temp_directory();
    if (drive & TF_FORCEDRIVE) {
        // The low seven bits hold the drive letter: 0xE4 gives 'd', so the name goes to D:\.
        const char letter = text::upper(static_cast<char>(drive & 0x7F));
        if (letter >= 'A' && letter <= 'Z') dir = std::string(1, letter) + ":\\";
    }
    if (dir.back() != '\\') dir += '\\';
    const std::string pre = text::upper(std::string_view(prefix ? prefix : "").substr(0, 3));
    auto name_for = [&](UINT n) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X.TMP", n & 0xFFFF);
        return dir + "~" + pre + buf;
    };
    // A number given by the caller just makes the name; no file is looked for or created.
    if (unique) {
        const std::string name = name_for(unique);
        text::copy_out(name, temp_file, 144);
        return static_cast<int>(unique);
    }
    // A free number from the clock, and the file made so it stays free.
    UINT n = static_cast<UINT>(GetTickCount() & 0xFFFF);
    for (int tries = 0; tries < 0x10000; ++tries, n = static_cast<UINT>(n + 1)) {
        // Zero is skipped because a result of 0 means failure.
        if (!n) continue;
        const std::string name = name_for(n);
        const auto path = dos::to_linux(name);
        if (!path) return 0;
        std::error_code ec;
        if (std::filesystem::exists(*path, ec)) continue;
        std::ofstream out(*path, std::ios::binary);
        // A file that can't be made ends the search instead of trying further numbers.
        if (!out) return 0;
        text::copy_out(name, temp_file, 144);
        return static_cast<int>(n);
    }
    return 0;
}

}  // namespace win
