// USER: the multiple-document interface. A frame window makes an "MDIClient"
// child with a CLIENTCREATESTRUCT (the Window menu and the first child id) and
// sends it WM_MDICREATE ... (win/control_constants.h has the records); the
// frame's procedure ends in DefFrameProc, each document's in DefMDIChildProc.
#pragma once

#include "win/control_constants.h"
#include "win/messages.h"
#include "win/types.h"

namespace win {

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes the active document, Ctrl+F6 moves to the next one.
BOOL TranslateMDISysAccel(HWND client, MSG* msg);

}  // namespace win
