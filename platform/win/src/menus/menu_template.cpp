// Menu templates: LoadMenu from RT_MENU resources and LoadMenuIndirect from the
// platform's bytes, and the bytes of a text tree for our own tables.
#include <cstring>

#include "menu_internal.h"
#include "win/resources.h"

namespace win::menus {
namespace {

struct Reader {
    const BYTE* p;
    std::size_t size;
    std::size_t at = 0;
    bool ok = true;
    WORD word() {
        if (at + 2 > size) {
            ok = false;
            return 0;
        }
        const WORD w = static_cast<WORD>(p[at] | (p[at + 1] << 8));
        at += 2;
        return w;
    }
    std::string text() {
        std::string s;
        while (true) {
            if (at >= size) {
                ok = false;
                return s;
            }
            const char c = static_cast<char>(p[at++]);
            if (!c) return s;
            s += c;
        }
    }
};

// Reads one level of items into the menu, up to the item marked MF_END.
bool read_level(Reader& r, HMENU into, int depth) {
    if (depth > 16) return false;
    while (r.ok) {
        const WORD flags = r.word();
        if (!r.ok) return false;
        if (flags & MF_POPUP) {
            const std::string text = r.text();
            const HMENU sub = CreatePopupMenu();
            if (!read_level(r, sub, depth + 1)) {
                DestroyMenu(sub);
                return false;
            }
            AppendMenu(into, (flags & ~MF_END) | MF_POPUP, sub, text.c_str());
        } else {
            const WORD id = r.word();
            const std::string text = r.text();
            if (!r.ok) return false;
            const UINT f = flags & ~MF_END;
            AppendMenu(into, text.empty() && id == 0 ? MF_SEPARATOR : f, id, text.c_str());
        }
        if (flags & MF_END) return r.ok;
    }
    return false;
}

HMENU load(const BYTE* bytes, std::size_t size) {
    Reader r{bytes, size};
    r.word();  // version
    const WORD offset = r.word();
    if (!r.ok || offset > size - r.at) return 0;
    r.at += offset;
    const HMENU m = CreateMenu();
    if (!read_level(r, m, 0)) {
        DestroyMenu(m);
        return 0;
    }
    return m;
}

void put_word(std::vector<BYTE>& out, WORD w) {
    out.push_back(static_cast<BYTE>(w));
    out.push_back(static_cast<BYTE>(w >> 8));
}

}  // namespace

std::vector<BYTE> menu_template_bytes(std::span<const TemplateItem> items) {
    std::vector<BYTE> out;
    put_word(out, 0);
    put_word(out, 0);
    // Each item needs to know whether it is the last of its level.
    std::vector<std::size_t> flag_at;
    std::vector<std::vector<std::size_t>> levels(1);
    for (const TemplateItem& it : items) {
        if (!it.text && !(it.flags & MF_SEPARATOR)) {  // closes a level
            if (levels.size() > 1) {
                if (!levels.back().empty()) out[levels.back().back()] |= MF_END;
                levels.pop_back();
            }
            continue;
        }
        levels.back().push_back(out.size());
        put_word(out, static_cast<WORD>(it.flags & ~MF_END));
        if (!(it.flags & MF_POPUP)) put_word(out, it.id);
        const char* t = it.text ? it.text : "";
        out.insert(out.end(), t, t + std::strlen(t));
        out.push_back(0);
        if (it.flags & MF_POPUP) levels.emplace_back();
    }
    while (!levels.empty()) {
        if (!levels.back().empty()) out[levels.back().back()] |= MF_END;
        levels.pop_back();
    }
    return out;
}

}  // namespace win::menus

namespace win {

HMENU LoadMenuIndirect(const void* t) {
    if (!t) return 0;
    // A template in memory is no longer than a segment.
    return menus::load(static_cast<const BYTE*>(t), 0xFFFF);
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    const auto bytes = resources::find(instance, RT_MENU, name);
    if (bytes.empty()) return 0;
    return menus::load(bytes.data(), bytes.size());
}

}  // namespace win
