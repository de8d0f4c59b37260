// Desktop calls Quorvue makes that the desktop does not offer yet: icons from
// resources, and opening a file to see that it is there.
#pragma once

#include "win/messages.h"
#include "win/types.h"

namespace quorvue::seam {

win::HICON LoadIcon(win::HINSTANCE instance, win::LPCSTR name);
// True when the DOS path names a file that can be opened for reading.
bool file_opens(win::LPCSTR path);

}  // namespace quorvue::seam
