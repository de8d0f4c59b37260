// The dialogs of the library that are still to come: each shows that it is not
// there yet and answers failure.
#pragma once

#include "win/types.h"

namespace entboxes {

// Shows "The <name> dialog box is not available yet." over the owner; 0.
int pending_dialog(win::HWND owner, const char* name);

}  // namespace entboxes
