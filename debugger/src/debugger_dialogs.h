// The frame's dialogs that pick what the Source window shows: Open Record,
// Go To Source, the source history, and the About box.
#pragma once

#include "win/types.h"

namespace hlv {

void RegisterDebuggerDialogs(win::HINSTANCE instance);
win::BOOL OPENPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL GOTOPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL VIEWHISTORYPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL ABOUTPROC(win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// Centres the window on the screen, moved down by offset.
void CenterDialog(win::HWND hwnd, int offset);

}  // namespace hlv
