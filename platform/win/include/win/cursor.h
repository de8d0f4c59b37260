// USER: the mouse cursor and its position.
#pragma once

#include "win/types.h"

namespace win {

// Stock cursors (IDC_ARROW ...) for a null instance; 0 for anything else until
// cursor resources exist.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
void GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);

}  // namespace win
