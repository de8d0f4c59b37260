// The frame's tool bar: eleven picture buttons along its top that carry out
// frame commands, the help line of the button pointed at, and a small tip
// that names it after half a second.
#pragma once

#include "win/types.h"

namespace hlv {

constexpr int kRibbonHeight = 27;

// Creates the tool bar across the frame's client area; answers its height.
int CreateRibbon(win::HWND frame);
void FreeRibbonBitmaps();
// What a click on a button does.
void RibbonCommand(win::WORD id);
win::LRESULT DEBUGRBNWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT HELPWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT BUTTONWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace hlv
