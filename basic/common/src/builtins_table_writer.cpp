// Writing BUILTINS tables.
#include <algorithm>
#include <cstring>

#include "basic/builtins_table.h"
#include "win/text.h"

namespace basic {

// Writes the low byte first, whatever the byte order of the machine that runs it. Counts, flags
// and section marks all pass through here.
void BuiltinsTableWriter::word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
}

void BuiltinsTableWriter::text(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
}

// BSECT_END in section_ means that no section is open. Neighbouring items of one kind share a
// section, and a change of kind closes the old one first. A procedure, a constant and another
// procedure therefore give three sections, the third again a BSECT_PROCS.
void BuiltinsTableWriter::open(WORD section) {
    if (section_ == section) return;
    if (section_ != BSECT_END) word(BSECT_END);
    word(section);
    section_ = section;
}

void BuiltinsTableWriter::procedure(const BuiltinProc& proc) {
    open(BSECT_PROCS);
    const bool by_token = proc.name.empty();
    // The upper-cased name makes declarations that differ only in case count as the same. A
    // procedure without a name is told apart by its token, which stays 0 in the key of a named
    // one.
    Declared key{proc.kind, by_token ? proc.token : WORD(0), win::text::upper(proc.name)};
    const bool again = std::any_of(declared_.begin(), declared_.end(), [&](const Declared& d) {
        return d.kind == key.kind && d.token == key.token && d.name == key.name;
    });
    WORD flags = proc.kind;
    if (again) flags |= BPROC_OVERLOAD;
    if (by_token) flags |= BPROC_TOKEN;
    word(flags);
    if (by_token)
        word(proc.token);
    else
        text(proc.name);
    word(proc.routine);
    // Only a function has this word, so the length of a record depends on the kind in its flags.
    if (proc.kind == BPROC_FUNCTION) word(proc.result);
    const auto count = static_cast<WORD>(proc.args.size());
    // A negative minimum means that every argument is required: three arguments with minimum -1
    // write 3 and 3, with minimum 1 they write 1 and 3.
    word(proc.minimum < 0 ? count : static_cast<WORD>(proc.minimum));
    word(count);
    for (WORD a : proc.args) word(a);
    if (!again) declared_.push_back(std::move(key));
}

void BuiltinsTableWriter::constant_head(WORD type, std::string_view name) {
    open(BSECT_CONSTS);
    word(type);
    text(name);
}

void BuiltinsTableWriter::value_bytes(const void* value, std::size_t size) {
    // Little-endian, as the reader takes the bytes.
    const auto* b = static_cast<const BYTE*>(value);
    bytes_.insert(bytes_.end(), b, b + size);
}

void BuiltinsTableWriter::integer_constant(std::string_view name, std::int16_t value) {
    constant_head(BT_INTEGER, name);
    word(static_cast<WORD>(value));
}

void BuiltinsTableWriter::long_constant(std::string_view name, std::int32_t value) {
    constant_head(BT_LONG, name);
    // Going through the unsigned type keeps the bit pattern for the shift: -2 is written as
    // 0xFFFE, then 0xFFFF.
    const auto v = static_cast<std::uint32_t>(value);
    word(static_cast<WORD>(v));
    word(static_cast<WORD>(v >> 16));
}

void BuiltinsTableWriter::single_constant(std::string_view name, float value) {
    constant_head(BT_SINGLE, name);
    value_bytes(&value, sizeof value);
}

void BuiltinsTableWriter::double_constant(std::string_view name, double value) {
    constant_head(BT_DOUBLE, name);
    value_bytes(&value, sizeof value);
}

void BuiltinsTableWriter::string_constant(std::string_view name, std::string_view value) {
    constant_head(BT_STRING, name);
    text(value);
}

std::vector<BYTE> BuiltinsTableWriter::finish() {
    // An open section needs its own end word before the one that ends the table. With nothing
    // written, the table is a single BSECT_END.
    if (section_ != BSECT_END) word(BSECT_END);
    word(BSECT_END);
    std::vector<BYTE> out = std::move(bytes_);
    // Bytes, section and declarations are reset together. A declaration left over would mark the
    // first procedure of the next table as an overload.
    bytes_.clear();
    section_ = BSECT_END;
    declared_.clear();
    return out;
}

}  // namespace basic
