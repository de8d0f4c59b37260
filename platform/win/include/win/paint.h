// Device contexts of windows: painting a window's client area (BeginPaint,
// EndPaint), drawing on it at any time (GetDC, ReleaseDC) and snapshots.
// Each top-level window has an image of its own; its children draw into it,
// clipped to their client areas.
#pragma once

#include <string>

#include "win/gdi.h"
#include "win/types.h"

namespace win {

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // true when the background still has to be erased
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// The client area's DC; GetDC(0) is the screen's.
HDC GetDC(HWND hwnd);
// The DC of the whole window, frame included.
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Takes the window's update area: erases it (WM_ERASEBKGND) when asked and
// answers a DC clipped to it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

namespace gdi {
// Paints the window's class background into the DC's clip (what
// DefWindowProc does for WM_ERASEBKGND); false when the class has none.
bool paint_class_background(HWND hwnd, HDC dc);
// Paints the window's frame in the platform's look: border or thick frame,
// caption with its boxes, menu bar, the window's scroll bars (what
// DefWindowProc does for WM_NCPAINT).
void paint_frame(HWND hwnd);
// Repaints the top-level window and every child (frame, client areas) and
// writes its image as a PNG file.
bool write_window_png(HWND hwnd, const std::string& path);
}  // namespace gdi

}  // namespace win
