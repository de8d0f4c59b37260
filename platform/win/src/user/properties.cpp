// Window properties. Names are matched as atoms are: without regard to case, and
// "#123" is the integer atom 123.
#include <charconv>

#include "win/text.h"
#include "state.h"

namespace win {
namespace {

// The key a name is kept under: the upper-case text, or "#n" for an integer atom.
bool key_of(LPCSTR name, std::string* key, ATOM* integer) {
    if (!name) return false;
    // An integer atom is carried in the pointer value itself, so it must be recognised before the
    // name is read as text. Zero is no atom.
    if (IS_INTATOM(name)) {
        const auto v = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        if (!v) return false;
        *integer = v;
        *key = "#" + std::to_string(v);
        return true;
    }
    const std::string_view s(name);
    if (s.empty() || s.size() > kMaxAtomName) return false;
    *integer = 0;
    // Rebuilding the key from the number drops leading zeros: "#0123" and integer atom 123 both
    // give "#123".
    if (s.size() > 1 && s[0] == '#' &&
        s.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        unsigned v = 0;
        std::from_chars(s.data() + 1, s.data() + s.size(), v);
        // "#0", numbers from kFirstStringAtom up, and numbers too large for v, which from_chars
        // leaves at 0, are kept as ordinary text names.
        if (v > 0 && v < kFirstStringAtom) {
            *integer = static_cast<ATOM>(v);
            *key = "#" + std::to_string(v);
            return true;
        }
    }
    *key = text::upper(s);
    return true;
}

// Compares exactly, so the key must come from key_of, which has already folded the case.
std::shared_ptr<user::Property> find(user::Window& w, const std::string& key) {
    for (const auto& p : w.props)
        if (p->name == key) return p;
    return nullptr;
}

}  // namespace

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    user::Window* w = user::window(hwnd);
    std::string key;
    ATOM integer = 0;
    // Zero data is refused because GetProp returns 0 for a property that is not there.
    if (!w || !key_of(name, &key, &integer) || !data) return FALSE;
    // An existing property keeps its place and first spelling: setting "Foo" and then "FOO"
    // changes the value, but EnumProps still shows "Foo".
    if (auto p = find(*w, key)) {
        p->value = data;
        return TRUE;
    }
    auto p = std::make_shared<user::Property>();
    p->name = key;
    p->integer = integer;
    p->shown = integer ? std::string() : std::string(name);
    p->value = data;
    // New properties go to the front, so EnumProps gives the newest first.
    w->props.push_front(std::move(p));
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    user::Window* w = user::window(hwnd);
    std::string key;
    ATOM integer = 0;
    if (!w || !key_of(name, &key, &integer)) return 0;
    const auto p = find(*w, key);
    return p ? p->value : 0;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    user::Window* w = user::window(hwnd);
    std::string key;
    ATOM integer = 0;
    if (!w || !key_of(name, &key, &integer)) return 0;
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if ((*it)->name != key) continue;
        // The value is read before the erase, which may free the property. The removed mark
        // reaches a running EnumProps, whose snapshot shares the same object.
        const HANDLE value = (*it)->value;
        (*it)->removed = true;
        w->props.erase(it);
        return value;
    }
    return 0;
}

int EnumProps(HWND hwnd, const PROPENUMPROC& proc) {
    user::Window* w = user::window(hwnd);
    if (!w || !proc) return -1;
    // A copy of the list, so the callback may remove any property; one removed
    // before its turn is skipped.
    const std::vector<std::shared_ptr<user::Property>> snapshot(w->props.begin(), w->props.end());
    // Stays -1 if no callback runs; otherwise the last callback's result is returned.
    int result = -1;
    for (const auto& p : snapshot) {
        if (p->removed) continue;
        // The callback may have destroyed the window, which ends the enumeration with the last
        // result.
        if (!user::window(hwnd)) break;
        const LPCSTR name = p->integer ? MAKEINTATOM(p->integer) : p->shown.c_str();
        result = proc(hwnd, name, p->value);
        if (!result) break;
    }
    return result;
}

}  // namespace win
