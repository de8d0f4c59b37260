// Desktop calls Quorvue makes that the desktop does not offer yet: icons,
// menus and accelerators, and opening a file to see that it is there.
#pragma once

#include "win/messages.h"
#include "win/types.h"

namespace quorvue::seam {

win::HICON LoadIcon(win::HINSTANCE instance, win::LPCSTR name);
win::HMENU LoadMenu(win::HINSTANCE instance, win::LPCSTR name);
win::BOOL DestroyMenu(win::HMENU menu);
win::HMENU GetMenu(win::HWND hwnd);
win::HACCEL LoadAccelerators(win::HINSTANCE instance, win::LPCSTR name);
int TranslateAccelerator(win::HWND hwnd, win::HACCEL accel, win::MSG* msg);
// True when the DOS path names a file that can be opened for reading.
bool file_opens(win::LPCSTR path);

}  // namespace quorvue::seam
