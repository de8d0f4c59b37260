// Icons: images with a transparent mask, made from bits or taken from the
// platform's stock icons, drawn onto a device context.
#include <cmath>
#include <cstring>
#include <functional>

#include "gdi_internal.h"

namespace win::gdi {
namespace {

// Keeps icons as ARGB images in a handle table and paints them onto a DC. Stock icons, icons made
// from bits and copies all pass through add_icon, which asks a function for each pixel and stores
// the finished image, so drawing needs no mask or bit format. Alpha is either 0 with no colour or
// full, which suits cairo's premultiplied pixels. The stock flag makes DestroyIcon leave an icon
// in place and keeps it out of live_icons.
struct Icon {
    int width = 32;
    int height = 32;
    SurfacePtr image;  // ARGB: transparent where the mask lets the screen through
    bool stock = false;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
HandleTable<Icon>& icons() {
    static HandleTable<Icon> table(0x7800, 0x7FFF);
    return table;
}

// The function argb is called once per pixel, row by row, and not kept, so callers may pass
// lambdas that capture locals by reference.
HICON add_icon(int w, int h, const std::function<std::uint32_t(int, int)>& argb, bool stock) {
    auto icon = std::make_unique<Icon>();
    icon->width = w;
    icon->height = h;
    icon->stock = stock;
    icon->image.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    Pixels p = pixels_of(icon->image.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = argb(x, y);
    // Cairo must be told after direct writes, or it could go on using what it knew of the old
    // pixels.
    pixels_done(icon->image.get());
    return icons().add(std::move(icon));
}

// The stock icons, drawn as the platform's: a window, a stop sign, a question
// balloon, an exclamation mark and an information mark.
std::uint32_t stock_pixel(WORD ordinal, int x, int y) {
    // 15.5 is the middle of pixels 0 to 31, which makes the shapes symmetric: columns 0 and 31 lie
    // at -15.5 and 15.5.
    const double dx = x - 15.5, dy = y - 15.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    constexpr std::uint32_t clear = 0, black = 0xFF000000, white = 0xFFFFFFFF;
    switch (ordinal) {
        case IDI_APPLICATION:
            if (x < 2 || x > 29 || y < 4 || y > 27) return clear;
            // The frame and the line at row 9 are black, which leaves rows 5 to 8 for the title
            // bar.
            if (x == 2 || x == 29 || y == 4 || y == 27 || y == 9) return black;
            return y < 9 ? 0xFF000080 : white;
        case IDI_HAND:
            if (r > 15) return clear;
            if (r > 14) return black;
            // Two diagonal bands form a cross, and the radius limit stops them short of the rim.
            if ((std::abs(dx - dy) < 2.5 || std::abs(dx + dy) < 2.5) && r < 10) return white;
            return 0xFFFF0000;
        case IDI_QUESTION:
        case IDI_ASTERISK:
        case IDI_EXCLAMATION: {
            if (r > 15) return clear;
            if (r > 14) return black;
            const std::uint32_t fill = ordinal == IDI_EXCLAMATION ? 0xFFFFFF00
                                       : ordinal == IDI_ASTERISK  ? 0xFF0000FF
                                                                  : white;
            const std::uint32_t mark = ordinal == IDI_ASTERISK ? white : black;
            // A distance below 2 covers the four columns 14 to 17.
            const bool stem = std::abs(dx) < 2 && y >= 7 && y <= 20;
            const bool dot = std::abs(dx) < 2 && y >= 23 && y <= 25;
            // The information mark has its dot on top, in rows 6 to 8, with the stem below in rows
            // 12 to 25.
            if (ordinal == IDI_ASTERISK
                    ? (std::abs(dx) < 2 && ((y >= 12 && y <= 25) || (y >= 6 && y <= 8)))
                    : (stem || dot))
                return mark;
            return fill;
        }
        default:
            return clear;
    }
}

}  // namespace
}  // namespace win::gdi

namespace win {
using namespace gdi;

// Each stock icon is made on first request and its handle is returned again afterwards. The range
// check also guards the index into the five slots.
HICON LoadStockIcon(WORD ordinal) {
    if (ordinal < IDI_APPLICATION || ordinal > IDI_ASTERISK) return 0;
    static HICON loaded[5] = {};
    HICON& h = loaded[ordinal - IDI_APPLICATION];
    if (!h)
        h = add_icon(
            32, 32, [&](int x, int y) { return stock_pixel(ordinal, x, y); }, true);
    return h;
}

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bits, const void* and_bits,
                 const void* xor_bits) {
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !and_bits || !xor_bits)
        return 0;
    const int bpp = planes * bits;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
    const auto* a = static_cast<const BYTE*>(and_bits);
    const auto* xr = static_cast<const BYTE*>(xor_bits);
    // Rows are padded to whole 16-bit words. A width of 20 takes 4 bytes in the mask and, at 4
    // bits per pixel, 10 bytes in the colour rows.
    const int and_stride = ((width + 15) / 16) * 2;
    const int xor_stride = ((width * bpp + 15) / 16) * 2;
    static constexpr std::uint32_t vga[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return add_icon(
        width, height,
        [&](int x, int y) -> std::uint32_t {
            // The leftmost pixel is the top bit of its byte: x = 10 is read from byte 1 after a
            // shift by 5.
            const bool transparent = (a[y * and_stride + x / 8] >> (7 - x % 8)) & 1;
            const BYTE* row = xr + y * xor_stride;
            std::uint32_t v = 0;
            switch (bpp) {
                case 1:
                    v = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
                    break;
                case 4:
                    // Even columns sit in the high half of the byte, so x = 5 takes the low half
                    // of byte 2.
                    v = vga[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
                    break;
                case 8:
                    // The byte is used as a grey level: 0x80 becomes 0x808080.
                    v = row[x] * 0x010101u;
                    break;
                case 24:
                    // Colour bytes are stored blue, green, red.
                    v = (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
                    break;
                default:
                    v = (row[x * 4 + 2] << 16) | (row[x * 4 + 1] << 8) | row[x * 4];
                    break;
            }
            // A transparent pixel with colour would invert the
            // screen on the platform; here it stays transparent.
            return transparent ? 0u : (0xFF000000u | v);
        },
        false);
}

// The copy is never marked stock, even when its source is, so DestroyIcon can remove it.
HICON CopyIcon(HINSTANCE, HICON h) {
    Icon* src = icons().get(h);
    if (!src) return 0;
    Pixels p = pixels_of(src->image.get());
    return add_icon(
        src->width, src->height, [&](int x, int y) { return p.at(x, y); }, false);
}

BOOL DestroyIcon(HICON h) {
    Icon* i = icons().get(h);
    if (!i) return FALSE;
    // Destroying a shared icon reports success but leaves it usable for its other holders.
    if (i->stock) return TRUE;
    icons().remove(h);
    return TRUE;
}

BOOL DrawIcon(HDC h, int x, int y, HICON hicon) {
    Dc* d = dc(h);
    Icon* i = icons().get(hicon);
    if (!d || !i) return FALSE;
    if (recording())
        record(*d, "DrawIcon(" + std::to_string(x) + "," + std::to_string(y) + ",icon " +
                       std::to_string(hicon) + ")");
    DrawContext cr = begin_draw(*d);
    if (!cr) return TRUE;
    // Only the position goes through the mapping; the image keeps its own pixel size whatever the
    // DC's scale.
    const POINT p = to_device(*d, x, y);
    cairo_set_source_surface(cr.get(), i->image.get(), p.x, p.y);
    cairo_paint(cr.get());
    return TRUE;
}

namespace gdi {
// An unknown handle is ignored, and marking an icon twice changes nothing.
void mark_icon_shared(HICON h) {
    if (Icon* i = icons().get(h)) i->stock = true;
}
}  // namespace gdi

namespace diag {
// Lists the icons made by CreateIcon or CopyIcon that were neither destroyed nor marked shared.
std::vector<HICON> live_icons() {
    std::vector<HICON> out;
    icons().for_each([&](HICON h, const Icon& i) {
        if (!i.stock) out.push_back(h);
    });
    return out;
}
}  // namespace diag

}  // namespace win
