// The compile context: identifiers over the search list of symbol sets and
// string constants.
#include "compiler.h"

#include <optional>

#include "messages.h"
#include "scanner.h"
#include "tokens.h"

namespace vekcom {

// Resolves identifiers and string constants over an ordered list of symbol sets. The sets must be
// in place before use, own set first, because own() is simply the first entry and receives every
// new name, record and string. A name is decided by the first set that contains it, while an id is
// resolved by asking each set whether it holds that number. String texts stay in their pools until
// string_offset writes them to the data block. Running out of room ends the compile through fail,
// which does not return.
Compiler::Compiler(HWND owner_window, SCRIPTERRORPROC proc)
    : owner(owner_window), error_proc(proc), out(*this) {}

Compiler::~Compiler() = default;

SymbolSet* Compiler::set_of_id(uint32_t id) {
    for (SymbolSet* s : sets)
        if (s->owns(id)) return s;
    return nullptr;
}

// Unlike set_of_id, which answers null, an id that no set owns ends the compile here. The
// plain-name lookup gives an empty string instead.
Identifier& Compiler::ident(uint32_t id) {
    SymbolSet* s = set_of_id(id);
    if (!s) fail(MSG_OUT_OF_IDENTIFIERS);
    return s->at(id);
}

std::string Compiler::ident_plain_name(uint32_t id) {
    SymbolSet* s = set_of_id(id);
    if (!s) return {};
    return std::string(s->name_at(s->at(id).name));
}

std::string Compiler::ident_name(uint32_t id) {
    std::string n = ident_plain_name(id);
    char tc = ident(id).type_char;
    if (tc) n += tc;
    return n;
}

namespace {

// Shortens the caller's view when it ends in a type character: "A$" becomes "A" and the answer is
// '$'. Without one the text is unchanged and the answer is 0.
char split_type_char(std::string_view& text) {
    if (!text.empty()) {
        char c = text.back();
        if (c == '%' || c == '&' || c == '$' || c == '!' || c == '#') {
            text.remove_suffix(1);
            return c;
        }
    }
    return 0;
}

}  // namespace

// Finds a record with exactly this type character that is visible in the current scope, or makes
// one in the own set. cls is used only for a new record; one that is found keeps its class.
uint32_t Compiler::lookup_or_create(std::string_view text, uint16_t cls) {
    char tc = split_type_char(text);
    for (SymbolSet* s : sets) {
        int pos = s->find_name(text);
        if (pos < 0) continue;
        uint32_t found = 0;
        s->each_record_of(uint16_t(pos), [&](uint32_t id) {
            const Identifier& r = s->at(id);
            // Scope 0 is module level, so its records are visible inside procedures as well.
            if (r.scope <= scope && r.type_char == tc) {
                found = id;
                return false;
            }
            return true;
        });
        if (found) return found;
        // The first set with the name settles the search even if no record fits. If it has only
        // A%, looking up A$ creates a new record and does not try later sets.
        break;
    }
    int pos = own().enter_name(text);
    if (pos < 0) fail(MSG_OUT_OF_STRINGS);
    uint32_t id = own().new_record(uint16_t(pos));
    if (!id) fail(MSG_OUT_OF_IDENTIFIERS);
    Identifier& r = own().at(id);
    r.type_char = tc;
    r.cls = cls;
    r.scope = scope;
    return id;
}

// The copy keeps name and type character but gets a new id, the given class and scope 0, which
// makes it visible in every scope.
uint32_t Compiler::copy_into_own(uint32_t id, uint16_t cls) {
    std::string name = ident_plain_name(id);
    int pos = own().enter_name(name);
    if (pos < 0) fail(MSG_OUT_OF_STRINGS);
    uint32_t nid = own().new_record(uint16_t(pos));
    if (!nid) fail(MSG_OUT_OF_IDENTIFIERS);
    Identifier& r = own().at(nid);
    r.type_char = ident(id).type_char;
    r.cls = cls;
    r.scope = 0;
    return nid;
}

// Turns a scanned name into a parser token and fills value with its id or constant. Records of the
// name are tried in turn, where returning true from the callback moves on and false ends the
// search; a name without a usable record becomes a new plain identifier.
int Compiler::classify(std::string_view text, const NameKey& text_key, ParseValue& value) {
    std::string_view base = text;
    char c = split_type_char(base);
    std::optional<NameKey> base_key;
    // text_key was folded from the whole text, so it serves only names without a type character.
    // Otherwise a key is built from the base, and base_key keeps it alive for the reference.
    const NameKey& key = c ? base_key.emplace(base) : text_key;
    SymbolSet* set = nullptr;
    int pos = -1;
    for (SymbolSet* s : sets) {
        pos = s->find_name(key);
        if (pos >= 0) {
            set = s;
            break;
        }
    }
    int token = -1;
    uint32_t remembered = 0;
    if (set) {
        set->each_record_of(uint16_t(pos), [&](uint32_t id) {
            const Identifier& r = set->at(id);
            if (r.scope > scope) return true;
            // A bare name matches a record of any type, but a type character must agree: A finds
            // A$, while A% does not.
            bool match = c == 0 || c == r.type_char;
            // Set before the class is checked, so it may name a rejected record; the code after
            // the search then overwrites it.
            value.id = id;
            switch (r.cls) {
                case SC_LABEL:
                    token = T_LABEL;
                    return false;
                case SC_PLAIN:
                    if (match) {
                        token = T_IDENT;
                        return false;
                    }
                    // A variable name has one type per visible record, so A% after A$ is an error.
                    // Control does not run on into the next case.
                    fail(MSG_DIFFERENT_TYPE);
                case SC_STRING_CONST:
                    if (!match) return true;
                    token = T_STRLIT;
                    value.e = ExprDesc::string(uint16_t(r.value));
                    // string() stores the low 16 bits of the constant's id, and this adds the high
                    // half.
                    value.e.w[1] = uint16_t(r.value >> 16);
                    return false;
                case SC_SCRIPT_FUNCTION:
                    if (!match) return true;
                    token = T_SCRIPT_FUNCTION_NAME;
                    return false;
                case SC_SCRIPT_SUB:
                    if (!match) return true;
                    token = T_SUB_NAME;
                    return false;
                case SC_BUILTIN_COMMAND:
                    // Compares the type character exactly, not through match: a bare name whose
                    // record has '$' counts as reserved.
                    token = c == r.type_char ? T_COMMAND_NAME : T_RESERVED_NAME;
                    return false;
                case SC_BUILTIN_FUNCTION:
                    if (c == r.type_char) {
                        token = T_FUNCTION_NAME;
                        return false;
                    }
                    // Another record of the same name may carry the right type character, so the
                    // search goes on and the name is reserved only if none fits.
                    remembered = id;
                    return true;
                case SC_INTEGER_CONST:
                case SC_LONG_CONST:
                case SC_SINGLE_CONST:
                case SC_DOUBLE_CONST: {
                    if (!match) return true;
                    static constexpr int kTokens[] = {T_INTLIT, T_LONGLIT, T_SNGLIT, T_DBLLIT};
                    static constexpr uint16_t kTypes[] = {BT_INTEGER, BT_LONG, BT_SINGLE,
                                                          BT_DOUBLE};
                    // Both tables are indexed by distance from SC_INTEGER_CONST, so the four
                    // constant classes must stay consecutive and in this order.
                    token = kTokens[r.cls - SC_INTEGER_CONST];
                    value.e.flags = kTypes[r.cls - SC_INTEGER_CONST] | EXPR_CONST;
                    std::memcpy(value.e.w, &r.value, 8);
                    return false;
                }
                case SC_LIBRARY_SUB:
                    token = match ? T_EXTERNAL_SUB_NAME : T_RESERVED_NAME;
                    return false;
                case SC_LIBRARY_FUNCTION:
                    token = match ? T_EXTERNAL_FUNCTION_NAME : T_RESERVED_NAME;
                    return false;
                default:
                    return true;
            }
        });
    }
    if (token >= 0) return token;
    if (remembered) {
        value.id = remembered;
        return T_RESERVED_NAME;
    }
    // Also reached when the name exists but its records lie in a deeper scope or do not fit.
    int npos = own().enter_name(base, key);
    if (npos < 0) fail(MSG_OUT_OF_STRINGS);
    uint32_t id = own().new_record(uint16_t(npos));
    if (!id) fail(MSG_OUT_OF_IDENTIFIERS);
    Identifier& r = own().at(id);
    r.type_char = c;
    r.cls = SC_PLAIN;
    r.scope = scope;
    value.id = id;
    return T_IDENT;
}

void Compiler::end_scope() {
    // The own set drops back first, then new records and lookups are at module level again.
    own().end_scope();
    scope = 0;
}

// ---- string constants ----

uint32_t Compiler::add_string(std::string_view text) {
    uint32_t id = 0;
    // Constant ids travel in 16-bit words.
    if (!own().consts().add(text, id) || id > 0xFFFF) fail(MSG_OUT_OF_MEMORY);
    return id;
}

ConstPool::Entry* Compiler::string_entry(uint32_t id) {
    for (SymbolSet* s : sets)
        if (s->consts().holds(id)) return s->consts().entry(id);
    return nullptr;
}

std::string Compiler::string_text(uint32_t id) {
    ConstPool::Entry* e = string_entry(id);
    return e ? e->text : std::string();
}

// Marks a constant that is used more than once, so neither concat_strings nor string_offset
// releases it.
void Compiler::keep_string(uint32_t id) {
    if (ConstPool::Entry* e = string_entry(id)) e->kept = true;
}

uint32_t Compiler::concat_strings(uint32_t a, uint32_t b) {
    std::string text = string_text(a) + string_text(b);
    if (text.size() > 65000) fail(MSG_OUT_OF_MEMORY);
    uint32_t id = add_string(text);
    for (uint32_t x : {a, b}) {
        // Adding the joined text may give back an operand's own id, and releasing that would lose
        // the result.
        if (x == id) continue;
        ConstPool::Entry* e = string_entry(x);
        // Operands are released only if unmarked and from the own pool; the other sets outlive
        // this compile.
        if (e && !e->kept && own().consts().holds(x)) own().consts().release(x);
    }
    return id;
}

// Gives the data-block offset of a constant, writing its text on demand, or 0 if no set holds it.
// An unmarked own constant is released after writing, so its id can be used here only once.
uint16_t Compiler::string_offset(uint32_t id) {
    SymbolSet* holder = nullptr;
    for (SymbolSet* s : sets)
        if (s->consts().holds(id)) holder = s;
    if (!holder) return 0;
    ConstPool::Entry* e = holder->consts().entry(id);
    if (!e) return 0;
    bool own_pool = holder == &own();
    // Zero can mean "not yet written" because the data block opens with an 18-byte header.
    if (own_pool && e->data_offset) return e->data_offset;
    uint16_t at = out.append_string(e->text);
    // Constants of other sets are written again at each use: an offset stored in their shared
    // entry would refer to this module's data block alone.
    if (own_pool) {
        if (e->kept)
            e->data_offset = at;
        else
            holder->consts().release(id);
    }
    return at;
}

}  // namespace vekcom
