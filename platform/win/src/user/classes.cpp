// Window classes, and window procedures as 32-bit values.
#include <algorithm>
#include <cstring>

#include "win/text.h"
#include "state.h"
#include "win/tasks.h"

namespace win {
namespace {

// Keeps the window classes and lets window procedures travel as 32-bit values. Registration copies
// a WNDCLASS into a shared WindowClass in the desktop state, and find_class looks it up by name or
// atom. The class word and long functions reach the same object through a window, so a change made
// through one window is seen by all windows of that class. Procedures are held in a table that
// only grows, which keeps values already handed out valid.
struct ProcTable {
    std::vector<WNDPROC> procs;
};

ProcTable& proc_table() {
    static ProcTable t;
    return t;
}

// Classes registered by other source files before the desktop's state exists.
std::vector<WNDCLASS>& builtin_list() {
    static std::vector<WNDCLASS> list;
    return list;
}

// The class name must be a real string, neither null nor an atom; both callers' paths check this
// before the class gets here.
std::shared_ptr<user::WindowClass> make_class(const WNDCLASS& wc, bool builtin) {
    auto c = std::make_shared<user::WindowClass>();
    c->name = wc.lpszClassName;
    c->wc = wc;
    // A menu can be given as a number packed into the pointer or as a string. The number is kept
    // as it is, while the string is copied.
    if (wc.lpszMenuName) {
        if (IS_INTATOM(wc.lpszMenuName))
            c->menu_id = wc.lpszMenuName;
        else
            c->menu_name = wc.lpszMenuName;
    }
    // The stored WNDCLASS is pointed at the class's own copies, so the caller's strings may go
    // away after registration. The pointers last as long as the WindowClass does.
    c->wc.lpszClassName = c->name.c_str();
    c->wc.lpszMenuName =
        c->menu_id ? c->menu_id : (wc.lpszMenuName ? c->menu_name.c_str() : nullptr);
    // The extra sizes are held between 0 and 256: -5 becomes 0 and 1000 becomes 256. The zeroed
    // class bytes are allocated from the clamped size.
    c->wc.cbClsExtra = std::clamp(wc.cbClsExtra, 0, 256);
    c->wc.cbWndExtra = std::clamp(wc.cbWndExtra, 0, 256);
    c->class_extra.assign(static_cast<std::size_t>(c->wc.cbClsExtra), 0);
    c->module = builtin ? 0 : tasks::module_of(wc.hInstance);
    c->builtin = builtin;
    c->atom = user::state().next_class_atom++;
    // Puts the counter back to 0xC000 whenever it is below that, so later class atoms stay in the
    // range of string atoms.
    if (user::state().next_class_atom < 0xC000) user::state().next_class_atom = 0xC000;
    return c;
}

// The atom test must come first, because an atom is a small number in the pointer and reading it
// as a string would touch a bad address.
bool class_name_is(const user::WindowClass& c, LPCSTR name) {
    if (IS_INTATOM(name))
        return c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    return text::equal_nocase(c.name, name);
}

}  // namespace

// The low word is 0x1000 plus the table index and the high word is the marker 0x7F00, so the third
// procedure becomes 0x7F001002. A procedure seen before gets the same value again.
LONG LongFromWndProc(WNDPROC proc) {
    if (!proc) return 0;
    auto& procs = proc_table().procs;
    auto it = std::find(procs.begin(), procs.end(), proc);
    if (it == procs.end()) {
        // With at most 0xE000 entries the largest low word is 0x1000 + 0xDFFF = 0xEFFF, so the sum
        // never overflows a WORD. A full table answers 0, as for a null procedure.
        if (procs.size() >= 0xE000) return 0;
        procs.push_back(proc);
        it = procs.end() - 1;
    }
    const auto index = static_cast<WORD>(it - procs.begin());
    return MAKELONG(static_cast<WORD>(0x1000 + index), 0x7F00);
}

// Undoes LongFromWndProc. A value without the marker, or with an index past the table, gives null
// instead of being used as an address.
WNDPROC WndProcFromLong(LONG value) {
    if (HIWORD(value) != 0x7F00 || LOWORD(value) < 0x1000) return nullptr;
    const std::size_t index = LOWORD(value) - 0x1000u;
    const auto& procs = proc_table().procs;
    return index < procs.size() ? procs[index] : nullptr;
}

namespace user {

// The three passes let a program's own class hide a global or built-in one of the same name,
// whatever the order of registration.
std::shared_ptr<WindowClass> find_class(LPCSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    const HMODULE module = tasks::module_of(instance);
    auto& classes = state().classes;
    // The module's own classes first, then global ones, then the built-in ones.
    for (const auto& c : classes)
        if (!c->builtin && !(c->wc.style & CS_GLOBALCLASS) && c->module == module &&
            class_name_is(*c, name))
            return c;
    for (const auto& c : classes)
        if (!c->builtin && (c->wc.style & CS_GLOBALCLASS) && class_name_is(*c, name)) return c;
    for (const auto& c : classes)
        if (c->builtin && class_name_is(*c, name)) return c;
    return nullptr;
}

void register_builtin_classes() {
    auto& classes = state().classes;
    for (const WNDCLASS& wc : builtin_list()) {
        // The whole list is gone through on every call, so names already present are skipped; the
        // first built-in registration of a name wins.
        const bool present = std::any_of(classes.begin(), classes.end(), [&](const auto& c) {
            return c->builtin && text::equal_nocase(c->name, wc.lpszClassName);
        });
        if (!present) classes.push_back(make_class(wc, true));
    }
}

}  // namespace user

namespace desktop {
void register_builtin_class(const WNDCLASS& wc) {
    if (!wc.lpszClassName || IS_INTATOM(wc.lpszClassName)) return;
    // Only the WNDCLASS is copied into the list, not its strings, so those must stay alive for
    // later passes over the list.
    builtin_list().push_back(wc);
    user::register_builtin_classes();
}
}  // namespace desktop

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || IS_INTATOM(wc->lpszClassName) || !*wc->lpszClassName ||
        !wc->lpfnWndProc)
        return 0;
    if (std::strlen(wc->lpszClassName) > kMaxAtomName) return 0;
    const HMODULE module = tasks::module_of(wc->hInstance);
    for (const auto& c : user::state().classes) {
        // Built-in classes are no obstacle, so a program may register a class under a built-in
        // name and find_class will then prefer it.
        if (c->builtin || !text::equal_nocase(c->name, wc->lpszClassName)) continue;
        // The same module may not register a name twice; nor may anyone a global one.
        if (c->module == module || (c->wc.style & CS_GLOBALCLASS) || (wc->style & CS_GLOBALCLASS))
            return 0;
    }
    auto c = make_class(*wc, false);
    const ATOM atom = c->atom;
    user::state().classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance) {
    if (!class_name) return FALSE;
    auto& classes = user::state().classes;
    const HMODULE module = tasks::module_of(instance);
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        const auto& c = *it;
        // Only the module that registered a class can remove it, global classes included.
        if (c->builtin || c->module != module || !class_name_is(*c, class_name)) continue;
        // A class still used by a window stays.
        bool used = false;
        user::state().windows.for_each(
            [&](std::uint16_t, const user::Window& w) { used |= w.cls == c; });
        if (used) return FALSE;
        classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

// The copy's name and menu pointers lead into the stored class, so they must not be used once that
// class is gone.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc) {
    const auto c = user::find_class(class_name, instance);
    if (!c || !wc) return FALSE;
    *wc = c->wc;
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    const user::Window* w = user::window(hwnd);
    if (!w) return 0;
    return text::copy_out(w->cls->name, buffer, size);
}

WORD GetClassWord(HWND hwnd, int index) {
    const user::Window* w = user::window(hwnd);
    if (!w) return 0;
    const user::WindowClass& c = *w->cls;
    if (index >= 0) {
        // Both bytes must lie inside the extra area: with 4 extra bytes, index 2 is the last that
        // works and 3 gives 0. The low byte comes first.
        if (static_cast<std::size_t>(index) + 2 > c.class_extra.size()) return 0;
        return static_cast<WORD>(c.class_extra[index] | (c.class_extra[index + 1] << 8));
    }
    switch (index) {
        case GCW_HBRBACKGROUND:
            return c.wc.hbrBackground;
        case GCW_HCURSOR:
            return c.wc.hCursor;
        case GCW_HICON:
            return c.wc.hIcon;
        case GCW_HMODULE:
            return c.module;
        case GCW_CBWNDEXTRA:
            return static_cast<WORD>(c.wc.cbWndExtra);
        case GCW_CBCLSEXTRA:
            return static_cast<WORD>(c.wc.cbClsExtra);
        case GCW_STYLE:
            return c.wc.style;
        case GCW_ATOM:
            return c.atom;
        default:
            return 0;
    }
}

// Answers the previous value. An index not handled here, such as GCW_ATOM or the extra sizes,
// changes nothing and gives 0.
WORD SetClassWord(HWND hwnd, int index, WORD value) {
    user::Window* w = user::window(hwnd);
    if (!w) return 0;
    user::WindowClass& c = *w->cls;
    const WORD old = GetClassWord(hwnd, index);
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + 2 > c.class_extra.size()) return 0;
        c.class_extra[index] = LOBYTE(value);
        c.class_extra[index + 1] = HIBYTE(value);
        return old;
    }
    switch (index) {
        case GCW_HBRBACKGROUND:
            c.wc.hbrBackground = value;
            break;
        case GCW_HCURSOR:
            c.wc.hCursor = value;
            break;
        case GCW_HICON:
            c.wc.hIcon = value;
            break;
        case GCW_STYLE:
            c.wc.style = value;
            break;
        default:
            return 0;
    }
    return old;
}

LONG GetClassLong(HWND hwnd, int index) {
    const user::Window* w = user::window(hwnd);
    if (!w) return 0;
    if (index == GCL_WNDPROC) return LongFromWndProc(w->cls->wc.lpfnWndProc);
    if (index >= 0) {
        const auto& e = w->cls->class_extra;
        if (static_cast<std::size_t>(index) + 4 > e.size()) return 0;
        // The top byte is widened to DWORD before the shift, so that a value of 0x80 or more does
        // not shift into the sign bit of an int.
        return static_cast<LONG>(e[index] | (e[index + 1] << 8) | (e[index + 2] << 16) |
                                 (static_cast<DWORD>(e[index + 3]) << 24));
    }
    return 0;
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
    user::Window* w = user::window(hwnd);
    if (!w) return 0;
    const LONG old = GetClassLong(hwnd, index);
    if (index == GCL_WNDPROC) {
        // A value that names no known procedure leaves the current one in place; the old value is
        // answered either way.
        if (WNDPROC p = WndProcFromLong(value)) w->cls->wc.lpfnWndProc = p;
        return old;
    }
    if (index >= 0) {
        auto& e = w->cls->class_extra;
        if (static_cast<std::size_t>(index) + 4 > e.size()) return 0;
        // Writes the low byte first, matching GetClassLong: 0x11223344 is stored as 44 33 22 11.
        for (int i = 0; i < 4; ++i)
            e[index + i] = static_cast<BYTE>((static_cast<DWORD>(value) >> (8 * i)) & 0xFF);
        return old;
    }
    return 0;
}

}  // namespace win
