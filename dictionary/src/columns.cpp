// The column chain of a dictionary.
#include "columns.h"

#include <cstring>
#include <string>
#include <vector>

#include "blocks.h"
#include "common/divirude.h"
#include "dictionary.h"
#include "engine_calls.h"
#include "qv/marks.h"
#include "win/global_lock.h"

namespace dictkit {

namespace {

// Turns the engine's GET_DICT_INFO answer into a doubly linked chain of column blocks and reads or
// changes their attributes. A column keeps its attributes as one marked text in a memory block,
// and the typed readers parse that text at each call. LoadColumns returns the chain without
// storing it, so it must be in first_column before RecountColumnNumbers derives the next free
// numbers or close_columns frees it.
constexpr char kRecordSplitters[] = {qv::FIELD_MARK, qv::RECORD_MARK, '\0'};

}  // namespace

// Frees the two text blocks and then the column itself. The neighbours' links are left alone, so a
// column still in a chain must be unlinked first. The inner scope ends the lock before the block
// is freed.
void free_column(win::HGLOBAL h) {
    {
        win::GlobalLocked<ColumnRec> c(h);
        if (c) {
            free_block(c->fields);
            free_block(c->extra);
        }
    }
    win::GlobalFree(h);
}

namespace {

// Frees a chain from its head.
void free_chain(win::HGLOBAL h) {
    while (h) {
        // The link is read before free_column, since the block that holds it is gone afterwards.
        win::HGLOBAL next = 0;
        {
            win::GlobalLocked<ColumnRec> c(h);
            if (c) next = c->next;
        }
        free_column(h);
        h = next;
    }
}

}  // namespace

win::HGLOBAL LoadColumns(HDICT h, DictionaryRec& dict) {
    const HeldText& name = dict.read_only ? dict.table_name : dict.temp_name;
    if (!name.text) return 0;
    const std::string command = "RUN GET_DICT_INFO '" + quoted(name.text) + "'";
    win::WORD status = 0;
    char* answer = QVCRUNCOMMAND(command.c_str(), qv::kFieldMarkText, qv::kFieldMarkText, &status);
    if (!answer) return 0;
    // The answer is copied so that its block can be released at once. The views made by the splits
    // below point into this copy, which must therefore live through the loop.
    const std::string text(answer);
    QVCFREE(answer);
    if (text.empty()) return 0;
    win::HGLOBAL first = 0, last = 0;
    for (std::string_view item : qv::split(text, qv::FIELD_MARK)) {
        const auto fields = qv::split(item, qv::RECORD_MARK);
        win::HGLOBAL c = win::GlobalAlloc(win::GHND, sizeof(ColumnRec));
        bool ok = c != 0;
        if (ok) {
            win::GlobalLocked<ColumnRec> col(c);
            ok = static_cast<bool>(col);
            if (ok) {
                col->dict = h;
                // Cut to 35 bytes; GHND zero-fills the block, so the closing zero is already
                // there.
                const std::string_view column = fields[0].substr(0, sizeof(col->name) - 1);
                std::memcpy(col->name, column.data(), column.size());
                // An item may have fewer fields than expected; the missing ones read as empty
                // text.
                auto at = [&](std::size_t n) {
                    return n < fields.size() ? fields[n] : std::string_view();
                };
                std::string record, extra;
                // Field 0 is the name. Fields 1 to 34 each get a mark behind them, so short items
                // still make a record of 34 marks; field 35 is not kept.
                for (std::size_t n = 1; n <= 34; ++n) {
                    record += at(n);
                    record += qv::FIELD_MARK;
                }
                for (std::size_t n = 36; n <= 50; ++n) {
                    extra += qv::FIELD_MARK;
                    extra += at(n);
                }
                col->fields = win::new_text_block(record);
                col->extra = win::new_text_block(extra);
                col->previous = last;
                ok = col->fields && col->extra;
            }
        }
        // The failed column is not linked yet, so it is freed apart from the chain built so far.
        // No partial chain is returned.
        if (!ok) {
            if (c) free_column(c);
            free_chain(first);
            return 0;
        }
        if (last) {
            win::GlobalLocked<ColumnRec> prev(last);
            prev->next = c;
        } else {
            first = c;
        }
        last = c;
    }
    return first;
}

void close_columns(DictionaryRec& dict) {
    free_chain(dict.first_column);
    dict.first_column = 0;
}

// Takes the highest numbers in use and adds one. Key columns with key parts 1 and 2 and other
// columns at positions 1 to 5 give next_key_part 3 and next_position 6; an empty chain gives 1 for
// both.
void RecountColumnNumbers(DictionaryRec& dict) {
    int position = 0, key_part = 0;
    for (win::HGLOBAL h = dict.first_column; h;) {
        win::GlobalLocked<ColumnRec> c(h);
        if (!c) break;
        const int pos = column_position(*c);
        const int key = column_key_part(*c);
        // Only data columns at position 0 count for the key; the others, calculated ones included,
        // count by position.
        if (column_type(*c) == 'F' && pos == 0)
            key_part = std::max(key_part, key);
        else
            position = std::max(position, pos);
        h = c->next;
    }
    dict.next_position = static_cast<win::WORD>(position + 1);
    dict.next_key_part = static_cast<win::WORD>(key_part + 1);
}

// Reading stops at the first character that is no digit, and no digits give 0. The value is kept
// to 16 bits and then taken as signed: "40000" gives -25536, "70000" gives 4464 and "-5" gives -5.
int read_number(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative) ++i;
    unsigned v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = (v * 10 + (s[i] - '0')) & 0xFFFF;
    return static_cast<win::SHORT>(static_cast<win::WORD>(negative ? 0x10000 - v : v));
}

std::string attribute_text(const ColumnRec& c, int n) {
    if (n < 1 || n > 34) return {};
    return std::string(
        qv::field(win::block_text(c.fields), qv::FIELD_MARK, static_cast<std::size_t>(n)));
}

bool set_attribute_text(ColumnRec& c, int n, std::string_view text) {
    // A field or record mark would split the record: such a text is not kept.
    if (n < 1 || n > 34 || text.find_first_of(kRecordSplitters) != std::string_view::npos)
        return false;
    std::string fields = win::block_text(c.fields);
    // 34 fields, each followed by a FIELD_MARK.
    while (qv::count_parts(fields, qv::FIELD_MARK) < 35) fields += qv::FIELD_MARK;
    fields = qv::replace_field(fields, qv::FIELD_MARK, static_cast<std::size_t>(n), text);
    // The new block is made before the old one is freed, so a lack of memory leaves the column as
    // it was. The changed member is not touched here.
    win::HGLOBAL h = win::new_text_block(fields);
    if (!h) return false;
    free_block(c.fields);
    c.fields = h;
    return true;
}

// Read from the attribute text, not from the type member; an empty attribute gives 0.
char column_type(const ColumnRec& c) {
    const std::string t = attribute_text(c, 1);
    return t.empty() ? 0 : t[0];
}
int column_position(const ColumnRec& c) {
    return read_number(attribute_text(c, 2));
}
int column_key_part(const ColumnRec& c) {
    return read_number(attribute_text(c, 5));
}
int column_usage(const ColumnRec& c) {
    return read_number(attribute_text(c, 34));
}
// Whatever text does not begin with '0' counts as set; an empty attribute does not.
bool master_column(const ColumnRec& c) {
    const std::string t = attribute_text(c, 28);
    return !t.empty() && t[0] != '0';
}

// A counter of 0, as in a zero-filled record or after wrapping past 65535, stands for 1, so 0 is
// never handed out.
int FreeColumnNumber(const DictionaryRec& d, bool key) {
    const win::WORD next = key ? d.next_key_part : d.next_position;
    return next == 0 ? 1 : next;
}

int NextColumnNumber(DictionaryRec& d, bool key) {
    win::WORD& next = key ? d.next_key_part : d.next_position;
    next = static_cast<win::WORD>(FreeColumnNumber(d, key));
    return next++;
}

}  // namespace dictkit
