// The designer window: the application manager's main window, given to the
// library by Quorvue.
#pragma once

#include "win/types.h"

namespace entboxes {

win::HWND designer_window();
void set_designer_window(win::HWND hwnd);

}  // namespace entboxes
