// The key of a dictionary.
#include "key_parts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "column_items.h"
#include "columns.h"
#include "win/global_lock.h"

namespace dictkit {

namespace {

struct KeyColumn {
    win::HGLOBAL column;
    int key_part;
    std::string name;
};

// The key columns of the chain, in key-part order (chain order among equal
// parts).
std::vector<KeyColumn> key_columns(const DictionaryRec& d) {
    std::vector<KeyColumn> keys;
    for (win::HGLOBAL h = d.first_column; h;) {
        win::GlobalLocked<ColumnRec> c(h);
        if (!c) break;
        if (column_type(*c) == 'F' && column_position(*c) == 0)
            keys.push_back({h, column_key_part(*c), c->name});
        h = c->next;
    }
    std::stable_sort(keys.begin(), keys.end(), [](const KeyColumn& a, const KeyColumn& b) {
        return a.key_part < b.key_part;
    });
    return keys;
}

// Writes a copy of the chain's column with a new key part; the write reads
// the chain again.
void write_key_part(win::HGLOBAL column, int key_part) {
    const win::HGLOBAL copy = copy_item(column);
    if (!copy) return;
    {
        win::GlobalLocked<ColumnRec> c(copy);
        if (c) set_attribute_text(*c, 5, std::to_string(key_part));
    }
    save_item(copy, 1);
    close_item(copy);
}

}  // namespace

win::WORD key_defined(HDICT dh) {
    win::GlobalLocked<DictionaryRec> d(dh);
    if (!d) return 0;
    for (win::HGLOBAL h = d->first_column; h;) {
        win::GlobalLocked<ColumnRec> c(h);
        if (!c) break;
        if (column_position(*c) == 0) return 1;
        h = c->next;
    }
    return 0;
}

int key_parts(HDICT dh, win::HGLOBAL* names) {
    win::GlobalLocked<DictionaryRec> d(dh);
    if (!d || !d->first_column) return -1;
    const std::vector<KeyColumn> keys = key_columns(*d);
    std::string joined;
    for (const KeyColumn& k : keys) {
        if (!joined.empty()) joined += ',';
        joined += k.name;
    }
    if (names) *names = win::new_text_block(joined);
    return static_cast<int>(keys.size());
}

void NormaliseKeyParts(HDICT dh) {
    std::vector<std::pair<std::string, int>> renumbered;
    {
        win::GlobalLocked<DictionaryRec> d(dh);
        if (!d) return;
        const std::vector<KeyColumn> keys = key_columns(*d);
        if (keys.size() == 1) {
            if (keys[0].key_part != 0) renumbered.emplace_back(keys[0].name, 0);
            d->next_key_part = 1;
        } else if (keys.size() > 1 && keys[0].key_part == 0) {
            // Part 0 becomes 1; a part that would then repeat or fall behind
            // the one before it follows on, so no two columns share a part.
            int previous = 0;
            for (const KeyColumn& k : keys) {
                const int part = std::max(k.key_part, previous + 1);
                if (part != k.key_part) renumbered.emplace_back(k.name, part);
                previous = part;
            }
        }
    }
    // Each write replaces the chain: the column is found again by its name.
    for (const auto& [name, part] : renumbered) {
        win::HGLOBAL column = 0;
        {
            win::GlobalLocked<DictionaryRec> d(dh);
            if (!d) return;
            for (const KeyColumn& k : key_columns(*d))
                if (k.name == name) column = k.column;
        }
        if (column) write_key_part(column, part);
    }
}

}  // namespace dictkit
