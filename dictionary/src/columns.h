// The column chain of a dictionary, as read from the engine.
#pragma once

#include "records.h"

namespace dictkit {

// HDICTITEM, one column definition.
struct ColumnRec {
    HDICT dict;
    win::WORD changed;
    win::WORD load_count;
    win::HGLOBAL previous;
    win::HGLOBAL next;
    char name[36];
    char type;           // F data, S calculated
    win::WORD position;  // 0 = key column
    win::WORD key_part;
    win::WORD usage;      // 0 shared, 1 the other product only, 2 this product only
    win::HGLOBAL fields;  // attributes 1 to 34, each followed by FIELD_MARK
    win::HGLOBAL extra;   // fields 36 to 50, each after a FIELD_MARK
};

// Reads the columns of the dictionary (its temporary copy when open for
// writing) into a new chain; 0 when there are none or one cannot be made.
win::HGLOBAL LoadColumns(HDICT h, DictionaryRec& dict);
void close_columns(DictionaryRec& dict);
// The next free position and key part from the chain.
void RecountColumnNumbers(DictionaryRec& dict);

}  // namespace dictkit
