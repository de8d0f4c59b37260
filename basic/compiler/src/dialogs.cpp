// Dialog templates: BEGIN DIALOG ... END DIALOG builds a packed record of
// words in the data block; DIM v AS name copies it into a dialog variable,
// whose named fields are read and written as v.field.
#include "compiler.h"
#include "messages.h"
#include "opcodes.h"

namespace vekcom {

using namespace op;

namespace {

// The operand words of a field's offset within the instructions that name it.
constexpr uint16_t kStdFieldOperand = 2;  // OP_STD field, r
constexpr uint16_t kLddFieldOperand = 4;  // OP_LDD d, field

}  // namespace

void Compiler::dialog_begin(uint32_t name) {
    DialogTemplate t;
    t.name = name;
    t.scope = scope;
    dialogs.push_back(std::move(t));
    dialog_building = int(dialogs.size()) - 1;
}

// Adds one word to the template being built and gives its byte offset.
static uint16_t add_field(Compiler& cc, uint16_t type, uint32_t name, uint16_t initial) {
    DialogTemplate& t = cc.dialogs[size_t(cc.dialog_building)];
    // The record is one data-block record: its size word must hold it.
    if (t.fields.size() >= 32000) cc.fail(MSG_OUT_OF_MEMORY);
    uint16_t offset = uint16_t(2 + 2 * t.fields.size());
    t.fields.push_back({offset, type, initial, name});
    return offset;
}

static void add_fixup(Compiler& cc, uint16_t at) {
    cc.dialogs[size_t(cc.dialog_building)].fixups.push_back(at);
}

void Compiler::dialog_kind(uint16_t kind) {
    add_field(*this, BT_INTEGER, 0, kind);
}

void Compiler::dialog_integer(ExprDesc e) {
    if (e.type() != BT_INTEGER || e.is_array()) fail(MSG_INTEGER_EXPECTED);
    if (e.is_const()) {
        add_field(*this, BT_INTEGER, 0, e.w[0]);
        return;
    }
    uint16_t field = add_field(*this, BT_INTEGER, 0, 0);
    uint16_t r = load(e);
    add_fixup(*this, uint16_t(out.emit({OP_STD, field, r}) + kStdFieldOperand));
    free_reg(r);
}

void Compiler::dialog_string(ExprDesc e) {
    if (e.type() != BT_STRING || e.is_array()) fail(MSG_STRING_EXPECTED);
    if (e.is_const()) {
        keep_string(e.w[0]);
        add_field(*this, BT_STRING, 0, string_offset(e.w[0]));
        return;
    }
    uint16_t field = add_field(*this, BT_STRING, 0, 0);
    bool from_variable = e.is_memory() || e.is_element();
    uint16_t r = load(e);
    // The string an earlier pass left in the module's record goes first.
    uint16_t d = alloc_reg();
    add_fixup(*this, uint16_t(out.emit({OP_LDD, d, field}) + kLddFieldOperand));
    out.emit({OP_SFREE, d});
    free_reg(d);
    // A variable's string stays the variable's: the record takes a copy. A
    // computed string is a temporary nobody else owns, so it is stored as it is.
    if (from_variable) out.emit({OP_SDUP, r});
    add_fixup(*this, uint16_t(out.emit({OP_STD, field, r}) + kStdFieldOperand));
    free_reg(r);
}

void Compiler::dialog_array(uint32_t id) {
    int slot = find_slot(id);
    if (slot < 0) fail(MSG_NOT_STRING_ARRAY);
    const VarSlot& s = slots[size_t(slot)];
    if ((s.type & 0x0F) != BT_STRING || !(s.type & BT_ARRAY)) fail(MSG_NOT_STRING_ARRAY);
    uint16_t field = add_field(*this, uint16_t(BT_STRING | BT_ARRAY), 0, 0);
    ExprDesc handle = slot_desc(slot);
    handle.flags = uint16_t((handle.flags & ~(0x0F | BT_ARRAY)) | BT_INTEGER);
    uint16_t r = load(handle);
    add_fixup(*this, uint16_t(out.emit({OP_STD, field, r}) + kStdFieldOperand));
    free_reg(r);
}

void Compiler::dialog_named(uint32_t name, uint16_t type) {
    add_field(*this, type, name, 0);
}

void Compiler::dialog_end() {
    DialogTemplate& t = dialogs[size_t(dialog_building)];
    std::vector<uint8_t> record;
    uint16_t size = uint16_t(2 + 2 * t.fields.size());
    record.push_back(uint8_t(size));
    record.push_back(uint8_t(size >> 8));
    for (const DialogField& f : t.fields) {
        record.push_back(uint8_t(f.initial));
        record.push_back(uint8_t(f.initial >> 8));
    }
    t.record_offset = out.append_record(record);
    for (uint16_t at : t.fixups) out.set_word(at, uint16_t(out.word_at(at) + t.record_offset));
    t.fixups.clear();
    t.finished = true;
    dialog_building = -1;
}

void Compiler::drop_scope_dialogs() {
    for (DialogTemplate& t : dialogs)
        if (t.scope >= 1) t.dropped = true;
}

int Compiler::find_dialog_template(uint32_t name) const {
    for (size_t i = dialogs.size(); i-- > 0;) {
        const DialogTemplate& t = dialogs[i];
        if (t.finished && !t.dropped && t.name == name) return int(i);
    }
    return -1;
}

const DialogField* Compiler::find_dialog_field(int tmpl, uint32_t name) const {
    for (const DialogField& f : dialogs[size_t(tmpl)].fields)
        if (f.name && f.name == name) return &f;
    return nullptr;
}

void Compiler::dim_dialog(uint32_t id, uint32_t template_id) {
    if (find_slot(id) >= 0) fail(MSG_ALREADY_VARIABLE);
    int tmpl = find_dialog_template(template_id);
    if (tmpl < 0) fail(MSG_UNKNOWN_TYPE);
    int16_t off = hidden_local(BT_INTEGER);
    int slot = new_slot(id, uint16_t(BT_DIALOG | SLOT_FRAME), off);
    slots[size_t(slot)].dialog = tmpl;
    out.emit({OP_NEWDLG, uint16_t(off), dialogs[size_t(tmpl)].record_offset});
}

// The named field of a dialog variable: its slot and the field.
static std::pair<int, const DialogField*> dialog_field(Compiler& cc, uint32_t id, uint32_t field) {
    int slot = cc.find_slot(id);
    if (slot < 0) cc.fail(MSG_NOT_VARIABLE, cc.ident_plain_name(id));
    const VarSlot& s = cc.slots[size_t(slot)];
    if ((s.type & 0x0F) != BT_DIALOG || s.dialog < 0) cc.fail(MSG_DOTTED_IDENT);
    const DialogField* f = cc.find_dialog_field(s.dialog, field);
    if (!f) cc.fail(MSG_NO_DIALOG_ELEMENT);
    return {slot, f};
}

static uint16_t load_record_handle(Compiler& cc, int slot) {
    ExprDesc handle = cc.slot_desc(slot);
    handle.flags = uint16_t((handle.flags & ~0x0F) | BT_INTEGER);
    return cc.load(handle);
}

ExprDesc Compiler::reference_dialog_field(uint32_t id, uint32_t field) {
    auto [slot, f] = dialog_field(*this, id, field);
    uint16_t type = f->type, offset = f->offset;
    uint16_t h = load_record_handle(*this, slot);
    uint16_t o = alloc_reg();
    out.emit({OP_LDI, o, offset});
    ExprDesc e;
    e.flags = uint16_t(type | EXPR_ELEMENT);
    e.w[0] = h;
    e.w[1] = o;
    return e;
}

void Compiler::assign_dialog_field(uint32_t id, uint32_t field, ExprDesc value) {
    auto [slot, f] = dialog_field(*this, id, field);
    uint16_t type = f->type, offset = f->offset;
    if (value.is_array()) fail(MSG_WHOLE_ARRAY);
    bool from_variable = value.is_memory() || value.is_element();
    if (!convert(value, type)) fail(MSG_ASSIGN_TYPES);
    uint16_t r = load(value);
    if (type == BT_STRING) {
        if (from_variable) out.emit({OP_SDUP, r});
        // The field owns its string: the old one is freed first.
        uint16_t old = load_record_handle(*this, slot);
        out.emit({OP_LDBLK, old, offset});
        out.emit({OP_SFREE, old});
        free_reg(old);
    }
    uint16_t h = load_record_handle(*this, slot);
    out.emit({OP_STBLK, h, offset, r});
    free_reg(h);
    free_reg(r);
}

// A dialog variable's named strings belong to it (its captions belong to the
// module's record): they go with the record at the end of the procedure.
void Compiler::free_dialog_strings(const VarSlot& s) {
    for (const DialogField& f : dialogs[size_t(s.dialog)].fields) {
        if (!f.name || f.type != BT_STRING) continue;
        uint16_t r = alloc_reg();
        out.emit({OP_LDL, r, uint16_t(s.offset)});
        out.emit({OP_LDBLK, r, f.offset});
        out.emit({OP_SFREE, r});
        free_reg(r);
    }
}

}  // namespace vekcom
