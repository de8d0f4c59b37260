// Field-mark texts: extract, replace, locate, count and take tokens.
#include <cstring>
#include <string>
#include <string_view>

#include "common/divirude.h"
#include "engine/dynamic_array.h"

using namespace win;

namespace {

// Works on zero-terminated texts whose fields are separated by one character, with fields numbered
// from 1. Extracting, replacing and taking tokens leave the source alone and return new library
// blocks; upper-casing works in place. The two tokenizers keep a copy of their text and a position
// between calls, so the first call passes the text and the following ones pass null. Upper-casing
// and the case-blind search share one folding rule and therefore agree on accented letters. WORD
// results limit several functions to 65535.
char* new_text(std::string_view s) {
    char* out = static_cast<char*>(QVCALLOC(static_cast<DWORD>(s.size() + 1)));
    if (out) std::memcpy(out, s.data(), s.size());
    return out;
}

// Folds a-z and the accented letters by subtracting 32, so 0xE9 becomes 0xC9. 0xF7 is left out
// because it is a sign and not a letter in the Latin code page; bytes above 0xFB also stay as they
// are.
unsigned char fold(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if ((c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFB))
        return static_cast<unsigned char>(c - 32);
    return c;
}

// The tokenizer's own copy of the text and its position.
struct Tokens {
    std::string text;
    std::size_t pos = 0;
    // True at the start, so a call that passes null before any text was given returns null.
    bool done = true;

    // A non-null start replaces the text and begins again; null continues. "a,b," yields "a", "b",
    // an empty token and then null, and an empty text yields one empty token. The copy lets the
    // caller change or free its text between calls.
    char* next(const char* start, char sep, std::size_t limit) {
        if (start) {
            text.assign(start, std::min(std::strlen(start), limit));
            pos = 0;
            done = false;
        }
        if (done) return nullptr;
        const std::size_t end = text.find(sep, pos);
        if (end == std::string::npos) {
            done = true;
            return new_text(std::string_view(text).substr(pos));
        }
        char* out = new_text(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        return out;
    }
};

// Each tokenizer has one state for all its callers, so starting a second text drops the rest of
// the first. The two states are separate, and the two functions can be used in turn.
Tokens& short_tokens() {
    static Tokens t;
    return t;
}
Tokens& long_tokens() {
    static Tokens t;
    return t;
}

}  // namespace

extern "C" {

// An existing empty field gives an empty block and a missing one gives null: in "A,,C" field 2 is
// empty and field 4 is null.
char* QVCEXTRACTFIELD(const char* array, char separator, WORD n) {
    if (!array || n == 0) return nullptr;
    const std::string_view a(array);
    if (engine::count_parts(a, separator) < n) return nullptr;
    return new_text(engine::field(a, separator, n));
}

// Field 0 changes nothing and returns a plain copy. Null texts count as empty.
char* QVCREPLACEFIELD(const char* array, char separator, WORD n, const char* value) {
    if (n == 0) return QVCDUPSTRING(array ? array : "");
    return new_text(engine::replace_field(array ? array : "", separator, n, value ? value : ""));
}

// Finds the first field equal to the item over its whole length and gives its number, or 0 when
// there is none. Mode 1 ignores case; other modes compare bytes.
BOOL QVCLOCATEFIELD(const char* list, const char* item, char separator, WORD mode, WORD* position) {
    if (position) *position = 0;
    if (!list || !item) return FALSE;
    const auto parts = engine::split(list, separator);
    const std::string_view want(item);
    for (std::size_t i = 0; i < parts.size() && i < 0xFFFF; ++i) {
        bool same = parts[i].size() == want.size();
        for (std::size_t k = 0; same && k < want.size(); ++k) {
            const auto a = static_cast<unsigned char>(parts[i][k]);
            const auto b = static_cast<unsigned char>(want[k]);
            same = mode == 1 ? fold(a) == fold(b) : a == b;
        }
        if (same) {
            if (position) *position = static_cast<WORD>(i + 1);
            return TRUE;
        }
    }
    return FALSE;
}

// Counts separators, not fields: "A,B,C" gives 2.
DWORD QVCCOUNTLONGDELIMITERS(const char* list, char separator) {
    if (!list) return 0;
    DWORD n = 0;
    for (const char* p = list; *p; ++p)
        if (*p == separator) ++n;
    return n;
}

WORD QVCCOUNTDELIMITERS(const char* list, char separator) {
    const DWORD n = QVCCOUNTLONGDELIMITERS(list, separator);
    // Stops at 65535 instead of wrapping round to a small number.
    return static_cast<WORD>(n > 0xFFFF ? 0xFFFF : n);
}

char* QVCNEXTTOKEN(const char* text, char separator) {
    return short_tokens().next(text, separator, 0xFFFF);
}

char* QVCNEXTTOKENCHAR(const char* text, char separator) {
    return long_tokens().next(text, separator, std::string::npos);
}

DWORD QVCLONGSTRINGLENGTH(const char* text) {
    return text ? static_cast<DWORD>(std::strlen(text)) : 0;
}

DWORD QVCSTRINGLENGTH(const char* text) {
    return QVCLONGSTRINGLENGTH(text);
}

void QVCUPPERCASE(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p) *p = static_cast<char>(fold(static_cast<unsigned char>(*p)));
}

// Returns the position, from 1, of the first character outside the class, or 0 when none is found.
// Null and empty texts also give 0, so a caller that needs a value must test for emptiness itself.
WORD QVCCHECKCHARS(const char* text, WORD char_class) {
    if (!text) return 0;
    const std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < n && i < 0xFFFF; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool alnum =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        bool ok = false;
        switch (char_class) {
            case 3:  // password: printable, no blank
                ok = c > 0x20 && c < 0x7F;
                break;
            case 4:  // user name
                ok = alnum || c == '_' || c == '-' || c == '.';
                break;
            case 6:  // application id: upper-case letters, digits, '_', a letter first
                // The place matters here: "A1" passes, while "1A" fails at position 1.
                ok = (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '_'));
                break;
            case 8:  // entity name: no key separator, path characters, control bytes or marks
                ok = c >= 0x20 && c < 0xFB && !std::strchr("*\\/:?\"<>|", c);
                break;
            default:
                ok = c >= 0x20 && c < 0xFB;
        }
        if (!ok) return static_cast<WORD>(i + 1);
    }
    return 0;
}

}  // extern "C"
