// Opening, loading and closing an application in the application manager:
// the open and run dialogs, the user's level, the outline or the entry-point
// window, the title and the menus.
#pragma once

#include "win/types.h"

namespace quorvue {

win::WORD AM_OPENAPPLICATION(win::HWND main, win::WORD mode, win::WORD* view, win::WORD flag);
// Takes over the entry-point text (a block of the common library, or null).
win::WORD AM_LOADAPPLICATION(win::HWND main, win::WORD mode, win::WORD* view, char* entryPoint);
win::WORD AM_CLOSEAPPLICATION(win::HWND main);
win::WORD AM_OPENOUTLINE(win::HWND main, win::WORD* view);

}  // namespace quorvue
