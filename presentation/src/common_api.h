// The common library as Quorvue calls it, and the three of its routines that
// only Quorvue's start uses (switches of the command line, the progress window).
#pragma once

#include "common/divirude.h"
#include "win/types.h"

namespace quorvue {

// The value of a command-line switch ("/AP=DEMO", "-DV") in a movable global
// block that the caller frees, 0 when the switch is absent. Switch names
// compare without regard to case; a switch without "=" has the empty value.
win::HGLOBAL QVCGETSWITCH(win::LPCSTR commandLine, win::LPCSTR name);
// A small window that tells the user what the program is busy with, or 0.
win::HWND QVCCREATEPROGRESS(win::HWND parent, win::LPCSTR title, win::LPCSTR text);
void QVCDESTROYPROGRESS(win::HWND progress);

}  // namespace quorvue
