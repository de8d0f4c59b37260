// The platform's 16-bit dialog template: a header (style, item count, place,
// menu, class, caption, font) and one record per item (place, id, style, class,
// text, extra bytes), all packed without padding, little-endian.
#include <cstdlib>
#include <cstring>

#include "win/dialogs.h"

namespace win::dialogs {
namespace {

// Converts dialog templates between structures and packed bytes in both directions. The writer
// appends each field to one growing vector, and the parser walks the same fields in the same order
// through a bounds-checked cursor. The layout has no offsets or field tags, so a change to the
// order or width of a field on one side must be matched on the other. The parser's result reaches
// the caller only after the last item has been read.
void put_word(std::vector<BYTE>& out, WORD w) {
    out.push_back(static_cast<BYTE>(w & 0xFF));
    out.push_back(static_cast<BYTE>(w >> 8));
}

void put_dword(std::vector<BYTE>& out, DWORD d) {
    put_word(out, static_cast<WORD>(d & 0xFFFF));
    put_word(out, static_cast<WORD>(d >> 16));
}

void put_string(std::vector<BYTE>& out, const char* s) {
    if (s) out.insert(out.end(), s, s + std::strlen(s));
    out.push_back(0);
}

// A name that may be a number: "#12" is written as 0xFF and the number.
void put_name(std::vector<BYTE>& out, const char* s) {
    // The digit test is only that something follows the '#': "#12" becomes FF 0C 00, while a lone
    // "#" is written as ordinary text.
    if (s && s[0] == '#' && s[1]) {
        out.push_back(0xFF);
        put_word(out, static_cast<WORD>(std::atoi(s + 1)));
        return;
    }
    put_string(out, s);
}

// Answers 0x80 plus the index in the table, so "Edit" gives 0x81, or 0 when the class must be
// written out as a string. Only the caller's letters are lowered, so the table has to stay in
// lower case and in the order of the parser's own table.
BYTE predefined_class(const char* cls) {
    static const char* names[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
    if (!cls) return 0;
    for (BYTE i = 0; i < 6; ++i) {
        const char* n = names[i];
        std::size_t k = 0;
        while (n[k] && cls[k] && std::tolower(static_cast<unsigned char>(cls[k])) == n[k]) ++k;
        // Both names must end together; "editor" does not match "edit".
        if (!n[k] && !cls[k]) return static_cast<BYTE>(0x80 + i);
    }
    return 0;
}

struct Reader {
    std::span<const BYTE> b;
    std::size_t at = 0;
    // Once false it stays false: later reads give 0 and leave the position alone. Callers can
    // therefore read several fields and test once afterwards.
    bool ok = true;
    bool need(std::size_t n) {
        if (!ok || at + n > b.size()) ok = false;
        return ok;
    }
    BYTE byte() { return need(1) ? b[at++] : 0; }
    WORD word() {
        if (!need(2)) return 0;
        const WORD w = static_cast<WORD>(b[at] | (b[at + 1] << 8));
        at += 2;
        return w;
    }
    DWORD dword() {
        // The low word comes first in the bytes, so it is read in a statement of its own before
        // the high one.
        const WORD lo = word();
        return lo | (static_cast<DWORD>(word()) << 16);
    }
    std::string string() {
        std::string s;
        // Ends at the terminating zero, which is consumed but not kept, or when the bytes run out,
        // which clears ok.
        while (ok) {
            const BYTE c = byte();
            if (!ok || c == 0) break;
            s += static_cast<char>(c);
        }
        return s;
    }
    std::string name() {
        if (!need(1)) return {};
        if (b[at] == 0xFF) {
            ++at;
            return "#" + std::to_string(word());
        }
        return string();
    }
};

}  // namespace

std::vector<BYTE> dialog_template_bytes(const Template& t) {
    std::vector<BYTE> out;
    DWORD style = t.style;
    // The flag tells a reader that font fields follow the caption, so it is set before the style
    // goes out.
    if (t.font_face) style |= DS_SETFONT;
    put_dword(out, style);
    out.push_back(static_cast<BYTE>(t.items.size()));
    put_word(out, static_cast<WORD>(t.x));
    put_word(out, static_cast<WORD>(t.y));
    put_word(out, static_cast<WORD>(t.cx));
    put_word(out, static_cast<WORD>(t.cy));
    put_name(out, t.menu);
    put_string(out, t.cls);
    put_string(out, t.caption);
    if (style & DS_SETFONT) {
        put_word(out, t.point_size);
        // A style that already has the flag but no face still gets a size and an empty string,
        // keeping the items where a reader expects them.
        put_string(out, t.font_face ? t.font_face : "");
    }
    for (const Item& i : t.items) {
        put_word(out, static_cast<WORD>(i.x));
        put_word(out, static_cast<WORD>(i.y));
        put_word(out, static_cast<WORD>(i.cx));
        put_word(out, static_cast<WORD>(i.cy));
        put_word(out, i.id);
        put_dword(out,
                  i.style | 0x50000000);  // WS_CHILD | WS_VISIBLE, as resource scripts make them
        if (const BYTE c = predefined_class(i.cls))
            out.push_back(c);
        else
            put_string(out, i.cls);
        put_name(out, i.text);
        out.push_back(0);  // no extra bytes
    }
    return out;
}

bool parse_template(std::span<const BYTE> bytes, Parsed* out, std::string* error) {
    Reader r{bytes};
    Parsed p;
    auto fail = [&](const char* what) {
        if (error) *error = std::string("dialog template: ") + what;
        return false;
    };
    p.style = r.dword();
    const BYTE count = r.byte();
    // Going through short restores negative places: -1 is stored as FFFF and comes back as -1.
    p.x = static_cast<short>(r.word());
    p.y = static_cast<short>(r.word());
    p.cx = static_cast<short>(r.word());
    p.cy = static_cast<short>(r.word());
    p.menu = r.name();
    p.cls = r.string();
    p.caption = r.string();
    if (p.style & DS_SETFONT) {
        p.point_size = r.word();
        p.font_face = r.string();
    }
    if (!r.ok) return fail("the header is cut short");
    static const char* names[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    for (int i = 0; i < count; ++i) {
        ParsedItem it;
        it.x = static_cast<short>(r.word());
        it.y = static_cast<short>(r.word());
        it.cx = static_cast<short>(r.word());
        it.cy = static_cast<short>(r.word());
        it.id = r.word();
        it.style = r.dword();
        // This also catches a failure in any of the item's reads above, and it must precede the
        // direct look at the byte.
        if (!r.need(1)) return fail("an item is cut short");
        const BYTE c = bytes[r.at];
        // The high bit separates a one-byte predefined class from the first character of a name;
        // the byte is consumed only in the first case.
        if (c & 0x80) {
            ++r.at;
            if (c > 0x85) return fail("an item names an unknown predefined class");
            it.cls = names[c - 0x80];
        } else {
            it.cls = r.string();
        }
        it.text = r.name();
        const BYTE extra = r.byte();
        if (!r.need(extra)) return fail("an item's extra bytes are cut short");
        it.extra.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(r.at + extra));
        r.at += extra;
        if (!r.ok) return fail("an item is cut short");
        if (it.cls.empty()) return fail("an item has no class");
        p.items.push_back(std::move(it));
    }
    // A null out just checks the bytes. On failure the caller's structure is left untouched.
    if (out) *out = std::move(p);
    return true;
}

}  // namespace win::dialogs
