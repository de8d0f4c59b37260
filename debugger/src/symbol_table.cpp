// Symbol table parsing, the variable row lists and their texts.
#include "symbol_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "debug_state.h"
#include "inspect_windows.h"
#include "source_cache.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"

namespace hlv {

namespace {

// Turns a procedure's symbol text into sorted variable entries and keeps two lists of rows, locals
// and globals, that can be shown, opened, closed and reordered. LoadSymbolTable parses the text
// into g_table, or keeps the table when nothing changed; the row functions need that table and the
// HAVE_SYMBOLS flag. A row is one word: the top four bits give its kind, the low twelve an index
// into the entries or, for an array element, the element's number. Row texts are built in the
// shared g_line, and building one can itself change the rows when a variable's type has changed.
struct Table {
    bool loaded = false;
    std::string text;  // a copy: entries point into it
    std::vector<tagSYMENTRYREC> locals, globals;
    win::WORD systems = 0, blanks = 0, blocks = 0;
    std::vector<win::WORD> members;  // per block, by block number from 1
    std::vector<win::WORD> local_rows, global_rows;
};

Table g_table;
std::string g_parsed_for;  // procedure of the parsed table
// Holds kLineSize characters and a closing NUL. Local and global row texts share it, so a text
// lasts until the next one is built.
char g_line[133];
win::WORD g_line_length = 0;
// Set once a value is on the line: its bytes may include NUL, where strlen would stop short.
bool g_explicit_length = false;
// The last load parsed a table anew (its rows start over).
bool g_reparsed = true;

constexpr std::size_t kLineSize = 132;
// A value is cut at this column so that the quotes and the ...More mark still fit: 102 + 2 + 7 =
// 111 of 132 characters.
constexpr std::size_t kValueRoom = 102;
// Variable rows ask the engine for the value as text.
constexpr std::int16_t kWantValueText = 1;

// Twelve bits remain below the kind, hence the limit of 0x0FFF on entries and element numbers.
// Kind bits of zero mean a plain variable.
win::WORD kind_of(win::WORD row) {
    return static_cast<win::WORD>(row & 0xF000);
}
win::WORD low_of(win::WORD row) {
    return static_cast<win::WORD>(row & 0x0FFF);
}

// Reads from g_table.text, so that string has to be in place before entries are compared or shown.
// The view must not be kept past a reset of the table.
std::string_view name_of(const tagSYMENTRYREC& e) {
    return std::string_view(g_table.text).substr(e.name_pos, e.name_length & 0x1FFF);
}

// Unsigned byte order over the shorter length, the shorter first when equal.
bool greater(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c > 0;
    return a.size() > b.size();
}

void insert_sorted(std::vector<tagSYMENTRYREC>& v, std::size_t from, std::size_t to,
                   const tagSYMENTRYREC& e) {
    // Goes past equal names, so duplicates keep the order they had in the text.
    std::size_t at = from;
    while (at < to && !greater(name_of(v[at]), name_of(e))) ++at;
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), e);
}

// Moves at past the sign and the digits, and returns 0 when there are none. A digit is added only
// while v is below 100000, so the result stays within 999999 and cannot overflow.
long number_at(std::string_view s, std::size_t& at) {
    bool negative = false;
    if (at < s.size() && s[at] == '-') {
        negative = true;
        ++at;
    }
    long v = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && v < 100000)
        v = v * 10 + (s[at++] - '0');
    return negative ? -v : v;
}

// The table can outlast the HAVE_SYMBOLS flag, so both are tested before rows are read or changed.
bool loaded() {
    return g_table.loaded && (g_dbg.wStopFlags & HAVE_SYMBOLS);
}

void two_beeps() {
    win::MessageBeep(0);
    win::MessageBeep(0);
}

// Display line building.
void line_reset() {
    g_line_length = 0;
    g_explicit_length = false;
    g_line[0] = 0;
}
// Text past 132 characters is dropped without notice, which leaves the last byte of g_line free
// for the NUL.
void line_add(std::string_view s) {
    const std::size_t n = std::min(s.size(), kLineSize - g_line_length);
    std::memcpy(g_line + g_line_length, s.data(), n);
    g_line_length = static_cast<win::WORD>(g_line_length + n);
    g_line[g_line_length] = 0;
}
void line_indent(int n) {
    line_add(std::string(static_cast<std::size_t>(n), ' '));
}
void append_name(int indent, const tagSYMENTRYREC& e) {
    line_indent(indent);
    line_add(name_of(e));
    line_add(" ");
}

// Passes the line by length, so a NUL inside a value does not cut it off.
void show_marks() {
    ShowMarks(std::span<char>(g_line, g_line_length), MarkCharacters());
}

// Adds the value in quotes and frees the block that GetVariableText returned; no block reads as
// unassigned.
void format_value(const tagVARREFREC& ref) {
    win::WORD n = 0;
    const win::HGLOBAL h = GetVariableText(&ref, kWantValueText, &n);
    if (!h) {
        line_add("<unassigned>");
        return;
    }
    // The value is copied out, cut to its n bytes, before the block is freed.
    const std::string value = win::block_bytes(h).substr(0, n);
    win::GlobalFree(h);
    // An indent of 2, a name of 5 characters and the blank after it use 8 columns and leave 94: a
    // value of 120 bytes shows 94 of them and then ...More.
    const std::size_t room = g_line_length < kValueRoom ? kValueRoom - g_line_length : 0;
    const std::size_t shown = std::min(room, value.size());
    if (value.empty()) {
        line_add("''");
    } else {
        const std::string_view part(value.data(), shown);
        // Double quotes are taken when the part shown has an apostrophe; one in the part cut off
        // does not count.
        const char* quote = part.find('\'') == std::string_view::npos ? "'" : "\"";
        line_add(quote);
        line_add(part);
        if (shown < value.size()) line_add("...More");
        line_add(quote);
    }
    g_explicit_length = true;
    show_marks();
}

// Turns the element number n, counted from 1, into subscripts. One dimension gives n - 1, starting
// at (0). With two, element 1 is (0,0) and the rest run row by row from (1,1). With 3 columns, n =
// 4 gives m = 3, r = 5 / 3 = 1 and (1,3); n = 5 gives m = 4, r = 6 / 3 = 2 and (2,1).
std::string subscripts_text(const tagVARREFREC& array, win::WORD n, win::WORD& row,
                            win::WORD& col) {
    const unsigned m = n - 1u;
    if (array.column == 0) {
        row = static_cast<win::WORD>(m);
        col = 0;
        return "(" + std::to_string(m) + ") ";
    }
    const unsigned c = array.column;
    const unsigned r = (m + c - 1) / c;
    row = static_cast<win::WORD>(r);
    col = static_cast<win::WORD>(r > 0 ? m - (r - 1) * c : 0);
    return "(" + std::to_string(row) + "," + std::to_string(col) + ") ";
}

// Element 0 counts too, hence the + 1: 2 rows of 3 columns make 7 elements. The cast keeps the
// product unsigned, as two large words would overflow an int.
unsigned element_count(const tagVARREFREC& a) {
    return a.column == 0 ? a.row + 1u : static_cast<unsigned>(a.row) * a.column + 1u;
}

// Holds references, so a function that takes it by value still changes the rows and entries of
// g_table.
struct Lists {
    std::vector<tagSYMENTRYREC>& entries;
    std::vector<win::WORD>& rows;
    bool global;
};
Lists locals() {
    return {g_table.locals, g_table.local_rows, false};
}
Lists globals() {
    return {g_table.globals, g_table.global_rows, true};
}

// Members of a labeled common block (kind 2) sit two columns deeper than other variables, beneath
// the block's name.
int indent_of(const Lists& l, const tagSYMENTRYREC& e) {
    if (!l.global) return 2;
    return e.ref.kind == 2 ? 4 : 2;
}

// Removes the element rows below an expanded array row.
void remove_elements(Lists& l, std::size_t row) {
    std::size_t end = row + 1;
    while (end < l.rows.size() && kind_of(l.rows[end]) == ROW_ELEMENT) ++end;
    l.rows.erase(l.rows.begin() + static_cast<std::ptrdiff_t>(row + 1),
                 l.rows.begin() + static_cast<std::ptrdiff_t>(end));
}

// Builds the text and also corrects a row whose variable is no longer what the row says. Type -1
// stands for an error, 1 for unassigned and 4 for an array. changed may be null; it becomes 1 when
// element rows were removed, after which the caller's row numbers below that array no longer hold.
const char* row_text(Lists l, win::WORD row, int* changed) {
    if (changed) *changed = 0;
    line_reset();
    if (!loaded()) {
        line_add("<Variables are not accessible>");
        return g_line;
    }
    if (row >= l.rows.size()) {
        line_indent(131);
        return g_line;
    }
    const win::WORD word = l.rows[row];
    switch (kind_of(word)) {
        case ROW_SYSTEM:
        case ROW_SYSTEM_OPEN:
            line_add("<System Variables>");
            return g_line;
        case ROW_BLANK:
        case ROW_BLANK_OPEN:
            line_add("<Blank Common>");
            return g_line;
        case ROW_LABELED:
        case ROW_LABELED_OPEN:
            line_add("<Labeled Common>");
            return g_line;
        case ROW_BLOCK:
        case ROW_BLOCK_OPEN: {
            line_indent(2);
            line_add("/");
            line_add(name_of(l.entries[low_of(word)]));
            line_add("/");
            return g_line;
        }
        case ROW_ELEMENT: {
            const win::WORD n = low_of(word);
            // An element lies n rows below its array row, so row - n finds the array. The test
            // keeps that subtraction from going below 0.
            if (n > row) return g_line;
            const win::WORD array_row = static_cast<win::WORD>(row - n);
            tagSYMENTRYREC& e = l.entries[low_of(l.rows[array_row])];
            append_name(indent_of(l, e) + 2, e);
            const std::int16_t type = GetVariableType(&e.ref);
            if (type == -1) {
                line_add("<error>");
            } else if (type == 1) {
                // The array has lost its value, so its elements go and low_of clears the kind
                // bits, leaving a plain variable row. The row asked for is removed as well, so
                // l.rows[row] must not be used after this.
                remove_elements(l, array_row);
                l.rows[array_row] = low_of(l.rows[array_row]);
                if (changed) *changed = 1;
                line_add("<unassigned>");
            } else {
                // The subscripts go into a copy, because row and column of e.ref hold the
                // dimensions that the other elements still need.
                tagVARREFREC ref = e.ref;
                line_add(subscripts_text(e.ref, n, ref.row, ref.column));
                format_value(ref);
            }
            return g_line;
        }
        case ROW_ARRAY:
        case ROW_ARRAY_OPEN: {
            tagSYMENTRYREC& e = l.entries[low_of(word)];
            append_name(indent_of(l, e), e);
            const std::int16_t type = GetVariableType(&e.ref);
            if (type == -1) {
                line_add("<error>");
            } else if (type != 4) {
                // The elements have to go before the row stops being an array, since they find it
                // by their distance.
                if (kind_of(word) == ROW_ARRAY_OPEN) {
                    remove_elements(l, row);
                    if (changed) *changed = 1;
                }
                l.rows[row] = low_of(word);
                if (type == 1)
                    line_add("<unassigned>");
                else
                    format_value(e.ref);
            } else {
                line_add(e.ref.column ? "( , )" : "( )");
            }
            return g_line;
        }
        default: {
            tagSYMENTRYREC& e = l.entries[low_of(word)];
            append_name(indent_of(l, e), e);
            const std::int16_t type = GetVariableType(&e.ref);
            if (type == 1) {
                // Back to the values the parser gave, so that old dimensions do not linger.
                e.ref.row = e.ref.column = 0xFFFF;
                line_add("<unassigned>");
            } else if (type == -1) {
                line_add("<error>");
            } else if (type == 4) {
                // A variable that became an array starts closed. The number of rows is the same,
                // so changed stays 0.
                l.rows[row] = static_cast<win::WORD>(ROW_ARRAY | low_of(word));
                line_add(e.ref.column ? "( , )" : "( )");
            } else {
                format_value(e.ref);
            }
            return g_line;
        }
    }
}

// The entries of each global section: [from, to) in the global array.
void system_range(std::size_t& from, std::size_t& to) {
    from = 0;
    to = g_table.systems;
}
void blank_range(std::size_t& from, std::size_t& to) {
    // With 5 system and 3 blank common entries this gives [5, 8), and the labeled blocks start at
    // 8.
    from = g_table.systems;
    to = from + g_table.blanks;
}

// The end of the rows beneath row (exclusive) up to the next row whose kind is
// in the stop set.
std::size_t rows_until(const std::vector<win::WORD>& rows, std::size_t row,
                       std::initializer_list<win::WORD> stops) {
    std::size_t end = row + 1;
    for (; end < rows.size(); ++end) {
        bool stop = false;
        for (win::WORD k : stops) stop = stop || kind_of(rows[end]) == k;
        if (stop) break;
    }
    return end;
}

// Opens or closes a header, block or array row, and for a variable or an element opens the window
// to modify it. Returns 1 when the row list changed and 0 otherwise.
int open_row(Lists l, win::WORD row) {
    if (!loaded()) {
        two_beeps();
        return 0;
    }
    if (row >= l.rows.size()) return 0;
    auto& rows = l.rows;
    const win::WORD word = rows[row];
    auto insert = [&](std::size_t at, const std::vector<win::WORD>& add) {
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
    };
    auto erase = [&](std::size_t from, std::size_t to) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from),
                   rows.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const std::initializer_list<win::WORD> headers = {
        ROW_SYSTEM, ROW_SYSTEM_OPEN, ROW_BLANK, ROW_BLANK_OPEN, ROW_LABELED, ROW_LABELED_OPEN};
    switch (kind_of(word)) {
        case ROW_ARRAY: {
            tagSYMENTRYREC& e = l.entries[low_of(word)];
            // The type is asked for before the dimensions are used, since row and column of a
            // freshly parsed entry are 0xFFFF.
            if (GetVariableType(&e.ref) != 4) return 0;
            std::vector<win::WORD> add;
            // An element number has twelve bits, so an array gets at most 4095 rows: 100 by 50
            // makes 5001 elements, and the first 4095 are listed.
            const unsigned count = std::min(element_count(e.ref), 0x0FFFu);
            for (unsigned n = 1; n <= count; ++n)
                add.push_back(static_cast<win::WORD>(ROW_ELEMENT | n));
            insert(row + 1u, add);
            rows[row] = static_cast<win::WORD>(ROW_ARRAY_OPEN | low_of(word));
            return 1;
        }
        case ROW_ARRAY_OPEN:
            remove_elements(l, row);
            rows[row] = static_cast<win::WORD>(ROW_ARRAY | low_of(word));
            return 1;
        case ROW_SYSTEM:
        case ROW_BLANK: {
            std::size_t from = 0, to = 0;
            if (kind_of(word) == ROW_SYSTEM)
                system_range(from, to);
            else
                blank_range(from, to);
            std::vector<win::WORD> add;
            for (std::size_t i = from; i < to; ++i) add.push_back(static_cast<win::WORD>(i));
            insert(row + 1u, add);
            // The 0x4000 bit marks these two headers as open; closing clears it again.
            rows[row] = static_cast<win::WORD>(word | 0x4000);
            return 1;
        }
        case ROW_SYSTEM_OPEN:
        case ROW_BLANK_OPEN:
            // Expanded arrays within the section go too, as their elements are not headers.
            // Opening it later lists the entries by index, so rows that were moved return to
            // sorted order.
            erase(row + 1u, rows_until(rows, row, headers));
            rows[row] = static_cast<win::WORD>(word & ~0x4000);
            return 1;
        case ROW_LABELED: {
            std::vector<win::WORD> add;
            for (std::size_t i = g_table.systems + g_table.blanks; i < l.entries.size(); ++i)
                if (l.entries[i].ref.kind == 3)
                    add.push_back(static_cast<win::WORD>(ROW_BLOCK | i));
            // The labeled header is the last header in the list, so its blocks belong at the very
            // end, and closing it can erase everything after it.
            insert(rows.size(), add);
            rows[row] = ROW_LABELED_OPEN;
            return 1;
        }
        case ROW_LABELED_OPEN:
            erase(row + 1u, rows.size());
            rows[row] = ROW_LABELED;
            return 1;
        case ROW_BLOCK: {
            const std::size_t own = low_of(word);
            // Block numbers count from 1, so the member count is at number - 1. The members follow
            // their block directly in the entries: a block at 8 with 3 members lists 9, 10 and 11.
            const win::WORD block = l.entries[own].ref.common;
            const win::WORD count =
                block >= 1 && block <= g_table.members.size() ? g_table.members[block - 1u] : 0;
            std::vector<win::WORD> add;
            for (std::size_t i = own + 1; i < own + 1 + count && i < l.entries.size(); ++i)
                add.push_back(static_cast<win::WORD>(i));
            insert(row + 1u, add);
            rows[row] = static_cast<win::WORD>(ROW_BLOCK_OPEN | own);
            return 1;
        }
        case ROW_BLOCK_OPEN: {
            std::size_t end = row + 1;
            // No header follows the blocks, so the next block or the end of the list ends the
            // range.
            while (end < rows.size() && kind_of(rows[end]) != ROW_BLOCK &&
                   kind_of(rows[end]) != ROW_BLOCK_OPEN)
                ++end;
            erase(row + 1u, end);
            rows[row] = static_cast<win::WORD>(ROW_BLOCK | low_of(word));
            return 1;
        }
        default: {
            tagVARREFREC ref;
            std::string name;
            if (kind_of(word) == ROW_ELEMENT) {
                const win::WORD n = low_of(word);
                if (n > row) return 0;
                tagSYMENTRYREC& e = l.entries[low_of(rows[row - n])];
                const std::int16_t type = GetVariableType(&e.ref);
                if (type == 1 || type == -1) {
                    win::MessageBeep(0);
                    return 0;
                }
                ref = e.ref;
                name = std::string(name_of(e)) + subscripts_text(e.ref, n, ref.row, ref.column);
                // subscripts_text ends in a blank meant for the display line; the window's name
                // goes without it.
                if (!name.empty() && name.back() == ' ') name.pop_back();
            } else {
                tagSYMENTRYREC& e = l.entries[low_of(word)];
                const std::int16_t type = GetVariableType(&e.ref);
                if (type == 1 || type == -1) {
                    win::MessageBeep(0);
                    return 0;
                }
                ref = e.ref;
                name = std::string(name_of(e));
            }
            OpenInsModWindow(INSMOD_VARIABLE, name, &ref, name, INSMOD_CHANGEABLE);
            return 0;
        }
    }
}

// Returns 2 with a reference and its text, 1 with a reference alone and 0 when there is no value
// to give. The text block is not freed here and passes to the caller. Without a text an element
// still gives 1, but a plain variable gives 0 unless it is unassigned or an array.
int row_value(Lists l, win::WORD row, tagVARREFREC* ref, win::HGLOBAL* value, win::WORD* length) {
    *value = 0;
    *length = 0;
    if (!loaded() || row >= l.rows.size()) return 0;
    const win::WORD word = l.rows[row];
    const win::WORD k = kind_of(word);
    if (k == ROW_ELEMENT) {
        const win::WORD n = low_of(word);
        if (n > row) return 0;
        tagSYMENTRYREC& e = l.entries[low_of(l.rows[row - n])];
        const std::int16_t type = GetVariableType(&e.ref);
        if (type == 1 || type == -1) return 0;
        *ref = e.ref;
        // Called for the row and column it writes into ref; the string is not needed.
        subscripts_text(e.ref, n, ref->row, ref->column);
        *value = GetVariableText(ref, 1, length);
        return *value ? 2 : 1;
    }
    if (k != ROW_VARIABLE) return 0;
    tagSYMENTRYREC& e = l.entries[low_of(word)];
    const std::int16_t type = GetVariableType(&e.ref);
    if (type == -1) return 0;
    *ref = e.ref;
    if (type == 1 || type == 4) return 1;
    *value = GetVariableText(ref, 1, length);
    return *value ? 2 : 0;
}

// Needs from to be no less than to. Moving 3 to 1 turns A B C D into A D B C: the rows in between
// keep their order, and elements keep their distance to their array.
void move_row(std::vector<win::WORD>& rows, std::size_t from, std::size_t to) {
    const win::WORD word = rows[from];
    for (std::size_t i = from; i > to; --i) rows[i] = rows[i - 1];
    rows[to] = word;
}

}  // namespace

// Skips the first line and reads the others as name,kind,index: TOTAL,-1,3 is a local with index
// 3. Kind -1 is a local, 0 a system variable, 1 blank common, 3 a labeled block and 2 a member of
// the block read last. Returns 0, with no table loaded, when the text is refused.
int ParseSymbolTable(std::string_view text, win::WORD local_count) {
    ResetSymbolTable();
    g_table.text.assign(text);
    // From here on positions refer to the copy, which name_of reads while the entries are being
    // sorted.
    text = g_table.text;
    Table t;
    std::size_t at = text.find('\n');
    if (at == std::string_view::npos) return 0;
    ++at;
    struct Block {
        tagSYMENTRYREC own;
        std::vector<tagSYMENTRYREC> members;
    };
    std::vector<tagSYMENTRYREC> systems, blanks;
    std::vector<Block> blocks;
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        const std::string_view line =
            text.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
        const std::size_t c1 = line.find(',');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        // The name's position has to fit a word and its length the 13 bits that name_of uses; a
        // line that does not fit is skipped.
        if (c2 != std::string_view::npos && c1 > 0 && c1 <= 0x1FFF && at <= 0xFFFF) {
            std::size_t p = c1 + 1;
            const long kind = number_at(line, p);
            p = c2 + 1;
            const long index = number_at(line, p);
            tagSYMENTRYREC e{static_cast<win::WORD>(at), static_cast<win::WORD>(c1), {}};
            e.ref.kind = static_cast<std::int8_t>(kind);
            e.ref.index = static_cast<win::WORD>(index);
            e.ref.row = e.ref.column = 0xFFFF;
            if (kind == -1) {
                insert_sorted(t.locals, 0, t.locals.size(), e);
            } else if (kind == 0) {
                insert_sorted(systems, 0, systems.size(), e);
            } else if (kind == 1) {
                insert_sorted(blanks, 0, blanks.size(), e);
            } else if (kind == 3) {
                e.ref.common = static_cast<win::WORD>(blocks.size() + 1);
                blocks.push_back({e, {}});
            } else if (kind == 2 && !blocks.empty()) {
                // A member joins the latest block, so the order of the lines matters.
                e.ref.common = static_cast<win::WORD>(blocks.size());
                auto& m = blocks.back().members;
                insert_sorted(m, 0, m.size(), e);
            }
        }
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
    // A local line that was skipped makes the counts differ, and then the whole table is refused.
    // The other limit comes from the twelve index bits of a row.
    if (t.locals.size() != local_count || t.locals.size() > 0x0FFF) {
        ResetSymbolTable();
        return 0;
    }
    // system_range, blank_range and the opening of blocks rely on this order: system variables,
    // blank common, then the blocks, with the members right behind their block.
    t.globals = systems;
    t.globals.insert(t.globals.end(), blanks.begin(), blanks.end());
    for (auto& b : blocks) {
        t.globals.push_back(b.own);
        t.globals.insert(t.globals.end(), b.members.begin(), b.members.end());
        t.members.push_back(static_cast<win::WORD>(b.members.size()));
    }
    if (t.globals.size() > 0x0FFF) {
        ResetSymbolTable();
        return 0;
    }
    t.systems = static_cast<win::WORD>(systems.size());
    t.blanks = static_cast<win::WORD>(blanks.size());
    t.blocks = static_cast<win::WORD>(blocks.size());
    for (std::size_t i = 0; i < t.locals.size(); ++i)
        t.local_rows.push_back(static_cast<win::WORD>(i));
    // An empty section gets no header. The others start closed, so their entries appear once they
    // are opened.
    if (t.systems) t.global_rows.push_back(ROW_SYSTEM);
    if (t.blanks) t.global_rows.push_back(ROW_BLANK);
    if (t.blocks) t.global_rows.push_back(ROW_LABELED);
    t.loaded = true;
    // The text is taken out before the assignment overwrites g_table. Entries hold offsets, not
    // pointers, so they stay valid wherever the string's bytes end up.
    t.text = std::move(g_table.text);
    g_table = std::move(t);
    return 1;
}

int LoadSymbolTable() {
    int changed = 0;
    win::WORD size = 0;
    g_reparsed = true;
    const char* text = LoadSymbolText(&changed, &size);
    if (!text) {
        ResetSymbolTable();
        return 0;
    }
    const std::string proc(g_dbg.lpProcName, g_dbg.cbProcName);
    // With the same text and procedure the rows stay, including what was opened or moved.
    if (!changed && g_table.loaded && g_parsed_for == proc) {
        g_reparsed = false;
        return 1;
    }
    const int ok = ParseSymbolTable(std::string_view(text, size), GetLocalCount());
    // Set after the parse, because ParseSymbolTable clears it through ResetSymbolTable.
    g_parsed_for = ok ? proc : std::string();
    return ok;
}

void ResetSymbolTable() {
    g_table = Table{};
    g_parsed_for.clear();
}
// True after a failed load as well, since LoadSymbolTable sets it before it tries.
bool SymbolTableReparsed() {
    return g_reparsed;
}
int IsSymbolTableLoaded() {
    return g_table.loaded ? 1 : 0;
}

// Without symbols there is one row, for the message that row_text gives instead of a variable.
win::WORD GetLocalRowCount() {
    return loaded() ? static_cast<win::WORD>(g_table.local_rows.size()) : 1;
}
win::WORD GetGlobalRowCount() {
    return loaded() ? static_cast<win::WORD>(g_table.global_rows.size()) : 1;
}
const char* GetLocalRowText(win::WORD row, int* changed) {
    return row_text(locals(), row, changed);
}
const char* GetGlobalRowText(win::WORD row, int* changed) {
    return row_text(globals(), row, changed);
}
// Belongs to the row text built last, so it has to be asked for before another one is built.
win::WORD GetRowTextLength() {
    return g_explicit_length ? g_line_length : static_cast<win::WORD>(std::strlen(g_line));
}
int OpenLocalRow(win::WORD row) {
    return open_row(locals(), row);
}
int OpenGlobalRow(win::WORD row) {
    return open_row(globals(), row);
}

// Open arrays and elements are refused with a beep, since moving one such row alone would break
// the distance between an array and its elements. Row 0 returns 0, as nothing moves.
int MoveLocalRowToTop(win::WORD row) {
    if (!loaded()) {
        two_beeps();
        return 0;
    }
    auto& rows = g_table.local_rows;
    if (row >= rows.size()) return 0;
    const win::WORD k = kind_of(rows[row]);
    if (k != ROW_VARIABLE && k != ROW_ARRAY) {
        win::MessageBeep(0);
        return 0;
    }
    if (row == 0) return 0;
    move_row(rows, row, 0);
    return 1;
}

int MoveGlobalRowToTop(win::WORD row) {
    if (!loaded()) {
        two_beeps();
        return 0;
    }
    auto& rows = g_table.global_rows;
    if (row >= rows.size()) return 0;
    const win::WORD k = kind_of(rows[row]);
    if (k != ROW_VARIABLE && k != ROW_ARRAY) {
        win::MessageBeep(0);
        return 0;
    }
    // The first row of its section: just under its header or its block.
    std::size_t to = row;
    // Climbs over variables and whole arrays. With a header at 0, an open array at 1, its elements
    // at 2 and 3 and a variable at 4, moving row 4 ends with to = 1.
    while (to > 0) {
        const win::WORD above = kind_of(rows[to - 1]);
        if (above != ROW_VARIABLE && above != ROW_ARRAY && above != ROW_ARRAY_OPEN &&
            above != ROW_ELEMENT)
            break;
        --to;
    }
    if (to == row) return 0;
    move_row(rows, row, to);
    return 1;
}

int GetLocalRowValue(win::WORD row, tagVARREFREC* ref, win::HGLOBAL* value, win::WORD* length) {
    return row_value(locals(), row, ref, value, length);
}
int GetGlobalRowValue(win::WORD row, tagVARREFREC* ref, win::HGLOBAL* value, win::WORD* length) {
    return row_value(globals(), row, ref, value, length);
}

// Names must match byte for byte. Locals are searched first, so a local hides a global of the same
// name, and the names of blocks (kind 3) are passed over. Unlike the row functions, this does not
// ask for the HAVE_SYMBOLS flag.
int FindVariable(std::string_view name, tagVARREFREC* ref) {
    if (!g_table.loaded) return 0;
    for (const auto& e : g_table.locals)
        if (name_of(e) == name) return *ref = e.ref, 1;
    for (const auto& e : g_table.globals)
        if (e.ref.kind != 3 && name_of(e) == name) return *ref = e.ref, 1;
    return 0;
}

}  // namespace hlv
