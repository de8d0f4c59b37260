// The engine's own text of why a command failed, shown to the user.
#pragma once

#include "win/types.h"

namespace entboxes {

// The engine's last error of a command that got no answer: its pieces (split
// at tabs) each followed by CR LF, at most 255 characters, in an MB_OK box.
void show_command_error(win::HWND owner);

}  // namespace entboxes
