// LB_DIR and CB_DIR: file names of a DOS directory matching a pattern, with
// "[dir]" entries for directories and "[-c-]" for drives when asked.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "control_util.h"
#include "listbox_internal.h"
#include "win/dos_paths.h"

namespace win::controls {
namespace {

std::string upper(std::string s) {
    // The cast to unsigned char matters: toupper is undefined for negative values, which letters
    // above 0x7F can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// DOS wildcard match of one name part: '*' runs to the end, '?' is any one.
bool part_match(const std::string& pat, const std::string& s) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < pat.size(); ++k) {
        // Whatever follows the star is not looked at, so "A*B" matches "AX".
        if (pat[k] == '*') return true;
        if (i >= s.size()) return pat[k] == '?' && false;
        if (pat[k] != '?' && pat[k] != s[i]) return false;
        ++i;
    }
    // The name part must be used up too: "AB" does not match "ABC".
    return i == s.size();
}

bool wildcard(const std::string& pattern, const std::string& name) {
    auto split = [](const std::string& s) {
        // Splits at the last dot. A name without one has an empty extension, which '*' also
        // matches, so "*.*" takes "README" while "*" alone refuses "A.TXT".
        const auto dot = s.rfind('.');
        return dot == std::string::npos ? std::make_pair(s, std::string())
                                        : std::make_pair(s.substr(0, dot), s.substr(dot + 1));
    };
    const auto [pn, pe] = split(upper(pattern));
    const auto [nn, ne] = split(upper(name));
    return part_match(pn, nn) && part_match(pe, ne);
}

}  // namespace

int list_directory(HWND list, UINT attributes, LPCSTR pattern) {
    // The pattern's last part has the wildcards; the rest names the directory.
    const std::string given = pattern && *pattern ? pattern : "*.*";
    // "C:\DOS\*.TXT" gives the mask "*.TXT" and the directory "C:\DOS\".
    const auto cut = given.find_last_of("\\:");
    const std::string mask = cut == std::string::npos ? given : given.substr(cut + 1);
    std::string dir_part = cut == std::string::npos ? "." : given.substr(0, cut + 1);
    // "C:\DOS\" loses its last backslash, but "C:\" keeps it, as without it the drive's current
    // directory would be meant.
    if (dir_part.size() > 1 && dir_part.back() == '\\' && dir_part[dir_part.size() - 2] != ':')
        dir_part.pop_back();
    if (dir_part.size() == 2 && dir_part[1] == ':') dir_part += '.';
    const std::string dir = dos::full_path(dir_part);
    // The mask is empty when the pattern ends in a backslash or colon.
    if (dir.empty() || mask.empty()) return LB_ERR;
    const auto where = dos::to_linux(dir);
    if (!where) return LB_ERR;
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a directory that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(*where, ec)) {
        const std::string name = upper(e.path().filename().string());
        if (e.is_directory(ec)) {
            // Directories are listed whatever the mask says.
            if (attributes & DDL_DIRECTORY) names.push_back("[" + name + "]");
        } else if (!(attributes & DDL_EXCLUSIVE) && wildcard(mask, name)) {
            names.push_back(name);
        }
    }
    // directory_iterator leaves out "..", so it is added by hand.
    if (attributes & DDL_DIRECTORY) names.push_back("[..]");
    if (attributes & DDL_DRIVES)
        for (char c = 'a'; c <= 'z'; ++c)
            if (dos::drive_directory(c)) names.push_back(std::string("[-") + c + "-]");
    int last = LB_ERR;
    // The answer is the place the last name took when added, which in a sorted list need not be
    // the highest index. It stays LB_ERR when there are no names.
    for (const std::string& n : names)
        last = static_cast<int>(
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str())));
    return last;
}

}  // namespace win::controls
