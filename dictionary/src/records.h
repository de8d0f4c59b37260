// The records behind the library's handles, kept in movable global blocks.
#pragma once

#include "dictkit/dictkit.h"

namespace dictkit {

// One table type of a database.
struct tagTBLTYPEREC {
    win::HGLOBAL name;          // such as RTP57
    win::HGLOBAL description;   // how the New Table dialog lists it
    win::WORD as_list;          // location written as a list: a server type
    win::WORD attached_change;  // data columns of an attached table may change
};

// HDB, the database handle.
struct DatabaseRec {
    char* name;  // its block stays locked while the handle lives
    win::HGLOBAL name_handle;
    HDICT first_dict;
    HSESSION session;    // the caller's session, or 0
    win::HGLOBAL types;  // tagTBLTYPEREC entries
    win::WORD type_count;
    win::WORD session_given;
    HDICT primary;
};

// A text of a dictionary: pointer and block, locked while the handle lives.
struct HeldText {
    char* text;
    win::HGLOBAL handle;
};

// HDICT, the dictionary handle.
struct DictionaryRec {
    HDB db;
    HDICT next;
    win::HTASK owner;
    win::WORD references;
    win::WORD next_position;
    win::WORD next_key_part;
    win::HGLOBAL first_column;
    win::WORD changed;
    win::WORD temp_data_attached;
    win::WORD table_attached;
    win::WORD existing;
    win::WORD rw_attached;
    win::WORD read_only;
    HeldText temp_name;
    HeldText table_name;
    HeldText database_name;
    HeldText table_type;
    HeldText location;
    win::WORD as_list;
    win::WORD attached_change;
    win::DWORD rows;
    win::WORD average_row;
    win::WORD third;
    win::WORD frame;
    win::WORD threshold;
    HeldText foreign_name;
    HeldText attributes;
    win::WORD entity_lock;
};

}  // namespace dictkit
