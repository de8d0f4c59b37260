// The pictures as device-independent bitmaps built once: a frame and a mark in
// the picture's own colour on the button face's gray.
#include "bitmaps.h"

#include <cstring>
#include <vector>

#include "win/gdi.h"
#include "win/resources.h"

namespace hlv {

namespace {

// Draws the debugger's pictures in memory and registers them as bitmap resources under their
// names. dib_of() turns a table entry into a header followed by 24-bit pixel rows, and
// RegisterDebuggerBitmaps() builds the whole set once and registers it for each instance it is
// given.
struct Picture {
    const char* name;
    win::BYTE red, green, blue;
};

constexpr Picture kPictures[] = {
    {"open_ssp", 0, 0, 160}, {"open_ins", 0, 128, 128}, {"open_eve", 128, 0, 128},
    {"view_src", 0, 128, 0}, {"viewexec", 192, 0, 0},   {"dbg_hist", 128, 64, 0},
    {"stepinto", 0, 0, 255}, {"stepover", 0, 96, 192},  {"dbg_go", 0, 160, 0},
    {"edit_bp", 192, 0, 64}, {"winbmp", 0, 0, 128},     {"ctlbmp", 0, 128, 64},
    {"propbmp", 128, 0, 0},
};

// A 24-bit DIB (without its file header) of the picture.
std::vector<win::BYTE> dib_of(const Picture& p) {
    // Rows of a DIB are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16.
    constexpr int kRow = (kPictureWidth * 3 + 3) / 4 * 4;
    win::BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kPictureWidth;
    h.biHeight = kPictureHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = kRow * kPictureHeight;
    std::vector<win::BYTE> bytes(sizeof h + h.biSizeImage, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            win::BYTE* px = bytes.data() + sizeof h + y * kRow + x * 3;
            const bool edge = x == 2 || x == kPictureWidth - 3 || y == 2 || y == kPictureHeight - 3;
            const bool inside = x > 2 && x < kPictureWidth - 3 && y > 2 && y < kPictureHeight - 3;
            // Every fourth diagonal inside the frame takes the picture's colour.
            const bool mark = inside && (x + y) % 4 == 0;
            if (edge || mark) {
                // A 24-bit DIB stores blue first and red last.
                px[0] = p.blue;
                px[1] = p.green;
                px[2] = p.red;
            } else {
                px[0] = px[1] = px[2] = 192;
            }
        }
    return bytes;
}

}  // namespace

void RegisterDebuggerBitmaps(win::HINSTANCE instance) {
    // Built on the first call and kept for later ones, in table order, so that dibs[i] belongs to
    // kPictures[i].
    static const std::vector<std::vector<win::BYTE>> dibs = [] {
        std::vector<std::vector<win::BYTE>> all;
        for (const Picture& p : kPictures) all.push_back(dib_of(p));
        return all;
    }();
    for (std::size_t i = 0; i < dibs.size(); ++i)
        win::resources::register_resource(instance, win::RT_BITMAP, kPictures[i].name, dibs[i]);
}

}  // namespace hlv
