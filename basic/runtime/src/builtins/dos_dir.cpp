/*
 * Answers DOS directory searches from the Linux file system. A search path is made full, then cut
 * at its last backslash into a directory, which is mapped to Linux, and a pattern. Items of that
 * directory are turned into DOS names, dropped when they have none, and compared with the pattern
 * in a fixed 11-character form. What passes gets attributes and a time stamp through stat and
 * comes out sorted by name, behind the dot entries. Nothing is kept between calls, so a search
 * reads the directory afresh.
 */
#include "dos_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "ansi_text.h"
#include "services.h"
#include "win/dos_paths.h"

namespace vekrun::builtins {
namespace {

// The 11-character form of a file control block: name and extension, each
// padded with blanks, '*' filling the rest of its part with '?'.
std::string fcb_form(std::string_view text) {
    std::string out(11, ' ');
    // The split below would turn ".." into an empty name with the extension ".", so the dot names
    // are copied whole.
    if (text == "." || text == "..") return out.replace(0, text.size(), text);
    const std::size_t dot = text.find('.');
    std::string_view parts[2] = {text.substr(0, dot), dot == std::string_view::npos
                                                          ? std::string_view()
                                                          : text.substr(dot + 1)};
    const std::size_t widths[2] = {8, 3};
    std::size_t at = 0;
    for (int p = 0; p < 2; ++p) {
        for (std::size_t i = 0; i < widths[p]; ++i) {
            if (i >= parts[p].size()) break;
            if (parts[p][i] == '*') {
                for (std::size_t k = i; k < widths[p]; ++k) out[at + k] = '?';
                break;
            }
            out[at + i] = static_cast<char>(ansi_upper(static_cast<unsigned char>(parts[p][i])));
        }
        at += widths[p];
    }
    return out;
}

std::uint8_t attributes_of(const std::filesystem::path& p, bool directory) {
    std::uint8_t a = directory ? kAttrDirectory : kAttrArchive;
    struct stat st {};
    // Read-only is the missing write permission of the owner; when stat fails the bit stays clear.
    if (::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) a |= kAttrReadOnly;
    return a;
}

tagDATETIME stamp_of(const std::filesystem::path& p) {
    tagDATETIME t;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return t;
    std::tm tm{};
    const std::time_t when = st.st_mtime;
    localtime_r(&when, &tm);
    t.year = static_cast<std::int16_t>(tm.tm_year + 1900);
    t.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    t.day = static_cast<std::uint8_t>(tm.tm_mday);
    t.hour = static_cast<std::uint8_t>(tm.tm_hour);
    t.minute = static_cast<std::uint8_t>(tm.tm_min);
    // The low bit is cleared for two-second steps, so 59 becomes 58.
    t.second = static_cast<std::uint8_t>(tm.tm_sec & ~1);
    return t;
}

}  // namespace

bool matches_pattern(std::string_view pattern, std::string_view name) {
    const std::string p = fcb_form(pattern), n = fcb_form(name);
    for (std::size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

std::string dos_name_of(std::string_view linux_name) {
    const std::string upper = ansi_upper(linux_name);
    if (upper.empty() || upper == "." || upper == "..") return {};
    // A name that would have to be shortened is not shown under an alias; it is left out of the
    // search.
    if (win::dos::short_name(upper) != upper) return {};
    for (char c : upper)
        if (c == ' ' || c == '*' || c == '?' || c == '\\' || c == '/' || c == ':' ||
            static_cast<unsigned char>(c) < 32)
            return {};
    return upper;
}

std::string full_pattern(std::string_view dos_pattern) {
    const std::size_t cut = dos_pattern.find_last_of("\\/:");
    std::string_view last =
        cut == std::string_view::npos ? dos_pattern : dos_pattern.substr(cut + 1);
    if (last.find_first_of("*?") == std::string_view::npos) return full_path_name(dos_pattern);
    // The separator stays with the directory, so "\*.txt" searches the root and "C:*.txt" keeps
    // its drive.
    std::string directory(cut == std::string_view::npos ? std::string_view()
                                                        : dos_pattern.substr(0, cut + 1));
    if (directory.empty()) directory = ".";
    std::string full = full_path_name(directory);
    if (full.empty() || last.empty()) return {};
    if (full.back() != '\\') full += '\\';
    return full + ansi_upper(last);
}

int find_entries(std::string_view dos_pattern, std::uint8_t attributes,
                 std::vector<DosEntry>& out) {
    out.clear();
    const std::string full = full_pattern(dos_pattern);
    if (full.empty()) return kDosPathNotFound;
    const std::size_t slash = full.rfind('\\');
    std::string directory = full.substr(0, slash);
    const std::string pattern = full.substr(slash + 1);
    // For "C:\*.*" the cut leaves "C:"; the backslash makes it the root again, and the length of 3
    // tells it from other directories below.
    if (directory.size() == 2) directory += '\\';
    const auto linux_dir = win::dos::to_linux(directory);
    std::error_code ec;
    if (!linux_dir || !std::filesystem::is_directory(*linux_dir, ec)) return kDosPathNotFound;
    const bool root = directory.size() == 3;
    if (!root && (attributes & kAttrDirectory)) {
        for (const char* dots : {".", ".."}) {
            if (!matches_pattern(pattern, dots)) continue;
            DosEntry e;
            e.name = dots;
            e.attributes = kAttrDirectory;
            e.stamp = stamp_of(*linux_dir);
            out.push_back(e);
        }
    }
    std::vector<DosEntry> found;
    for (const auto& item : std::filesystem::directory_iterator(*linux_dir, ec)) {
        const std::string name = dos_name_of(item.path().filename().string());
        if (name.empty() || !matches_pattern(pattern, name)) continue;
        const bool is_dir = item.is_directory(ec);
        DosEntry e;
        e.name = name;
        e.attributes = attributes_of(item.path(), is_dir);
        // Only hidden, system and directory bits can exclude an entry. With 0x21 asked for, the
        // mask is 0x16, so a directory (0x10) is skipped while a read-only file passes.
        if ((e.attributes & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~attributes) != 0)
            continue;
        // The size field has 32 bits, so larger files are held at 0xFFFFFFFF instead of wrapping.
        e.size = is_dir ? 0
                        : static_cast<std::uint32_t>(
                              std::min<std::uintmax_t>(item.file_size(ec), 0xFFFFFFFFu));
        e.stamp = stamp_of(item.path());
        found.push_back(e);
    }
    std::sort(found.begin(), found.end(),
              [](const DosEntry& a, const DosEntry& b) { return a.name < b.name; });
    out.insert(out.end(), found.begin(), found.end());
    return out.empty() ? kDosNoMoreFiles : 0;
}

}  // namespace vekrun::builtins
