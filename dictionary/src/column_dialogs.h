// The column dialogs: Column Attributes for a data column and Calculated
// Column Attributes for a calculated one. They work on the column record in
// memory; only the lookups of a data type, a native name and a formula reach
// the engine before the dictionary is saved.
#pragma once

#include "dictkit/dictkit.h"

namespace dictkit {

// Shows the column's dialog, view-only when the column may not be changed;
// a nonzero result marks the column changed.
int run_column_attributes(win::HWND owner, HDICTITEM item);
win::BOOL column_attributes_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                 win::LPARAM lParam);
win::BOOL calculated_column_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                 win::LPARAM lParam);
// Disables the child unless it is the one named by lParam.
win::BOOL disable_other_child(win::HWND child, win::LPARAM keep);

}  // namespace dictkit
