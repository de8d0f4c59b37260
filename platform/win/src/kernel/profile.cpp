// Profiles: GetPrivateProfileString and its relatives on real text files.
#include "win/profile.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "win/text.h"
#include "win/dos_paths.h"
#include "win/profile_file.h"

namespace win {
namespace {

// Profiles larger than this are not read (the platform's were far smaller).
constexpr std::uintmax_t kMaxProfileBytes = 4u * 1024 * 1024;

// The Linux file of a profile name: a name without a directory is in the
// Windows directory.
std::optional<std::filesystem::path> profile_path(LPCSTR file) {
    if (!file || !*file) return std::nullopt;
    const std::string_view name(file);
    std::string dos(name);
    if (name.find_first_of("\\/:") == std::string_view::npos)
        dos = dos::windows_directory() + "\\" + dos;
    return dos::to_linux(dos);
}

// The file's text; empty when it does not exist. False when it cannot be read.
bool read_text(const std::filesystem::path& path, std::string* out) {
    out->clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxProfileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

ProfileFile load(LPCSTR file) {
    std::string text;
    if (const auto path = profile_path(file)) read_text(*path, &text);
    return ProfileFile::parse(text);
}

// Writes the whole file through a temporary one, so a failed write leaves the
// old file as it was.
bool store(const std::filesystem::path& path, const ProfileFile& profile) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path.parent_path(), ec)) return false;
    const std::filesystem::path temp = path.string() + ".qvtmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string text = profile.text();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

// A list of names, each ending with a 0 byte, the list with a second one.
int copy_list(const std::vector<std::string>& names, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string list;
    for (const auto& n : names) {
        list += n;
        list += '\0';
    }
    if (static_cast<int>(list.size()) + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty() && size > 1) buffer[1] = '\0';
        return static_cast<int>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), static_cast<std::size_t>(size - 2));
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                            int size, LPCSTR file) {
    if (!buffer || size <= 0) return 0;
    const ProfileFile profile = load(file);
    if (!section) return copy_list(profile.sections(), buffer, size);
    if (!key) return copy_list(profile.keys(section), buffer, size);
    if (const auto value = profile.get(section, key)) return text::copy_out(*value, buffer, size);
    // The default loses its trailing blanks.
    std::string_view def = default_value ? default_value : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
    return text::copy_out(def, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file) {
    if (!section || !key) return static_cast<UINT>(default_value);
    const auto value = load(file).get(section, key);
    if (!value || value->empty()) return static_cast<UINT>(default_value);
    // Leading digits count; a negative or non-numeric value gives 0.
    unsigned long n = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<unsigned long>(c - '0');
        if (n > 0xFFFF) n = 0xFFFF;
    }
    return static_cast<UINT>(n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section) return (!key && !value) ? TRUE : FALSE;  // all null: nothing is cached
    if (text::trim(section).empty()) return FALSE;
    // A line break inside a name or value would make lines of its own (another
    // key, another section) when the file is read again: refused.
    for (LPCSTR part : {section, key, value})
        if (part && std::strpbrk(part, "\r\n")) return FALSE;
    const auto path = profile_path(file);
    if (!path) return FALSE;
    // The Windows directory is always there on the platform: made when missing.
    if (std::string_view(file).find_first_of("\\/:") == std::string_view::npos) {
        std::error_code ec;
        std::filesystem::create_directories(path->parent_path(), ec);
    }
    std::string existing;
    if (!read_text(*path, &existing)) return FALSE;
    ProfileFile profile = ProfileFile::parse(existing);
    bool changed = true;
    if (!key) {
        changed = profile.remove_section(section);
    } else if (!value) {
        changed = profile.remove_key(section, key);
    } else {
        if (text::trim(key).empty()) return FALSE;
        profile.set(section, key, value);
    }
    if (!changed) return TRUE;
    return store(*path, profile) ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, default_value, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int default_value) {
    return GetPrivateProfileInt(section, key, default_value, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}

}  // namespace win
