// Reading BUILTINS tables into symbol sets and the registry of modules.
#include <stdexcept>
#include <vector>

#include "basic/builtin_catalogue.h"
#include "basic/builtins_table.h"
#include "builtins_table.h"
#include "compiler.h"
#include "vekcom.h"
#include "win/resources.h"

namespace vekcom {
namespace {

using basic::BPROC_COMMAND;
using basic::BPROC_ENTRY;
using basic::BPROC_FUNCTION;
using basic::BPROC_OVERLOAD;
using basic::BPROC_TOKEN;
using basic::BSECT_CONSTS;
using basic::BSECT_END;
using basic::BSECT_PROCS;
using basic::kMaxBuiltinNameLength;

// A cursor over one table that checks each read against size. word() reports running out through
// ok, while text() and bytes() report it through their result and leave ok alone, so callers must
// test both.
struct TableReader {
    const uint8_t* p;
    size_t size;
    size_t at = 0;
    bool ok = true;
    uint16_t word() {
        if (at + 2 > size) {
            // The end marker returned here stops a loop, but callers test ok first, since a table
            // cut short would otherwise look properly ended.
            ok = false;
            return BSECT_END;
        }
        // Words are stored low byte first: the bytes 34 12 read as 0x1234.
        uint16_t w = uint16_t(p[at] | p[at + 1] << 8);
        at += 2;
        return w;
    }
    bool text(std::string& out, size_t max) {
        out.clear();
        while (at < size && p[at]) {
            if (out.size() >= max) return false;
            out.push_back(char(p[at++]));
        }
        // Reaching the end of the table without a zero byte is an error; an empty string is
        // accepted here, so callers that need a name test for it.
        if (at >= size) return false;
        ++at;
        return true;
    }
    bool bytes(void* dst, size_t n) {
        if (at + n > size) return false;
        std::memcpy(dst, p + at, n);
        at += n;
        return true;
    }
};

// Reads records of flags, name or token, routine, return type (functions only), minimum, count and
// argument types, until the end marker. The order of the reads is the table format.
bool read_procedures(Compiler& cc, SymbolSet& set, TableReader& r) {
    Library& lib = Library::get();
    for (;;) {
        uint16_t flags = r.word();
        if (!r.ok) return false;
        if (flags == BSECT_END) return true;
        uint16_t cls = flags & uint16_t(~(BPROC_OVERLOAD | BPROC_TOKEN));
        if (cls > BPROC_ENTRY) return false;
        ProcRecord rec;
        rec.cls = cls == BPROC_FUNCTION  ? SC_BUILTIN_FUNCTION
                  : cls == BPROC_COMMAND ? SC_BUILTIN_COMMAND
                                         : SC_SCRIPT_SUB;
        if (cls == BPROC_ENTRY) rec.flags |= PROC_ENTRY;
        if (flags & BPROC_OVERLOAD) rec.flags |= PROC_OVERLOAD;
        std::string name;
        if (flags & BPROC_TOKEN) {
            // A token is keyed by its negated number, so 300 becomes -300, while a name is keyed
            // by its identifier id.
            rec.key = -int32_t(r.word());
        } else {
            if (!r.text(name, kMaxBuiltinNameLength) || name.empty()) return false;
            uint16_t sc = cls == BPROC_FUNCTION  ? SC_BUILTIN_FUNCTION
                          : cls == BPROC_COMMAND ? SC_BUILTIN_COMMAND
                                                 : SC_PLAIN;
            rec.key = int32_t(cc.lookup_or_create(name, sc));
        }
        rec.routine = r.word();
        if (cls == BPROC_FUNCTION) rec.return_type = r.word();
        if (cls == BPROC_ENTRY) {
            std::string plain = name;
            if (!plain.empty() && type_from_char(plain.back())) plain.pop_back();
            // A negative result means that the list of entry points is full; the whole table is
            // then refused and build_and_register drops the names it added.
            if (lib.add_entry_point(plain) < 0) return false;
        }
        rec.minimum = r.word();
        rec.count = r.word();
        // The count is checked before the loop below, so a bad value can't make it read a long run
        // of types.
        if (!r.ok || rec.count > basic::kMaxBuiltinArgs || rec.minimum > rec.count) return false;
        for (uint16_t i = 0; i < rec.count; ++i) rec.types.push_back(r.word());
        // One test after the loop is enough, because nothing sets ok back to true once a read has
        // failed.
        if (!r.ok) return false;
        set.procs().push_back(std::move(rec));
    }
}

bool read_constants(Compiler& cc, SymbolSet& set, TableReader& r) {
    for (;;) {
        uint16_t type = r.word();
        if (!r.ok) return false;
        if (type == BSECT_END) return true;
        // This range also guards the index into kClass, whose entries must stay in the order of
        // the type codes.
        if (type < BT_INTEGER || type > BT_DOUBLE) return false;
        std::string name;
        if (!r.text(name, kMaxBuiltinNameLength) || name.empty()) return false;
        static constexpr uint16_t kClass[] = {
            0, SC_INTEGER_CONST, SC_LONG_CONST, SC_STRING_CONST, SC_SINGLE_CONST, SC_DOUBLE_CONST};
        uint32_t id = cc.lookup_or_create(name, kClass[type]);
        if (!set.owns(id)) continue;  // a name declared already keeps its first meaning
        Identifier& rec = set.at(id);
        rec.cls = kClass[type];
        // The value is cleared first because a short type fills only its first bytes; the others
        // stay zero.
        rec.value = 0;
        if (type == BT_STRING) {
            std::string text;
            if (!r.text(text, 65000)) return false;
            uint32_t cid = 0;
            if (!set.consts().add(text, cid)) return false;
            set.consts().entry(cid)->kept = true;
            rec.value = cid;
        } else {
            size_t n = value_size(type);
            if (!r.bytes(&rec.value, n)) return false;
        }
    }
}

// Sections may come in any order and repeat; an unknown kind fails, since its length can't be
// known.
bool read_table(Compiler& cc, SymbolSet& set, const uint8_t* table, size_t length) {
    TableReader r{table, length};
    for (;;) {
        uint16_t kind = r.word();
        if (!r.ok) return false;
        if (kind == BSECT_END) return true;
        bool ok = kind == BSECT_PROCS    ? read_procedures(cc, set, r)
                  : kind == BSECT_CONSTS ? read_constants(cc, set, r)
                                         : false;
        if (!ok) return false;
    }
}

// Builds and registers a set; `with_own` puts the compiler's own set in the
// search list behind it.
int build_and_register(HMODULE module, const uint8_t* table, size_t length, bool with_own) {
    Library& lib = Library::get();
    // Ids continue where the last registered set ended. The library's counters move only after
    // success, so a refused table uses up no ids.
    auto set = std::make_unique<SymbolSet>(lib.next_identifier_id);
    set->consts().reset(lib.next_constant_id);
    // New entry points are only appended, so cutting the list back to this length undoes a failed
    // read.
    size_t entries_before = lib.entry_points.size();
    bool ok = false;
    try {
        Compiler cc(0, nullptr);
        // The new set comes first in the search list, ahead of the compiler's own set.
        cc.sets.push_back(set.get());
        if (with_own && lib.own_set) cc.sets.push_back(lib.own_set);
        ok = read_table(cc, *set, table, length);
    } catch (...) {
        // An exception raised while the table is read counts as a refused table and does not reach
        // the caller.
        ok = false;
    }
    if (!ok) {
        lib.entry_points.resize(entries_before);
        return 1;
    }
    // This must come before the ids are read: it fixes last_id and packs the constant pool. With
    // first id 100 and three records, last_id is 102 and the next set starts at 103.
    set->finish();
    lib.next_identifier_id = set->last_id() + 1;
    if (lib.next_identifier_id < set->first_id()) lib.next_identifier_id = set->first_id();
    lib.next_constant_id = set->consts().next_id();
    set->module = module;
    set->registrations = 1;
    SymbolSet* raw = set.get();
    // The raw pointer is taken before the move empties set. Newer sets go to the front of the
    // registry.
    lib.registry.insert(lib.registry.begin(), std::move(set));
    if (!with_own) lib.own_set = raw;
    return 0;
}

constexpr HMODULE kOwnModule = 0xFFF0;

}  // namespace

// Builds the compiler's own set on first use. After a failure loaded stays false, so the next call
// tries again.
bool library_loaded() {
    Library& lib = Library::get();
    if (!lib.loaded) {
        std::vector<uint8_t> own = own_builtins_table();
        lib.loaded = build_and_register(kOwnModule, own.data(), own.size(), false) == 0;
    }
    return lib.loaded;
}

int register_extension_table(HINSTANCE module, const uint8_t* table, size_t length) {
    if (!library_loaded() || !table) return 1;
    Library& lib = Library::get();
    // A module registered already only gains a count; its table is not read again.
    if (SymbolSet* s = lib.find_registered(module)) {
        ++s->registrations;
        return 0;
    }
    return build_and_register(module, table, length, true);
}

int unregister_extensions(HINSTANCE module) {
    Library& lib = Library::get();
    SymbolSet* s = lib.find_registered(module);
    // The own set can't be unregistered; it gives 0, like an unknown module.
    if (!s || module == kOwnModule) return 0;
    int left = --s->registrations;
    if (left == 0) {
        // A set that a suspended compile still uses goes when that compile ends.
        s->pending_free = true;
        if (s->lock_count == 0) {
            // release() takes one lock off before it tests for zero, so an unlocked set needs one
            // to give up. It may destroy s, which is why left was read before.
            s->lock_count = 1;
            lib.release(s);
        }
    }
    return left;
}

int register_extensions(HINSTANCE module) {
    if (!library_loaded()) return 1;
    // Counting here saves loading the resource for a module that is registered already.
    if (SymbolSet* s = Library::get().find_registered(module)) {
        ++s->registrations;
        return 0;
    }
    // The module's RCDATA resource "BUILTINS", read within its size.
    HRSRC found = win::FindResource(module, "BUILTINS", win::RT_RCDATA);
    if (!found) return 1;
    DWORD size = win::SizeofResource(module, found);
    HGLOBAL block = win::LoadResource(module, found);
    if (!block) return 1;
    const void* bytes = win::LockResource(block);
    int result =
        bytes ? register_extension_table(module, static_cast<const uint8_t*>(bytes), size) : 1;
    // The block is freed only after the table has been read, whether or not registration
    // succeeded.
    win::FreeResource(block);
    return result;
}

}  // namespace vekcom
