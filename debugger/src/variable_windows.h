// The Local Variables, Global Variables and Call Stack children.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace hlv {

win::LRESULT LOCALVARWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT GLOBVARWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT CALLWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// What the Call Stack window lists at this stop, innermost first.
const std::vector<std::string>& CallStackNames();

}  // namespace hlv
