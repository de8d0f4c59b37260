/*
 * Simulates segmented memory and keeps typed values in it. A handle carries a block number counted
 * from 1 in its high 16 bits and a byte offset in its low 16, so 0 can serve as null, and each
 * access goes through Arena::at for a bounds check. On top of that, fixed-size descriptors hold a
 * type word at offset 0, a string length at 2, a data handle at 4 and a number at 8. The context
 * table, stack and loaded program tables are built from these descriptors, and clear_desc must run
 * before one is reused so that its old block is released.
 */
#include "engine/memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/value.h"
#include "engine/dynamic_array.h"

namespace engine {

namespace {
// Copies through memcpy because a descriptor may sit at any offset, where a direct cast could be
// misaligned; the bytes land in the host's order.
void put16(std::uint8_t* p, std::uint16_t v) {
    std::memcpy(p, &v, 2);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
std::uint16_t get16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::uint32_t get32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

FarPtr Arena::alloc(std::size_t size) {
    // 65,535 bytes is the largest block, so both an offset and a descriptor's 16-bit length can
    // cover all of it.
    if (size > 0xFFFF) throw std::length_error("engine memory block over 64 KB");
    std::size_t seg = first_free_;
    while (seg < used_.size() && used_[seg]) ++seg;
    if (seg == used_.size()) {
        // The last index allowed is 0xFFFE, giving block number 0xFFFF; one more would shift out
        // of 32 bits and come back as the null handle.
        if (seg >= 0xFFFF) throw std::length_error("engine memory full");
        segments_.emplace_back();
        used_.push_back(false);
    }
    // An empty request still gets one zero byte, so offset 0 can be read and block_size reports 1.
    segments_[seg].assign(size == 0 ? 1 : size, 0);
    used_[seg] = true;
    // No free segment ever lies below first_free_, which lets the search start there.
    first_free_ = seg + 1;
    return static_cast<FarPtr>((seg + 1) << 16);
}

void Arena::free(FarPtr p) {
    const std::size_t seg = p >> 16;
    if (seg == 0 || seg > used_.size() || !used_[seg - 1]) return;
    used_[seg - 1] = false;
    // With segments 0 to 4 in use, freeing segment 1 lowers the mark to 1 and the next alloc
    // returns 0x00020000 again. A handle kept after its free may therefore name a different block.
    first_free_ = std::min(first_free_, seg - 1);
    segments_[seg - 1].clear();
    segments_[seg - 1].shrink_to_fit();
}

std::uint8_t* Arena::at(FarPtr p, std::size_t len) {
    const std::size_t seg = p >> 16, off = p & 0xFFFF;
    if (seg == 0 || seg > used_.size() || !used_[seg - 1]) return nullptr;
    auto& bytes = segments_[seg - 1];
    // In a 5-byte block, offset 2 with length 3 is accepted and length 4 yields nullptr.
    if (off + len > bytes.size()) return nullptr;
    return bytes.data() + off;
}

std::size_t Arena::block_size(FarPtr p) const {
    const std::size_t seg = p >> 16;
    if (seg == 0 || seg > used_.size() || !used_[seg - 1]) return 0;
    return segments_[seg - 1].size();
}

EngineMemory::EngineMemory() {
    // The state block comes first because the context handle and the stack top are both written
    // into it.
    state_ = arena_.alloc(kStateSize);
    context_ = arena_.alloc(kDescSize * kContextEntries);
    put32(arena_.at(state_ + STATE_CONTEXT, 4), context_);
    stack_ = arena_.alloc(kDescSize * kStackSlots);
    scratch_ = arena_.alloc(kDescSize * 4);
    set_stack_top(stack_);
    for (int n = 1; n <= kContextEntries; ++n) set_string(context_entry(n), "");
    set_control("0000000");
    set_current("", 0, 0);
}

void EngineMemory::clear_desc(FarPtr desc) {
    std::uint8_t* d = arena_.at(desc, kDescSize);
    if (!d) return;
    const std::uint16_t type = get16(d);
    // Only a handle with offset 0 owns its block; one pointing inside a block is just dropped. For
    // an array the element block is freed but not what its elements point to.
    if ((type == DESC_STRING || type == DESC_ARRAY) && get32(d + 4) && (get32(d + 4) & 0xFFFF) == 0)
        arena_.free(get32(d + 4));
    std::memset(d, 0, kDescSize);
}

void EngineMemory::set_string(FarPtr desc, std::string_view bytes) {
    // The old block is gone before the copy, so bytes must not view the string this descriptor
    // already holds.
    clear_desc(desc);
    const FarPtr data = bytes.empty() ? 0 : arena_.alloc(bytes.size());
    if (data) std::memcpy(arena_.at(data, bytes.size()), bytes.data(), bytes.size());
    std::uint8_t* d = arena_.at(desc, kDescSize);
    put16(d, DESC_STRING);
    put16(d + 2, static_cast<std::uint16_t>(bytes.size()));
    put32(d + 4, data);
}

void EngineMemory::set_long(FarPtr desc, std::int32_t v) {
    clear_desc(desc);
    std::uint8_t* d = arena_.at(desc, kDescSize);
    put16(d, DESC_LONG);
    put32(d + 8, static_cast<std::uint32_t>(v));
}

void EngineMemory::set_double(FarPtr desc, double v) {
    clear_desc(desc);
    std::uint8_t* d = arena_.at(desc, kDescSize);
    put16(d, DESC_DOUBLE);
    std::memcpy(d + 8, &v, 8);
}

void EngineMemory::put_far(FarPtr at, FarPtr value) {
    if (std::uint8_t* p = arena_.at(at, 4)) put32(p, value);
}

void EngineMemory::put_word(FarPtr at, std::uint16_t value) {
    if (std::uint8_t* p = arena_.at(at, 2)) put16(p, value);
}

// Gives the address of the element's descriptor, whereas program_block gives the code block
// itself. Slot 0 is unused, so element 1 lies kDescSize bytes into the array.
FarPtr EngineMemory::program_element(int element) {
    const std::uint8_t* d = arena_.at(context_entry(CTX_OBJECT_CODE), kDescSize);
    if (!d || element < 1 || static_cast<std::size_t>(element) > codes_.size()) return 0;
    return get32(d + 4) + static_cast<FarPtr>(kDescSize * static_cast<std::size_t>(element));
}

FarPtr EngineMemory::program_block(int element) const {
    if (element < 1 || static_cast<std::size_t>(element) > codes_.size()) return 0;
    return codes_[static_cast<std::size_t>(element) - 1];
}

std::string EngineMemory::string_of(FarPtr desc) {
    const std::uint8_t* d = arena_.at(desc, kDescSize);
    if (!d || get16(d) != DESC_STRING) return {};
    const std::uint16_t len = get16(d + 2);
    const std::uint8_t* bytes = len ? arena_.at(get32(d + 4), len) : nullptr;
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), len) : std::string();
}

FarPtr EngineMemory::stack_top() {
    return get32(arena_.at(state_ + STATE_STACK_TOP, 4));
}

void EngineMemory::set_stack_top(FarPtr top) {
    put32(arena_.at(state_ + STATE_STACK_TOP, 4), top);
}

bool EngineMemory::value_text(FarPtr desc, std::string& out) {
    const std::uint8_t* d = arena_.at(desc, kDescSize);
    // Two references are followed at most; a third falls to the default case and returns false, so
    // a cycle cannot loop.
    for (int hops = 0; d && get16(d) == DESC_REFERENCE && hops < 2; ++hops)
        d = arena_.at(get32(d + 8), kDescSize);
    if (!d) return false;
    switch (get16(d)) {
        case DESC_STRING: {
            const std::uint16_t len = get16(d + 2);
            const std::uint8_t* bytes = len ? arena_.at(get32(d + 4), len) : nullptr;
            // A non-empty string whose data cannot be reached fails here with out unchanged, while
            // string_of returns an empty string for it.
            if (len && !bytes) return false;
            out.assign(reinterpret_cast<const char*>(bytes), bytes ? len : 0);
            return true;
        }
        case DESC_LONG:
            out = std::to_string(static_cast<std::int32_t>(get32(d + 8)));
            return true;
        case DESC_DOUBLE: {
            double v;
            std::memcpy(&v, d + 8, 8);
            out = format_number(v);
            return true;
        }
        default:
            return false;
    }
}

int EngineMemory::load_program(const std::string& name, const std::vector<std::uint8_t>& code) {
    std::size_t i = 0;
    while (i < names_.size() && names_[i] != name) ++i;
    // Allocating before the old block is freed means an oversized program throws with the earlier
    // one still loaded.
    const FarPtr block = arena_.alloc(code.size());
    std::memcpy(arena_.at(block, code.size()), code.data(), code.size());
    if (i == names_.size()) {
        names_.push_back(name);
        codes_.push_back(block);
    } else {
        arena_.free(codes_[i]);
        // A reloaded name keeps its element number; only its block changes, so the tables must be
        // rebuilt to drop the freed handle.
        codes_[i] = block;
    }
    rebuild_program_tables();
    std::string c = control();
    // Needs a control string of at least six characters; "0000000" becomes "0000010".
    c[5] = '1';
    set_control(c);
    return static_cast<int>(i + 1);
}

void EngineMemory::rebuild_program_tables() {
    // Entry 11: length byte, name, FIELD_MARK for each program.
    std::string names;
    for (const auto& n : names_) {
        names.push_back(static_cast<char>(n.size()));
        names += n;
        names.push_back(engine::FIELD_MARK);
    }
    set_string(context_entry(CTX_LOADED_NAMES), names);
    // Entry 12: an array of string descriptors over the code blocks. The code
    // blocks stay owned by this object, so the descriptors only point at them.
    const FarPtr entry = context_entry(CTX_OBJECT_CODE);
    clear_desc(entry);
    // One extra slot keeps element numbers counted from 1, with slot 0 left zeroed.
    const FarPtr elements = arena_.alloc(kDescSize * (codes_.size() + 1));
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        std::uint8_t* e = arena_.at(elements + static_cast<FarPtr>(kDescSize * (i + 1)), kDescSize);
        put16(e, DESC_STRING);
        put16(e + 2, static_cast<std::uint16_t>(arena_.block_size(codes_[i])));
        put32(e + 4, codes_[i]);
    }
    std::uint8_t* d = arena_.at(entry, kDescSize);
    put16(d, DESC_ARRAY);
    put32(d + 4, elements);
    put16(d + 12, static_cast<std::uint16_t>(codes_.size()));
    put16(d + 14, 0);
}

// Sets length only on success; a bad element number returns nullptr and leaves it alone.
std::uint8_t* EngineMemory::program_code(int element, std::size_t& length) {
    if (element < 1 || static_cast<std::size_t>(element) > codes_.size()) return nullptr;
    const FarPtr p = codes_[element - 1];
    length = arena_.block_size(p);
    return arena_.at(p, length);
}

void EngineMemory::set_current(std::string_view procedure, int line, int depth) {
    set_string(context_entry(CTX_PROC_NAME), procedure);
    set_line(line, depth);
}

void EngineMemory::set_line(int line, int depth) {
    set_long(context_entry(CTX_LINE),
             static_cast<std::int32_t>((static_cast<std::uint32_t>(depth & 0xFFFF) << 16) |
                                       static_cast<std::uint32_t>(line & 0xFFFF)));
}

std::string EngineMemory::control() {
    return string_of(context_entry(CTX_CONTROL));
}
void EngineMemory::set_control(std::string_view c) {
    set_string(context_entry(CTX_CONTROL), c);
}
void EngineMemory::set_application(std::string_view app) {
    set_string(context_entry(CTX_APPLICATION), app);
}

}  // namespace engine
