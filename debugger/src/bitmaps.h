// The library's bitmaps: the tool-bar buttons' pictures and the outline
// pictures of the Properties window.
#pragma once

#include "win/types.h"

namespace hlv {

// Each picture is this size, one image a bitmap.
constexpr int kPictureWidth = 16, kPictureHeight = 15;

void RegisterDebuggerBitmaps(win::HINSTANCE instance);

}  // namespace hlv
