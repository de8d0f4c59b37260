// The imaging library the report printer draws pictures with (IMAGEMAN):
// open a picture file, draw it into a rectangle of a device context, close
// it. It reads device-independent bitmaps (.BMP files and packed DIBs) and
// PNG files. A file that cannot be read still gives a handle, one that draws
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "reporting/records.h"
#include "win/types.h"

namespace rpt {

// A picture ready to draw: a BITMAPINFO (header and colour table) and the
// pixel rows it describes.
struct Picture {
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> bits;
    int width = 0;
    int height = 0;
};

// The picture in `bytes` (a .BMP file, a packed DIB or a PNG file), or
// nothing when the bytes are none of these or are cut short or inconsistent.
std::optional<Picture> read_picture(const std::uint8_t* bytes, std::size_t size);
// Draws the picture stretched to the rectangle.
bool draw_picture(const Picture& picture, win::HDC dc, const win::RECT& rect);

DWORD IMAGEMANOPENFILE(const char* file, void* reserved);
int IMAGEMANDRAW(DWORD image, win::HDC dc, const win::RECT* rect, void* reserved);
int IMAGEMANCLOSE(DWORD image);

}  // namespace rpt
