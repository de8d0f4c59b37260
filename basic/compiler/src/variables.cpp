// Variable slots, default types by letter and the temporary registers.
#include <cctype>

#include "compiler.h"
#include "messages.h"

namespace vekcom {

// Gives variables their types and their places in the frame. A declaration settles the type from
// the name's type character, the declared type or the letter defaults, then takes a record in
// slots, either from the list of freed records or from the unused end. Locals are laid out
// downward from next_local and parameters upward from next_param, and slot_desc turns a record
// into an operand. end_slots frees the procedure's records and restarts the local offsets for the
// next one.
uint16_t Compiler::default_type(uint32_t id) {
    std::string n = ident_plain_name(id);
    if (!n.empty()) {
        unsigned char c = static_cast<unsigned char>(n[0]);
        if (c < 0x80 && std::isalpha(c)) {
            uint8_t t = deftype[size_t(std::tolower(c) - 'a')];
            if (t) return t;
        }
    }
    return BT_INTEGER;
}

uint16_t Compiler::declared_type(uint32_t id, uint16_t declared) {
    Identifier& r = ident(id);
    if (r.type_char) {
        uint16_t t = type_from_char(r.type_char);
        if (declared && declared != t) fail(MSG_TYPE_CHAR_MISMATCH);
        return t;
    }
    uint16_t t = declared ? declared : default_type(id);
    // Writing the character back fixes the type for later calls, which then fail on a different
    // declared type. Types without a character, such as BT_DIALOG, leave the field 0.
    r.type_char = type_char(t);
    return t;
}

int Compiler::find_slot(uint32_t id) {
    for (int i = 0; i < slots_used; ++i)
        if (slots[size_t(i)].type && slots[size_t(i)].ident == id) return i;
    return -1;
}

int Compiler::new_slot(uint32_t id, uint16_t type, int16_t offset) {
    int i;
    if (slot_free >= 0) {
        i = slot_free;
        slot_free = slots[size_t(i)].next_free;
    } else {
        // The limit counts records ever opened at the same time, since freed ones are taken first.
        if (slots_used >= 100) fail(MSG_TOO_MANY_VARIABLES);
        i = slots_used++;
    }
    VarSlot& s = slots[size_t(i)];
    s.ident = id;
    s.scope = scope;
    s.offset = offset;
    s.type = type;
    s.next_free = -1;
    return i;
}

int Compiler::declare_local(uint32_t id, uint16_t declared, bool array) {
    uint16_t t = declared_type(id, declared);
    if (array) {
        // An array takes two bytes in the frame whatever its element type.
        int16_t off = int16_t(next_local - 2);
        int slot = new_slot(id, uint16_t(t | 0xA000), off);
        next_local = off;
        return slot;
    }
    // With next_local at -2, an integer lands at -4 and a LONG after it at -8.
    int16_t off = int16_t(next_local - value_size(t));
    if (off < -30000) fail(MSG_TOO_MANY_VARIABLES);
    int slot = new_slot(id, uint16_t(t | SLOT_FRAME), off);
    next_local = off;
    return slot;
}

int16_t Compiler::hidden_local(uint16_t type) {
    int16_t off = int16_t(next_local - value_size(type));
    next_local = off;
    return off;
}

int Compiler::declare_param(uint32_t id, uint16_t type_word) {
    int existing = find_slot(id);
    if (existing >= 0 && (slots[size_t(existing)].type & SLOT_ADDRESS))
        fail(MSG_DUPLICATE_PARAM, ident_plain_name(id));
    uint16_t declared = type_word & 0x0F;
    // A type character together with a declared type is refused here even when the two agree,
    // which declared_type alone would accept.
    if (declared && ident(id).type_char) fail(MSG_PARAM_TYPE_CHAR);
    uint16_t t = declared_type(id, declared);
    uint16_t slot_type = uint16_t(t | (type_word & (BT_ARRAY | EXPR_BYVAL)) | 0x6000);
    int slot = new_slot(id, slot_type, int16_t(next_param));
    next_param += 2;
    return slot;
}

void Compiler::declare_result(uint32_t id, uint16_t type) {
    new_slot(id, uint16_t(type | 0x6000), 4);
}

ExprDesc Compiler::slot_desc(int slot) {
    const VarSlot& s = slots[size_t(slot)];
    ExprDesc e;
    e.flags =
        uint16_t((s.type & 0x0F) | EXPR_MEMORY | (s.type & SLOT_ADDRESS) | (s.type & BT_ARRAY));
    e.w[0] = uint16_t(s.offset);
    return e;
}

void Compiler::end_slots() {
    for (int i = 0; i < slots_used; ++i) {
        VarSlot& s = slots[size_t(i)];
        if (s.type && s.scope >= 1) {
            s = VarSlot{};
            // Records are pushed in ascending order, so after 0 and 1 are freed new_slot hands out
            // 1 first, then 0.
            s.next_free = slot_free;
            slot_free = i;
        }
    }
    next_local = -2;
}

uint16_t Compiler::alloc_reg() {
    for (uint16_t i = 0; i < 5; ++i)
        if (!(reg_mask & (1u << i))) {
            reg_mask = uint16_t(reg_mask | (1u << i));
            // Registers are named by multiples of 8, from 0 to 32, and free_reg divides by 8 to
            // find the mask bit.
            return uint16_t(i * 8);
        }
    fail(MSG_TOO_COMPLEX);
}

void Compiler::free_reg(uint16_t r) {
    if (r < 40) reg_mask = uint16_t(reg_mask & ~(1u << (r / 8)));
}

void Compiler::apply_letter_range(uint32_t first, uint32_t last) {
    std::string a = ident_plain_name(first);
    std::string b = last ? ident_plain_name(last) : a;
    if (a.size() != 1 || ident(first).type_char || b.size() != 1 || (last && ident(last).type_char))
        fail(MSG_SINGLE_CHARACTER);
    unsigned char ca = static_cast<unsigned char>(a[0]), cb = static_cast<unsigned char>(b[0]);
    if (ca > cb) fail(MSG_RANGE_ORDER);
    if (ca >= 0x80 || cb >= 0x80 || !std::isalpha(ca) || !std::isalpha(cb)) return;
    int from = std::tolower(ca) - 'a', to = std::tolower(cb) - 'a';
    for (int i = from; i <= to; ++i) {
        // A letter gets its default once: after a range A to C, a range C to D fails at C.
        if (deftype[size_t(i)]) fail(MSG_REDEFINITION_DEFAULT);
        deftype[size_t(i)] = uint8_t(deftype_code);
    }
}

}  // namespace vekcom
