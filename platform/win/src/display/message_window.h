// Message boxes a person answers on the live display.
#pragma once

#include <string_view>

#include "win/types.h"

namespace win::display {

// Shows the box as a window of the desktop and runs its modal loop until a
// button is pressed; answers the button (the escape answer when the loop
// ended otherwise).
int show_message_window(HWND owner, std::string_view text, std::string_view caption, UINT style);

}  // namespace win::display
