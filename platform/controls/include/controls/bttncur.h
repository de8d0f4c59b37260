// BTTNCUR, the button faces: a tool-bar button drawn raised, pressed or
// disabled, with one image of a bitmap strip on it.
#pragma once

#include "win/types.h"

namespace bttncur {
// Button states.
constexpr win::UINT kUp = 2, kPressed = 3, kDisabled = 4;
}  // namespace bttncur

extern "C" {

// Draws a face of width x height at (x, y): its frame by the state, and image
// `image` of the bitmap (a strip of image_width x image_height images) in its
// middle, moved one pixel down and right when pressed. Without a bitmap the
// face shows the image's number (grayed when disabled). FALSE when the DC or
// the size is unusable.
win::BOOL BTTNCURDRAWBUTTON(win::HDC dc, int x, int y, int width, int height, win::HBITMAP bitmap,
                            int image_width, int image_height, int image, win::UINT state);
}
