// Print to file: a run asked for a text file writes its text items there
// instead of drawing them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "run.h"

namespace lyt {

// Opens (created or emptied) the output file of the run of `job`. An empty
// path turns print to file off; a file that cannot be opened leaves the
// handle -1, so that nothing is written.
void open_output_file(tagJOBREC* job, std::string_view path);
// Whether the run that `job` belongs to writes its texts to a file.
bool printing_to_file(tagJOBREC* job);
// The item's text and a TAB, and CR LF when it is its section's last object.
void write_text_item(tagJOBREC* job, const DisplayItem& item, bool last_of_section);
// The handle of the output file of the run `job` belongs to: none when 0 or
// less. It stays while a page is drawn.
SHORT output_handle(tagJOBREC* job);
// The bytes of the texts not yet written, and the file they go to: written
// once a page is drawn, or sooner when they fill the buffer.
struct PendingText {
    static constexpr std::size_t kLimit = 1 << 16;
    int fd = -1;
    std::size_t used = 0;
    char bytes[kLimit]{};
};
extern PendingText g_pending_text;  // constant-initialized: no guard on the way to it

// write_text for a text that does not go into the pending bytes as they are.
void write_text_through(SHORT fd, std::string_view text, bool last_of_section);

// write_text_item with the handle looked up: nothing for an empty text.
inline void write_text(SHORT fd, std::string_view text, bool last_of_section) {
    PendingText& p = g_pending_text;
    // The usual text joins the pending bytes of its file, with its TAB, or
    // TAB CR LF, after it.
    if (p.fd == fd && fd > 0 && !text.empty() && text.size() + 3 <= PendingText::kLimit - p.used) {
        char* at = p.bytes + p.used;
        std::memcpy(at, text.data(), text.size());
        at += text.size();
        *at++ = '\t';
        if (last_of_section) {
            *at++ = '\r';
            *at++ = '\n';
        }
        p.used = static_cast<std::size_t>(at - p.bytes);
        return;
    }
    write_text_through(fd, text, last_of_section);
}
// write_text for the texts of one page, one after the other, with where the
// pending bytes end kept in hand; they are given back to the pending bytes
// by hand_back() (before anything else may write) and at the end.
class PageTexts {
  public:
    explicit PageTexts(SHORT fd) : fd_(fd) { take(); }
    ~PageTexts() { hand_back(); }
    PageTexts(const PageTexts&) = delete;
    PageTexts& operator=(const PageTexts&) = delete;
    void write(std::string_view text, bool last_of_section) {
        if (at_ && !text.empty() && text.size() + 3 <= static_cast<std::size_t>(end_ - at_)) {
            copy_text_bytes(at_, text.data(), text.size());
            at_ += text.size();
            *at_++ = '\t';
            if (last_of_section) {
                *at_++ = '\r';
                *at_++ = '\n';
            }
            return;
        }
        hand_back();
        write_text(fd_, text, last_of_section);
        take();
    }
    void hand_back() {
        if (at_) g_pending_text.used = static_cast<std::size_t>(at_ - g_pending_text.bytes);
        at_ = nullptr;
    }

  private:
    // Where the pending bytes end, when they are this file's.
    void take() {
        PendingText& p = g_pending_text;
        at_ = p.fd == fd_ && fd_ > 0 ? p.bytes + p.used : nullptr;
        end_ = p.bytes + PendingText::kLimit;
    }
    SHORT fd_;
    char* at_ = nullptr;  // none: the texts go through write_text
    char* end_ = nullptr;
};

// Writes what the texts drawn so far left to write (after a page is drawn).
void flush_output_file();
void close_output_file(tagJOBREC* job);

}  // namespace lyt
