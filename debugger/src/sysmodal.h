// System modal mode: while the engine is stopped every other top-level window
// is disabled, the desktop's double-click is swallowed and the frame cannot be
// minimized or switch tasks.
#pragma once

#include "win/types.h"

namespace hlv {

int EnterSystemModal(win::HWND frame);
void LeaveSystemModal(win::HWND frame);
win::LRESULT DESKTOPWNDSUBCLASSPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam);
win::LRESULT MAINAPPWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace hlv
