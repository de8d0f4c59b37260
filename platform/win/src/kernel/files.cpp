// Files by DOS path.
#include "win/files.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "win/text.h"
#include "win/diag.h"
#include "win/dos_paths.h"
#include "win/handle_table.h"

namespace win {
namespace {

// Opens, reads, writes and closes files named by DOS paths, on top of stdio streams. A path is
// translated by dos::to_linux and opened by open(), which puts the stream into the shared handle
// table and returns its handle; the read, write and seek calls look the stream up again by that
// handle. The File object owns its stream, so taking it out of the table closes it.
struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

HandleTable<File>& files() {
    static HandleTable<File> t{5, 0x7FFF};
    return t;
}

diag::CounterRegistrar file_counter{{"open files", [] { return diag::live_files(); }, {}}};

HFILE open(LPCSTR path, const char* mode, UINT* error) {
    *error = 0;
    if (!path) {
        *error = 2;
        return HFILE_ERROR;
    }
    const auto linux_path = dos::to_linux(path);
    if (!linux_path) {
        *error = 3;
        return HFILE_ERROR;
    }
    std::error_code ec;
    // Modes that need an existing file are checked first, so the error can tell a missing file (2)
    // from a missing directory (3). A "w" mode creates the file and skips this.
    if (mode[0] != 'w' && !std::filesystem::exists(*linux_path, ec)) {
        *error = std::filesystem::is_directory(linux_path->parent_path(), ec) ? 2 : 3;
        return HFILE_ERROR;
    }
    // Linux lets fopen open a directory for reading, so directories are turned away before the
    // call.
    if (std::filesystem::is_directory(*linux_path, ec)) {
        *error = 5;
        return HFILE_ERROR;
    }
    auto file = std::make_unique<File>();
    file->f = std::fopen(linux_path->c_str(), mode);
    if (!file->f) {
        *error = std::filesystem::is_directory(linux_path->parent_path(), ec) ? 5 : 3;
        return HFILE_ERROR;
    }
    const HFILE h = files().add(std::move(file));
    // The table gives 0 when it cannot add the file, while callers of open test for HFILE_ERROR.
    return h ? h : HFILE_ERROR;
}

const char* mode_of(int access) {
    switch (access & 3) {
        case 1:
            return "r+b";  // write: DOS opens for writing without truncating
        case 2:
            return "r+b";
        default:
            return "rb";
    }
}

}  // namespace

HFILE OpenFile(LPCSTR file_name, OFSTRUCT* of, UINT style) {
    if (!of) return HFILE_ERROR;
    std::memset(of, 0, sizeof *of);
    of->cBytes = sizeof *of;
    of->fFixedDisk = 1;
    const std::string full = file_name ? dos::full_path(file_name) : std::string();
    if (full.empty()) {
        of->nErrCode = 3;
        return HFILE_ERROR;
    }
    // The caller gets the upper-case path, but the file is opened by the path as spelled, so a new
    // file keeps the case it was given.
    text::copy_out(text::upper(full), of->szPathName, sizeof of->szPathName);
    // Parsing alone ends here, before the disk is touched; the 0 is not an open handle.
    if (style & OF_PARSE) return 0;
    if (style & OF_DELETE) {
        const auto p = dos::to_linux(full);
        std::error_code ec;
        if (!p || !std::filesystem::is_regular_file(*p, ec) || !std::filesystem::remove(*p, ec)) {
            of->nErrCode = 2;
            return HFILE_ERROR;
        }
        return 1;
    }
    UINT error = 0;
    const HFILE h = open(full.c_str(), (style & OF_CREATE) ? "w+b" : mode_of(style & 3), &error);
    of->nErrCode = static_cast<UINT>(error);
    if (h == HFILE_ERROR) return HFILE_ERROR;
    // For an existence test the file is closed at once, so the returned value only says that
    // opening worked and must not be used as a handle.
    if (style & OF_EXIST) _lclose(h);
    return h;
}

HFILE _lopen(LPCSTR path, int mode) {
    UINT error = 0;
    return open(path, mode_of(mode), &error);
}

HFILE _lcreat(LPCSTR path, int) {
    UINT error = 0;
    return open(path, "w+b", &error);
}

UINT _lread(HFILE file, void* buffer, UINT bytes) {
    // The range is tested before the cast, since 0x10005 would otherwise shrink to 5 and reach
    // another file.
    File* f = file > 0 && file <= 0xFFFF ? files().get(static_cast<std::uint16_t>(file)) : nullptr;
    if (!f || !buffer) return static_cast<UINT>(HFILE_ERROR);
    return static_cast<UINT>(std::fread(buffer, 1, bytes, f->f));
}

UINT _lwrite(HFILE file, const void* buffer, UINT bytes) {
    File* f = file > 0 && file <= 0xFFFF ? files().get(static_cast<std::uint16_t>(file)) : nullptr;
    if (!f || (!buffer && bytes)) return static_cast<UINT>(HFILE_ERROR);
    const std::size_t n = bytes ? std::fwrite(buffer, 1, bytes, f->f) : 0;
    // A partial write is reported as an error, although some of the bytes may already be in the
    // stream.
    return n == bytes ? static_cast<UINT>(n) : static_cast<UINT>(HFILE_ERROR);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    File* f = file > 0 && file <= 0xFFFF ? files().get(static_cast<std::uint16_t>(file)) : nullptr;
    if (!f || origin < 0 || origin > 2) return -1;
    if (std::fseek(f->f, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END) != 0)
        return -1;
    return static_cast<LONG>(std::ftell(f->f));
}

HFILE _lclose(HFILE file) {
    if (file <= 0 || file > 0xFFFF) return HFILE_ERROR;
    return files().remove(static_cast<std::uint16_t>(file)) ? 0 : HFILE_ERROR;
}

namespace diag {
std::size_t live_files() {
    return files().size();
}
}  // namespace diag

}  // namespace win
