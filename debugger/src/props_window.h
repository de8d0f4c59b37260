// The Properties window: an outline of the running application's windows and
// controls on the left, the selected object's properties with their values on
// the right; a double-click on a property inspects it.
#pragma once

#include "win/types.h"

namespace hlv {

win::LRESULT PROPSWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT TRVSUBWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace hlv
