// The built-ins on the DOS file system outside the channels: drives and
// directories, deleting and renaming, dir$, a file's stamp, length and
// attributes; the DOS environment, shell, command$ and the clipboard.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "ansi_text.h"
#include "date_serial.h"
#include "dos_dir.h"
#include "dos_failure.h"
#include "environment.h"
#include "frame.h"
#include "run_resources.h"
#include "services.h"
#include "tables.h"
#include "win/clipboard.h"
#include "win/dos_paths.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/tasks.h"

namespace vekrun::builtins {
namespace {

namespace fs = std::filesystem;

// The longest path argument for chdir, mkdir, rmdir, rename and kill, measured on the text as
// given, before it is made full.
constexpr std::size_t kMaxPath = 80;

bool drive_valid(char letter) {
    return letter >= 'A' && letter <= 'Z' && win::dos::drive_directory(letter).has_value();
}

char current_drive() {
    const std::string cur = win::dos::current_directory();
    return cur.empty() ? 'C' : static_cast<char>(ansi_upper(static_cast<unsigned char>(cur[0])));
}

// The drive named by the first character of the argument in the slot, or
// the current drive; 326 when it does not exist.
char drive_argument(tagRUNCONTEXT& ctx, int slot, bool given) {
    // Only the first character counts, so "d", "D:" and "d:\x" all name drive D. Empty text means
    // the current drive.
    std::string_view text = given ? arg_ztext(ctx, slot) : std::string_view();
    const char letter = text.empty()
                            ? current_drive()
                            : static_cast<char>(ansi_upper(static_cast<unsigned char>(text[0])));
    if (!drive_valid(letter)) raise_error(ctx, 326);
    return letter;
}

// The Linux path of a DOS path made full; nullopt when DOS could not reach it.
std::optional<fs::path> linux_path(std::string_view dos_path, std::string* full_out = nullptr) {
    const std::string full = full_path_name(dos_path);
    if (full.empty()) return std::nullopt;
    // Filled before the mapping to Linux, so it may be set even when the answer is nullopt.
    // Callers test the answer first, which also tells them that this text is not empty.
    if (full_out) *full_out = full;
    return win::dos::to_linux(full);
}

// The current directories of the drives other than the current one: the
// desktop keeps one current directory, DOS one per drive.
std::map<char, std::string>& other_drive_directories() {
    // Shared by all runs in the library and keyed by the upper-case drive letter. The current
    // drive's directory is the desktop's; chdrive moves entries in and out as the drive changes.
    static std::map<char, std::string> directories;
    return directories;
}

// The current directory of a drive: the desktop's for the current drive, the
// one noted for another (its root when none is noted or it is gone).
std::string drive_current_directory(char drive) {
    if (drive == current_drive()) {
        const std::string dir = win::dos::current_directory();
        if (!dir.empty()) return dir;
    }
    const std::string root = std::string(1, drive) + ":\\";
    auto& noted = other_drive_directories();
    const auto it = noted.find(drive);
    if (it == noted.end()) return root;
    // The noted directory may have been removed since, so it is looked up at each use. The note
    // itself stays.
    const auto p = win::dos::to_linux(it->second);
    std::error_code ec;
    return p && fs::is_directory(*p, ec) ? it->second : root;
}

void curdir(tagRUNCONTEXT* c) {
    const char drive = drive_argument(*c, 1, arg_count(*c) >= 1);
    result_text(*c, drive_current_directory(drive));
}

void chdir(tagRUNCONTEXT* c) {
    std::string_view path = arg_ztext(*c, 0);
    if (path.size() > kMaxPath) raise_error(*c, 310);
    std::string full;
    const auto p = linux_path(path, &full);
    std::error_code ec;
    // Past this test the full path is known to hold a drive letter, which the comparison below
    // relies on.
    if (!p || !fs::is_directory(*p, ec)) raise_dos_error(*c, 349);
    // The current drive stays; another drive's directory is noted for it.
    if (full[0] != current_drive())
        other_drive_directories()[full[0]] = full;
    else if (!win::dos::set_current_directory(full))
        raise_dos_error(*c, 349);
}

void chdrive(tagRUNCONTEXT* c) {
    const char drive = drive_argument(*c, 0, true);
    const char old = current_drive();
    if (drive == old) return;
    // Both directories are read before the switch, as each depends on which drive is current. From
    // C:\WORK with D:\DATA noted, changing to D makes D:\DATA current, notes C:\WORK for C and
    // drops the note for D. A refused switch raises its error before any note changes.
    const std::string target = drive_current_directory(drive);
    const std::string left = win::dos::current_directory();
    if (!win::dos::set_current_directory(target)) raise_dos_error(*c, 349);
    if (!left.empty()) other_drive_directories()[old] = left;
    other_drive_directories().erase(drive);
}

void mkdir(tagRUNCONTEXT* c) {
    std::string_view path = arg_ztext(*c, 0);
    if (path.size() > kMaxPath) raise_error(*c, 310);
    const auto p = linux_path(path);
    std::error_code ec;
    // Only one level is made, so the parent must already be there; a name already in use is
    // refused, whether it is a file or a directory.
    if (!p || !fs::is_directory(p->parent_path(), ec) || fs::exists(*p, ec) ||
        !fs::create_directory(*p, ec))
        raise_dos_error(*c, 349);
}

void rmdir(tagRUNCONTEXT* c) {
    std::string_view path = arg_ztext(*c, 0);
    if (path.size() > kMaxPath) raise_error(*c, 315);
    std::string full;
    const auto p = linux_path(path, &full);
    std::error_code ec;
    // The root and the current directory cannot be removed, nor a directory
    // that still holds something.
    if (!p || full.size() <= 3 || full == win::dos::current_directory() ||
        !fs::is_directory(*p, ec) || !fs::is_empty(*p, ec) || !fs::remove(*p, ec))
        raise_dos_error(*c, 315);
}

void rename(tagRUNCONTEXT* c) {
    std::string_view from = arg_ztext(*c, 0), to = arg_ztext(*c, 1);
    if (from.size() > kMaxPath || to.size() > kMaxPath) raise_error(*c, 313);
    std::string full_from, full_to;
    const auto a = linux_path(from, &full_from);
    const auto b = linux_path(to, &full_to);
    std::error_code ec;
    // Both names must lie on one drive, and the new one must be free, because the rename below
    // could otherwise replace an existing file. The target may be in another directory as long as
    // that exists.
    if (!a || !b || full_from[0] != full_to[0] || !fs::exists(*a, ec) || fs::exists(*b, ec) ||
        !fs::is_directory(b->parent_path(), ec))
        raise_dos_error(*c, 313);
    fs::rename(*a, *b, ec);
    if (ec) raise_dos_error(*c, 313);
}

void kill(tagRUNCONTEXT* c) {
    std::string_view pattern = arg_ztext(*c, 0);
    if (pattern.size() > kMaxPath) raise_error(*c, 314);
    const std::string full = full_pattern(pattern);
    if (full.empty()) raise_dos_error(*c, 349);
    std::vector<DosEntry> entries;
    // Directories, hidden and system entries are not asked for, so they are never deleted here. A
    // missing directory gives 314, and a pattern without a match 332.
    const int error = find_entries(full, kAttrReadOnly | kAttrArchive, entries);
    if (error == kDosPathNotFound) raise_dos_error(*c, 314);
    if (error != 0) raise_error(*c, 332);
    const std::string directory = full.substr(0, full.rfind('\\') + 1);
    std::error_code ec;
    for (const DosEntry& e : entries) {
        if (e.attributes & kAttrReadOnly) continue;  // DOS does not delete read-only files
        if (const auto p = win::dos::to_linux(directory + e.name)) fs::remove(*p, ec);
    }
    // Single failures are not looked at in the loop; this second search finds them. If anything
    // still matches, such as a skipped read-only file, the answer is 314, although the other files
    // are already gone.
    if (find_entries(full, kAttrReadOnly | kAttrArchive, entries) != kDosNoMoreFiles)
        raise_dos_error(*c, 314);
}

void dir(tagRUNCONTEXT* c) {
    tagRUNRES& res = *c->pRunRes;
    // An argument starts a new search and collects all its names at once; calls without one hand
    // out the next name. The list is kept in the run's resources, so files made or deleted
    // meanwhile do not change it.
    if (arg_count(*c) >= 1) {
        std::vector<DosEntry> entries;
        const int error = find_entries(arg_ztext(*c, 1), kAttrReadOnly | kAttrArchive, entries);
        res.dirSearchNames.clear();
        res.dirSearchNext = 0;
        res.fDirSearch = 1;
        if (error != 0 && error != kDosNoMoreFiles && error != kDosPathNotFound)
            raise_dos_error(*c, 349);
        for (const DosEntry& e : entries) res.dirSearchNames.push_back(e.name);
    } else if (res.fDirSearch == 0) {
        raise_error(*c, 307);
    }
    // The end is the integer 0, not a text, and it closes the search. With two matches the calls
    // give the first name, the second, then 0; another call without an argument raises 307. A
    // missing directory ends the same way as no match.
    if (res.dirSearchNext >= res.dirSearchNames.size()) {
        res.fDirSearch = 0;
        res.dirSearchNames.clear();
        return result_int(*c, 0);
    }
    result_text(*c, res.dirSearchNames[res.dirSearchNext++]);
}

// The entry of one file (read-only, hidden, system and archive), or 332.
DosEntry find_file_info(tagRUNCONTEXT& ctx, std::string_view name) {
    std::vector<DosEntry> entries;
    // Wild cards are refused, since the first match would otherwise stand for them all. A
    // directory is not found either, because its bit is not asked for.
    if (name.find_first_of("*?") != std::string_view::npos ||
        find_entries(name, kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive, entries) != 0)
        raise_error(ctx, 332);
    return entries.front();
}

void file_date_time(tagRUNCONTEXT* c) {
    result_double(*c, serial_from_datetime(find_file_info(*c, arg_ztext(*c, 1)).stamp));
}

void file_len(tagRUNCONTEXT* c) {
    result_long(*c, static_cast<std::int32_t>(find_file_info(*c, arg_ztext(*c, 1)).size));
}

void get_attr(tagRUNCONTEXT* c) {
    // An ordinary file gives 32 (archive) and a read-only one 33.
    result_int(*c, find_file_info(*c, arg_ztext(*c, 1)).attributes);
}

void set_attr(tagRUNCONTEXT* c) {
    const auto p = linux_path(arg_ztext(*c, 0));
    const int attributes = arg_int(*c, 1);
    std::error_code ec;
    if (!p || !fs::is_regular_file(*p, ec)) raise_dos_error(*c, 332);
    // Of the DOS attributes only read-only has a meaning on the drive map.
    const auto write = fs::perms::owner_write;
    // Setting 33 takes the owner's write permission away and setting 32 or 0 gives it back.
    // attributes_of reads this same permission, so a later get_attr sees the change.
    fs::permissions(*p, write,
                    (attributes & kAttrReadOnly) ? fs::perm_options::remove : fs::perm_options::add,
                    ec);
    if (ec) raise_dos_error(*c, 332);
}

void environ_by_name(tagRUNCONTEXT* c) {
    std::string_view name = arg_ztext(*c, 1);
    // The first entry with the name wins, compared without regard to case, and entries without '='
    // are passed over. An unknown name gives the integer 0, while NAME= gives an empty text.
    for (const std::string& entry : dos_environment()) {
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos &&
            ansi_compare_nocase(std::string_view(entry).substr(0, eq), name) == 0)
            return result_text_trappable(*c, std::string_view(entry).substr(eq + 1));
    }
    result_int(*c, 0);
}

void environ_by_index(tagRUNCONTEXT* c) {
    const int n = arg_int(*c, 1);
    // Counting starts at 1, and an index past the end gives 0. The whole NAME=value entry is
    // returned, not just its value.
    if (n <= 0) raise_error(*c, 310);
    const auto& env = dos_environment();
    if (static_cast<std::size_t>(n) > env.size()) return result_int(*c, 0);
    result_text(*c, env[static_cast<std::size_t>(n - 1)]);
}

void shell(tagRUNCONTEXT* c) {
    const std::string command(arg_ztext(*c, 1));
    const int show = arg_count(*c) >= 2 ? arg_int(*c, 2) : 1;
    const win::UINT instance = win::WinExec(command.c_str(), static_cast<win::UINT>(show));
    // WinExec reports failure with values below 32; from 32 on the value is the instance, which
    // becomes the result.
    if (instance < 32) raise_error(*c, 302);
    result_int(*c, static_cast<int>(instance));
}

void command_text(tagRUNCONTEXT* c) {
    const char* text = c->pRunRes->dwUser1;
    result_text(*c, text ? std::string_view(text) : std::string_view());
}

constexpr win::UINT kCfText = 1;

void clipboard_read(tagRUNCONTEXT* c) {
    if (!win::OpenClipboard(c->hwndParent)) raise_error(*c, 345);
    std::string text;
    // The data block belongs to the clipboard, so its text is copied out before the clipboard is
    // closed. Without text on it the result is empty.
    if (win::IsClipboardFormatAvailable(kCfText))
        text = win::block_text(win::GetClipboardData(kCfText));
    win::CloseClipboard();
    result_text_trappable(*c, text);
}

void clipboard_write(tagRUNCONTEXT* c) {
    if (!win::OpenClipboard(c->hwndParent)) raise_error(*c, 345);
    // The text and its zero byte; a block that cannot be made or filled is
    // the same shortage of memory.
    const win::HGLOBAL block = win::new_text_block(arg_ztext(*c, 0), 1, win::GMEM_MOVEABLE);
    if (block == 0) {
        // Closed before the error is raised, since raising does not return and the clipboard would
        // stay open. The old contents survive, because the block is made before EmptyClipboard.
        win::CloseClipboard();
        raise_error(*c, 301, 1);
    }
    win::EmptyClipboard();
    // From here the block belongs to the clipboard, so it is not freed.
    win::SetClipboardData(kCfText, block);
    win::CloseClipboard();
}

void clipboard_clear(tagRUNCONTEXT* c) {
    if (!win::OpenClipboard(c->hwndParent)) raise_error(*c, 345);
    win::EmptyClipboard();
    win::CloseClipboard();
}

constexpr Entry kEntries[] = {
    {48, curdir},          {55, chdir},
    {56, chdrive},         {71, mkdir},
    {99, rmdir},           {98, kill},
    {114, rename},         {66, dir},
    {279, file_date_time}, {280, file_len},
    {281, get_attr},       {282, set_attr},
    {49, environ_by_name}, {166, environ_by_index},
    {54, shell},           {264, command_text},
    {63, clipboard_read},  {64, clipboard_write},
    {65, clipboard_clear},
};

}  // namespace

std::vector<std::string>& dos_environment() {
    // Starts empty and lives as long as the library; changes made through the reference show in
    // the next lookup.
    static std::vector<std::string> environment;
    return environment;
}

std::span<const Entry> file_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
