// The pictures of the application manager: the bar buttons' faces and the
// outline's level bitmaps, as bitmap resources of the program.
#pragma once

#include "win/types.h"

namespace quorvue {

// Registers the bitmaps under the program's instance (LoadBitmap finds them).
void register_manager_pictures(win::HINSTANCE instance);

}  // namespace quorvue
