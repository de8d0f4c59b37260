// Reports and queries in the data engine's repository: moving an item between
// the repository and a local file, listing the items, asking whether one
// exists, the repository connection, and starting the report designer
// program on an item. The local file's contents are not read here, only told
// apart (query file or Report Template file) and moved.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "internal.h"
#include "win/global_lock.h"
#include "win/tasks.h"

namespace tpl {
namespace {

// Reports larger than this are kept in an external ".rpv" file, and the
// repository holds the file's path.
constexpr std::size_t kInlineLimit = 65000;
// A query file starts with its query header record: type 11, length of the
// header, 0.
constexpr std::uint16_t kQueryHeaderType = 11;
constexpr std::size_t kRecordHeaderSize = 6;
// The designer program's command line, and the area each item name is handed
// to an enumeration callback in.
constexpr std::size_t kCommandLineSize = 1024;
constexpr std::size_t kItemNameSize = 260;
constexpr const char* kDesignerProgram = "Reporter.exe ";

// The repository connection: a server-class connection of the server table kind.
constexpr int kRepositoryKind = rpt::kKindServer;
constexpr int kRepositoryClass = 3;

constexpr int kMessageLocked = 261;
constexpr int kMessageTemporaryFile = 264;

constexpr const char* kOpenCaption = "Open";
constexpr const char* kSaveCaption = "Save/Save As";

bool is_query_name(std::string_view name) {
    return name.find(".ktq") != std::string_view::npos ||
           name.find(".KTQ") != std::string_view::npos;
}

bool is_query_file(const std::vector<std::uint8_t>& head) {
    if (head.size() < kRecordHeaderSize) return false;
    std::uint16_t w[3];
    std::memcpy(w, head.data(), sizeof w);
    return w[0] == kQueryHeaderType && w[1] == rpt::kQueryHeaderSize && w[2] == 0;
}

// The message for a TPLCOPYFILE failure code.
int copy_message(SHORT code) {
    switch (code) {
        case -3:
            return 263;
        case -2:
            return 264;
        case -1:
            return 265;
        default:
            return 266;
    }
}

void show(const char* caption, int message) {
    show_message_box(caption, message_text(message), false);
}

// The names of the job's tables separated by 0xFE, in a zero-filled area;
// only whole names that fit are listed.
std::vector<char> table_list(tagJOBREC* job) {
    std::vector<char> area(rpt::kRepositoryTableListSize, 0);
    std::string list;
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) {
        const std::string_view name = far_text(t->record->name.v);
        const std::size_t grown = list.size() + (list.empty() ? 0 : 1) + name.size();
        if (grown >= area.size()) break;
        if (!list.empty()) list += '\xFE';
        list += name;
    }
    std::memcpy(area.data(), list.data(), list.size());
    return area;
}

// Where a report too large for the repository is kept: the file-name part of
// the item's name with the extension "rpv", in the current directory.
std::string external_path(std::string_view item) {
    const std::string base = file_part(item);
    if (base.empty()) return {};
    std::vector<char> cwd(4096);
    if (!::getcwd(cwd.data(), cwd.size())) return {};
    return std::string(cwd.data()) + "/" + base + ".rpv";
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Writes a block's bytes to a new file at the path; false when the file
// cannot be created or written.
bool write_block(const char* path, win::HGLOBAL block) {
    win::GlobalLocked<char> bytes(block);
    if (!bytes) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.get(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

}  // namespace

void walk_item_list(std::string_view text, ITEMENUMPROC proc, DWORD user) {
    std::vector<char> item(kItemNameSize);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\xFE', start);
        if (end == std::string::npos) end = text.size();
        std::string_view name(text.data() + start, end - start);
        start = end + 1;
        // A name ends at its TAB (the rest of the entry) or at a zero byte,
        // since the callback takes it as a zero-terminated text.
        name = name.substr(0, name.find_first_of(std::string_view("\t\0", 2)));
        if (name.empty()) continue;
        std::fill(item.begin(), item.end(), 0);
        std::memcpy(item.data(), name.data(), std::min(name.size(), item.size() - 1));
        if (proc) proc(item.data(), user);
    }
}

namespace {

int enum_items(win::HGLOBAL list, ITEMENUMPROC proc, DWORD user) {
    if (!list) return 0;
    walk_item_list(win::block_text(list), proc, user);
    win::GlobalFree(list);
    return 1;
}

// A name the designer's command line can carry as one switch.
bool command_line_name(std::string_view name) {
    return name.find_first_of(" /\"") == std::string_view::npos;
}

}  // namespace

void ensure_connection(int table_kind, int connection_class) {
    for (FARPTR p = lib().connections; p; p = at<tagCONNECTREC>(p)->next)
        if (at<tagCONNECTREC>(p)->kind == table_kind &&
            at<tagCONNECTREC>(p)->connClass == connection_class)
            return;
    const DWORD scratch = TPLNEWREPORT("dummy.rpt");
    if (tagJOBREC* job = job_of(scratch)) {
        const FARPTR c = new_connection(job, table_kind, "");
        at<tagCONNECTREC>(c)->connClass = static_cast<SHORT>(connection_class);
        if (!rpt::DQCONNECT(job, at<tagCONNECTREC>(c))) remove_connection(c);
    }
    TPLCLOSEREPORT(scratch);
}

void open_repository_connection() {
    ensure_connection(kRepositoryKind, kRepositoryClass);
}

int TPLREADEMBEDDED(const char* item, const char* destination, WORD value) {
    if (!destination || !*destination || !item) return 0;
    open_repository_connection();
    char external[rpt::kExternalNameSize] = {};
    if (rpt::KTGETEXTERNALNAME(item, external)) {
        // The destination may be the external file itself, which a copy
        // would empty before reading it.
        if (same_file(external, destination)) return 1;
        SHORT code = 0;
        if (TPLCOPYFILE(external, destination, &code)) return 1;
        show(kOpenCaption, copy_message(code));
        return 0;
    }
    win::HGLOBAL block = 0;
    if (is_query_name(item)) {
        block = rpt::DQLOADQUERY(item);
    } else {
        block = rpt::DQLOADREPORT(item, value);
        if (!block) block = rpt::DQLOADQUERY(item);
    }
    if (!block) {
        show(kOpenCaption, kMessageLocked);
        return 0;
    }
    const bool written = write_block(destination, block);
    win::GlobalFree(block);
    if (!written) {
        show(kOpenCaption, kMessageTemporaryFile);
        return 0;
    }
    return 1;
}

int TPLWRITEEMBEDDED(DWORD id, const char* item, const char* source) {
    tagJOBREC* job = job_of(id);
    if (!job || !item || !source) return 0;
    std::ifstream in(source, std::ios::binary);
    if (!in) return 0;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0);
    if (length < 0) return 0;
    const auto size = static_cast<std::size_t>(length);
    const std::vector<char> tables = table_list(job);
    std::vector<std::uint8_t> bytes(std::min(size, kRecordHeaderSize));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const bool query = is_query_file(bytes);
    // A query is stored whole whatever its size; a report up to the limit.
    if (query || size <= kInlineLimit) {
        bytes.resize(size);
        in.read(reinterpret_cast<char*>(bytes.data()) + kRecordHeaderSize,
                static_cast<std::streamsize>(size - std::min(size, kRecordHeaderSize)));
        if (size > kRecordHeaderSize && !in) return 0;
    }
    in.close();
    std::vector<char> area512(512, 0);
    int stored = 0;
    if (query) {
        stored = rpt::DQSAVEQUERY(item, bytes.data(), static_cast<DWORD>(size), tables.data());
    } else if (size > kInlineLimit) {
        const std::string path = external_path(item);
        if (path.empty()) {
            show(kSaveCaption, copy_message(0));
            return 0;
        }
        // A source that already is the external file stays as it is: copying
        // a file onto itself would empty it.
        if (!same_file(source, path)) {
            SHORT code = 0;
            if (!TPLCOPYFILE(source, path.c_str(), &code)) {
                show(kSaveCaption, copy_message(code));
                return 0;
            }
        }
        stored = rpt::DQSAVEREPORT(item, path.data(), static_cast<DWORD>(path.size()),
                                   tables.data(), area512.data(), "1");
    } else {
        stored = rpt::DQSAVEREPORT(item, bytes.data(), static_cast<DWORD>(size), tables.data(),
                                   area512.data(), "0");
    }
    if (!stored) return 0;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* r = n->record.get();
        if (r->kind != rpt::kKindPicture || r->size <= rpt::kPictureNameOffset) continue;
        const char* name = reinterpret_cast<const char*>(r) + rpt::kPictureNameOffset;
        const std::string file(name, strnlen(name, r->size - rpt::kPictureNameOffset));
        rpt::DQADDREPOSITORYGRAPHIC(item, file.c_str());
    }
    return 1;
}

int TPLENUMREPORTS(ITEMENUMPROC proc, DWORD user) {
    open_repository_connection();
    return enum_items(rpt::DQLISTREPORTS(1), proc, user);
}

int TPLENUMQUERIES(ITEMENUMPROC proc, DWORD user) {
    open_repository_connection();
    return enum_items(rpt::DQLISTQUERIES(1), proc, user);
}

SHORT TPLREPORTEXISTS(const char* item) {
    return rpt::DQREPORTEXISTS(item);
}

SHORT TPLQUERYEXISTS(const char* item) {
    return rpt::DQQUERYEXISTS(item);
}

std::string designer_command_line(const char* report, const char* query, SHORT mode, SHORT quit) {
    const std::string_view r = report ? report : "";
    const std::string_view q = query ? query : "";
    if (!command_line_name(r) || !command_line_name(q)) return {};
    std::string line = kDesignerProgram;
    if (!r.empty()) line.append(" /RPT=").append(r);
    if (!q.empty()) line.append(" /KTQ=").append(q);
    line += mode == 1 ? " /PRINT" : mode == 2 ? " /EDIT" : " /PREVIEW";
    if (quit) line += " /QUIT";
    if (line.size() >= kCommandLineSize) return {};
    return line;
}

int TPLPRINT(DWORD, const char* report, const char* query, SHORT mode, SHORT quit, WORD show) {
    const std::string line = designer_command_line(report, query, mode, quit);
    if (line.empty()) return 0;
    std::vector<char> area(kCommandLineSize, 0);
    std::memcpy(area.data(), line.data(), line.size());
    // WinExec answers an error (below 32) when the program did not start.
    return win::WinExec(area.data(), show) >= 32 ? 1 : 0;
}

}  // namespace tpl
