// Statement code: procedure frames, labels and jumps, the structured
// statements, assignments, DIM and REDIM and the module-level statements.
#include "compiler.h"
#include "messages.h"
#include "opcodes.h"
#include "tokens.h"

namespace vekcom {

using namespace op;

namespace {
// This bit lies above the 16-bit label number in an identifier's value, so label 5 becomes 0x10005
// once defined and a cast to uint16_t gives 5 again.
constexpr uint32_t kLabelDefined = 0x10000;
}

void Compiler::line_mark() {
    out.register_line(line);
}

void Compiler::proc_prologue() {
    out.emit({OP_SAVE, REG_FP});
    // The frame size is unknown until the body is compiled, so 0 is emitted and the operand's
    // place kept for proc_end. The 2 steps over the opcode word, as code offsets count bytes.
    proc_alloc_operand = uint16_t(out.emit({OP_ALLOC, 0}) + 2);
    out.emit({OP_ENTER});
    // Zero means that no EXIT statement has needed the label yet.
    proc_exit_label = 0;
    pending_labels.clear();
}

void Compiler::proc_end() {
    line_mark();
    // Locals lie below the frame pointer and next_local runs downwards: -12 at the end gives a
    // frame of 12 bytes.
    out.set_word(proc_alloc_operand, uint16_t(-next_local));
    // The exit label stands before the clean-up, so that EXIT SUB and EXIT FUNCTION free the local
    // strings and arrays too.
    if (proc_exit_label) out.define_here(proc_exit_label);
    for (int i = 0; i < slots_used; ++i) {
        const VarSlot& s = slots[size_t(i)];
        // Empty slots, module-level variables and slots that hold only an address are passed over;
        // this procedure must not free what the last two refer to.
        if (!s.type || s.scope < 1 || (s.type & SLOT_ADDRESS)) continue;
        uint16_t t = s.type & 0x0F;
        if (t == BT_DIALOG && s.dialog >= 0) free_dialog_strings(s);
        if (t == BT_STRING || t == BT_DIALOG || (s.type & BT_ARRAY))
            out.emit({OP_SFREEL, uint16_t(s.offset)});
    }
    out.emit({OP_LEAVE});
    out.emit({OP_RESTORE, REG_FP});
    out.emit({OP_RET});
    // What remains here was the target of a jump but never defined as a label. One name is
    // reported, cut to 100 characters.
    if (!pending_labels.empty()) {
        std::string name = ident_plain_name(pending_labels.front());
        if (name.size() > 100) name.resize(100);
        fail(MSG_MISSING_LABEL, name);
    }
    // The procedure's debug record: its variables in slot order.
    std::vector<uint8_t> vars;
    uint16_t count = 0;
    for (int i = 0; i < slots_used; ++i) {
        const VarSlot& s = slots[size_t(i)];
        if (!s.type || s.scope < 1) continue;
        // Each variable is written as offset, type and zero-ended name, words low byte first:
        // offset -6 is 0xFFFA and gives the bytes FA FF.
        uint16_t off = uint16_t(s.offset), type = uint16_t(s.type & 0x800F);
        vars.push_back(uint8_t(off));
        vars.push_back(uint8_t(off >> 8));
        vars.push_back(uint8_t(type));
        vars.push_back(uint8_t(type >> 8));
        std::string name = ident_name(s.ident);
        if (name.size() > 41) name.resize(41);
        vars.insert(vars.end(), name.begin(), name.end());
        vars.push_back(0);
        ++count;
    }
    // The debug record needs the slots and the identifier names, so it is built before end_slots
    // and end_scope discard them.
    out.procedure_debug(out.find(proc_start_label), vars, count);
    end_slots();
    drop_scope_dialogs();
    end_scope();
    in_proc = false;
    blocks.clear();
}

void Compiler::exit_proc(bool function) {
    if (!in_proc || proc_is_function != function)
        fail(function ? MSG_NOT_IN_FUNCTION : MSG_NOT_IN_SUB);
    // All EXIT statements of a procedure share one label, made by the first of them and placed by
    // proc_end.
    if (!proc_exit_label) proc_exit_label = out.new_label();
    uint16_t at = out.emit({OP_JMP, 0});
    out.reference(uint16_t(at + 2), proc_exit_label);
}

// ---- labels and jumps ----

void Compiler::goto_ident(uint32_t id, uint16_t opword) {
    // For a jump to a name not yet known as a label. The name becomes a label without the defined
    // bit and waits in pending_labels until define_label finds its place.
    if (find_slot(id) >= 0) fail(MSG_VARIABLE_AS_LABEL);
    uint16_t label = out.new_label();
    uint16_t at = out.emit({opword, 0});
    out.reference(uint16_t(at + 2), label);
    Identifier& r = ident(id);
    r.cls = SC_LABEL;
    r.value = label;
    pending_labels.push_back(id);
}

void Compiler::goto_label(uint32_t id, uint16_t opword) {
    uint16_t at = out.emit({opword, 0});
    // Works for jumps forwards and backwards alike; the cast drops the defined bit and leaves the
    // label number.
    out.reference(uint16_t(at + 2), uint16_t(ident(id).value));
}

// For a label that stands before any jump to it. It is marked defined at once and never enters
// pending_labels.
void Compiler::define_label_ident(uint32_t id) {
    if (find_slot(id) >= 0) fail(MSG_VARIABLE_AS_LABEL);
    uint16_t label = out.new_label();
    out.define_here(label);
    Identifier& r = ident(id);
    r.cls = SC_LABEL;
    r.value = label | kLabelDefined;
}

void Compiler::define_label(uint32_t id) {
    Identifier& r = ident(id);
    // A label that earlier jumps created passes once; the bit set below makes a second definition
    // fail.
    if (r.value & kLabelDefined) fail(MSG_DUPLICATE_LABEL);
    out.define_here(uint16_t(r.value));
    r.value |= kLabelDefined;
    for (size_t i = 0; i < pending_labels.size(); ++i)
        if (pending_labels[i] == id) {
            // The last entry fills the gap, so the list does not keep the order of the jumps. An
            // id is in it once, because goto_ident adds it only when it first becomes a label.
            pending_labels[i] = pending_labels.back();
            pending_labels.pop_back();
            break;
        }
}

// Only the number 0 is taken here; the operand 0 stands in the place where a jump to a label would
// have its target.
void Compiler::on_error_literal(const ExprDesc& e) {
    if (e.i16() != 0) fail(MSG_ZERO_EXPECTED);
    out.emit({OP_ONERROR, 0});
}

void Compiler::resume_literal(const ExprDesc& e) {
    if (e.i16() != 0) fail(MSG_ZERO_EXPECTED);
    out.emit({OP_RESUME, 0});
}

// ---- conditions ----

int Compiler::condition(ExprDesc e) {
    // Gives 1 or 0 for a constant and -1 for a value known only at run time. Constants may be of
    // any numeric type, so 0.5 is true, but a run-time condition must be an INTEGER.
    if (e.type() == BT_STRING || e.is_array()) fail(MSG_BOOLEAN_EXPECTED);
    if (e.is_const()) {
        switch (e.type()) {
            case BT_INTEGER:
                return e.i16() != 0;
            case BT_LONG:
                return e.i32() != 0;
            case BT_SINGLE:
                return e.f32() != 0;
            default:
                return e.f64() != 0;
        }
    }
    if (e.type() != BT_INTEGER) fail(MSG_BOOLEAN_EXPECTED);
    return -1;
}

// Jumps to label when e is false. A constant true condition emits nothing, a constant false one a
// plain jump, and anything else a test of a register.
void Compiler::jump_unless(ExprDesc e, uint16_t label) {
    int c = condition(e);
    if (c == 1) return;
    uint16_t at;
    if (c == 0) {
        at = out.emit({OP_JMP, 0});
        out.reference(uint16_t(at + 2), label);
        return;
    }
    uint16_t r = load(e);
    at = out.emit({OP_JZ, r, 0});
    // The label is the third word of JZ, after opcode and register, hence 4 bytes on; in JMP it is
    // the second word, 2 bytes on.
    out.reference(uint16_t(at + 4), label);
    free_reg(r);
}

namespace {
void jump(CodeBuffer& out, uint16_t label) {
    uint16_t at = out.emit({OP_JMP, 0});
    out.reference(uint16_t(at + 2), label);
}
}  // namespace

void Compiler::if_begin() {
    Block b{BLOCK_IF};
    // In an IF block label2 is where a false condition goes, and label1, made only when there is
    // an ELSE, is the end of the statement.
    b.label2 = out.new_label();
    blocks.push_back(std::move(b));
}

void Compiler::if_then(ExprDesc e) {
    jump_unless(e, blocks.back().label2);
}

void Compiler::if_else() {
    Block& b = blocks.back();
    if (!b.label1) b.label1 = out.new_label();
    // The THEN part must leap over the ELSE part, which begins where label2 is placed.
    jump(out, b.label1);
    out.define_here(b.label2);
}

void Compiler::if_end() {
    Block& b = blocks.back();
    // With an ELSE, label2 has been placed already and only the end label is open; without one,
    // label2 itself marks the end.
    out.define_here(b.label1 ? b.label1 : b.label2);
    blocks.pop_back();
}

void Compiler::while_begin() {
    Block b{BLOCK_WHILE};
    b.label1 = out.new_label();
    // The label precedes the code of the condition, so the condition is worked out again on each
    // pass.
    out.define_here(b.label1);
    blocks.push_back(std::move(b));
}

void Compiler::while_cond(ExprDesc e) {
    Block& b = blocks.back();
    int c = condition(e);
    // A constant true condition needs no way out, so label2 stays 0 and the loop's end places no
    // label for it.
    if (c == 1) return;
    b.label2 = out.new_label();
    jump_unless(e, b.label2);
}

void Compiler::while_end() {
    Block& b = blocks.back();
    jump(out, b.label1);
    if (b.label2) out.define_here(b.label2);
    blocks.pop_back();
}

void Compiler::do_begin() {
    Block b{BLOCK_DO};
    b.label1 = out.new_label();
    out.define_here(b.label1);
    blocks.push_back(std::move(b));
}

void Compiler::do_top(ExprDesc e, bool until) {
    if (e.type() == BT_STRING) fail(MSG_BOOLEAN_EXPECTED);
    // UNTIL is compiled as WHILE with the condition negated.
    if (until) e = unary(T_NOT, e);
    while_cond(e);
}

// Mode 0 has no condition. The code jumps back when e is false, so mode 1 negates e and loops
// while it holds, and the other modes loop until it holds. In mode 1 a constant -1 becomes 0 and
// gives a plain jump back.
void Compiler::do_end(int mode, ExprDesc e) {
    Block& b = blocks.back();
    if (mode == 0) {
        jump(out, b.label1);
    } else {
        if (e.type() == BT_STRING) fail(MSG_BOOLEAN_EXPECTED);
        if (mode == 1) e = unary(T_NOT, e);
        int c = condition(e);
        if (c == 0) {
            jump(out, b.label1);
        } else if (c < 0) {
            uint16_t r = load(e);
            uint16_t at = out.emit({OP_JZ, r, 0});
            out.reference(uint16_t(at + 4), b.label1);
            free_reg(r);
        }
    }
    // The label exists if a test at the top or an EXIT DO asked for it.
    if (b.label2) out.define_here(b.label2);
    blocks.pop_back();
}

void Compiler::exit_do() {
    // The search runs from the innermost block outwards, so an EXIT DO inside an IF or FOR leaves
    // the nearest DO around it.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (it->kind == BLOCK_DO) {
            if (!it->label2) it->label2 = out.new_label();
            jump(out, it->label2);
            return;
        }
}

void Compiler::exit_for() {
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (it->kind == BLOCK_FOR) {
            // No label has to be made here, because for_test creates label2 before the body is
            // compiled.
            jump(out, it->label2);
            return;
        }
}

// ---- FOR ----

void Compiler::for_assign_begin(uint32_t id) {
    int slot = find_slot(id);
    // The start value is compiled in the type of the variable. A variable not declared yet is not
    // created here; the default type for its name serves instead.
    push_type_context(slot >= 0 ? uint16_t(slots[size_t(slot)].type & 0x0F) : default_type(id));
}

void Compiler::for_start(uint32_t id, ExprDesc start) {
    // This ends the context of for_assign_begin. The assignment below opens its own, since
    // assign_variable removes one.
    pop_type_context();
    int slot = find_slot(id);
    if (slot >= 0 && (slots[size_t(slot)].type & 0x0F) == BT_STRING) fail(MSG_NUMERIC_FOR);
    uint16_t st = start.type();
    if (slot < 0 && (st == BT_STRING || st == BT_DIALOG || start.is_array()))
        fail(MSG_NUMERIC_EXPECTED);
    Block b{BLOCK_FOR};
    b.ident = id;
    blocks.push_back(std::move(b));
    assign_begin(id);
    assign_variable(id, start);
    Block& top = blocks.back();
    top.label1 = out.new_label();
    // The label follows the first assignment, so NEXT comes back to the test without setting the
    // start value again.
    out.define_here(top.label1);
}

// Emits the test at the top of the loop. With a constant step, or none, the direction is known and
// one comparison will do; otherwise the code tests the sign of the step on each pass.
void Compiler::for_test(ExprDesc limit, bool has_step, ExprDesc step) {
    Block& b = blocks.back();
    uint16_t lt = limit.type();
    if (lt == BT_STRING || lt == BT_DIALOG || limit.is_array()) fail(MSG_NUMERIC_EXPECTED);
    b.var = reference_variable(b.ident);
    b.label2 = out.new_label();
    auto test_jz = [&](ExprDesc r, uint16_t label) {
        uint16_t reg = load(r);
        uint16_t at = out.emit({OP_JZ, reg, 0});
        out.reference(uint16_t(at + 4), label);
        free_reg(reg);
    };
    if (!has_step || step.is_const()) {
        b.step = has_step ? step : ExprDesc::integer(1);
        bool up = true;
        if (has_step) {
            if (step.type() == BT_STRING || step.is_array()) fail(MSG_NUMERIC_EXPECTED);
            ExprDesc s = step;
            double v = s.type() == BT_INTEGER  ? s.i16()
                       : s.type() == BT_LONG   ? s.i32()
                       : s.type() == BT_SINGLE ? s.f32()
                                               : s.f64();
            // Only the sign matters. STEP -2 compares with >=, and a step of 0 counts as downward
            // too.
            up = v > 0;
        }
        ExprDesc r = binary(up ? T_LE : T_GE, b.var, limit);
        test_jz(r, b.label2);
        return;
    }
    if (step.type() == BT_STRING || step.type() == BT_DIALOG || step.is_array())
        fail(MSG_NUMERIC_EXPECTED);
    // The step is kept in a hidden local, so the increment adds the value the
    // test saw whatever the body does with the registers.
    uint16_t stype = step.type();
    int16_t hidden = hidden_local(stype);
    {
        uint16_t r = load(step);
        if (stype == BT_DOUBLE)
            out.emit({OP_STIND64, REG_FP, uint16_t(hidden), r});
        else if (value_size(stype) == 4)
            out.emit({OP_STL32, uint16_t(hidden), r});
        else
            out.emit({OP_STL, uint16_t(hidden), r});
        free_reg(r);
    }
    // The descriptor names the hidden local as a typed operand in memory, so for_next can add it
    // like any variable.
    b.step.flags = uint16_t(stype | EXPR_MEMORY);
    b.step.w[0] = uint16_t(hidden);
    // The limit is brought to the comparison type once and serves both tests.
    uint16_t ctype = std::max(b.var.type(), lt);
    // The comparison type is the larger of the two type codes; an INTEGER variable with a LONG
    // limit is compared as LONG.
    if (!convert(limit, ctype)) fail(MSG_OPERATOR_MISMATCH);
    uint16_t n = out.new_label(), body = out.new_label();
    // A step above 0 goes on to the next line, any other jumps to n. With step 2, variable 5 and
    // limit 3, 5 > 3 holds and the loop ends; with step -1 the code at n finds 5 < 3 false and
    // enters the body.
    test_jz(binary(T_GT, b.step, ExprDesc::integer(0)), n);
    test_jz(binary(T_GT, b.var, limit, true), body);
    jump(out, b.label2);
    out.define_here(n);
    test_jz(binary(T_LT, b.var, limit), body);
    jump(out, b.label2);
    out.define_here(body);
}

void Compiler::for_next(uint32_t id) {
    Block& b = blocks.back();
    if (b.kind != BLOCK_FOR) fail(MSG_FOR_MISMATCH);
    // A NEXT without a name passes id 0 and closes the innermost FOR.
    if (id && id != b.ident) fail(MSG_FOR_MISMATCH);
    push_type_context(b.var.type());
    ExprDesc sum = binary('+', b.var, b.step);
    pop_type_context();
    // The sum had its own type context, closed above; this opens the one that assign_variable will
    // close.
    assign_begin(b.ident);
    assign_variable(b.ident, sum);
    Block& top = blocks.back();
    jump(out, top.label1);
    out.define_here(top.label2);
    blocks.pop_back();
}

// ---- SELECT CASE ----

void Compiler::select_begin(ExprDesc e) {
    Block b{BLOCK_SELECT};
    b.label1 = out.new_label();
    // This is noted before load, after which every selector is in a register and a temporary
    // string looks like any other.
    bool temp = e.type() == BT_STRING && e.in_register();
    uint16_t r = load(e);
    b.var = ExprDesc::reg(e.type(), r);
    b.var.flags &= 0x9DFF;
    b.ident = temp ? 1 : 0;  // a temporary string selector is freed at the end
    blocks.push_back(std::move(b));
    line_mark();
}

void Compiler::case_start() {
    line_mark();
    Block& b = blocks.back();
    // The tests of the CASE before jump here when they fail. At the first CASE there is no such
    // label yet.
    if (b.label2) out.define_here(b.label2);
    b.label2 = out.new_label();
    // Here label2 leads to the next CASE and label3 to the body of this one.
    b.label3 = out.new_label();
}

void Compiler::case_test(int kind, int o, ExprDesc a, ExprDesc bexpr) {
    Block& b = blocks.back();
    ExprDesc r;
    if (kind == 0) {
        r = binary('=', a, b.var, true);
    } else if (kind == 2) {
        int m = o;
        // The operands are swapped, with the selector on the right, so the relation is mirrored:
        // CASE IS > 5 is tested as 5 < selector. Equal and not equal stay as they are.
        if (o == T_GT) m = T_LT;
        if (o == T_GE) m = T_LE;
        if (o == T_LT) m = T_GT;
        if (o == T_LE) m = T_GE;
        r = binary(m, a, b.var, true);
    } else {
        // For CASE 3 TO 7 and a selector of 5 this tests 3 <= 5 and 7 >= 5; both bounds belong to
        // the range.
        ExprDesc r1 = binary(T_LE, a, blocks.back().var, true);
        ExprDesc r2 = binary(T_GE, bexpr, blocks.back().var, true);
        r = binary(T_AND, r1, r2);
    }
    Block& top = blocks.back();
    if (r.is_const()) {
        // A test known to be false emits nothing, and the next one in the list follows on.
        if (condition(r) == 1) jump(out, top.label3);
        return;
    }
    uint16_t reg = load(r);
    // The first test that holds jumps to the body, so the items of one CASE list are joined by OR.
    uint16_t at = out.emit({OP_JNZ, reg, 0});
    out.reference(uint16_t(at + 4), top.label3);
    free_reg(reg);
}

void Compiler::case_tests_end() {
    Block& b = blocks.back();
    // Reached when no test in the list held. The jump must come before label3, or a failed list
    // would run into the body.
    jump(out, b.label2);
    out.define_here(b.label3);
    b.saved_mask = reg_mask;
    reg_mask = 0;
}

void Compiler::case_body_end() {
    Block& b = blocks.back();
    jump(out, b.label1);
    line_mark();
    // The next CASE is reached only if this body did not run, so its tests must again see the
    // selector's register as taken.
    reg_mask = b.saved_mask;
}

void Compiler::case_else_start() {
    line_mark();
    Block& b = blocks.back();
    if (b.label2) out.define_here(b.label2);
    // The label has just been placed; clearing it keeps select_end from placing it a second time.
    b.label2 = 0;
    b.saved_mask = reg_mask;
    reg_mask = 0;
}

void Compiler::case_else_end() {
    reg_mask = blocks.back().saved_mask;
}

void Compiler::select_end() {
    line_mark();
    Block& b = blocks.back();
    out.define_here(b.label1);
    // Without a CASE ELSE, the failed tests of the last CASE end up here.
    if (b.label2) out.define_here(b.label2);
    if (b.ident) out.emit({OP_SFREE, b.var.w[0]});
    free_reg(b.var.w[0]);
    blocks.pop_back();
}

// ---- assignments ----

void Compiler::assign_begin(uint32_t id) {
    int slot = find_slot(id);
    // A first use declares the variable, so that its type is known before the value is compiled.
    // The context pushed here is removed by assign_variable, and the two calls must be paired.
    if (slot < 0) slot = declare_local(id, 0, false);
    push_type_context(uint16_t(slots[size_t(slot)].type & 0x0F));
}

void Compiler::assign_function_begin(uint32_t id) {
    // A function's name can be assigned only within that function, and the value is compiled in
    // its return type.
    if (!in_proc || !proc_is_function || id != proc_ident) fail(MSG_ASSIGN_FUNCTION);
    push_type_context(proc_return_type);
}

void Compiler::assign_variable(uint32_t id, ExprDesc value) {
    pop_type_context();
    int slot = find_slot(id);
    if (slot < 0) slot = declare_local(id, 0, false);
    ExprDesc var = slot_desc(slot);
    if (var.is_array() || value.is_array()) fail(MSG_WHOLE_ARRAY);
    uint16_t t = var.type();
    // This is read before convert and load, which may turn a variable operand into a register.
    bool from_variable = value.is_memory() || value.is_element();
    if (!convert(value, t)) fail(MSG_ASSIGN_TYPES);
    uint16_t off = var.w[0];
    // The slot holds the address of the variable and not its value, so reads and writes below take
    // one step more.
    bool indirect = var.flags & EXPR_INDIRECT;
    if (value.is_const() && !indirect) {
        switch (t) {
            case BT_INTEGER:
                out.emit({OP_STLI, off, value.w[0]});
                break;
            case BT_STRING: {
                uint16_t at = string_offset(value.w[0]);
                // The old string can be freed first, since the new value is a constant and can't
                // be the same string.
                out.emit({OP_SFREEL, off});
                out.emit({OP_STLI, off, at});
                break;
            }
            case BT_LONG:
            case BT_SINGLE:
                out.emit({OP_STLI32, off, value.w[0], value.w[1]});
                break;
            default:
                out.emit(
                    {OP_STINDI64, REG_FP, off, value.w[0], value.w[1], value.w[2], value.w[3]});
                break;
        }
        return;
    }
    uint16_t r = load(value);
    // A string read from a variable or element is copied, so that no two variables own one string;
    // a temporary is handed over as it is. The copy comes before the old value is freed, or a$ =
    // a$ would copy a freed string.
    if (t == BT_STRING && from_variable) out.emit({OP_SDUP, r});
    if (t == BT_STRING) {
        if (indirect) {
            uint16_t a = alloc_reg(), s = alloc_reg();
            out.emit({OP_LDL, a, off});
            out.emit({OP_LDIND, s, a});
            out.emit({OP_SFREE, s});
            free_reg(s);
            free_reg(a);
        } else {
            out.emit({OP_SFREEL, off});
        }
    }
    if (indirect) {
        uint16_t a = alloc_reg();
        out.emit({OP_LDL, a, off});
        if (t == BT_DOUBLE)
            out.emit({OP_STIND64, a, 0, r});
        else if (t == BT_LONG || t == BT_SINGLE)
            out.emit({OP_STIND32, a, r});
        else
            out.emit({OP_STIND, a, r});
        free_reg(a);
    } else {
        if (t == BT_DOUBLE)
            out.emit({OP_STIND64, REG_FP, off, r});
        else if (t == BT_LONG || t == BT_SINGLE)
            out.emit({OP_STL32, off, r});
        else
            out.emit({OP_STL, off, r});
    }
    free_reg(r);
}

void Compiler::assign_element_begin(uint32_t id) {
    int slot = find_slot(id);
    // Unlike a plain variable, an array is not declared by its first assignment.
    if (slot < 0 || !(slots[size_t(slot)].type & BT_ARRAY)) fail(MSG_NOT_ARRAY_VARIABLE);
    push_type_context(uint16_t(slots[size_t(slot)].type & 0x0F));
}

void Compiler::assign_element(uint32_t id, ExprDesc value, int subscripts) {
    pop_type_context();
    int slot = find_slot(id);
    ExprDesc arr = slot_desc(slot);
    uint16_t t = arr.type();
    if (value.is_array()) fail(MSG_WHOLE_ARRAY);
    bool from_variable = value.is_memory() || value.is_element();
    if (!convert(value, t)) fail(MSG_ASSIGN_TYPES);
    uint16_t r = load(value);
    if (t == BT_STRING && from_variable) out.emit({OP_SDUP, r});
    // The array is relabelled as a plain INTEGER, so that load fetches its handle as a single
    // word.
    arr.flags = uint16_t((arr.flags & ~(0x0F | BT_ARRAY)) | BT_INTEGER);
    uint16_t h = load(arr);
    uint16_t o = alloc_reg();
    out.emit({OP_AINDEX, o, h, uint16_t(subscripts)});
    uint16_t size = value_size(t);
    // The top bit sets string elements apart from others of the same size.
    if (t == BT_STRING) size |= 0x8000;
    out.emit({OP_ASTORE, h, o, r, size});
    free_reg(o);
    free_reg(h);
    free_reg(r);
}

// ---- DIM and REDIM ----

void Compiler::dim_array_begin() {
    // The bounds stay on the stack under NEWARRAY; the bracket takes them off.
    out.emit({OP_SAVE, REG_GP});
}

void Compiler::dim_bound(bool range, ExprDesc a, ExprDesc b) {
    // Each dimension pushes a lower and then an upper bound. With OPTION BASE 1, a(10) pushes 1
    // and 10, and a(3 TO 7) pushes 3 and 7.
    if (!range) {
        if (!convert(a, BT_INTEGER)) fail(MSG_INDEX_INTEGER);
        out.emit({OP_PUSHI, uint16_t(option_base)});
        push_subscript(a);
        return;
    }
    if (!convert(a, BT_INTEGER) || !convert(b, BT_INTEGER)) fail(MSG_INDEX_INTEGER);
    push_subscript(a);
    push_subscript(b);
}

void Compiler::dim_array(uint32_t id, int bounds, uint16_t as_type, bool redim) {
    int slot = find_slot(id);
    bool existing = slot >= 0;
    // DIM needs a new name, while REDIM also takes an unknown one and then declares it below.
    if (existing && !redim) fail(MSG_ALREADY_VARIABLE);
    if (existing) {
        const VarSlot& s = slots[size_t(slot)];
        if (!(s.type & BT_ARRAY)) fail(MSG_NOT_ARRAY_TYPE);
        // An element type of 0 means none was written; otherwise it must match the type the array
        // has.
        if (as_type && as_type != (s.type & 0x0F)) fail(MSG_REDIM_TYPE);
    } else {
        slot = declare_local(id, as_type, true);
    }
    const VarSlot& s = slots[size_t(slot)];
    uint16_t size = value_size(s.type & 0x0F);
    uint16_t off = uint16_t(s.offset);
    bool param = s.type & SLOT_ADDRESS;
    if (existing) {
        // Free the old array and clear the variable first, so that a failing
        // allocation leaves no freed handle behind.
        if (param) {
            uint16_t a = alloc_reg(), h = alloc_reg();
            out.emit({OP_LDL, a, off});
            out.emit({OP_LDIND, h, a});
            out.emit({OP_SFREE, h});
            out.emit({OP_LDI, h, 0});
            out.emit({OP_STIND, a, h});
            free_reg(h);
            free_reg(a);
        } else {
            out.emit({OP_SFREEL, off});
            out.emit({OP_STLI, off, 0});
        }
    }
    out.emit({OP_NEWARRAY, size, uint16_t(bounds)});
    out.emit({OP_RESTORE, REG_GP});
    if (param) {
        // The new handle is in register 0; the address goes to another register.
        uint16_t saved = reg_mask;
        reg_mask |= 1;
        uint16_t a = alloc_reg();
        // Restoring the mask gives back the register taken for the address as well, so no free_reg
        // follows.
        reg_mask = saved;
        out.emit({OP_LDL, a, off});
        out.emit({OP_STIND, a, 0});
    } else {
        out.emit({OP_STL, off, 0});
    }
}

void Compiler::dim_scalar(uint32_t id, uint16_t as_type) {
    if (find_slot(id) >= 0) fail(MSG_ALREADY_VARIABLE);
    declare_local(id, as_type, false);
}

// ---- module-level statements ----

void Compiler::const_item(uint32_t id, ExprDesc value) {
    if (!value.is_const()) fail(MSG_NOT_CONSTANT);
    if (find_slot(id) >= 0) fail(MSG_ALREADY_VARIABLE);
    Identifier& r = ident(id);
    uint16_t t = value.type();
    // A type character on the name decides the type of the constant; a value of another type is
    // converted or refused.
    if (r.type_char && type_from_char(r.type_char) != t &&
        !convert(value, type_from_char(r.type_char)))
        fail(MSG_TYPE_CHAR_MISMATCH);
    // The type is read again because convert may have changed it.
    t = value.type();
    switch (t) {
        case BT_STRING:
            r.cls = SC_STRING_CONST;
            r.value = value.w[0];
            // The identifier refers to the string by its pool id, so the entry must outlast the
            // expression it came from.
            keep_string(value.w[0]);
            return;
        case BT_INTEGER:
            r.cls = SC_INTEGER_CONST;
            break;
        case BT_LONG:
            r.cls = SC_LONG_CONST;
            break;
        case BT_SINGLE:
            r.cls = SC_SINGLE_CONST;
            break;
        default:
            r.cls = SC_DOUBLE_CONST;
            break;
    }
    std::memcpy(&r.value, value.w, 8);
}

void Compiler::deftype_begin(int code) {
    line_mark();
    deftype_code = code;
    // Names met while the statement is read get a procedure's scope, so end_scope in deftype_end
    // clears them away.
    scope = 1;
}

void Compiler::deftype_end() {
    end_scope();
}

void Compiler::option_base_stmt(const ExprDesc& e) {
    if (e.i16() != 0 && e.i16() != 1) fail(MSG_ZERO_OR_ONE);
    // Used by dim_bound for later dimensions written without a lower bound.
    option_base = e.i16();
}

}  // namespace vekcom
