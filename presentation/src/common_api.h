// The common library's routines that Quorvue's start calls.
#pragma once

#include "win/types.h"

namespace quorvue {

// The value of a command-line switch ("/AP=DEMO") in a global block, 0 when absent.
win::HGLOBAL QVCGETSWITCH(win::LPCSTR commandLine, win::LPCSTR name);
win::LPSTR QVCDUPSTRING(win::LPCSTR text);
void QVCFREE(void* block);
win::HWND QVCCREATEPROGRESS(win::HWND parent, win::LPCSTR title, win::LPCSTR text);
void QVCDESTROYPROGRESS(win::HWND progress);
win::LPSTR QVCRUNCOMMAND(win::LPCSTR command, win::LPCSTR rowSeparator, win::LPCSTR fieldSeparator,
                         win::WORD* status);

}  // namespace quorvue
