// Print to file: the texts of a run's text items written to a plain file,
// each followed by a TAB, and a CR LF after the last object of its section,
// in place of drawing them.
#include "print_to_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "reporting/host_files.h"

namespace lyt {
namespace {

// A descriptor that fits the print state's 16-bit handle and is never 0,
// which means "nothing opened"; -1 when there is none.
SHORT keep_descriptor(int fd) {
    if (fd < 0) return -1;
    if (fd == 0) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        fd = moved;
        if (fd < 0) return -1;
    }
    if (fd > SHRT_MAX) {
        ::close(fd);
        return -1;
    }
    return static_cast<SHORT>(fd);
}

void write_all(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, bytes, n);
        if (done <= 0) return;  // write errors are ignored
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
}

PendingText& pending() {
    return g_pending_text;
}

void write_pending() {
    PendingText& p = pending();
    if (p.fd > 0 && p.used) write_all(p.fd, p.bytes, p.used);
    p.used = 0;
}

}  // namespace

constinit PendingText g_pending_text;

void open_output_file(tagJOBREC* job, std::string_view path) {
    PrintState* st = state_of(job);
    st->fileHandle = 0;
    // Without a path there is nothing to write to: the run prints normally.
    if (path.empty()) {
        st->printToFile = 0;
        return;
    }
    const std::optional<std::string> file = rpt::host_file(path);
    st->fileHandle =
        file
            ? keep_descriptor(::open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
            : SHORT{-1};
}

bool printing_to_file(tagJOBREC* job) {
    return state_of(top_job(job))->printToFile != 0;
}

SHORT output_handle(tagJOBREC* job) {
    return state_of(top_job(job))->fileHandle;
}

void write_text_through(SHORT fd, std::string_view text, bool last_of_section) {
    if (text.empty() || fd <= 0) return;
    PendingText& p = pending();
    if (p.fd != fd) {
        write_pending();
        p.fd = fd;
    }
    const std::string_view end = last_of_section ? "\t\r\n" : "\t";
    if (p.used + text.size() + end.size() > PendingText::kLimit) write_pending();
    if (text.size() + end.size() > PendingText::kLimit) {
        write_all(fd, text.data(), text.size());
        write_all(fd, end.data(), end.size());
        return;
    }
    std::memcpy(p.bytes + p.used, text.data(), text.size());
    p.used += text.size();
    for (const char c : end) p.bytes[p.used++] = c;
}

void write_text_item(tagJOBREC* job, const DisplayItem& item, bool last_of_section) {
    if (item.text.empty()) return;
    write_text(output_handle(job), item.text.view(), last_of_section);
}

void flush_output_file() {
    write_pending();
}

void close_output_file(tagJOBREC* job) {
    PrintState* st = state_of(job);
    if (st->fileHandle > 0) {
        if (pending().fd == st->fileHandle) write_pending();
        ::close(st->fileHandle);
    }
    if (PendingText& p = pending(); p.fd == st->fileHandle) {
        p.fd = -1;
        p.used = 0;
    }
    st->fileHandle = 0;
}

}  // namespace lyt
