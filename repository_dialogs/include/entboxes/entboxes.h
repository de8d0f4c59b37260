// Exports of ENTBOXES, the repository dialogs: the one declaration of each,
// for the library that defines them and for Quorvue, which calls them.
#pragma once

#include "win/types.h"

extern "C" {

// Keeps the application manager's main window as the designer window (owner of
// help calls) and answers the same handle.
win::HWND SETAPPDSNRHANDLE(win::HWND hwnd);
}
