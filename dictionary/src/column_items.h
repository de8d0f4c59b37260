// Dictionary items: one column definition each, read from the engine, read
// and set by attribute number, written to the temporary dictionary.
#pragma once

#include "columns.h"

namespace dictkit {

win::HGLOBAL create_item(HDICT dict, const char* name, const char* type, win::WORD key,
                         win::WORD number, win::WORD values);
win::WORD update_item(win::HGLOBAL item, const char* type);
win::HGLOBAL load_item(HDICT dict, const char* name);
win::HGLOBAL copy_item(win::HGLOBAL item);
win::WORD set_item_attribute(win::HGLOBAL item, win::WORD attribute, const void* value);
win::DWORD get_item_attribute(win::HGLOBAL item, win::WORD attribute, void* buffer,
                              win::DWORD size);
win::DWORD win_get_item_attribute(win::HGLOBAL item, win::WORD attribute, win::WORD* done);
win::WORD save_item(win::HGLOBAL item, win::WORD mode);
win::WORD close_item(win::HGLOBAL item);
win::WORD destroy_item(win::HGLOBAL item, bool data_column_too);
win::WORD item_changed(win::HGLOBAL item);
win::WORD item_modifiable(win::HGLOBAL item);

// The record text written to the engine.
std::string BuildColumnRecord(const ColumnRec& column);

}  // namespace dictkit
