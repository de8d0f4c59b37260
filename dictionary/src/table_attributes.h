// The Table Attributes dialogs: the sizing numbers of an RTP57 table, the free
// attribute text of other types; copies of the new-table request.
#pragma once

#include "dictionary.h"

namespace dictkit {

int run_table_attributes(win::HWND owner, DictionaryRec* dict);
int run_new_table_attributes(win::HWND owner, tagNEWTBLREC* request, const char* type);
win::BOOL table_attributes_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam);
win::BOOL attribute_text_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);
win::BOOL new_attribute_text_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam);
win::HGLOBAL copy_new_table(win::HGLOBAL request);

}  // namespace dictkit
