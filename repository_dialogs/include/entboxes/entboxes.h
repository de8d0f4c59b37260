// Exports of ENTBOXES, the repository dialogs, as Quorvue calls them.
#pragma once

#include "win/types.h"

extern "C" {

// Keeps the application manager's main window as the designer window (owner of
// help calls) and answers the same handle.
win::HWND SETAPPDSNRHANDLE(win::HWND hwnd);
}
