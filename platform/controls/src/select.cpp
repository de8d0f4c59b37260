/*
 * Draws a dotted rubber-band rectangle while the mouse is dragged. Begin stores the window and
 * anchor in one shared band, each track step moves the frame, and ending stops the tracking but
 * leaves the frame until it is erased. The caller keeps the rectangle and must pass it back
 * unchanged, because the old frame is removed by drawing it again.
 */
#include "controls/select.h"

#include <algorithm>

#include "win/gdi.h"
#include "win/paint.h"
#include "win/window.h"

namespace {

struct Band {
    win::HWND hwnd = 0;
    win::POINT start{0, 0};
    bool tracking = false;
    bool shown = false;  // a frame is on the window
};
Band band;

// Draws (or, drawn again, takes away) the frame of the rectangle.
void invert_frame(win::HWND hwnd, const win::RECT& r) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
    const win::HDC dc = win::GetDC(hwnd);
    if (!dc) return;
    // R2_NOT inverts the pixels under the pen, so a second identical call restores them.
    const int old_rop = win::SetROP2(dc, win::R2_NOT);
    const win::HGDIOBJ old_brush = win::SelectObject(dc, win::GetStockObject(win::NULL_BRUSH));
    const win::HPEN pen = win::CreatePen(win::PS_DOT, 1, 0);
    const win::HGDIOBJ old_pen = win::SelectObject(dc, pen);
    win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The pen has to be out of the DC before it can be deleted.
    win::SelectObject(dc, old_pen);
    win::DeleteObject(pen);
    win::SelectObject(dc, old_brush);
    win::SetROP2(dc, old_rop);
    win::ReleaseDC(hwnd, dc);
}

}  // namespace

extern "C" {

void SELECTBEGINTRACK(win::HWND hwnd, win::POINT start, win::RECT* rect) {
    band = Band{hwnd, start, true, false};
    if (rect) *rect = win::RECT{start.x, start.y, start.x, start.y};
}

void SELECTTRACK(win::HWND hwnd, win::POINT to, win::RECT* rect) {
    if (!band.tracking || hwnd != band.hwnd || !rect) return;
    // The old frame goes first, while rect still holds its position. Below, min and max keep the
    // rectangle ordered: start (50,50) and to (20,80) give 20,50,50,80.
    if (band.shown) invert_frame(hwnd, *rect);
    *rect = win::RECT{std::min(band.start.x, to.x), std::min(band.start.y, to.y),
                      std::max(band.start.x, to.x), std::max(band.start.y, to.y)};
    invert_frame(hwnd, *rect);
    band.shown = true;
}

void SELECTENDTRACK(win::HWND hwnd, win::RECT*) {
    if (hwnd == band.hwnd) band.tracking = false;
}

void SELECTERASEFRAME(win::HWND hwnd, win::RECT* rect) {
    if (hwnd != band.hwnd || !band.shown || !rect) return;
    if (win::IsWindow(hwnd)) invert_frame(hwnd, *rect);
    band.shown = false;
}
}
