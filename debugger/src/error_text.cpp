// Runtime error texts from HLVERROR.DAT.
#include "error_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "debug_state.h"
#include "hlvapi.h"
#include "win/dos_paths.h"
#include "win/files.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/tasks.h"

namespace hlv {

namespace {
// Turns a runtime error's code and arguments into a message. BuildErrorText takes the raw bytes,
// finds the code's line in the error file, fills the arguments into its placeholders and returns a
// global text block. The file's text stays in g_image, a discardable block that is loaded on first
// use and again after a discard. Its text may be used only between LockErrorFile and
// UnlockErrorFile.
constexpr long kMaxFile = 65530;
constexpr char kErrorFile[] = "HLVERROR.DAT";
constexpr int kPathSize = 260;
win::HGLOBAL g_image = 0;

// The error file in the library's own folder: the folder of its module file,
// or, for a library the desktop knows by its bare name, the system directory.
// Never a place a search would look (the current directory, PATH).
std::string error_file_path() {
    char name[kPathSize] = {};
    const int n = win::GetModuleFileName(g_dbg.hInstance, name, sizeof name);
    std::string folder(name, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::size_t slash = folder.find_last_of('\\');
    if (slash != std::string::npos) {
        folder.resize(slash);
    } else {
        char system[kPathSize] = {};
        const win::UINT m = win::GetSystemDirectory(system, sizeof system);
        // A result as large as the buffer or larger is a required size, not a path, and leaves the
        // folder empty.
        folder.assign(system, m < sizeof system ? m : 0);
    }
    if (folder.empty()) return {};
    return folder + "\\" + kErrorFile;
}
}  // namespace

// Returns the whole line, code and colon included, or the code itself when there is no entry. The
// result points into one of the arguments, which must outlive it.
std::string_view FindErrorEntry(std::string_view code, std::string_view file_text) {
    if (code.empty() || code.size() >= 20 || file_text.empty()) return code;
    const std::string key = std::string(code) + ":";
    std::size_t at = std::string_view::npos;
    if (file_text.substr(0, key.size()) == key)
        at = 0;
    else {
        // The key must follow a line feed, so "12:" is not found inside "112:".
        const std::size_t lf = file_text.find("\n" + key);
        if (lf != std::string_view::npos) at = lf + 1;
    }
    if (at == std::string_view::npos) return code;
    const std::size_t end = file_text.find('\n', at);
    // An entry counts only when a line feed ends it.
    if (end == std::string_view::npos) return code;
    std::size_t stop = end;
    if (stop > at && file_text[stop - 1] == '\r') --stop;
    return file_text.substr(at, stop - at);
}

void AppendWithArgs(std::string_view message, std::string_view args, std::string& out) {
    // Placeholders are found in the message alone, each digit's first one that
    // no earlier replacement took part of; the text is then put together in one
    // pass, so an argument is never searched for placeholders itself.
    struct Fill {
        std::size_t at;
        std::string_view arg;
    };
    std::vector<Fill> fills;
    const auto taken = [&](std::size_t at) {
        // Two placeholders of three characters overlap when they start less than 3 apart. In
        // "%1%2%" the first takes offsets 0 to 2, so "%2%" at offset 2 is not filled.
        return std::any_of(fills.begin(), fills.end(),
                           [at](const Fill& f) { return at < f.at + 3 && f.at < at + 3; });
    };
    std::size_t next = 0, used = 0;  // the next argument not consumed; lengths used so far
    for (char digit = '1'; digit <= '9'; ++digit) {
        const char placeholder[4] = {'%', digit, '%', 0};
        std::size_t at = message.find(placeholder);
        while (at != std::string_view::npos && taken(at)) at = message.find(placeholder, at + 1);
        // A digit missing from the message uses up no argument: a message with only "%2%" gets the
        // first one.
        if (at == std::string_view::npos) continue;
        if (next >= args.size()) continue;
        std::size_t end = args.find('\0', next);
        if (end == std::string_view::npos) end = args.size();
        const std::string_view arg = args.substr(next, end - next);
        // Passes only an argument whose closing zero lies within args.
        if (used + arg.size() >= args.size()) continue;
        used += arg.size() + 1;
        next = end + 1;
        fills.push_back({at, arg});
    }
    // Fills were collected by digit, but the copying below needs them by position.
    std::sort(fills.begin(), fills.end(), [](const Fill& a, const Fill& b) { return a.at < b.at; });
    std::size_t from = 0;
    for (const Fill& f : fills) {
        out.append(message.substr(from, f.at - from));
        out.append(f.arg);
        from = f.at + 3;
    }
    out.append(message.substr(from));
}

std::string FormatErrorText(std::string_view file_text, std::string_view error_text) {
    if (error_text.empty()) return {};
    std::string err(error_text);
    // Ends the last argument and guarantees that a zero is found. "E1", 0, "abc", 0 gives the code
    // "E1" and the arguments "abc", 0.
    err.back() = '\0';
    const std::size_t zero = err.find('\0');
    const std::string_view code(err.data(), zero);
    const std::string_view args(err.data() + zero + 1, err.size() - zero - 1);
    std::string out;
    AppendWithArgs(FindErrorEntry(code, file_text), args, out);
    return out;
}

// Returns 0 when loaded, 14 when the file cannot be found or opened, 2 without memory and 6 when
// the block cannot be locked.
int LoadErrorFile() {
    const std::string path = error_file_path();
    if (path.empty()) return 14;
    win::OFSTRUCT of{};
    const win::HFILE f = win::OpenFile(path.c_str(), &of, win::OF_READ);
    if (f == win::HFILE_ERROR) return 14;
    long size = win::_llseek(f, 0, 2);
    if (size < 0) {
        win::_lclose(f);
        return 14;
    }
    if (size > kMaxFile) size = kMaxFile;
    win::_llseek(f, 0, 0);
    const win::UINT flags = win::GMEM_MOVEABLE | win::GMEM_DISCARDABLE | win::GMEM_DDESHARE;
    // Reallocating keeps the handle of a discarded block in use.
    const win::HGLOBAL h =
        g_image ? win::GlobalReAlloc(g_image, static_cast<win::DWORD>(size) + 1, flags)
                : win::GlobalAlloc(flags, static_cast<win::DWORD>(size) + 1);
    if (!h) {
        win::_lclose(f);
        return 2;
    }
    g_image = h;
    const win::GlobalLocked<char> p(h);
    if (!p) {
        win::GlobalFree(h);
        g_image = 0;
        win::_lclose(f);
        return 6;
    }
    const win::UINT got = win::_lread(f, p.get(), static_cast<win::UINT>(size));
    // A failed read returns -1 and leaves an empty text.
    p[got == static_cast<win::UINT>(-1) ? 0 : got] = 0;
    win::_lclose(f);
    return 0;
}

const char* LockErrorFile() {
    if (g_image) {
        if (auto* p = static_cast<const char*>(win::GlobalLock(g_image))) return p;
        // Only a discarded block is loaded again; another lock failure gives up.
        if (!(win::GlobalFlags(g_image) & win::GMEM_DISCARDED)) return nullptr;
    }
    if (LoadErrorFile() != 0) return nullptr;
    return static_cast<const char*>(win::GlobalLock(g_image));
}

void UnlockErrorFile() {
    if (g_image) win::GlobalUnlock(g_image);
}

void FreeErrorFile() {
    if (g_image) win::GlobalFree(g_image);
    g_image = 0;
}

// Returns 0 with length 0 when there is no error, file or memory. The handle is not kept here, so
// releasing it falls to the caller.
win::HGLOBAL BuildErrorText(win::WORD* length) {
    *length = 0;
    const win::WORD n = GetErrorArgsLength();
    const std::uint8_t* err = GetErrorArgs();
    if (n == 0 || !err) return 0;
    const char* file = LockErrorFile();
    if (!file) return 0;
    const std::string text =
        FormatErrorText(file, std::string_view(reinterpret_cast<const char*>(err), n));
    UnlockErrorFile();
    const win::HGLOBAL h = win::new_text_block(text);
    if (!h) return 0;
    *length = static_cast<win::WORD>(text.size() + 1);
    return h;
}

}  // namespace hlv
