// Building, writing and reading the blocks of a compiled module.
#include <algorithm>
#include <cstring>

#include "basic/module.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace basic {
namespace {

void append_word(std::vector<BYTE>& bytes, WORD w) {
    bytes.push_back(static_cast<BYTE>(w));
    bytes.push_back(static_cast<BYTE>(w >> 8));
}

void pad_even(std::vector<BYTE>& bytes) {
    if (bytes.size() % 2 != 0) bytes.push_back(0);
}

// Handle 0 gives an empty vector, a failed lock gives nullopt. read_module needs the difference,
// because a module may do without debug data but must not lose it unnoticed.
std::optional<std::vector<BYTE>> copy_from_global(HGLOBAL h) {
    if (h == 0) return std::vector<BYTE>{};
    win::GlobalLocked<BYTE> p(h);
    if (!p) return std::nullopt;
    const std::span<const BYTE> bytes = p.bytes();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

}  // namespace

// Reserves the header as zeros, so the first record lands at kFirstDataRecord and no record has
// offset 0. finish fills in the entry table field.
DataBlockBuilder::DataBlockBuilder() : bytes_(kFirstDataRecord, 0) {}

// The length word counts the text alone, without the closing zero and the padding. Both "ab" and
// "abc" take six bytes: 2 + 2 + 1 + 1 and 2 + 3 + 1. The returned offset is what a kDataString
// operand holds.
WORD DataBlockBuilder::add_string(std::string_view text) {
    const auto offset = static_cast<WORD>(bytes_.size());
    append_word(bytes_, static_cast<WORD>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    pad_even(bytes_);
    return offset;
}

// The size word counts itself: three fields give 2 + 2 * 3 = 8. valid_dialog_record relies on
// this.
WORD DataBlockBuilder::add_dialog(std::span<const WORD> fields) {
    const auto offset = static_cast<WORD>(bytes_.size());
    append_word(bytes_, static_cast<WORD>(2 + 2 * fields.size()));
    for (WORD f : fields) append_word(bytes_, f);
    return offset;
}

// Nothing marks the length here, so the caller must know how many words stand at the returned
// offset.
WORD DataBlockBuilder::add_words(std::span<const WORD> words) {
    const auto offset = static_cast<WORD>(bytes_.size());
    for (WORD w : words) append_word(bytes_, w);
    return offset;
}

void DataBlockBuilder::set_entry(int index, WORD code_offset) {
    if (index >= 0 && index < kEntryCount) entries_[index] = code_offset;
}

// Works on a copy, so records can still be added and finish called again. The entry table follows
// the last record; its offset is the size before the entries are appended, so the field must be
// written first.
std::vector<BYTE> DataBlockBuilder::finish() const {
    std::vector<BYTE> bytes = bytes_;
    put_word(bytes.data() + kEntryTableField, static_cast<WORD>(bytes.size()));
    for (WORD e : entries_) append_word(bytes, e);
    return bytes;
}

// Lays out the header, the procedure records and then the line table. The dword at 0 holds the
// offset of the line table and the word at 4 the number of procedures, which is how
// debug_procedures and line_table find their parts.
std::vector<BYTE> build_debug_block(std::span<const ProcDebug> procs,
                                    std::span<const WORD> line_starts) {
    std::vector<BYTE> bytes(kDebugHeaderSize, 0);
    put_word(bytes.data() + 4, static_cast<WORD>(procs.size()));
    for (const ProcDebug& proc : procs) {
        const std::size_t head = bytes.size();
        append_word(bytes, proc.first);
        append_word(bytes, proc.last);
        append_word(bytes, 0);  // record size, patched below
        append_word(bytes, static_cast<WORD>(proc.vars.size()));
        for (const VarDebug& var : proc.vars) {
            append_word(bytes, static_cast<WORD>(var.frame_offset));
            append_word(bytes, var.type);
            // Longer names are cut so that the closing zero still fits within kMaxVarNameBytes.
            const std::size_t n = std::min<std::size_t>(var.name.size(), kMaxVarNameBytes - 1);
            bytes.insert(bytes.end(), var.name.begin(), var.name.begin() + static_cast<long>(n));
            bytes.push_back(0);
        }
        // The size is known only after the variables are written. It covers the eight bytes of the
        // head too, so a reader can go from record to record without parsing names.
        put_word(bytes.data() + head + 4, static_cast<WORD>(bytes.size() - head));
    }
    // Must come before the line table is appended: at this point the size of the block is the
    // offset of that table.
    put_dword(bytes.data(), static_cast<DWORD>(bytes.size()));
    // Counts itself like the dialog size, so three lines give 8.
    append_word(bytes, static_cast<WORD>(2 + 2 * line_starts.size()));
    for (WORD w : line_starts) append_word(bytes, w);
    return bytes;
}

// Reads what it can: at the first record that does not fit it stops and returns the procedures
// gathered so far. check_module refuses the same block outright.
std::vector<ProcDebug> debug_procedures(std::span<const BYTE> debug) {
    std::vector<ProcDebug> procs;
    if (debug.size() < kDebugHeaderSize) return procs;
    // Only the low 16 bits count as the offset, and a value beyond the block is cut to its size.
    const std::size_t end = std::min<std::size_t>(get_dword(debug.data()) & 0xFFFF, debug.size());
    const WORD count = get_word(debug.data() + 4);
    std::size_t record = kDebugHeaderSize;
    for (WORD i = 0; i < count; ++i) {
        if (record + kProcDebugHeadSize > end) break;
        const BYTE* head = debug.data() + record;
        const WORD size = get_word(head + 4);
        // The lower bound also guarantees progress, since a record of size 0 would be read again
        // and again.
        if (size < kProcDebugHeadSize || record + size > end) break;
        ProcDebug proc{get_word(head), get_word(head + 2), {}};
        const WORD vars = get_word(head + 6);
        std::size_t at = record + kProcDebugHeadSize;
        const std::size_t record_end = record + size;
        for (WORD v = 0; v < vars && at + 4 <= record_end; ++v) {
            VarDebug var{static_cast<std::int16_t>(get_word(debug.data() + at)),
                         get_word(debug.data() + at + 2),
                         {}};
            at += 4;
            const std::size_t name = at;
            while (at < record_end && debug[at] != 0) ++at;
            // A name without a closing zero ends with its record.
            var.name.assign(reinterpret_cast<const char*>(debug.data()) + name, at - name);
            ++at;
            proc.vars.push_back(std::move(var));
        }
        procs.push_back(std::move(proc));
        // Moves on by the stored size, not by where the variables ended, so a short variable list
        // does not shift the next record.
        record += size;
    }
    return procs;
}

std::vector<BYTE> start_code_block() {
    return std::vector<BYTE>(kCodeHeaderSize, 0);
}

// Call it after the last instruction is appended, because the header takes the size as it is now.
// Calling it again after adding code just updates the field.
void finish_code_block(std::vector<BYTE>& code) {
    if (code.size() < kCodeHeaderSize) code.resize(kCodeHeaderSize, 0);
    put_dword(code.data(), static_cast<DWORD>(code.size()));
}

HGLOBAL new_block(std::span<const BYTE> bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return win::new_text_block(view, 0, win::GHND);
}

// Gives all blocks or none: if one allocation fails, the others are freed and an empty record is
// returned. A zero handle counts as a failure only when that part of the image has bytes, so a
// module without debug data passes.
tagMODULEREC write_module(const ModuleImage& image) {
    tagMODULEREC m{};
    m.hCode = new_block(image.code);
    m.hData = new_block(image.data);
    m.hDebug = new_block(image.debug);
    const bool failed = (m.hCode == 0 && !image.code.empty()) ||
                        (m.hData == 0 && !image.data.empty()) ||
                        (m.hDebug == 0 && !image.debug.empty());
    if (failed) {
        free_module(m);
        return tagMODULEREC{};
    }
    return m;
}

// Clears no handle in the record, so the caller must not use or free them afterwards. Zero handles
// are skipped, which lets write_module pass a half-built record.
void free_module(const tagMODULEREC& module) {
    if (module.hCode != 0) win::GlobalFree(module.hCode);
    if (module.hData != 0) win::GlobalFree(module.hData);
    if (module.hDebug != 0) win::GlobalFree(module.hDebug);
}

// Code and data must exist and have content; without a debug block, debug comes back empty.
std::optional<ModuleImage> read_module(const tagMODULEREC& module) {
    if (module.hCode == 0 || module.hData == 0) return std::nullopt;
    auto code = copy_from_global(module.hCode);
    auto data = copy_from_global(module.hData);
    auto debug = copy_from_global(module.hDebug);
    if (!code || !data || !debug || code->empty() || data->empty()) return std::nullopt;
    return ModuleImage{std::move(*code), std::move(*data), std::move(*debug)};
}

// The sum is made in size_t, so an offset near 0xFFFF cannot wrap round and seem to fit.
std::optional<WORD> entry_table_offset(std::span<const BYTE> data) {
    if (data.size() < kFirstDataRecord) return std::nullopt;
    const WORD table = get_word(data.data() + kEntryTableField);
    if (static_cast<std::size_t>(table) + kEntryTableSize > data.size()) return std::nullopt;
    return table;
}

// Two different kinds of nothing: nullopt means a bad index or no readable table, while 0 means
// that the module lacks this entry.
std::optional<WORD> entry_code_offset(std::span<const BYTE> data, int index) {
    if (index < 0 || index >= kEntryCount) return std::nullopt;
    auto table = entry_table_offset(data);
    if (!table) return std::nullopt;
    return get_word(data.data() + *table + 2 * index);
}

std::vector<WORD> line_table(std::span<const BYTE> debug) {
    std::vector<WORD> lines;
    if (debug.size() < kDebugHeaderSize) return lines;
    const DWORD table = get_dword(debug.data()) & 0xFFFF;
    if (table + 2 > debug.size()) return lines;
    const WORD size = get_word(debug.data() + table);
    if (size < 2 || table + size > debug.size()) return lines;
    // The size word counts itself, so a size of 8 holds three lines.
    const std::size_t count = (size - 2) / 2;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(get_word(debug.data() + table + 2 + 2 * i));
    return lines;
}

int line_of_offset(std::span<const WORD> lines, WORD offset) {
    int line = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == 0) continue;
        if (lines[i] > offset) break;
        line = static_cast<int>(i + 1);
    }
    return line;
}

}  // namespace basic
