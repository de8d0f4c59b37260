// The common library as Quorvue calls it, and the two of its routines that
// only Quorvue's start uses (the progress window shown while the engine boots).
#pragma once

#include "common/divirude.h"
#include "win/types.h"

namespace quorvue {

// A small window that tells the user what the program is busy with, or 0.
win::HWND QVCCREATEPROGRESS(win::HWND parent, win::LPCSTR title, win::LPCSTR text);
void QVCDESTROYPROGRESS(win::HWND progress);

}  // namespace quorvue
