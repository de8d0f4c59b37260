// Procedure records, SUB/FUNCTION/DECLARE headers and the calling
// convention of compiled code.
#include "compiler.h"
#include "messages.h"
#include "opcodes.h"
#include "tokens.h"

namespace vekcom {

using namespace op;

namespace {

// These two bits say how a parameter is passed, not what it is, so they are stripped before
// parameter types are compared.
constexpr uint16_t kFlagsMask = BT_BYREF | EXPR_BYVAL;

// Any numeric type converts to any other, whereas a string or a dialog matches only its own kind.
// It takes bare type codes, so callers must strip the flag and array bits first.
bool converts(uint16_t from, uint16_t to) {
    auto numeric = [](uint16_t t) {
        return t == BT_INTEGER || t == BT_LONG || t == BT_SINGLE || t == BT_DOUBLE;
    };
    if (numeric(from) && numeric(to)) return true;
    return (from == BT_STRING && to == BT_STRING) || (from == BT_DIALOG && to == BT_DIALOG);
}

// The target is emitted as 0 and then registered as a reference to the label, which allows a call
// to a routine whose address is not yet known. The operand is the second word of the instruction,
// hence byte offset at + 2.
void jump_call(CodeBuffer& out, uint16_t opword, uint16_t label) {
    uint16_t at = out.emit({opword, 0});
    out.reference(uint16_t(at + 2), label);
}

}  // namespace

// A negative key is a negated keyword number and any other key is an identifier id. The text is
// cut to 80 characters.
std::string Compiler::proc_name(int32_t key) {
    std::string n = key < 0 ? std::string(keyword_text(-key)) : ident_name(uint32_t(key));
    if (n.size() > 80) n.resize(80);
    return n;
}

// Pushes the context that the rest of a header or call works on through calls.back(). The sets are
// searched in order and the first match wins. When declaring, a missing record is normal and found
// stays null; for a call it is an error, and begin_call relies on that by using found without a
// test.
bool Compiler::open_procedure(uint16_t cls, int32_t key, const std::string& name, bool declaring) {
    CallContext ctx;
    ctx.name = name;
    ctx.rec.cls = cls;
    ctx.rec.key = key;
    for (size_t s = 0; s < sets.size() && !ctx.found; ++s) {
        const int i = sets[s]->find_proc(cls, key);
        if (i >= 0) {
            ctx.found = &sets[s]->procs()[size_t(i)];
            ctx.found_set = s;
            ctx.found_index = size_t(i);
        }
    }
    if (!ctx.found && !declaring) {
        const char* kind = (cls == SC_SCRIPT_FUNCTION || cls == SC_BUILTIN_FUNCTION) ? "function"
                           : (cls == SC_SCRIPT_SUB || cls == SC_BUILTIN_COMMAND)     ? "command"
                                                                                     : "external";
        fail(MSG_UNKNOWN, kind, name);
    }
    calls.push_back(std::move(ctx));
    return true;
}

// Serves both calls and headers: a call is checked against the procedure's record, a header
// against an earlier declaration of the same name. With no record, as for print or a first
// declaration, there is nothing to compare.
void Compiler::check_arguments(CallContext& ctx, int given) {
    const ProcRecord* r = ctx.found;
    if (!r) return;
    if (given < r->minimum) fail(MSG_MISSING_PARAMS, ctx.name);
    if (given > r->count) fail(MSG_TOO_MANY_PARAMS, ctx.name);
    // Only the required parameters are compared here; in a call, pass_argument has already
    // converted the optional ones or rejected them.
    for (int i = 0; i < r->minimum && i < int(ctx.rec.types.size()); ++i) {
        uint16_t want = uint16_t(r->types[size_t(i)] & ~kFlagsMask);
        uint16_t got = uint16_t(ctx.rec.types[size_t(i)] & ~kFlagsMask);
        // A parameter with a base type must match exactly, array bit included. One whose low four
        // bits are 0 accepts any base type, as long as both sides are arrays or both are not.
        bool ok = (want & 0x0F) ? want == got : (want & BT_ARRAY) == (got & BT_ARRAY);
        if (!ok) fail(MSG_PARAM_MISMATCH, ctx.name, unsigned(i + 1));
    }
}

// ---- SUB, FUNCTION and DECLARE ----

void Compiler::sub_start(uint32_t id, bool function) {
    line_mark();
    if (!function && ident(id).type_char) fail(MSG_SUB_TYPE_CHAR);
    // Parameters of a SUB start at frame offset 4. A FUNCTION has one more word in front of them,
    // the address of its result slot, which end_function_call pushes after the arguments, so its
    // parameters start at 6. declare_start must use the same offsets.
    next_param = function ? 6 : 4;
    next_local = -2;
    proc_start_label = out.new_label();
    out.define_here(proc_start_label);
    open_procedure(function ? SC_SCRIPT_FUNCTION : SC_SCRIPT_SUB, int32_t(id), ident_name(id),
                   true);
    calls.back().rec.code = out.here();
    scope = 1;
    in_proc = true;
    proc_is_function = function;
    proc_ident = id;
    blocks.clear();
}

// Builds the parameter's type word, with the base type in the low four bits and the flags above
// them. A parameter is by reference unless BYVAL is given, and an array cannot be BYVAL.
void Compiler::param(uint32_t id, bool byval, bool array, uint16_t as_type) {
    if (byval && array) fail(MSG_ARRAY_BYVAL);
    uint16_t word = uint16_t(as_type | (array ? BT_ARRAY : 0) | (byval ? EXPR_BYVAL : BT_BYREF));
    int slot = declare_param(id, word);
    // The slot knows the final base type even when the header gave no AS clause, so its low four
    // bits replace those of the word while the flags are kept.
    uint16_t t = slots[size_t(slot)].type & 0x0F;
    word = uint16_t(t | (word & 0xFFF0));
    CallContext& ctx = calls.back();
    if (ctx.rec.types.size() >= 30) fail(MSG_TOO_MANY_PARAMS, ctx.name);
    ctx.rec.types.push_back(word);
}

// Files the finished record in the script's own set. It works on a copy, so changes to key and
// flags do not show in ctx.rec. The routine label, return type and parameter types must be in
// ctx.rec before the call.
void Compiler::store_procedure(CallContext& ctx) {
    ProcRecord rec = ctx.rec;
    rec.count = uint16_t(rec.types.size());
    // Only built-in procedures can have optional parameters; for the others the minimum equals the
    // count.
    if (rec.cls != SC_BUILTIN_COMMAND && rec.cls != SC_BUILTIN_FUNCTION) rec.minimum = rec.count;
    uint32_t id = uint32_t(rec.key);
    if (!ctx.found) {
        own().procs().push_back(rec);
        ident(id).cls = rec.cls;
        return;
    }
    // The script is supplying the body of a predefined entry SUB. Its code address is registered
    // under the entry's index, and the name is copied into the script's own set so that the new
    // record has a key there. The entry flag is cleared in the new record, and proc_ident follows
    // the copied name.
    if (ctx.found->flags & PROC_ENTRY) {
        int index = Library::get().entry_index(ident_plain_name(id));
        if (index < 0) fail(MSG_OUT_OF_MEMORY);
        out.define_entry(index, rec.code);
        uint32_t nid = copy_into_own(id, SC_SCRIPT_SUB);
        rec.key = int32_t(nid);
        rec.flags = 0;
        own().procs().push_back(rec);
        if (proc_ident == id) proc_ident = nid;
        return;
    }
    // The earlier record is a prototype, recognised by a code address of 0, and this is the body.
    // The name's class is set again because declare_end put it back to SC_PLAIN.
    if (ctx.found->cls == SC_SCRIPT_FUNCTION && ctx.found->code == 0 &&
        rec.cls == SC_SCRIPT_FUNCTION) {
        own().procs().push_back(rec);
        ident(id).cls = SC_SCRIPT_FUNCTION;
    }
}

void Compiler::sub_header_end(uint16_t as_type) {
    CallContext& ctx = calls.back();
    uint16_t ret = 0;
    if (proc_is_function) {
        Identifier& r = ident(proc_ident);
        // An AS clause comes first, then the name's type character, then INTEGER. If both of the
        // first two are present they must agree.
        ret = as_type ? as_type : r.type_char ? type_from_char(r.type_char) : BT_INTEGER;
        if (as_type && r.type_char && type_from_char(r.type_char) != as_type)
            fail(MSG_TYPE_CHAR_MISMATCH);
        // A name without a type character takes the one for its return type, so later lookups of
        // the identifier see the same type as the record.
        if (!r.type_char) r.type_char = type_char(ret);
        declare_result(proc_ident, ret);
    }
    proc_return_type = ret;
    ctx.rec.return_type = ret;
    ctx.rec.routine = proc_start_label;
    ctx.rec.minimum = ctx.rec.count = uint16_t(ctx.rec.types.size());
    // The header must agree with any earlier record of the name, and this has to happen before
    // store_procedure adds the new one.
    check_arguments(ctx, int(ctx.rec.types.size()));
    uint32_t old_ident = proc_ident;
    store_procedure(ctx);
    // store_procedure changes proc_ident only for an entry SUB. Slots already declared under the
    // old id must follow it, or a search by the new id would miss them.
    if (proc_ident != old_ident) {
        // The entry SUB's name now lives in the script's own set.
        for (int i = 0; i < slots_used; ++i)
            if (slots[size_t(i)].type && slots[size_t(i)].ident == old_ident)
                slots[size_t(i)].ident = proc_ident;
    }
    calls.pop_back();
    proc_prologue();
}

void Compiler::declare_start(uint32_t id, bool function, bool has_lib, uint16_t lib, bool has_alias,
                             uint16_t alias) {
    // A FUNCTION without LIB is a prototype for a function in the script itself; a declared SUB is
    // always treated as a library procedure.
    uint16_t cls = function ? (has_lib ? SC_LIBRARY_FUNCTION : SC_SCRIPT_FUNCTION) : SC_LIBRARY_SUB;
    next_param = cls == SC_SCRIPT_FUNCTION ? 6 : 4;
    open_procedure(cls, int32_t(id), ident_name(id), true);
    CallContext& ctx = calls.back();
    if (has_lib) {
        keep_string(lib);
        if (!has_alias) {
            // Without an ALIAS the plain name, cut to 255 characters, serves as the name to look
            // up in the library. Calls later read both string numbers from the record.
            std::string name = ident_plain_name(id);
            if (name.size() > 255) name.resize(255);
            alias = uint16_t(add_string(name));
        }
        keep_string(alias);
        ctx.rec.library = lib;
        ctx.rec.alias = alias;
    }
    ident(id).cls = cls;
    scope = 1;
}

// Completes the record, checks it against an earlier declaration and then drops the parameter
// slots and scope, which served only the header. The id is read first because ctx is gone after
// the pop.
void Compiler::declare_end(uint16_t as_type) {
    CallContext& ctx = calls.back();
    uint32_t id = uint32_t(ctx.rec.key);
    if (ctx.rec.cls != SC_LIBRARY_SUB) {
        Identifier& r = ident(id);
        uint16_t ret = as_type ? as_type : r.type_char ? type_from_char(r.type_char) : BT_INTEGER;
        ctx.rec.return_type = ret;
    }
    ctx.rec.minimum = ctx.rec.count = uint16_t(ctx.rec.types.size());
    check_arguments(ctx, int(ctx.rec.types.size()));
    bool prototype = ctx.rec.cls == SC_SCRIPT_FUNCTION;
    if (!ctx.found || !prototype)
        store_procedure(ctx);
    else if (ctx.found) {
        // A prototype repeated changes nothing.
    }
    calls.pop_back();
    end_slots();
    end_scope();
    // This must follow store_procedure, which sets the class of a new name. The class comes back
    // when the function's body is compiled.
    if (prototype) ident(id).cls = SC_PLAIN;
}

// ---- calls ----

void Compiler::begin_call(uint16_t cls, int32_t key, bool function) {
    // Opens a call: it pushes one context, one type context and one block, which end_command_call
    // or end_function_call pops again. Arguments must be passed in between, with next_argument
    // before each one after the first.
    open_procedure(cls, key, proc_name(key), false);
    CallContext& ctx = calls.back();
    const ProcRecord* r = ctx.found;
    bool overloaded = r->flags & PROC_OVERLOAD;
    // The type context is the expected type of the first argument. For an overloaded name it is 0,
    // since the signature is not settled until the arguments are seen.
    push_type_context(!overloaded && !r->types.empty() ? uint16_t(r->types[0] & 0x0F) : 0);
    Block b{BLOCK_CALL};
    b.call.callee_class = cls;
    out.emit({OP_SAVE, REG_GP});
    if (function) {
        // The area's size is unknown until the arguments are done, so 0 is emitted and the
        // operand's position kept. It is the third word of the instruction, hence + 4. The result
        // takes the first slot: 8 bytes of result give slot -8.
        b.call.size_operand = uint16_t(out.emit({OP_SUBI, REG_SP, 0}) + 4);
        b.call.area = result_slot_size(ctx);
        b.call.result_slot = int16_t(-b.call.area);
        blocks.push_back(std::move(b));
        // Values still held in registers are kept across a call to compiled code by storing them
        // in the area, below the result slot.
        if (cls == SC_SCRIPT_FUNCTION) save_live_temporaries(blocks.back().call);
        return;
    }
    blocks.push_back(std::move(b));
}

// The result slot is laid out before any argument, so before the arguments
// have chosen among the signatures of an overloaded name. It gets the room
// of the largest result any of those signatures can return: every slot laid
// out after it then lies clear of the result, whichever signature the call
// ends with.
uint16_t Compiler::result_slot_size(const CallContext& ctx) {
    const ProcRecord* r = ctx.found;
    uint16_t size = value_size(r->return_type);
    if (!(r->flags & PROC_OVERLOAD)) return size;
    const auto& procs = sets[ctx.found_set]->procs();
    for (size_t i = 0; i < ctx.found_index; ++i)
        if (procs[i].cls == r->cls && procs[i].key == r->key)
            size = std::max(size, value_size(procs[i].return_type));
    return size;
}

// Each live register gets 8 bytes of the area. With a 2-byte result and registers 0 and 2 live,
// they go to -10 and -18, and the area grows to 18 bytes.
void Compiler::save_live_temporaries(CallFrame& f) {
    f.saved_mask = reg_mask;
    for (uint16_t i = 0; i < 5; ++i)
        if (reg_mask & (1u << i)) {
            f.area += 8;
            out.emit({OP_STIND64, REG_GP, uint16_t(-f.area), uint16_t(i * 8)});
        }
}

// Walks the saved mask in the same order and with the same 8-byte steps as save_live_temporaries,
// starting just below the result slot. The two loops must stay in step, or registers get each
// other's values.
void Compiler::restore_live_temporaries(CallFrame& f) {
    int off = -f.result_slot;
    for (uint16_t i = 0; i < 5; ++i)
        if (f.saved_mask & (1u << i)) {
            off += 8;
            out.emit({OP_LDIND64, uint16_t(i * 8), REG_GP, uint16_t(-off)});
        }
}

// Looks for a better signature for argument k and returns true only if found changed. The search
// runs down from the current record, so found_index can only fall, which ends the retry loop in
// pass_argument. With LONG at index 3 and STRING at 2, a string argument moves from 3 to 2, while
// an INTEGER stays at 3 and is then converted.
bool Compiler::resolve_overload(CallContext& ctx, int k, uint16_t a) {
    if (!ctx.found || !(ctx.found->flags & PROC_OVERLOAD)) return false;
    auto& procs = sets[ctx.found_set]->procs();
    size_t remembered = SIZE_MAX;
    for (size_t i = ctx.found_index + 1; i-- > 0;) {
        const ProcRecord& c = procs[i];
        if (c.cls != ctx.found->cls || c.key != ctx.found->key || int(c.count) <= k) continue;
        bool prefix = true;
        // The arguments already passed must match the candidate exactly, because their code has
        // been emitted and cannot be converted again.
        for (int p = 0; p < k && prefix; ++p) {
            uint16_t w = uint16_t(c.types[size_t(p)] & ~kFlagsMask), g = ctx.rec.types[size_t(p)];
            prefix = (w & 0x0F) ? w == g : (w & 0xFF00) == (g & 0xFF00);
        }
        if (!prefix) continue;
        uint16_t w = uint16_t(c.types[size_t(k)] & ~kFlagsMask);
        bool exact = (w & 0x0F) ? a == w : (w & 0xFF00) == (a & 0xFF00);
        if (exact) {
            remembered = i;
            break;
        }
        // A convertible candidate is only remembered, the first one found winning, because an
        // exact match further down still takes precedence.
        if (remembered == SIZE_MAX && !(a & BT_ARRAY) && !(w & BT_ARRAY) &&
            converts(a & 0x0F, w & 0x0F))
            remembered = i;
    }
    if (remembered == SIZE_MAX || remembered == ctx.found_index) return false;
    ctx.found = &procs[remembered];
    ctx.found_index = remembered;
    return true;
}

// Settles the argument's type, then either keeps the variable for push_addresses to point at or
// copies the value into a slot of the call's area. In both cases the callee receives an address;
// BYVAL differs in that the address is that of a copy.
void Compiler::pass_argument(ExprDesc e, bool last) {
    CallContext& ctx = calls.back();
    CallFrame& f = blocks.back().call;
    int k = int(ctx.rec.types.size());
    uint16_t expected = 0;
    for (;;) {
        // Beyond the known parameters, or with no record at all, the expected type is 0 and the
        // argument goes as it is. check_arguments reports a surplus when the call ends.
        expected = ctx.found && k < int(ctx.found->types.size()) ? ctx.found->types[size_t(k)] : 0;
        uint16_t want = uint16_t(expected & ~kFlagsMask);
        uint16_t a = uint16_t(e.type() | (e.flags & BT_ARRAY));
        if (want == 0 || want == a) break;
        bool want_array = want & BT_ARRAY, is_array = a & BT_ARRAY;
        if (want_array && is_array) {
            if (!(want & 0x0F)) break;
            if (resolve_overload(ctx, k, a)) continue;
            fail(MSG_ARRAY_MISMATCH_PARAM);
        }
        if (want_array) fail(MSG_ARRAY_EXPECTED_PARAM);
        if (is_array) fail(MSG_ARRAY_UNEXPECTED_PARAM);
        if (resolve_overload(ctx, k, a)) continue;
        if (!convert(e, want)) fail(MSG_PARAM_MISMATCH, ctx.name, unsigned(k + 1));
        break;
    }
    bool byval = expected & EXPR_BYVAL;
    if (byval) e.flags |= EXPR_BYVAL;
    bool byref = expected & BT_BYREF;
    if (ctx.rec.types.size() >= 30) fail(MSG_TOO_MANY_PARAMS, ctx.name);
    ctx.rec.types.push_back(uint16_t(e.type() | (e.flags & BT_ARRAY)));
    uint16_t t = e.type();
    bool library = f.callee_class == SC_LIBRARY_SUB || f.callee_class == SC_LIBRARY_FUNCTION;
    if (e.is_memory()) {
        // A variable passed by reference needs no slot, and neither does a BYVAL string for a
        // library procedure. Other BYVAL variables are loaded here and handled as values below; a
        // string is duplicated so that the callee does not get the variable's own.
        if (!byval || (library && t == BT_STRING)) {
            f.args.push_back(e);
            f.arg_types.push_back(uint16_t(expected | (e.flags & 0x810F)));
            return;
        }
        bool str = t == BT_STRING && !e.is_array();
        uint16_t r = load(e);
        if (str) out.emit({OP_SDUP, r});
    }
    bool element = e.is_element();
    uint16_t size = value_size(t);
    // An array element passed by reference travels as a copy in the area and is written back after
    // the call by close_call_frame.
    bool copy_back = element && byref;
    if (f.area == 0) {
        // The area is reserved here and its operand written when the call
        // ends, when every slot is known; for the last argument that is the
        // size of its own slot.
        (void)last;
        f.size_operand = uint16_t(out.emit({OP_SUBI, REG_SP, 0}) + 4);
    }
    bool temp_string = t == BT_STRING && !e.is_array();
    if (element) {
        uint16_t h = e.w[0], o = e.w[1];
        if (copy_back) {
            // The handle and offset are kept in the area because registers may be reused before
            // the call ends. For a 2-byte element in an empty area they go to -2 and -4, and the
            // value to -6. That value slot must equal the one computed after the load, so nothing
            // else may enlarge the area in between.
            f.area += 2;
            int16_t hs = int16_t(-f.area);
            f.area += 2;
            int16_t os = int16_t(-f.area);
            out.emit({OP_STG, uint16_t(hs), h});
            out.emit({OP_STG, uint16_t(os), o});
            f.copy_back.push_back({hs, os, int16_t(-(f.area + size)), size});
        }
        load(e);
        if (byval && t == BT_STRING) {
            // A BYVAL string gets a copy of its own; the element keeps its string.
            out.emit({OP_SDUP, e.w[0]});
        } else {
            // The slot holds the element's own string, not a copy, so it must not be freed after
            // the call.
            temp_string = false;
        }
    }
    f.area += size;
    int16_t slot = int16_t(-f.area);
    if (temp_string) f.string_temps.push_back(slot);
    if (e.is_const()) {
        switch (t) {
            case BT_INTEGER:
                out.emit({OP_STGI, uint16_t(slot), e.w[0]});
                break;
            case BT_STRING:
                out.emit({OP_STGI, uint16_t(slot), string_offset(e.w[0])});
                break;
            case BT_LONG:
            case BT_SINGLE:
                out.emit({OP_STGI32, uint16_t(slot), e.w[0], e.w[1]});
                break;
            default:
                out.emit({OP_STINDI64, REG_GP, uint16_t(slot), e.w[0], e.w[1], e.w[2], e.w[3]});
                break;
        }
    } else {
        uint16_t r = load(e);
        if (t == BT_DOUBLE)
            out.emit({OP_STIND64, REG_GP, uint16_t(slot), r});
        else if (size == 4)
            out.emit({OP_STG32, uint16_t(slot), r});
        else
            out.emit({OP_STG, uint16_t(slot), r});
        free_reg(r);
    }
    ExprDesc in_area;
    in_area.flags = uint16_t(t | EXPR_ELEMENT | EXPR_CONST);  // marks a slot of the area
    in_area.w[0] = uint16_t(slot);
    f.args.push_back(in_area);
    f.arg_types.push_back(uint16_t(expected | (e.flags & 0x810F)));
}

// Passes a zero value of the expected type for an argument left out, and moves on to the next
// argument itself. Only an optional parameter that is not the last can be left out this way: with
// a minimum of 1 and a count of 3, just position 2.
void Compiler::pass_omitted() {
    CallContext& ctx = calls.back();
    const ProcRecord* r = ctx.found;
    int position = int(ctx.rec.types.size()) + 1;
    if (!r || (r->flags & PROC_OVERLOAD) || position <= r->minimum || position >= r->count)
        fail(MSG_MISSING_PARAMS, ctx.name);
    uint16_t t = r->types[size_t(position - 1)] & 0x0F;
    ExprDesc zero;
    switch (t) {
        case BT_STRING:
            zero = ExprDesc::string(uint16_t(add_string("")));
            break;
        case BT_LONG:
            zero = ExprDesc::long_(0);
            break;
        case BT_SINGLE:
            zero = ExprDesc::single(0);
            break;
        case BT_DOUBLE:
            zero = ExprDesc::double_(0);
            break;
        default:
            zero = ExprDesc::integer(0);
            break;
    }
    pass_argument(zero, false);
    next_argument();
}

// Replaces the type context rather than adding one, so the single pop at the end of the call stays
// balanced.
void Compiler::next_argument() {
    CallContext& ctx = calls.back();
    const ProcRecord* r = ctx.found;
    size_t k = ctx.rec.types.size();
    uint16_t t =
        r && !(r->flags & PROC_OVERLOAD) && k < r->types.size() ? uint16_t(r->types[k] & 0x0F) : 0;
    pop_type_context();
    push_type_context(t);
}

void Compiler::push_type_word(uint16_t w) {
    out.emit({OP_PUSHI, w});
}

// Pushes one address per argument, by default from last to first. Statements with another layout
// fill f.order first. A type word follows the address when it is not negative; by default only
// library calls get them.
void Compiler::push_addresses(CallFrame& f) {
    bool library = f.callee_class == SC_LIBRARY_SUB || f.callee_class == SC_LIBRARY_FUNCTION;
    std::vector<std::pair<int, int>> order = f.order;
    if (order.empty())
        for (size_t i = f.args.size(); i-- > 0;)
            order.push_back({int(i), library ? int(f.arg_types[i] & 0x810F) : -1});
    for (auto [i, type_word] : order) {
        if (i < 0) continue;
        const ExprDesc& e = f.args[size_t(i)];
        uint16_t r = alloc_reg();
        // EXPR_CONST here marks a slot of the call's area, set by pass_argument, and not a
        // literal. An indirect variable's frame slot already holds an address, so that is loaded;
        // for other variables the address is computed.
        if (e.flags & EXPR_CONST)
            out.emit({OP_LEAG, r, e.w[0]});
        else if (e.flags & EXPR_INDIRECT)
            out.emit({OP_LDL, r, e.w[0]});
        else
            out.emit({OP_LEAL, r, e.w[0]});
        out.emit({OP_PUSH, r});
        free_reg(r);
        if (type_word >= 0) push_type_word(uint16_t(type_word));
    }
}

// Must run before REG_GP is restored, since the temporaries and the copy-back slots are addressed
// through it. An element's string is not among those freed, so it is still valid when written
// back.
void Compiler::close_call_frame(CallFrame& f) {
    if (f.size_operand) out.set_word(f.size_operand, uint16_t(f.area));
    for (int16_t s : f.string_temps) out.emit({OP_SFREEG, uint16_t(s)});
    for (const CopyBack& c : f.copy_back) {
        uint16_t a = alloc_reg(), b = alloc_reg(), v = alloc_reg();
        out.emit({OP_LDG, a, uint16_t(c.handle_slot)});
        out.emit({OP_LDG, b, uint16_t(c.offset_slot)});
        if (c.size == 8)
            out.emit({OP_LDIND64, v, REG_GP, uint16_t(c.value_slot)});
        else if (c.size == 4)
            out.emit({OP_LDG32, v, uint16_t(c.value_slot)});
        else
            out.emit({OP_LDG, v, uint16_t(c.value_slot)});
        out.emit({OP_ASTORE, a, b, v, c.size});
        free_reg(v);
        free_reg(b);
        free_reg(a);
    }
}

// Ends a call without a result. A count_override of 0 or more replaces the argument count handed
// to a built-in routine; some statements use it for a mode or an item count.
void Compiler::end_command_call(int count_override) {
    pop_type_context();
    CallContext& ctx = calls.back();
    int given = int(ctx.rec.types.size());
    check_arguments(ctx, given);
    CallFrame& f = blocks.back().call;
    push_addresses(f);
    const ProcRecord* r = ctx.found;
    if (f.callee_class == SC_SCRIPT_SUB) {
        jump_call(out, OP_CALL, r->routine);
    } else if (f.callee_class == SC_LIBRARY_SUB) {
        out.emit({OP_CALLDLL, uint16_t(given), string_offset(r->library), string_offset(r->alias)});
    } else {
        out.emit({OP_PUSHI, uint16_t(count_override >= 0 ? count_override : given)});
        // For print there is no record and r is null, so the override must be set; r is read only
        // when it is not.
        out.emit({OP_CALLB, f.routine_override >= 0 ? uint16_t(f.routine_override) : r->routine});
    }
    close_call_frame(f);
    out.emit({OP_RESTORE, REG_GP});
    // ctx and f refer into these two stacks, so the pops come last.
    blocks.pop_back();
    calls.pop_back();
}

ExprDesc Compiler::end_function_call() {
    pop_type_context();
    CallContext& ctx = calls.back();
    int given = int(ctx.rec.types.size());
    check_arguments(ctx, given);
    CallFrame& f = blocks.back().call;
    const ProcRecord* r = ctx.found;
    // The return type is read only now, when the arguments have settled the signature. The slot
    // was reserved by begin_call with room for the largest candidate, so the width used here fits.
    uint16_t ret = r->return_type;
    push_addresses(f);
    if (f.size_operand) out.set_word(f.size_operand, uint16_t(f.area));
    // Cleared so that close_call_frame does not write the size a second time.
    f.size_operand = 0;
    uint16_t d = alloc_reg();
    uint16_t slot = uint16_t(f.result_slot);
    // The result slot is zeroed at the width of the return type, so a callee that stores no result
    // yields 0.
    if (ret == BT_DOUBLE) {
        out.emit({OP_STINDI64, REG_GP, slot, 0, 0, 0, 0});
    } else if (value_size(ret) == 4) {
        out.emit({OP_LDI32, d, 0, 0});
        out.emit({OP_STG32, slot, d});
    } else {
        out.emit({OP_LDI, d, 0});
        out.emit({OP_STG, slot, d});
    }
    // The slot's address goes on the stack after the arguments, which is why a FUNCTION's
    // parameters begin one word later than a SUB's.
    out.emit({OP_LEAG, d, slot});
    out.emit({OP_PUSH, d});
    if (f.callee_class == SC_SCRIPT_FUNCTION) {
        jump_call(out, OP_CALL, r->routine);
    } else if (f.callee_class == SC_LIBRARY_FUNCTION) {
        out.emit({OP_PUSHI, uint16_t(ret - 1)});
        out.emit(
            {OP_CALLDLLF, uint16_t(given), string_offset(r->library), string_offset(r->alias)});
    } else {
        out.emit({OP_PUSHI, uint16_t(given)});
        out.emit({OP_CALLB, r->routine});
    }
    close_call_frame(f);
    // The saved registers and the result both lie in the area, so they are read back before
    // OP_RESTORE gives REG_GP its earlier value.
    if (f.callee_class == SC_SCRIPT_FUNCTION) restore_live_temporaries(f);
    if (ret == BT_DOUBLE)
        out.emit({OP_LDIND64, d, REG_GP, slot});
    else if (value_size(ret) == 4)
        out.emit({OP_LDG32, d, slot});
    else
        out.emit({OP_LDG, d, slot});
    out.emit({OP_RESTORE, REG_GP});
    blocks.pop_back();
    calls.pop_back();
    return ExprDesc::reg(ret, d);
}

// ---- statements with argument layouts of their own ----

void Compiler::builtin_statement_begin(int keyword) {
    // Keywords are passed as negative keys to keep them apart from identifier ids.
    begin_call(SC_BUILTIN_COMMAND, -keyword, false);
}

void Compiler::file_number_argument(ExprDesc e) {
    // The type must already be INTEGER; other numeric types are refused here instead of being
    // converted by pass_argument.
    if (e.type() != BT_INTEGER || e.is_array()) fail(MSG_FILE_NUMBER);
    pass_argument(e, false);
}

// The replacement is passed ahead of the length, so a missing length merely lowers the argument
// count.
void Compiler::mid_statement_end(bool has_length, ExprDesc length, ExprDesc replacement) {
    next_argument();
    pass_argument(replacement, !has_length);
    if (has_length) {
        next_argument();
        pass_argument(length, true);
    }
    end_command_call();
}

void Compiler::open_end(int mode) {
    CallFrame& f = blocks.back().call;
    // Argument 0 is pushed before argument 1, the reverse of the default, and the mode takes the
    // place of the argument count.
    f.order = {{0, -1}, {1, -1}};
    end_command_call(mode);
}

void Compiler::write_end(int items) {
    CallFrame& f = blocks.back().call;
    // Items are pushed from last to first, each with its type, and the last one also carries
    // 0x8000. Argument 0 follows without a type word and is not counted: two items give the order
    // 2, 1, 0 and a count of 2.
    for (int i = items; i >= 1; --i) {
        uint16_t t = f.arg_types[size_t(i)] & 0x0F;
        f.order.push_back({i, int(t | (i == items ? 0x8000 : 0))});
    }
    f.order.push_back({0, -1});
    end_command_call(items);
}

ExprDesc Compiler::input_variable(uint32_t id) {
    int slot = find_slot(id);
    // A variable not seen before is declared on the spot as a local that is not an array.
    if (slot < 0) slot = declare_local(id, 0, false);
    return slot_desc(slot);
}

void Compiler::input_target(ExprDesc e) {
    next_argument();
    pass_argument(e, false);
}

void Compiler::line_input_end(ExprDesc target) {
    next_argument();
    pass_argument(target, true);
    end_command_call(2);
}

void Compiler::input_end() {
    CallFrame& f = blocks.back().call;
    // Argument 0 is not a target, so it is left out of the count and pushed last. Unlike
    // write_end, the targets go in ascending order: three arguments give 1, 2, 0 and a count of 2.
    size_t k = f.args.size() - 1;
    for (size_t i = 1; i <= k; ++i) f.order.push_back({int(i), int(f.arg_types[i] & 0x0F)});
    f.order.push_back({0, -1});
    end_command_call(int(k));
}

// Sets up the call by hand instead of through begin_call, without a procedure record. found
// therefore stays null, which lets items of any type and number up to the general limit through
// unchecked.
void Compiler::print_begin() {
    CallContext ctx;
    ctx.name = "print";
    ctx.rec.cls = SC_BUILTIN_COMMAND;
    calls.push_back(ctx);
    push_type_context(0);
    Block b{BLOCK_CALL};
    b.call.callee_class = SC_BUILTIN_COMMAND;
    b.call.routine_override = 164;
    out.emit({OP_SAVE, REG_GP});
    blocks.push_back(std::move(b));
    print_separators.clear();
    print_channel = false;
}

void Compiler::print_channel_argument(ExprDesc e) {
    if (e.type() != BT_INTEGER || e.is_array()) fail(MSG_FILE_NUMBER);
    pass_argument(e, false);
    print_channel = true;
    // With a channel a different runtime routine is called, and argument 0 is the channel rather
    // than an item.
    blocks.back().call.routine_override = 163;
}

void Compiler::print_item(ExprDesc e) {
    pass_argument(e, false);
    // One entry per item, 0 until print_separator overwrites it; print_end relies on the two lists
    // running in parallel.
    print_separators.push_back(0);
}

void Compiler::print_separator(int separator) {
    if (!print_separators.empty()) print_separators.back() = separator;
}

void Compiler::print_end() {
    CallFrame& f = blocks.back().call;
    size_t first = print_channel ? 1 : 0;
    size_t k = f.args.size() - first;
    // Items go from last to first, with the type in the low byte of the type word and the
    // separator in the high byte. With a channel, item i uses separator i - 1, and the channel is
    // pushed last without a type word or a place in the count.
    for (size_t i = f.args.size(); i-- > first;) {
        uint16_t t = f.arg_types[i] & 0x0F;
        f.order.push_back({int(i), int(t + 256 * print_separators[i - first])});
    }
    if (print_channel) f.order.push_back({0, -1});
    if (f.order.empty()) f.order.push_back({-1, -1});
    end_command_call(int(k));
}

}  // namespace vekcom
