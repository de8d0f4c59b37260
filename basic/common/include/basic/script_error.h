// The host's error callback, shared by the compiler and the run time: it
// receives the owner window, the source line and the text of the message
// that ends a compile or a run, in place of a message box.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace basic {

using SCRIPTERRORPROC = void (*)(win::HWND owner, std::int16_t line, win::LPCSTR text);

}  // namespace basic
