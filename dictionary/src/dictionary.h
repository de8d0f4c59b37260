// Dictionary handles: creating, opening, locking, attaching, saving, renaming
// and closing a table's dictionary.
#pragma once

#include <string>
#include <string_view>

#include "records.h"

namespace dictkit {

// Out codes.
constexpr win::WORD kOutDone = 0, kOutBadArgument = 1, kOutReadWrite = 2, kOutMemory = 3,
                    kOutAttach = 4, kOutExists = 5, kOutTempDict = 6, kOutCopyBack = 8,
                    kOutLocking = 9, kOutReadOnly = 0x100, kOutCheckedOut = 0x200,
                    kOutInUse = 0x400, kOutNoWrite = 0x800, kOutNoAccess = 0x1000,
                    kOutNotAlterable = 0x4000;

// The new-table request.
struct tagNEWTBLREC {
    win::HGLOBAL name;
    win::HGLOBAL type;
    win::HGLOBAL location;
    HDB db;
    win::HGLOBAL db_name;
    win::WORD as_list;
    win::WORD attached_change;
    win::DWORD rows;
    win::WORD average_row;
    win::WORD third;
    win::WORD frame;
    win::WORD threshold;
    win::HGLOBAL attributes;
    win::HGLOBAL foreign_name;
    win::DWORD caller_value;
};

HDICT create_dict(win::HGLOBAL request, win::WORD* out);
HDICT load_dict(HDB db, const char* name, win::WORD mode, win::WORD* out);
HDICT get_dict(const char* name, win::WORD mode);
win::WORD lock_dict(HDICT dict);
win::WORD unlock_dict(HDICT dict);
win::WORD attach_table(DictionaryRec* dict, win::WORD mode);
win::WORD save_dict(HDICT dict, win::WORD flags);
win::WORD close_dict(HDICT dict);
win::WORD rename_dict(HDICT dict, const char* name);
win::WORD set_foreign_name(HDICT dict, const char* name);
win::WORD is_changed(HDICT dict);
win::WORD is_non_modifiable(HDICT dict);
void close_new_table(win::HGLOBAL request);

// Texts a handle holds locked.
bool hold_text(HeldText& held, std::string_view text);
void drop_text(HeldText& held);
inline std::string_view view(const HeldText& t) {
    return t.text ? std::string_view(t.text) : std::string_view();
}

// Whether the dictionary was opened read-only: then nothing may be written
// through it, and the last status is set to say that it cannot be changed.
bool refused_read_only(const DictionaryRec& dict);

// Whether the dictionary is locked by its %FIELDS% row (not by its entity).
bool uses_row_lock(const DictionaryRec& dict);
// The %FIELDS% row lock of a table's dictionary.
win::WORD LockDictRow(std::string_view table);
win::WORD UnlockDictRow(std::string_view table);
// The rows count of RTP57 attributes: false when no digit was read or the
// value does not fit 32 bits.
bool ParseRowCount(std::string_view text, win::DWORD& value);
// Whether a table type's name occurs within the text RTP57 (RTP57 itself, and
// the empty name): such a type takes no native names, and a new table of it
// the RTP57 sizing defaults.
bool within_rtp57(std::string_view type);
// The attribute text of an RTP57 table from its sizing numbers.
std::string rtp57_attributes(const DictionaryRec& dict);

}  // namespace dictkit
