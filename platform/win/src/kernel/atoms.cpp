// Atom tables: one local table per task and the global table.
#include "win/atoms.h"

#include <charconv>
#include <map>
#include <memory>
#include <unordered_map>

#include "tasks_internal.h"
#include "win/text.h"
#include "win/diag.h"
#include "win/handle_table.h"
#include "win/tasks.h"

namespace win {
namespace {

// Maps names to counted 16-bit atoms. An AtomTable holds its entries by atom in a handle table and
// finds them by upper-case name in a second map; add and remove must keep the two in step. One
// table is global and the others belong to tasks, made on first use and dropped by a cleanup
// callback. The public calls pick the table and leave the rest to AtomTable.
struct Entry {
    std::string name;
    unsigned count = 0;
};

class AtomTable {
  public:
    ATOM add(LPCSTR name) {
        WORD integer = 0;
        switch (classify(name, &integer)) {
            case Kind::kInteger:
                // Integer atoms are their own value: they take no entry and no count, so "#123"
                // just returns 123.
                return integer;
            case Kind::kInvalid:
                return 0;
            case Kind::kString:
                break;
        }
        // Names match without regard to case, but the entry keeps the first spelling added, and
        // that is what name() gives back.
        const std::string key = text::upper(name);
        const auto it = by_name_.find(key);
        if (it != by_name_.end()) {
            ++atoms_.get(it->second)->count;
            return it->second;
        }
        auto e = std::make_unique<Entry>();
        e->name = name;
        e->count = 1;
        const ATOM atom = atoms_.add(std::move(e));
        // When no atom can be had, the name must stay unmapped, or later lookups would find atom
        // 0.
        if (atom) by_name_[key] = atom;
        return atom;
    }

    ATOM remove(ATOM atom) {
        // Integer atoms hold nothing to release, so removing one succeeds at once.
        if (atom != 0 && atom < kFirstStringAtom) return 0;
        Entry* e = atoms_.get(atom);
        // Returning the atom itself reports failure; 0 is success.
        if (!e) return atom;
        if (--e->count == 0) {
            // The map key comes from e->name, so it is erased before the entry is destroyed. A
            // name added twice survives the first removal.
            by_name_.erase(text::upper(e->name));
            atoms_.remove(atom);
        }
        return 0;
    }

    ATOM find(LPCSTR name) const {
        WORD integer = 0;
        switch (classify(name, &integer)) {
            case Kind::kInteger:
                return integer;
            case Kind::kInvalid:
                return 0;
            case Kind::kString:
                break;
        }
        const auto it = by_name_.find(text::upper(name));
        return it == by_name_.end() ? 0 : it->second;
    }

    UINT name(ATOM atom, LPSTR buffer, int size) const {
        if (atom == 0 || !buffer || size <= 0) return 0;
        if (atom < kFirstStringAtom)
            return static_cast<UINT>(text::copy_out("#" + std::to_string(atom), buffer, size));
        const Entry* e = atoms_.get(atom);
        if (!e) {
            buffer[0] = '\0';
            return 0;
        }
        return static_cast<UINT>(text::copy_out(e->name, buffer, size));
    }

    std::size_t size() const { return atoms_.size(); }

    // Up to eight names, for leak reports.
    void describe(std::string* out) const {
        atoms_.for_each([&](std::uint16_t, const Entry& e) {
            // The limit applies to the text gathered so far, so describe_local shares it among all
            // tasks.
            if (out->size() > 160) return;
            *out += (out->empty() ? "\"" : ", \"") + e.name.substr(0, 24) + "\"";
        });
    }

  private:
    enum class Kind { kString, kInteger, kInvalid };

    // A MAKEINTATOM value or a "#123" text is an integer atom (1 to 0xBFFF).
    static Kind classify(LPCSTR name, WORD* integer) {
        // Has to come first: a MAKEINTATOM value is a number in a pointer and must not be read as
        // a string.
        if (IS_INTATOM(name)) {
            const auto v = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
            if (v == 0 || v >= kFirstStringAtom) return Kind::kInvalid;
            *integer = v;
            return Kind::kInteger;
        }
        const std::string_view s(name);
        if (s.size() > kMaxAtomName) return Kind::kInvalid;
        // Only digits may follow the '#': "#12a" and a lone "#" are string names, while "#0" is
        // invalid.
        if (s.size() > 1 && s[0] == '#' &&
            s.find_first_not_of("0123456789", 1) == std::string_view::npos) {
            unsigned v = 0;
            const auto r = std::from_chars(s.data() + 1, s.data() + s.size(), v);
            if (r.ec != std::errc() || v == 0 || v >= kFirstStringAtom) return Kind::kInvalid;
            *integer = static_cast<WORD>(v);
            return Kind::kInteger;
        }
        if (s.empty()) return Kind::kInvalid;
        return Kind::kString;
    }

    // String atoms start where integer atoms end, so the two cannot collide.
    HandleTable<Entry> atoms_{kFirstStringAtom, 0xFFFF};
    std::unordered_map<std::string, ATOM> by_name_;
};

struct Atoms {
    std::map<HTASK, AtomTable> local;
    AtomTable global;
    Atoms() {
        // The callback keeps this, so the object must stay at one address; atoms() ensures that
        // with its static.
        tasks::internal::on_task_cleanup([this](HTASK t) { local.erase(t); });
    }
};

Atoms& atoms() {
    static Atoms a;
    return a;
}

AtomTable& local() {
    // Creates an empty table on a task's first call, even for a lookup.
    return atoms().local[GetCurrentTask()];
}

std::string describe_local() {
    std::string out;
    for (const auto& [task, table] : atoms().local) table.describe(&out);
    return out;
}

std::string describe_global() {
    std::string out;
    atoms().global.describe(&out);
    return out;
}

diag::CounterRegistrar local_counter{
    {"local atoms", [] { return diag::live_local_atoms(); }, describe_local}};
diag::CounterRegistrar global_counter{
    {"global atoms", [] { return diag::live_global_atoms(); }, describe_global}};

}  // namespace

BOOL InitAtomTable(int size) {
    // The size is only checked; tables grow as names are added.
    return size > 0 ? TRUE : FALSE;
}
ATOM AddAtom(LPCSTR name) {
    return name ? local().add(name) : 0;
}
ATOM DeleteAtom(ATOM atom) {
    return local().remove(atom);
}
ATOM FindAtom(LPCSTR name) {
    return name ? local().find(name) : 0;
}
UINT GetAtomName(ATOM atom, LPSTR buffer, int size) {
    return local().name(atom, buffer, size);
}

ATOM GlobalAddAtom(LPCSTR name) {
    return name ? atoms().global.add(name) : 0;
}
ATOM GlobalDeleteAtom(ATOM atom) {
    return atoms().global.remove(atom);
}
ATOM GlobalFindAtom(LPCSTR name) {
    return name ? atoms().global.find(name) : 0;
}
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) {
    return atoms().global.name(atom, buffer, size);
}

namespace atoms_internal {
// Empties every table (desktop reset).
void reset() {
    // Clears the contents but keeps the Atoms object, which the cleanup callback still points to.
    atoms().local.clear();
    atoms().global = AtomTable();
}
}  // namespace atoms_internal

namespace diag {
std::size_t live_local_atoms() {
    std::size_t n = 0;
    // Counts distinct names over all tasks, not references.
    for (const auto& [task, table] : atoms().local) n += table.size();
    return n;
}
std::size_t live_global_atoms() {
    return atoms().global.size();
}
}  // namespace diag

}  // namespace win
