// Code buffer, fix-ups and the output blocks of a compiled module.
#include "code_buffer.h"

#include <cstring>

#include "basic/module.h"
#include "compiler.h"
#include "messages.h"
#include "win/kernel.h"

namespace vekcom {
namespace {

// Collects the code, data and debug blocks of one module as little-endian bytes. Code words are
// appended at once, while label references and definitions gather in one fix-up list that resolve
// patches in after all code is emitted, so resolve must run before finish_code. Entry offsets wait
// in an array until append_entry_table writes them, which must happen before finish_data. Offsets
// are 16-bit words, so the writers stop the compile before a block outgrows its segment.
void put16(std::vector<uint8_t>& v, uint16_t w) {
    v.push_back(uint8_t(w));
    v.push_back(uint8_t(w >> 8));
}

void set16(std::vector<uint8_t>& v, size_t at, uint16_t w) {
    v[at] = uint8_t(w);
    v[at + 1] = uint8_t(w >> 8);
}

}  // namespace

// Returns the offset of the first word written. code_alloc_ is only a limit, since the buffer is a
// full segment from the start: it grows in steps of 2048 up to 63488, and need must stay below it,
// so code ends at 63486 bytes at most.
uint16_t CodeBuffer::emit(std::initializer_list<uint16_t> words) {
    uint16_t at = here();
    if (words.size() == 0) return at;
    size_t need = code_size_ + 2 * words.size();
    while (need >= code_alloc_) {
        if (code_alloc_ + 2048 >= kSegment) cc_.fail(MSG_TOO_LARGE);
        code_alloc_ += 2048;
    }
    uint8_t* p = code_.get() + code_size_;
    for (uint16_t w : words) {
        *p++ = uint8_t(w);
        *p++ = uint8_t(w >> 8);
    }
    code_size_ = need;
    return at;
}

// A patch that would reach past the emitted code is dropped, and word_at answers 0 for such an
// offset.
void CodeBuffer::set_word(uint16_t offset, uint16_t value) {
    if (size_t(offset) + 2 <= code_size_) {
        code_[offset] = uint8_t(value);
        code_[size_t(offset) + 1] = uint8_t(value >> 8);
    }
}

uint16_t CodeBuffer::word_at(uint16_t offset) const {
    if (size_t(offset) + 2 > code_size_) return 0;
    return uint16_t(code_[offset] | code_[offset + 1] << 8);
}

// operand is the code offset of the word that resolve overwrites, so that word must already be
// emitted by then.
void CodeBuffer::reference(uint16_t operand, uint16_t label) {
    if (fixups_.size() >= 16383) cc_.fail(MSG_OUT_OF_MEMORY);
    fixups_.push_back({label, operand});
}

void CodeBuffer::define(uint16_t label, uint16_t offset) {
    if (fixups_.size() >= 16383) cc_.fail(MSG_OUT_OF_MEMORY);
    // The high bit marks the entry as a definition, which leaves 15 bits for the label number.
    fixups_.push_back({uint16_t(label | 0x8000), offset});
    // The first definition of a label is the one that counts.
    const uint16_t id = label & 0x7FFF;
    if (id >= first_definition_.size()) first_definition_.resize(size_t(id) + 1, -1);
    if (first_definition_[id] < 0) first_definition_[id] = offset;
}

// Answers 0 for an undefined label; here() never starts below 4, as the size field comes first.
uint16_t CodeBuffer::find(uint16_t label) const {
    const uint16_t id = label & 0x7FFF;
    return id < first_definition_.size() && first_definition_[id] >= 0
               ? uint16_t(first_definition_[id])
               : 0;
}

void CodeBuffer::resolve() {
    // Every reference to a defined label gets the label's first definition.
    for (const auto& r : fixups_)
        if (!(r.label & 0x8000) && r.label < next_label_ && r.label < first_definition_.size() &&
            first_definition_[r.label] >= 0)
            set_word(r.offset, uint16_t(first_definition_[r.label]));
    // References to undefined labels keep the word they were emitted with. From here on find
    // answers 0 for every label.
    fixups_.clear();
    first_definition_.clear();
}

// Writes a length word, the text, a zero byte and a padding byte if needed to keep the next offset
// even. "ab" takes 2 + 2 + 1 + 1 = 6 bytes, and so does "abc" without padding. The result is the
// offset of the length word.
uint16_t CodeBuffer::append_string(std::string_view text) {
    if (data_.size() + text.size() + 4 >= kSegment) cc_.fail(MSG_OUT_OF_MEMORY);
    uint16_t at = uint16_t(data_.size());
    put16(data_, uint16_t(text.size()));
    data_.insert(data_.end(), text.begin(), text.end());
    data_.push_back(0);
    if (data_.size() & 1) data_.push_back(0);
    return at;
}

uint16_t CodeBuffer::append_record(const std::vector<uint8_t>& bytes) {
    if (data_.size() + bytes.size() + 2 >= kSegment) cc_.fail(MSG_OUT_OF_MEMORY);
    uint16_t at = uint16_t(data_.size());
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    if (data_.size() & 1) data_.push_back(0);
    return at;
}

void CodeBuffer::define_entry(int index, uint16_t offset) {
    if (index >= 0 && index < 20) entries_[size_t(index)] = offset;
}

void CodeBuffer::append_entry_table() {
    // The table is 20 words, 40 bytes. Data of 65496 bytes or more is cut to 65494, so that the
    // table ends at 65534.
    if (data_.size() + 40 >= kSegment) data_.resize(kSegment - 42);
    uint16_t at = uint16_t(data_.size());
    for (uint16_t e : entries_) put16(data_, e);
    // The last word of the 18-byte header tells where the table starts.
    set16(data_, 16, at);
}

// Entry line - 1 holds the code offset of a line, with 0 for lines skipped: registering 1 and then
// 4 gives offset, 0, 0, offset. A line at or below the last one is ignored, so its first offset
// stands.
void CodeBuffer::register_line(int line) {
    if (line <= last_line_) return;
    have_lines_ = true;
    if (line > 32000) cc_.fail(MSG_OUT_OF_MEMORY);
    while (last_line_ + 1 < line) {
        lines_.push_back(0);
        ++last_line_;
    }
    lines_.push_back(here());
    last_line_ = line;
}

void CodeBuffer::procedure_debug(uint16_t start, const std::vector<uint8_t>& variables,
                                 uint16_t count) {
    if (debug_.empty()) {
        // Four bytes for the line table's offset, filled by finish_debug, then the procedure
        // count.
        debug_.assign(6, 0);
    }
    if (debug_.size() + variables.size() + 8 >= kSegment) cc_.fail(MSG_OUT_OF_MEMORY);
    ++proc_count_;
    set16(debug_, 4, proc_count_);
    put16(debug_, start);
    // The end is the last byte of the procedure, so this must be called right after its code is
    // emitted.
    put16(debug_, uint16_t(here() - 1));
    put16(debug_, uint16_t(8 + variables.size()));
    put16(debug_, count);
    debug_.insert(debug_.end(), variables.begin(), variables.end());
}

HGLOBAL CodeBuffer::finish_code() {
    uint32_t size = uint32_t(code_size_);
    code_[0] = uint8_t(size);
    code_[1] = uint8_t(size >> 8);
    code_[2] = uint8_t(size >> 16);
    code_[3] = uint8_t(size >> 24);
    return basic::new_block(std::span(code_.get(), code_size_));
}

HGLOBAL CodeBuffer::finish_data() {
    return basic::new_block(data_);
}

HGLOBAL CodeBuffer::finish_debug() {
    if (!have_lines_ && debug_.empty()) return 0;
    if (debug_.empty()) debug_.assign(6, 0);
    if (have_lines_) {
        uint32_t at = uint32_t(debug_.size());
        debug_[0] = uint8_t(at);
        debug_[1] = uint8_t(at >> 8);
        debug_[2] = uint8_t(at >> 16);
        debug_[3] = uint8_t(at >> 24);
        // The length counts its own word: 3 lines give 8. With the limit of 32000 lines it reaches
        // 64002 and still fits 16 bits.
        put16(debug_, uint16_t(2 + 2 * lines_.size()));
        for (uint16_t l : lines_) put16(debug_, l);
    }
    return basic::new_block(debug_);
}

}  // namespace vekcom
