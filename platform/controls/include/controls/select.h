// SELECT, the rubber band: a dotted frame that follows the pointer over a
// window while a rectangle is dragged out, drawn inverted so that drawing it
// again takes it away. One band is tracked at a time.
#pragma once

#include "win/types.h"

extern "C" {

// Starts a band at the point (client coordinates): the rectangle is emptied
// to the point; nothing is drawn yet.
void SELECTBEGINTRACK(win::HWND hwnd, win::POINT start, win::RECT* rect);
// The band now reaches the point: the rectangle spans the start and the point
// (normalised), and the frame is drawn there in place of the old one.
void SELECTTRACK(win::HWND hwnd, win::POINT to, win::RECT* rect);
// Ends the tracking; the rectangle keeps the band's last extent and the frame
// stays until it is erased.
void SELECTENDTRACK(win::HWND hwnd, win::RECT* rect);
// Takes the frame of the rectangle off the window, when one is shown.
void SELECTERASEFRAME(win::HWND hwnd, win::RECT* rect);
}
