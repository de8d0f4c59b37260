// The File Open dialog that lists the tables of the current database, and
// opening the chosen table's dictionary.
#pragma once

#include "dictkit/dictkit.h"

namespace dictkit {

// The dialog's parameter block.
struct OpenTableParams {
    win::HGLOBAL name;  // the chosen table name, stored by the dialog
    HDB db;
    win::WORD flag;
};

win::BOOL open_table_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
HDICT run_open_table(win::HWND owner, HDB db, win::WORD mode, win::WORD* out);

// Entries "TEMP_x" whose table x is also listed are taken out.
void DropTempTableNames(win::HWND list);

}  // namespace dictkit
