// The Command, Execute and Zmx Spy children: plain edit windows.
#pragma once

#include "win/types.h"

namespace hlv {

win::LRESULT CMDWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT EXECWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT SPYWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace hlv
