// The column chain of a dictionary, as read from the engine.
#pragma once

#include <string>
#include <string_view>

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

// The attribute texts of a column (1 to 34; empty past the end).
std::string attribute_text(const ColumnRec& column, int n);
bool set_attribute_text(ColumnRec& column, int n, std::string_view text);
// Attributes read in their forms.
char column_type(const ColumnRec& column);
int column_position(const ColumnRec& column);
int column_key_part(const ColumnRec& column);
int column_usage(const ColumnRec& column);
bool master_column(const ColumnRec& column);
// A signed 16-bit number from decimal digits after leading blanks.
int read_number(std::string_view text);

// The next free position (or key part) of the dictionary, left free.
int FreeColumnNumber(const DictionaryRec& dict, bool key);
// The same number, taken.
int NextColumnNumber(DictionaryRec& dict, bool key);
void free_column(win::HGLOBAL column);

// Reads the columns of the dictionary (its temporary copy when open for
// writing) into a new chain; 0 when there are none or one cannot be made.
win::HGLOBAL LoadColumns(HDICT h, DictionaryRec& dict);
void close_columns(DictionaryRec& dict);
// The next free position and key part from the chain.
void RecountColumnNumbers(DictionaryRec& dict);

}  // namespace dictkit
