// DOS paths on mapped drives.
#include "win/dos_paths.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <system_error>
#include <vector>

#include "win/text.h"

namespace win {
namespace dos {
namespace {

// Turns DOS path strings into Linux paths and keeps the state this depends on: the mapped drives,
// the current directory and the Windows directory. A path first goes through full_path, which
// makes it absolute without touching the disk, then through to_linux, which swaps the drive for
// its directory and matches the components against the names on disk. The state is one shared
// object reached through drives(), which reads the environment on its first call, so a mapping
// made later with map_drive wins.
struct Drives {
    std::map<char, std::filesystem::path> map;
    std::string current = "C:\\";
    std::string windows = "C:\\WINDOWS";
    bool environment_read = false;
};

Drives& drives() {
    static Drives d;
    if (!d.environment_read) {
        d.environment_read = true;
        // Normal runs may map drives from the environment: QV_DRIVE_C=/some/dir.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const std::string var = std::string("QV_DRIVE_") + letter;
            if (const char* dir = std::getenv(var.c_str()); dir && *dir) d.map[letter] = dir;
        }
    }
    return d;
}

bool bad_char(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == '|' || c == '"' || c == '*' || c == '?' ||
           c == ':';
}

// Splits a full DOS path into its drive letter and components.
bool split(std::string_view full, char* drive, std::vector<std::string>* parts) {
    if (full.size() < 3 || full[1] != ':' || full[2] != '\\') return false;
    *drive = full[0];
    parts->clear();
    std::string_view rest = full.substr(3);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('\\');
        parts->emplace_back(rest.substr(0, slash));
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    }
    return true;
}

}  // namespace

void map_drive(char letter, const std::filesystem::path& directory) {
    letter = text::upper(letter);
    if (letter < 'A' || letter > 'Z') return;
    if (directory.empty())
        drives().map.erase(letter);
    else
        drives().map[letter] = directory;
}

std::optional<std::filesystem::path> drive_directory(char letter) {
    const auto it = drives().map.find(text::upper(letter));
    if (it == drives().map.end()) return std::nullopt;
    return it->second;
}

void reset() {
    Drives& d = drives();
    // The environment was read at the latest by the drives() call above and its flag stays set, so
    // drives mapped from the environment do not come back after a reset; map_drive has to add them
    // again.
    d.map.clear();
    d.current = "C:\\";
    d.windows = "C:\\WINDOWS";
    set_temp_directory("");
}

std::string current_directory() {
    return drives().current;
}

bool set_current_directory(std::string_view dos_path) {
    const std::string full = full_path(dos_path);
    if (full.empty()) return false;
    const auto linux_path = to_linux(full);
    std::error_code ec;
    // The directory must exist on a mapped drive. On failure the current directory is left alone,
    // so later relative paths keep their old base.
    if (!linux_path || !std::filesystem::is_directory(*linux_path, ec)) return false;
    drives().current = full;
    return true;
}

void set_windows_directory(std::string_view dos_path) {
    const std::string full = full_path(dos_path);
    // Unlike the current directory, this one need not exist yet; only a path that full_path
    // refuses is ignored.
    if (!full.empty()) drives().windows = full;
}

std::string windows_directory() {
    return drives().windows;
}

// Works on the text alone and returns an empty string for a path it refuses, which callers must
// test for. With C:\WINDOWS current, "..\a/b.txt" becomes C:\a\b.txt, and an empty path becomes
// C:\WINDOWS itself.
std::string full_path(std::string_view dos_path) {
    std::string p(dos_path);
    for (char& c : p)
        if (c == '/') c = '\\';
    const std::string& cur = drives().current;
    char drive = cur[0];
    std::string_view rest = p;
    if (rest.size() >= 2 && rest[1] == ':') {
        const char letter = text::upper(rest[0]);
        if (letter < 'A' || letter > 'Z') return {};
        drive = letter;
        rest.remove_prefix(2);
    }
    std::vector<std::string> parts;
    if (rest.empty() || rest[0] != '\\') {
        // Relative: from the current directory on the current drive, from the
        // root on another drive.
        if (drive == cur[0]) {
            char d;
            // The current directory is stored only in the form this function returns, so split
            // succeeds here and its result needs no test.
            split(cur, &d, &parts);
        }
    }
    while (!rest.empty()) {
        while (!rest.empty() && rest[0] == '\\') rest.remove_prefix(1);
        if (rest.empty()) break;
        const std::size_t slash = rest.find('\\');
        const std::string_view part = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash);
        if (part == ".") continue;
        if (part == "..") {
            // Climbing above the root is refused, not clamped: C:\A\..\..\B fails. No ".." is left
            // in a result, so to_linux only ever walks downwards from the drive's directory.
            if (parts.empty()) return {};
            parts.pop_back();
            continue;
        }
        for (char c : part)
            if (bad_char(static_cast<unsigned char>(c))) return {};
        parts.emplace_back(part);
    }
    std::string out = std::string(1, drive) + ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

std::optional<std::filesystem::path> to_linux(std::string_view dos_path) {
    const std::string full = full_path(dos_path);
    char drive = 0;
    std::vector<std::string> parts;
    if (full.empty() || !split(full, &drive, &parts)) return std::nullopt;
    const auto root = drive_directory(drive);
    if (!root) return std::nullopt;
    std::filesystem::path out = *root;
    // Turns false at the first component not found on disk. From there on the names are taken as
    // spelled, so a file still to be created gets a path too: with a directory "docs" on disk,
    // C:\DOCS\new.txt ends in docs/new.txt.
    bool exists = true;
    std::error_code ec;
    for (const std::string& part : parts) {
        std::string found;
        if (exists && std::filesystem::is_directory(out, ec)) {
            // The exact name first, then one equal without case, then one with the
            // same 8.3 form.
            if (std::filesystem::exists(out / part, ec)) {
                found = part;
            } else {
                const std::string short_part = short_name(part);
                std::string by_short;
                for (const auto& entry : std::filesystem::directory_iterator(out, ec)) {
                    const std::string name = entry.path().filename().string();
                    if (text::equal_nocase(name, part)) {
                        found = name;
                        break;
                    }
                    // A short match is only remembered, because a name equal without case may
                    // still follow in the listing and must win over it.
                    if (by_short.empty() && text::equal_nocase(short_name(name), short_part))
                        by_short = name;
                }
                if (found.empty()) found = by_short;
            }
        }
        if (found.empty()) {
            exists = false;
            found = part;
        }
        out /= found;
    }
    return out;
}

std::string short_name(std::string_view name) {
    if (name == "." || name == "..") return std::string(name);
    const std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    // The extension ends at the second dot, so Report1994.doc.bak gives REPORT19.DOC.
    ext = ext.substr(0, ext.find('.'));
    std::string out = text::upper(base.substr(0, 8));
    if (!ext.empty()) out += "." + text::upper(ext.substr(0, 3));
    return out;
}

}  // namespace dos

namespace {
UINT copy_directory(const std::string& dir, LPSTR buffer, UINT size) {
    // The size must leave room for the closing 0 byte. C:\WINDOWS has 10 characters, so a size of
    // 10 is too small: nothing is written and 11, the size needed, is returned.
    if (!buffer || size <= dir.size()) return static_cast<UINT>(dir.size() + 1);
    return static_cast<UINT>(text::copy_out(dir, buffer, size));
}
}  // namespace

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    return copy_directory(dos::windows_directory(), buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    return copy_directory(dos::windows_directory() + "\\SYSTEM", buffer, size);
}

}  // namespace win
