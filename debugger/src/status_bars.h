// The frame's two status bars (time, caret line, innermost procedure; and the
// help line that replaces them while a menu is pointed at) and the library's
// strings.
#pragma once

#include "win/types.h"

namespace hlv {

constexpr win::WORD FIELD_HELP = 1196, FIELD_TIME = 1197, FIELD_CALL = 1198, FIELD_LINE = 1199;

void RegisterDebuggerStrings(win::HINSTANCE instance);
// Creates both bars at the bottom of the frame; answers their height.
int CreateStatusBars(win::HWND frame);
void SetStatusText(win::WORD field, const char* text);
// The caret line (from 0) as the Source window reports it.
void ShowCaretLine(int line);
// A help line: a text shows it in the help bar in place of the normal bar; an
// empty one brings the normal bar back.
void ShowHelpLine(const char* text);
// WM_INITMENUPOPUP and WM_MENUSELECT of the frame.
void MenuHelp(win::HWND frame, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace hlv
