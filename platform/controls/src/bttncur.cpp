// BTTNCUR: button faces drawn with the desktop's GDI.
#include "controls/bttncur.h"

#include <string>

#include "win/gdi.h"

namespace {
using namespace win;

// The caller's pen goes back into the DC afterwards. LineTo leaves out its end point, so the
// callers choose end points with that in mind.
void line(HDC dc, int x0, int y0, int x1, int y1, HGDIOBJ pen) {
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
}
}  // namespace

extern "C" {

BOOL BTTNCURDRAWBUTTON(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int image_width,
                       int image_height, int image, UINT state) {
    if (!dc || width < 4 || height < 4 || image < 0) return FALSE;
    const RECT face{x, y, x + width, y + height};
    FillRect(dc, &face, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    const HGDIOBJ white = GetStockObject(WHITE_PEN), black = GetStockObject(BLACK_PEN);
    const bool pressed = state == bttncur::kPressed;
    // The last column and row inside the face: x 10 and width 20 give r = 29.
    const int r = x + width - 1, b = y + height - 1;
    line(dc, x, y, r, y, pressed ? black : white);
    line(dc, x, y, x, b, pressed ? black : white);
    // Running to r + 1 paints the corner pixel (r, b), which the right-hand line stops short of.
    line(dc, x, b, r + 1, b, pressed ? white : black);
    line(dc, r, y, r, b, pressed ? white : black);
    const int shift = pressed ? 1 : 0;
    // A 16-pixel image on a 24-pixel face starts 4 pixels in, or 5 when pressed.
    const int ix = x + (width - image_width) / 2 + shift,
              iy = y + (height - image_height) / 2 + shift;
    if (bitmap) {
        const HDC mem = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(mem, bitmap);
        // Image 2 of a strip of 16-pixel images is copied from column 32.
        BitBlt(dc, ix, iy, image_width, image_height, mem, image * image_width, 0, SRCCOPY);
        // The bitmap must leave the memory DC before that is deleted; it stays the caller's.
        SelectObject(mem, old);
        DeleteDC(mem);
    } else {
        const std::string number = std::to_string(image);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, state == bttncur::kDisabled ? RGB(128, 128, 128) : RGB(0, 0, 0));
        TextOut(dc, ix, iy, number.c_str(), static_cast<int>(number.size()));
    }
    return TRUE;
}
}
