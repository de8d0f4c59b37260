// Caches of the stopped (or shown) procedure's source and object record.
#include "source_cache.h"

#include <cstring>
#include <vector>

#include "debug_state.h"
#include "hlvapi.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/window.h"

namespace hlv {

namespace {

constexpr char kFieldMark = '\xFE';
// Sent to the Source window when a new text was loaded.
constexpr win::UINT kNewText = 1028;

// A cached source has at least one index entry, the 0 of its first line. "AB", a mark and "CD"
// give the entries 0 and 3.
struct Source {
    bool cached = false;
    std::string name, text;
    std::vector<win::WORD> index;  // offset of each line's first byte
};
// Two shapes occur: a real map with its program's code, and a placeholder with an empty name, no
// code and one 0xFFFF entry.
struct LineMap {
    bool cached = false;
    std::string name;  // empty for the placeholder of a break or error stop
    std::string map;
    FARPTR code = 0;
    win::WORD code_length = 0;
};
struct Named {
    bool cached = false;
    std::string name, bytes;
};

Source g_source;
// Name of the last source whose record could not be loaded; during a break or error stop
// LoadSource does not try it again.
std::string g_unavailable;
LineMap g_map;
Named g_labels, g_symbols;
std::string g_history;
bool g_have_history = false;

// A null name selects the stopped procedure, and length is then ignored.
std::string name_of(const char* name, win::WORD length) {
    if (!name) return std::string(g_dbg.lpProcName, g_dbg.cbProcName);
    return std::string(name, length);
}

// The section of the record under key as bytes; false when missing or malformed.
bool section_of(const std::string& key, int section, std::string& out) {
    win::WORD size = 0;
    const win::HGLOBAL h = ObjectSection(key.c_str(), &size, section);
    if (!h) return false;
    // The block can be larger than the section, so the bytes are cut to the reported size.
    out = win::block_bytes(h).substr(0, size);
    win::GlobalFree(h);
    return true;
}

// SendMessage returns after the window has taken the new line count, so g_source must be replaced
// before this is called.
void caption_source(const std::string& text) {
    if (!g_dbg.hwndSource) return;
    win::SendMessage(g_dbg.hwndSource, kNewText, 0, 0);
    win::SetWindowText(g_dbg.hwndSource, ("Source - " + text).c_str());
}

// The engine's system variables, added to a symbol text that does not name
// them (one without "@RM").
constexpr char kBuiltinSymbols[] =
    "@LOADED,0,11\n@PROCEDURE,0,36\n@LINE,0,37\n@RESULT,0,39\n@DEBUG,0,50\n@APPLICATION,0,103\n"
    "@ERROR,0,173\n";

}  // namespace

// The record starts with three little-endian u16 offsets, the starts of sections 2, 3 and 4;
// section 1 starts at byte 6 and section 4 runs to the end. Offsets 10, 14 and 20 in a 25-byte
// record make section 2 bytes 10 to 13 and section 4 bytes 20 to 24. The result points into record
// and lives no longer than its bytes.
bool ParseObjectSection(std::string_view record, int section, std::string_view& out) {
    if (record.size() < 6 || section < 1 || section > 4) return false;
    auto off = [&](int i) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(record[2 * i]) |
                                        (static_cast<std::uint8_t>(record[2 * i + 1]) << 8));
    };
    const std::size_t o1 = off(0), o2 = off(1), o3 = off(2);
    if (o1 > record.size() || o2 > record.size() || o3 > record.size()) return false;
    // Section 1 may be empty (o1 is 6), but sections 2 and 3 hold at least one byte.
    if (!(6 <= o1 && o1 < o2 && o2 < o3)) return false;
    const std::size_t from[4] = {6, o1, o2, o3}, to[4] = {o1, o2, o3, record.size()};
    out = record.substr(from[section - 1], to[section - 1] - from[section - 1]);
    return true;
}

win::HGLOBAL ObjectSection(const char* key, win::WORD* size, int section) {
    *size = 0;
    win::WORD length = 0;
    const win::HGLOBAL rec = LoadRecord(key, &length);
    if (!rec) return 0;
    // Working on a copy lets the record's block be freed before the parse, whichever way that
    // ends.
    const std::string record = win::block_bytes(rec).substr(0, length);
    win::GlobalFree(rec);
    std::string_view part;
    if (!ParseObjectSection(record, section, part)) return 0;
    // Every section ends in a zero; the symbol text needs it.
    const win::HGLOBAL h = win::new_text_block(part);
    if (!h) return 0;
    *size = static_cast<win::WORD>(part.size());
    // The caller frees the block; the size leaves out the terminating zero.
    return h;
}

// Source.

int LoadSource(const char* name, win::WORD length) {
    if (length > 255 && name) return 0;
    const std::string n = name_of(name, length);
    if (!(BreakOrErrorStop() && !g_unavailable.empty() && n == g_unavailable)) {
        // A cache hit sends no message to the window and adds nothing to the history.
        if (g_source.cached && g_source.name == n) return 1;
        win::WORD size = 0;
        if (const win::HGLOBAL h = LoadRecord(n.c_str(), &size)) {
            std::string text = win::block_bytes(h).substr(0, size);
            win::GlobalFree(h);
            // Line offsets are 16-bit, so a longer text cannot be indexed.
            if (text.size() <= 0xFFFF) {
                AddHistory(n.data(), static_cast<win::WORD>(n.size()));
                g_source = Source{true, n, std::move(text), {}};
                g_source.index.push_back(0);
                // A line starts one byte after each mark; a mark at the very end adds an empty
                // last line.
                for (std::size_t i = 0; i < g_source.text.size(); ++i)
                    if (g_source.text[i] == kFieldMark)
                        g_source.index.push_back(static_cast<win::WORD>(i + 1));
                if (g_unavailable == n) g_unavailable.clear();
                caption_source(n);
                return 1;
            }
        } else {
            g_unavailable = n;
        }
    }
    // During a break or error stop a failed load empties the cache and the window; at other times
    // the source loaded before stays.
    if (BreakOrErrorStop()) {
        FreeSource();
        caption_source("<Unavailable>");
    }
    return 0;
}

void FreeSource() {
    g_source = Source{};
}
std::string_view CachedSourceName() {
    return g_source.name;
}
win::WORD SourceTextLength() {
    return static_cast<win::WORD>(g_source.text.size());
}
// An empty text counts as no lines although its index has one entry.
win::WORD SourceLineCount() {
    return g_source.cached && !g_source.text.empty() ? static_cast<win::WORD>(g_source.index.size())
                                                     : 0;
}
// The text runs on past the line's end, so it must be used with LineLength. A line number beyond
// the end gives the last line.
const char* LineText(win::WORD line) {
    if (!SourceLineCount()) return "";
    if (line >= g_source.index.size()) line = static_cast<win::WORD>(g_source.index.size() - 1);
    return g_source.text.data() + g_source.index[line];
}
win::WORD LineLength(win::WORD line) {
    if (!SourceLineCount()) return 0;
    if (line >= g_source.index.size()) line = static_cast<win::WORD>(g_source.index.size() - 1);
    const std::size_t end =
        line + 1u < g_source.index.size() ? g_source.index[line + 1u] - 1u : g_source.text.size();
    return static_cast<win::WORD>(end - g_source.index[line]);
}
win::WORD LineOfOffset(win::WORD offset) {
    win::WORD line = 1;
    for (std::size_t i = 0; i < offset && i < g_source.text.size(); ++i)
        if (g_source.text[i] == kFieldMark) ++line;
    return line;
}

// Line map.

int LoadLineMap(const char* name, win::WORD length) {
    if (name && length > 255) return 0;
    const std::string n = name_of(name, length);
    // The placeholder's empty name is no hit, so the load is tried again.
    if (g_map.cached && !g_map.name.empty() && g_map.name == n) return 1;
    std::string map;
    if (section_of("*" + n, 2, map)) {
        win::WORD code_length = 0;
        const FARPTR code = n == std::string_view(g_dbg.lpProcName, g_dbg.cbProcName)
                                ? GetCurrentCode(&code_length)
                                : GetProgramCode(reinterpret_cast<const std::uint8_t*>(n.data()),
                                                 static_cast<win::WORD>(n.size()), &code_length);
        if (code) {
            g_map = LineMap{true, n, std::move(map), code, code_length};
            return 1;
        }
    }
    // The placeholder replaces the old map so that it is not taken for this procedure's; the call
    // still reports failure.
    if (BreakOrErrorStop()) g_map = LineMap{true, "", std::string("\xFF\xFF", 2), 0, 0};
    return 0;
}
void FreeLineMap() {
    g_map = LineMap{};
}
// The pointer holds until the map is next loaded or freed.
const std::uint8_t* LineMapBytes(win::WORD* size) {
    *size = g_map.cached ? static_cast<win::WORD>(g_map.map.size()) : 0;
    return g_map.cached ? reinterpret_cast<const std::uint8_t*>(g_map.map.data()) : nullptr;
}
FARPTR LineMapCode(win::WORD* length) {
    *length = g_map.cached ? g_map.code_length : 0;
    return g_map.cached ? g_map.code : 0;
}

// Labels: entries of a length byte, the label and a u16 code offset.

int LoadLabels(const char* name, win::WORD length) {
    if (name && length > 255) return 0;
    const std::string n = name_of(name, length);
    if (g_labels.cached && g_labels.name == n) return 1;
    std::string bytes;
    if (!section_of("*" + n, 4, bytes)) return 0;
    g_labels = Named{true, n, std::move(bytes)};
    return 1;
}

// The line map is loaded too, because LabelToLine reads its code and entries after this call. The
// bytes 3, "ABC", 0x34, 0x12 give offset 0x1234 for "ABC"; the comparison is case-sensitive.
int LabelOffset(const char* procedure, const char* label) {
    const win::WORD plen = static_cast<win::WORD>(std::strlen(procedure));
    if (!LoadLabels(procedure, plen) || !LoadLineMap(procedure, plen)) return -1;
    const std::string_view want(label);
    const std::string& t = g_labels.bytes;
    for (std::size_t at = 0; at < t.size();) {
        const std::size_t n = static_cast<std::uint8_t>(t[at]);
        // An entry takes its label's length plus 3 bytes; one that would run past the table ends
        // the search.
        if (at + n + 3 > t.size()) break;
        if (n == want.size() && t.compare(at + 1, n, want) == 0)
            return static_cast<std::uint8_t>(t[at + 1 + n]) |
                   (static_cast<std::uint8_t>(t[at + 2 + n]) << 8);
        at += n + 3;
    }
    return -1;
}

int LabelToLine(const char* procedure, const char* label) {
    int off = LabelOffset(procedure, label);
    if (off < 0) return -1;
    win::WORD code_length = 0;
    const FARPTR code = LineMapCode(&code_length);
    const std::uint8_t* c = EngineBytes(code, code_length);
    // When the byte at the offset is not 1 but the one before it is, the search starts from that
    // earlier byte.
    if (c && off < code_length && c[off] != 1 && off > 0 && c[off - 1] == 1) --off;
    win::WORD size = 0;
    const std::uint8_t* map = LineMapBytes(&size);
    for (win::WORD line = 0; map && line * 2u + 1 < size; ++line) {
        const int entry = map[2 * line] | (map[2 * line + 1] << 8);
        if (entry != 0xFFFF && entry >= off) return line;
    }
    return -1;
}

// Symbol text.

const char* LoadSymbolText(int* changed, win::WORD* size) {
    *changed = 0;
    // On a cache hit changed stays 0; a new load sets it to 1. When the section is missing, size
    // is left untouched.
    const std::string n(g_dbg.lpProcName, g_dbg.cbProcName);
    if (g_symbols.cached && g_symbols.name == n) {
        *size = static_cast<win::WORD>(g_symbols.bytes.size());
        return g_symbols.bytes.c_str();
    }
    std::string text;
    if (!section_of("*" + n, 1, text)) return nullptr;
    if (text.find("@RM") == std::string::npos) text += kBuiltinSymbols;
    g_symbols = Named{true, n, std::move(text)};
    *changed = 1;
    *size = static_cast<win::WORD>(g_symbols.bytes.size());
    return g_symbols.bytes.c_str();
}
void FreeSymbolText() {
    g_symbols = Named{};
}

// Forgetting the unavailable name as well lets the next LoadSource try that record again.
void DropAllCaches() {
    FreeSymbolText();
    FreeSource();
    g_labels = Named{};
    FreeLineMap();
    g_unavailable.clear();
    g_history.clear();
    g_have_history = false;
}

void AddHistory(const char* name, win::WORD length) {
    const std::string n(name, length);
    // The newest name goes in front: "A" and then "B" give "B", a mark and "A". Repeated names are
    // kept.
    g_history = g_have_history && !g_history.empty() ? n + kFieldMark + g_history : n;
    g_have_history = true;
}

char* GetHistory() {
    return g_have_history ? DupString(g_history.c_str()) : nullptr;
}

}  // namespace hlv
