// What the combo box and the directory listing need of the list box.
#pragma once

#include "win/types.h"

namespace win::controls {

// The window that gets a list's notifications (a combo box for its list).
void set_list_notify_target(HWND list, HWND target);
// LB_DIR: adds the files matching the DOS pattern with the DDL_ attributes;
// answers the index of the last name added, or LB_ERR.
int list_directory(HWND list, UINT attributes, LPCSTR pattern);

}  // namespace win::controls
