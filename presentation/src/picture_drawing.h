// Pictures in lists and on buttons: the picture list of an item (up to four
// images of a strip, each in a column), its text form, drawing the pictures,
// owner-drawn bitmap buttons and list or combo items, and tabbed item text.
#pragma once

#include <string>
#include <string_view>

#include "win/control_constants.h"
#include "win/gdi.h"
#include "win/types.h"

namespace quorvue {

// One picture: image 1 in column 1.
inline constexpr win::DWORD kOnePicture = 0x10;
// Placements of PM_DRAWPICTURES.
inline constexpr win::DWORD kStretch = 0;
inline constexpr win::DWORD kNaturalSize = 0xFFFFFFFF;
// List items: 2 pixels from the left, centred vertically.
inline constexpr win::DWORD kItemPlacement = 2;
// The gap between an item's pictures and its text.
inline constexpr int kTextGap = 4;

// Reads a picture list text ("2,3-4" then the separator) at the start of the
// text; `rest` receives what follows the separator (the whole text when
// there is none, and then the list is 0).
win::DWORD PM_PARSEPICTURES(std::string_view text, char separator, std::string_view* rest);
// The text of a picture list: "%d," or "%d-%d," per picture, the last ","
// replaced by the separator (none for an empty list; '\0' drops it).
std::string PM_FORMATPICTURES(win::DWORD pictures, char separator);

// The highest column of a picture list (0 counting as image 1 in column 1).
int last_picture_column(win::DWORD pictures);

// The size of one image of the strip in logical units (0 without a bitmap);
// with a rectangle, its left edge moves to the first picture column and its
// right edge to the text edge past the last.
win::SIZE PM_PICTUREGEOMETRY(win::HDC dc, win::HBITMAP bitmap, int count, win::DWORD pictures,
                             win::RECT* rect);

// Draws the pictures of the list from the strip in the rectangle.
void PM_DRAWPICTURES(win::HDC dc, const win::RECT& rect, win::HBITMAP bitmap, win::HPALETTE palette,
                     win::DWORD rop, int count, win::DWORD pictures, win::DWORD placement);

// Tab stops: the count and the pixel positions (@PS_TBST).
struct TabStops {
    int count = 0;
    const int* stops = nullptr;
};

// The width and height of a tabbed text drawn from x = position; the width
// is added to the position.
win::SIZE PM_TEXTEXTENT(win::HDC dc, std::string_view text, const TabStops& tabs, bool columns,
                        int* position);
// Draws a tabbed text in the rectangle; with columns, each piece is clipped
// to its own column.
void PM_DRAWTABBEDTEXT(win::HDC dc, const win::RECT& rect, std::string_view text,
                       const TabStops& tabs, bool columns);

// WM_DRAWITEM of an owner-drawn bitmap button, list or combo box.
void PM_DRAWITEM(const win::DRAWITEMSTRUCT& item);

// The image a bitmap button shows for a state (0 normal, 1 checked or
// pressed, 2 disabled, 3 pressed, 4 focused, 5 focused and checked) in a strip
// of `count` images; -1 when the strip has none for it.
int button_image(int wanted, int count);

}  // namespace quorvue
