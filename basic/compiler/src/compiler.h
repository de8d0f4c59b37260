// The compile context: one compile's whole state, carried through the
// scanner, the parser, the symbol sets and the code writers.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "basic/script_error.h"
#include "code_buffer.h"
#include "symbols.h"
#include "value_types.h"
#include "win_names.h"

namespace vekcom {

using SCRIPTERRORPROC = basic::SCRIPTERRORPROC;

// Where message boxes go when a compile has an owner but no callback.
using MessageBoxSeam = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
void set_message_box_seam(MessageBoxSeam seam);
int show_message_box(HWND owner, const char* text);

// Thrown to the compile's catch point: code 1 fatal, code 2 a compile error
// whose message has been delivered.
struct CompileStop {
    int code;
};

struct ExprDesc {
    uint16_t flags = 0;
    uint16_t w[4] = {0, 0, 0, 0};

    uint16_t type() const { return flags & 0x0F; }
    bool is_const() const { return flags & EXPR_CONST; }
    bool is_array() const { return flags & BT_ARRAY; }
    bool is_memory() const { return flags & EXPR_MEMORY; }
    bool is_element() const { return flags & EXPR_ELEMENT; }
    bool in_register() const { return !(flags & (EXPR_CONST | EXPR_MEMORY | EXPR_ELEMENT)); }
    int16_t i16() const { return int16_t(w[0]); }
    int32_t i32() const { return int32_t(uint32_t(w[0]) | uint32_t(w[1]) << 16); }
    float f32() const {
        uint32_t b = uint32_t(w[0]) | uint32_t(w[1]) << 16;
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    }
    double f64() const {
        double d;
        std::memcpy(&d, w, 8);
        return d;
    }
    static ExprDesc integer(int16_t v) { return make(BT_INTEGER, uint16_t(v)); }
    static ExprDesc long_(int32_t v) {
        ExprDesc e = make(BT_LONG, uint16_t(v));
        e.w[1] = uint16_t(uint32_t(v) >> 16);
        return e;
    }
    static ExprDesc single(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        ExprDesc e = make(BT_SINGLE, uint16_t(b));
        e.w[1] = uint16_t(b >> 16);
        return e;
    }
    static ExprDesc double_(double d) {
        ExprDesc e;
        e.flags = BT_DOUBLE | EXPR_CONST;
        std::memcpy(e.w, &d, 8);
        return e;
    }
    static ExprDesc string(uint16_t id) { return make(BT_STRING, id); }
    static ExprDesc reg(uint16_t type, uint16_t r) {
        ExprDesc e;
        e.flags = type;
        e.w[0] = r;
        return e;
    }

  private:
    static ExprDesc make(uint16_t type, uint16_t w0) {
        ExprDesc e;
        e.flags = type | EXPR_CONST;
        e.w[0] = w0;
        return e;
    }
};

// The semantic value of every symbol on the parse stack.
struct ParseValue {
    uint32_t id = 0;  // identifier id of names
    int kw = 0;       // minus the token of a keyword
    ExprDesc e;       // values
    int n = 0;        // counts, types, labels, modes
};

struct VarSlot {
    uint32_t ident = 0;
    int scope = 0;
    int16_t offset = 0;
    uint16_t type = 0;  // 0 = free
    int next_free = -1;
    int dialog = -1;  // a dialog variable's template (index into dialogs)
};

// One field of a dialog template: every field is one word of the record.
struct DialogField {
    uint16_t offset;  // byte offset in the record (the size word is at 0)
    uint16_t type;    // BT_INTEGER, BT_STRING or BT_STRING | BT_ARRAY
    uint16_t initial;
    uint32_t name;  // identifier id, 0 for a field without name
};

// A dialog template declared with BEGIN DIALOG ... END DIALOG.
struct DialogTemplate {
    uint32_t name = 0;
    int scope = 0;
    bool finished = false;
    bool dropped = false;
    uint16_t record_offset = 0;  // data-block offset of the packed record
    std::vector<DialogField> fields;
    std::vector<uint16_t> fixups;  // code offsets of operands holding a field offset
};

constexpr uint16_t SLOT_FRAME = 0x2000;
constexpr uint16_t SLOT_ADDRESS = 0x4000;

enum BlockKind {
    BLOCK_IF = 0,
    BLOCK_WHILE = 1,
    BLOCK_CALL = 2,
    BLOCK_FOR = 3,
    BLOCK_SELECT = 4,
    BLOCK_DO = 5
};

struct CopyBack {
    int16_t handle_slot, offset_slot, value_slot;
    uint16_t size;
};

struct CallFrame {
    int area = 0;               // bytes of the argument area so far
    uint16_t size_operand = 0;  // code offset of the OP_SUBI operand to patch
    int16_t result_slot = 0;
    std::vector<int16_t> string_temps;
    uint16_t saved_mask = 0;
    std::vector<CopyBack> copy_back;
    uint16_t callee_class = 0;
    std::vector<ExprDesc> args;              // descriptors whose addresses are pushed
    std::vector<uint16_t> arg_types;         // type words of the arguments
    std::vector<std::pair<int, int>> order;  // (argument, type word or -1) when not last-to-first
    int routine_override = -1;
};

struct Block {
    BlockKind kind;
    uint16_t label1 = 0;    // IF end / loop label / SELECT end
    uint16_t label2 = 0;    // IF false / exit / next case
    uint16_t label3 = 0;    // SELECT body
    ExprDesc var;           // FOR variable, SELECT selector
    uint32_t ident = 0;     // FOR variable's identifier
    ExprDesc step;          // FOR step (flags 0: none)
    int16_t step_slot = 0;  // hidden local holding a computed step
    uint16_t saved_mask = 0;
    CallFrame call;
};

struct CallContext {
    const ProcRecord* found = nullptr;
    size_t found_set = 0;
    size_t found_index = 0;
    ProcRecord rec;  // under construction: given argument types
    std::string name;
};

class Scanner;

class Compiler {
  public:
    Compiler(HWND owner, SCRIPTERRORPROC proc);
    ~Compiler();

    // --- symbols (search list: own set first) ---
    std::vector<SymbolSet*> sets;
    SymbolSet& own() { return *sets[0]; }
    SymbolSet* set_of_id(uint32_t id);
    Identifier& ident(uint32_t id);
    std::string ident_name(uint32_t id);  // with its type character
    std::string ident_plain_name(uint32_t id);
    uint32_t lookup_or_create(std::string_view text, uint16_t cls);
    // The token of a name the scanner read; `key` is the name's folded key.
    int classify(std::string_view text, const NameKey& key, ParseValue& value);
    uint32_t copy_into_own(uint32_t id, uint16_t cls);
    int scope = 0;
    void end_scope();

    // --- constants ---
    uint32_t add_string(std::string_view text);
    ConstPool::Entry* string_entry(uint32_t id);
    void keep_string(uint32_t id);
    uint32_t concat_strings(uint32_t a, uint32_t b);
    uint16_t string_offset(uint32_t id);
    std::string string_text(uint32_t id);

    // --- diagnostics ---
    HWND owner;
    SCRIPTERRORPROC error_proc;
    int line = 1;
    int last_token = 0;  // the token most recently delivered to the parser
    std::string message;
    bool message_started = false;
    int column = 0;
    std::vector<int> expected;
    int error_line = 0;
    [[noreturn]] void fail(int msg);
    [[noreturn]] void fail(int msg, std::string_view a);
    [[noreturn]] void fail(int msg, std::string_view a, std::string_view b);
    [[noreturn]] void fail(int msg, std::string_view a, unsigned u);
    void report(int msg, const std::string& formatted);
    void start_message(const std::string& text);
    void start_syntax_error(int token);
    void add_expected(int token);
    void deliver_syntax_error();
    void deliver();

    // --- math errors of compile-time arithmetic ---
    int math_error = 0;
    void check_math(double result, bool single);
    void report_math_error();

    // --- output ---
    CodeBuffer out;

    // --- variables and registers ---
    std::array<VarSlot, 100> slots{};
    int slots_used = 0;
    int slot_free = -1;
    int next_local = -2;
    int next_param = 4;
    uint16_t reg_mask = 0;
    std::array<uint8_t, 26> deftype{};
    int deftype_code = 0;
    int option_base = 0;
    uint16_t default_type(uint32_t id);
    uint16_t declared_type(uint32_t id, uint16_t declared);
    int find_slot(uint32_t id);
    int new_slot(uint32_t id, uint16_t type, int16_t offset);
    int declare_local(uint32_t id, uint16_t declared, bool array);
    int declare_param(uint32_t id, uint16_t type_word);
    void declare_result(uint32_t id, uint16_t type);
    int16_t hidden_local(uint16_t type);
    void end_slots();
    uint16_t alloc_reg();
    void free_reg(uint16_t r);
    void apply_letter_range(uint32_t first, uint32_t last);
    ExprDesc slot_desc(int slot);

    // --- procedure being compiled ---
    bool in_proc = false;
    bool proc_is_function = false;
    uint32_t proc_ident = 0;
    uint16_t proc_start_label = 0;
    uint16_t proc_alloc_operand = 0;
    uint16_t proc_exit_label = 0;
    uint16_t proc_return_type = 0;
    std::vector<uint32_t> pending_labels;
    std::vector<CallContext> calls;
    std::vector<Block> blocks;
    std::vector<uint16_t> type_context;

    // --- expressions ---
    uint16_t load(ExprDesc& e);
    bool convert(ExprDesc& e, uint16_t type);
    int fold_conversion(ExprDesc& e, uint16_t type);
    ExprDesc binary(int op, ExprDesc left, ExprDesc right, bool keep_right = false);
    ExprDesc unary(int op, ExprDesc e);
    ExprDesc reference_variable(uint32_t id);
    ExprDesc reference_element(uint32_t id, int subscripts);
    ExprDesc parenthesised(ExprDesc e);
    void push_subscript(ExprDesc e);
    void push_type_context(uint16_t type);
    void pop_type_context();
    uint16_t context_type() const { return type_context.empty() ? 0 : type_context.back(); }
    ExprDesc chr(ExprDesc e);
    void free_value(const ExprDesc& e);

    // --- statements ---
    void line_mark();
    void proc_prologue();
    void proc_end();
    void exit_proc(bool function);
    void goto_ident(uint32_t id, uint16_t opword);
    void goto_label(uint32_t id, uint16_t opword);
    void define_label_ident(uint32_t id);
    void define_label(uint32_t id);
    void on_error_literal(const ExprDesc& e);
    void resume_literal(const ExprDesc& e);
    int condition(ExprDesc e);  // 1 true const, 0 false const, -1 register ...
    void jump_unless(ExprDesc e, uint16_t label);
    void if_begin();
    void if_then(ExprDesc e);
    void if_else();
    void if_end();
    void while_begin();
    void while_cond(ExprDesc e);
    void while_end();
    void do_begin();
    void do_top(ExprDesc e, bool until);
    void do_end(int mode, ExprDesc e);
    void exit_do();
    void exit_for();
    void for_assign_begin(uint32_t id);
    void for_start(uint32_t id, ExprDesc start);
    void for_test(ExprDesc limit, bool has_step, ExprDesc step);
    void for_next(uint32_t id);
    void select_begin(ExprDesc e);
    void case_start();
    void case_test(int kind, int op, ExprDesc a, ExprDesc b);
    void case_tests_end();
    void case_body_end();
    void case_else_start();
    void case_else_end();
    void select_end();
    void assign_begin(uint32_t id);
    void assign_variable(uint32_t id, ExprDesc value);
    void assign_element_begin(uint32_t id);
    void assign_element(uint32_t id, ExprDesc value, int subscripts);
    void assign_function_begin(uint32_t id);
    void assign_dialog_field(uint32_t id, uint32_t field, ExprDesc value);
    void dim_dialog(uint32_t id, uint32_t template_id);

    // --- dialog templates ---
    std::vector<DialogTemplate> dialogs;
    int dialog_building = -1;
    void dialog_begin(uint32_t name);
    void dialog_kind(uint16_t kind);
    void dialog_integer(ExprDesc e);
    void dialog_string(ExprDesc e);
    void dialog_array(uint32_t id);
    void dialog_named(uint32_t name, uint16_t type);
    void dialog_end();
    void drop_scope_dialogs();
    int find_dialog_template(uint32_t name) const;
    const DialogField* find_dialog_field(int tmpl, uint32_t name) const;
    ExprDesc reference_dialog_field(uint32_t id, uint32_t field);
    void free_dialog_strings(const VarSlot& s);
    void dim_array_begin();
    void dim_bound(bool range, ExprDesc a, ExprDesc b);
    void dim_array(uint32_t id, int bounds, uint16_t as_type, bool redim);
    void dim_scalar(uint32_t id, uint16_t as_type);
    void const_item(uint32_t id, ExprDesc value);
    void deftype_begin(int code);
    void deftype_end();
    void option_base_stmt(const ExprDesc& e);

    // --- procedures and calls ---
    void sub_start(uint32_t id, bool function);
    void param(uint32_t id, bool byval, bool array, uint16_t as_type);
    void sub_header_end(uint16_t as_type);
    void declare_start(uint32_t id, bool function, bool has_lib, uint16_t lib, bool has_alias,
                       uint16_t alias);
    void declare_end(uint16_t as_type);
    bool open_procedure(uint16_t cls, int32_t key, const std::string& name, bool declaring);
    void check_arguments(CallContext& ctx, int given);
    void store_procedure(CallContext& ctx);
    void begin_call(uint16_t cls, int32_t key, bool function);
    uint16_t result_slot_size(const CallContext& ctx);
    void pass_argument(ExprDesc e, bool last);
    void pass_omitted();
    void next_argument();
    void end_command_call(int count_override = -1);
    ExprDesc end_function_call();
    bool resolve_overload(CallContext& ctx, int k, uint16_t a);
    void push_addresses(CallFrame& f);
    void close_call_frame(CallFrame& f);
    void save_live_temporaries(CallFrame& f);
    void restore_live_temporaries(CallFrame& f);
    std::string proc_name(int32_t key);
    void push_type_word(uint16_t w);
    // Statement calls with layouts of their own.
    void print_begin();
    void print_channel_argument(ExprDesc e);
    void print_item(ExprDesc e);
    void print_separator(int separator);
    void print_end();
    std::vector<int> print_separators;
    bool print_channel = false;
    void builtin_statement_begin(int keyword);
    void file_number_argument(ExprDesc e);
    void mid_statement_end(bool has_length, ExprDesc length, ExprDesc replacement);
    void open_end(int mode);
    void write_end(int items);
    ExprDesc input_variable(uint32_t id);
    void input_target(ExprDesc e);
    void line_input_end(ExprDesc target);
    void input_end();

    // --- parse ---
    Scanner* scanner = nullptr;
    int parse();
    int next_token(ParseValue& value);
    std::vector<std::pair<int, ParseValue>> injected;
    bool has_pending = false;
    int pending_token = 0;
    ParseValue pending_value;
    bool pending_line_feed = false;
    void inject_next();
};

}  // namespace vekcom
