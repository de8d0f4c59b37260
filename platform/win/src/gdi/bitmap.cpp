// Bitmaps, brushes as patterns, and the raster operations of BitBlt, StretchBlt
// and PatBlt, worked out pixel by pixel on image surfaces.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "page_drawing.h"

namespace win::gdi {
namespace {

// Both limits apply: 4096 x 4096 is exactly kMaxBitmapPixels and passes, while 16384 x 1025 passes
// the side limit and is refused for its area.
constexpr int kMaxBitmapSide = 16384;
constexpr long kMaxBitmapPixels = 16l * 1024 * 1024;

// x and y are positions inside the 8 x 8 cell, 0 to 7, so callers reduce device coordinates first.
// With y growing downwards, x == y runs from top left to bottom right. An unknown hatch sets no
// pixel.
bool hatch_bit(int hatch, int x, int y) {
    switch (hatch) {
        case HS_HORIZONTAL:
            return y == 7;
        case HS_VERTICAL:
            return x == 7;
        case HS_FDIAGONAL:
            return x == y;
        case HS_BDIAGONAL:
            return x + y == 7;
        case HS_CROSS:
            return x == 7 || y == 7;
        case HS_DIAGCROSS:
            return x == y || x + y == 7;
        default:
            return false;
    }
}

// Compares the sum of the three channels with 384, which avoids a division. 0x808080 sums to 384
// and becomes white, 0x7F7F7F sums to 381 and becomes black, and pure red with 255 is black too.
std::uint32_t to_mono(std::uint32_t p) {
    const int lum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
    return lum >= 3 * 128 ? 0xFFFFFF : 0;
}

// The code is a truth table: bit i holds the result for the inputs pattern = bit 2 of i, source =
// bit 1 and destination = bit 0. The cases named first are shortcuts that give the same result as
// the loop below.
std::uint32_t rop3(BYTE code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (code) {
        case 0xCC:
            return s;
        case 0xF0:
            return p;
        case 0x00:
            return 0;
        case 0xFF:
            return 0xFFFFFF;
        case 0x55:
            return ~d & 0xFFFFFF;
        case 0x33:
            return ~s & 0xFFFFFF;
        default:
            break;
    }
    std::uint32_t r = 0;
    // Each set bit adds the pixels bits where the three inputs have exactly that combination. Code
    // 0x88 has bits 3 and 7 set, source and destination both 1 with either pattern value, so the
    // terms add up to s & d.
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    // The complements also set the unused top byte, which has to be cleared before pixels are
    // compared or stored.
    return r & 0xFFFFFF;
}

// The source matters when flipping its bit changes some result. The shift lines up bits 2, 3, 6
// and 7 (source 1) with bits 0, 1, 4 and 5 (source 0). For 0xCC this compares 0x33 with 0, so it
// is used; for 0x55 it compares 0x11 with 0x11, so it is not.
bool uses_source(BYTE code) {
    return ((code >> 2) & 0x33) != (code & 0x33);
}
// Same test for the pattern, whose bit selects the high or the low half of the code: 0xF0 compares
// 0xF with 0, 0xCC compares 0xC with 0xC.
bool uses_pattern(BYTE code) {
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// The brush's pixel at a device point of the DC, for blits (always opaque).
std::uint32_t brush_pixel(const Dc& d, const Brush& b, int x, int y) {
    // The remainder of a negative number is negative in C++, so 8 is added and the remainder taken
    // again. With the origin at 0, x = -3 gives -3, then 5, which is the right column of the cell
    // to its left.
    const int px = ((x - d.st.brush_org.x) % 8 + 8) % 8;
    const int py = ((y - d.st.brush_org.y) % 8 + 8) % 8;
    switch (b.lb.lbStyle) {
        case BS_HATCHED:
            return hatch_bit(b.lb.lbHatch, px, py) ? to_pixel(b.lb.lbColor)
                                                   : to_pixel(d.st.bk_color);
        case BS_PATTERN: {
            const std::uint32_t v = b.pattern[static_cast<std::size_t>(py * 8 + px)];
            // A mono pattern carries no colours of its own: set pixels take the DC's background
            // colour and clear ones its text colour, as they are at the time of drawing.
            if (b.mono_pattern) return v ? to_pixel(d.st.bk_color) : to_pixel(d.st.text_color);
            return v;
        }
        case BS_NULL:
            return 0xFFFFFF;
        default:
            return to_pixel(b.lb.lbColor);
    }
}

// Returns a handle to a new bitmap, or 0 when a side is negative, a limit is exceeded or the
// surface can't be created. A zero side isn't an error; it gives a 1 x 1 mono bitmap whatever
// depth was asked for.
HBITMAP make_bitmap(int width, int height, int planes, int bits) {
    if (width == 0 || height == 0) {
        width = height = 1;
        planes = bits = 1;
    }
    // The sides are tested before the product, so the multiplication only sees values up to 16384
    // and can't overflow.
    if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        static_cast<long>(width) * height > kMaxBitmapPixels)
        return 0;
    Bitmap bm;
    bm.width = width;
    bm.height = height;
    bm.planes = 1;
    // Planes are folded into the depth, and the bitmap then counts as having one plane: 4 planes
    // of 1 bit become 4 bits. A depth of 24 or more is kept as given.
    bm.bits = planes * bits == 1 ? 1 : (bits >= 24 ? bits : planes * bits);
    // The surface is RGB24 at every depth. The depth in bm.bits decides how pixels are packed for
    // callers and whether the bitmap is treated as mono, not how they are held here.
    bm.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(bm.surface.get()) != CAIRO_STATUS_SUCCESS) return 0;
    // New bitmaps are black, as on the platform's displays.
    Pixels p = pixels_of(bm.surface.get());
    for (int y = 0; y < height; ++y) std::fill_n(&p.at(0, y), width, 0u);
    pixels_done(bm.surface.get());
    return add_object(OBJ_BITMAP, std::move(bm));
}

// Rounds up to whole 16-bit words: 10 mono pixels take 2 bytes, 17 take 4, and 5 pixels of 24 bits
// need 15 bytes and take 16.
int row_bytes(int width, int bits) {
    return ((width * bits + 15) / 16) * 2;
}

// Indexed by the 4-bit pixel value, with entries in the 0xRRGGBB order of the surfaces. Reading
// and writing share the table, so a colour from it survives a round trip.
constexpr std::uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Device-dependent bitmap bits: rows padded to a word; 1 bit (1 = white),
// 4 bits (the standard 16 colours), 8 bits (grey levels), 24 bits (blue, green,
// red) or 32 bits (blue, green, red, unused).
void read_bits(Bitmap& bm, const BYTE* bits, std::size_t bytes) {
    const int stride = row_bytes(bm.width, bm.bits);
    Pixels p = pixels_of(bm.surface.get());
    for (int y = 0; y < bm.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        // Only rows that lie wholly inside the buffer are read; the others keep their pixels. With
        // a stride of 2 and 5 bytes, rows 0 and 1 are set and row 2, which would end at byte 6, is
        // left alone.
        if (row + static_cast<std::size_t>(stride) > bytes) break;
        const BYTE* r = bits + row;
        for (int x = 0; x < bm.width; ++x) {
            std::uint32_t v = 0;
            switch (bm.bits) {
                case 1:
                    // The leftmost pixel is the highest bit of its byte: x = 9 is bit 6 of byte 1.
                    v = (r[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
                    break;
                case 4:
                    // The even pixel of each pair sits in the high half of the byte.
                    v = kVga[(r[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
                    break;
                case 8:
                    v = r[x] * 0x010101u;
                    break;
                case 24:
                    v = (r[x * 3 + 2] << 16) | (r[x * 3 + 1] << 8) | r[x * 3];
                    break;
                default:
                    v = (r[x * 4 + 2] << 16) | (r[x * 4 + 1] << 8) | r[x * 4];
                    break;
            }
            p.at(x, y) = v;
        }
    }
    pixels_done(bm.surface.get());
}

// The reverse of read_bits, with the same row layout. The buffer must have room for the given
// number of bytes; a row that doesn't fit whole is left as zeros.
void write_bits(Bitmap& bm, BYTE* bits, std::size_t bytes) {
    const int stride = row_bytes(bm.width, bm.bits);
    Pixels p = pixels_of(bm.surface.get());
    // The 1-bit and 4-bit cases below OR their pixels into the bytes, so these must start at zero.
    // It also gives the padding at the end of each row a defined value.
    std::memset(bits, 0, bytes);
    for (int y = 0; y < bm.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        if (row + static_cast<std::size_t>(stride) > bytes) break;
        BYTE* r = bits + row;
        for (int x = 0; x < bm.width; ++x) {
            const std::uint32_t v = p.at(x, y);
            switch (bm.bits) {
                case 1:
                    if (v & 0xFFFFFF) r[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                    break;
                case 4: {
                    int best = 0;
                    for (int i = 0; i < 16; ++i)
                        if (kVga[i] == (v & 0xFFFFFF)) best = i;
                    r[x / 2] |= static_cast<BYTE>(best << (x % 2 ? 0 : 4));
                    break;
                }
                case 8:
                    // The mean of the channels gives back the byte read_bits started from, because
                    // a grey pixel has three equal channels: 3 * v / 3 = v.
                    r[x] = static_cast<BYTE>((((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF)) /
                                             3);
                    break;
                case 24:
                    r[x * 3] = static_cast<BYTE>(v);
                    r[x * 3 + 1] = static_cast<BYTE>(v >> 8);
                    r[x * 3 + 2] = static_cast<BYTE>(v >> 16);
                    break;
                default:
                    r[x * 4] = static_cast<BYTE>(v);
                    r[x * 4 + 1] = static_cast<BYTE>(v >> 8);
                    r[x * 4 + 2] = static_cast<BYTE>(v >> 16);
                    break;
            }
        }
    }
}

}  // namespace

// Opens an image surface for direct access. The flush makes cairo finish pending drawing first, or
// the memory could lack it. The pointer belongs to the surface and must not outlive it. Whoever
// writes through it calls pixels_done afterwards.
Pixels pixels_of(cairo_surface_t* s) {
    cairo_surface_flush(s);
    Pixels p;
    p.data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    // Cairo gives the stride in bytes; Pixels counts in 32-bit pixels.
    p.stride = cairo_image_surface_get_stride(s) / 4;
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    return p;
}

// Tells cairo that the memory was changed behind its back, so that it drops anything it cached. A
// caller that has only read, such as source_of, doesn't need it.
void pixels_done(cairo_surface_t* s) {
    cairo_surface_mark_dirty(s);
}

// Mono is a property of the bitmap selected into a memory DC. Other kinds of DC, and a memory DC
// whose bitmap handle finds nothing, count as colour.
bool is_mono(const Dc& d) {
    if (d.kind != DcKind::Memory) return false;
    const Bitmap* b = get<Bitmap>(d.st.bitmap);
    return b && b->bits == 1;
}

// Takes a copy of the device rectangle r, together with the DC's colours. Because blit reads this
// copy, source and destination may be the same surface and overlap without freshly written pixels
// being read again. r must have its corners in order; a reversed one gives an empty image.
SourceImage source_of(const Dc& d, const RECT& r) {
    SourceImage img;
    img.mono = is_mono(d);
    img.bk_color = d.st.bk_color;
    img.text_color = d.st.text_color;
    img.width = std::max(0, r.right - r.left);
    img.height = std::max(0, r.bottom - r.top);
    // White is the value for whatever the loop doesn't fill: pixels outside the surface, or all of
    // them when the DC isn't an image.
    img.px.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height),
                  0xFFFFFF);
    if (!is_image(d)) return img;
    Pixels p = pixels_of(d.target);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const int tx = r.left + x + d.origin.x, ty = r.top + y + d.origin.y;
            if (tx >= 0 && ty >= 0 && tx < p.width && ty < p.height)
                img.px[static_cast<std::size_t>(y * img.width + x)] = p.at(tx, ty) & 0xFFFFFF;
        }
    return img;
}

// The common path of the blits. Destination values are in device units and sx, sy are positions
// inside src. Negative sizes are allowed and mean mirroring. A brush of 0 stands for the one
// selected into the DC.
void blit(Dc& d, int x, int y, int w, int h, const SourceImage* src, int sx, int sy, int sw, int sh,
          DWORD rop, HBRUSH brush) {
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    const bool need_src = uses_source(code);
    // A null source is fine as long as the operation doesn't read it, as with pattern_blt.
    if (need_src && (!src || sw == 0 || sh == 0)) return;
    bool flip_x = false, flip_y = false;
    // Turns a negative size into a positive one that covers the same pixels: x = 10, w = -4
    // becomes x = 6, w = 4. The position must move before the sign changes. Each reversal toggles
    // the flip, so one on both source and destination cancels out.
    if (w < 0) x += w, w = -w, flip_x = !flip_x;
    if (h < 0) y += h, h = -h, flip_y = !flip_y;
    if (sw < 0) sx += sw, sw = -sw, flip_x = !flip_x;
    if (sh < 0) sy += sh, sh = -sh, flip_y = !flip_y;
    if (w == 0 || h == 0) return;
    const Brush* b = get<Brush>(brush ? brush : d.st.brush);
    // A null brush stops the call only when the operation reads the pattern; a copy or an
    // inversion goes ahead.
    if (uses_pattern(code) && (!b || b->lb.lbStyle == BS_NULL)) return;
    const bool dst_mono = is_mono(d);
    const Region clip = effective_clip(d);
    const std::uint32_t text_px = to_pixel(d.st.text_color);
    const std::uint32_t bk_px = to_pixel(d.st.bk_color);
    auto src_at = [&](int dx, int dy) -> std::uint32_t {
        // Picks the nearest source pixel by truncation: shrinking 8 destination pixels onto 4
        // source ones, dx = 5 gives 20 / 8 = 2, or 4 - 1 - 2 = 1 when flipped. The product is
        // formed in long, and w and h are above zero by now.
        int ox = static_cast<int>(static_cast<long>(dx) * sw / w);
        int oy = static_cast<int>(static_cast<long>(dy) * sh / h);
        if (flip_x) ox = sw - 1 - ox;
        if (flip_y) oy = sh - 1 - oy;
        const int px = sx + ox, py = sy + oy;
        if (px < 0 || py < 0 || px >= src->width || py >= src->height) return 0xFFFFFF;
        std::uint32_t v = src->px[static_cast<std::size_t>(py * src->width + px)];
        // From mono to colour, the destination's colours are used: set pixels take its background
        // colour and clear ones its text colour.
        if (src->mono && !dst_mono) return v ? bk_px : text_px;
        // From colour to mono, the source DC's background colour decides: pixels equal to it
        // become white and all others black, however bright they are.
        if (!src->mono && dst_mono) return v == to_pixel(src->bk_color) ? 0xFFFFFF : 0;
        return v;
    };
    // Takes device coordinates, not offsets from the rectangle, so that neighbouring blits with
    // the same brush origin join without a seam.
    auto pat_at = [&](int px, int py) -> std::uint32_t {
        if (!b) return 0;
        const std::uint32_t v = brush_pixel(d, *b, px, py);
        return dst_mono ? to_mono(v) : v;
    };
    if (is_image(d)) {
        Pixels p = pixels_of(d.target);
        // The result may depend on the pixel already there, so each pixel has to be visited once:
        // inverting it a second time would restore it.
        for (const RECT& c : clip.rects) {
            const int y0 = std::max(c.top, y), y1 = std::min(c.bottom, y + h);
            const int x0 = std::max(c.left, x), x1 = std::min(c.right, x + w);
            for (int yy = y0; yy < y1; ++yy) {
                // The origin turns DC device coordinates into surface coordinates. The clip is in
                // the former, so the surface's own bounds need a separate test.
                const int ty = yy + d.origin.y;
                if (ty < 0 || ty >= p.height) continue;
                for (int xx = x0; xx < x1; ++xx) {
                    const int tx = xx + d.origin.x;
                    if (tx < 0 || tx >= p.width) continue;
                    std::uint32_t& out = p.at(tx, ty);
                    // The offset is taken from x and y, not from the clipped start, so clipping
                    // hides part of the source without shifting the rest.
                    const std::uint32_t s = need_src ? src_at(xx - x, yy - y) : 0;
                    const std::uint32_t pt = uses_pattern(code) ? pat_at(xx, yy) : 0;
                    std::uint32_t v = rop3(code, pt, s, out & 0xFFFFFF);
                    // Keeps a mono bitmap's pixels at pure black or white, whatever the operation
                    // produced.
                    out = dst_mono ? to_mono(v) : v;
                }
            }
        }
        pixels_done(d.target);
        return;
    }
    // A page: the result is worked out over white paper and placed as an
    // image, of only the part the clip lets through.
    PageDrawing* page = native_page(d);
    if (!page) return;
    const RECT box = clip.box();
    const int x0 = std::max(x, box.left), y0 = std::max(y, box.top);
    const int x1 = std::min(x + w, box.right), y1 = std::min(y + h, box.bottom);
    if (x1 <= x0 || y1 <= y0) return;
    const int vw = x1 - x0, vh = y1 - y0;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(vw) * static_cast<std::size_t>(vh));
    // The destination is a constant white here, since there are no page pixels to read back.
    // DSTINVERT therefore gives black, and source AND destination gives the plain source.
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            px[static_cast<std::size_t>(yy - y0) * static_cast<std::size_t>(vw) +
               static_cast<std::size_t>(xx - x0)] =
                rop3(code, uses_pattern(code) ? pat_at(xx, yy) : 0,
                     need_src ? src_at(xx - x, yy - y) : 0, 0xFFFFFF);
    page->image(x0, y0, vw, vh, px);
}

std::array<std::uint32_t, 64> brush_cell(const Dc& d, const Brush& b) {
    std::array<std::uint32_t, 64> cell{};
    // Only hatches have gaps that can show what is beneath; pattern brushes are opaque in both
    // background modes. Skipped pixels keep the zero from the initialisation, alpha included.
    const bool transparent_bk = b.lb.lbStyle == BS_HATCHED && d.st.bk_mode == TRANSPARENT;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if (transparent_bk && !hatch_bit(b.lb.lbHatch, x, y)) continue;
            // Pattern positions are relative to the brush origin: cell pixel
            // (x, y) is the brush pixel at device (x + org.x, y + org.y).
            cell[static_cast<std::size_t>(y * 8 + x)] =
                0xFF000000u | brush_pixel(d, b, x + d.st.brush_org.x, y + d.st.brush_org.y);
        }
    return cell;
}

// Sets the brush as the source of cr. False means there is nothing to paint with, from a bad
// handle or a null brush, and the caller should draw nothing, since the source of cr is then
// unchanged.
bool apply_brush(cairo_t* cr, const Dc& d, HBRUSH brush) {
    const Brush* b = get<Brush>(brush);
    if (!b || b->lb.lbStyle == BS_NULL) return false;
    if (b->lb.lbStyle == BS_SOLID || b->lb.lbStyle == BS_INDEXED) {
        set_source_color(cr, b->lb.lbColor);
        return true;
    }
    // ARGB32 is needed for the gaps of transparent hatches. Cairo expects colours multiplied by
    // alpha there, which holds as the cell has only opaque pixels and zeros.
    SurfacePtr tile(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
    Pixels p = pixels_of(tile.get());
    const std::array<std::uint32_t, 64> cell = brush_cell(d, *b);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p.at(x, y) = cell[static_cast<std::size_t>(y * 8 + x)];
    pixels_done(tile.get());
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile.get());
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    // Without this, a shifted or scaled tile would be smoothed and its edges blurred.
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    // A cairo pattern matrix maps from the drawing to the tile, so the origin is subtracted: with
    // the origin at x = 3, drawing position 3 reads tile column 0.
    cairo_matrix_init_translate(&m, -d.st.brush_org.x, -d.st.brush_org.y);
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    // cr holds its own reference to the pattern, and the pattern one to the tile, so both can be
    // released here.
    cairo_pattern_destroy(pat);
    return true;
}

// The region is in device units. Pages get the brush and the rectangles through PageDrawing; other
// DCs are filled with cairo. A null brush draws nothing in either case.
void fill_device_region(Dc& d, const Region& r, HBRUSH brush) {
    const Brush* b = get<Brush>(brush);
    if (!b || b->lb.lbStyle == BS_NULL) return;
    if (PageDrawing* page = native_page(d)) {
        if (page->set_fill_brush(d, brush)) page->fill_rects(r.rects);
        return;
    }
    DrawContext cr = begin_draw(d);
    if (!cr || !apply_brush(cr.get(), d, brush)) return;
    // The rectangles are gathered into one path and filled together.
    for (const RECT& rc : r.rects)
        cairo_rectangle(cr.get(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    cairo_fill(cr.get());
}

// rc is in device units. There is no source, so an operation that reads one draws nothing.
void pattern_blt(Dc& d, const RECT& rc, DWORD rop, HBRUSH brush) {
    blit(d, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nullptr, 0, 0, 0, 0, rop,
         brush);
}

}  // namespace win::gdi

namespace win {
using namespace gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    if (planes == 0 || planes > 4 || bits_per_pixel == 0 || bits_per_pixel > 32) return 0;
    const HBITMAP h =
        make_bitmap(width, height, static_cast<int>(planes), static_cast<int>(bits_per_pixel));
    if (h && bits) {
        Bitmap* bm = get<Bitmap>(h);
        // The size comes from the bitmap made, not from the arguments: a zero width or height gave
        // a 1 x 1 mono bitmap, so 2 bytes are read. The caller's buffer must hold all rows, each
        // padded to a word.
        read_bits(*bm, static_cast<const BYTE*>(bits),
                  static_cast<std::size_t>(row_bytes(bm->width, bm->bits)) *
                      static_cast<std::size_t>(bm->height));
    }
    return h;
}

// bmWidthBytes isn't looked at; the rows are taken to be padded to a word as in CreateBitmap.
HBITMAP CreateBitmapIndirect(const BITMAP* b) {
    if (!b) return 0;
    return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
    Dc* d = dc(h);
    if (!d) return 0;
    // Follows the DC's current bitmap: mono when a 1-bit one is selected into a memory DC,
    // otherwise 24 bits.
    return is_mono(*d) ? make_bitmap(width, height, 1, 1) : make_bitmap(width, height, 1, 24);
}

HBITMAP CreateDiscardableBitmap(HDC h, int width, int height) {
    return CreateCompatibleBitmap(h, width, height);
}

LONG GetBitmapBits(HBITMAP h, LONG bytes, void* bits) {
    Bitmap* bm = get<Bitmap>(h);
    if (!bm || !bits || bytes <= 0) return 0;
    const LONG total = row_bytes(bm->width, bm->bits) * bm->height;
    const LONG n = std::min(bytes, total);
    // Everything is packed into a temporary first because write_bits stores whole rows only. A
    // request for 5 bytes with a stride of 2 still gets the first half of row 2.
    std::vector<BYTE> all(static_cast<std::size_t>(total));
    write_bits(*bm, all.data(), all.size());
    std::memcpy(bits, all.data(), static_cast<std::size_t>(n));
    return n;
}

LONG SetBitmapBits(HBITMAP h, DWORD bytes, const void* bits) {
    Bitmap* bm = get<Bitmap>(h);
    if (!bm || !bits) return 0;
    const DWORD total = static_cast<DWORD>(row_bytes(bm->width, bm->bits) * bm->height);
    const DWORD n = std::min(bytes, total);
    read_bits(*bm, static_cast<const BYTE*>(bits), n);
    return static_cast<LONG>(n);
}

// Copies with scaling and mirroring. src is looked up only when the operation reads a source, so
// it may be 0 for the others.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
    Dc* d = dc(dest);
    if (!d) return FALSE;
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    // Both corners are converted instead of the size, so the mapping's scale, rounding and axis
    // direction all end up in the signed difference passed to blit.
    const POINT p0 = to_device(*d, x, y);
    const POINT p1 = to_device(*d, x + width, y + height);
    std::optional<SourceImage> img;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    if (uses_source(code)) {
        Dc* s = dc(src);
        if (!s) return FALSE;
        const POINT q0 = to_device(*s, src_x, src_y);
        const POINT q1 = to_device(*s, src_x + src_width, src_y + src_height);
        const RECT sr{std::min(q0.x, q1.x), std::min(q0.y, q1.y), std::max(q0.x, q1.x),
                      std::max(q0.y, q1.y)};
        img = source_of(*s, sr);
        sw = q1.x - q0.x;
        sh = q1.y - q0.y;
        // source_of needs ordered corners, so the direction is kept in the sign of sw and sh, and
        // a reversed axis starts at the far edge. With q0.x = 30 and q1.x = 20 the copy covers 20
        // to 30, sw is -10 and sx is 10, which blit turns into sx = 0, sw = 10 and a flip.
        sx = sw < 0 ? sr.right - sr.left : 0;
        sy = sh < 0 ? sr.bottom - sr.top : 0;
    }
    if (recording())
        record(*d, "StretchBlt(" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(width) + "," + std::to_string(height) + ",src " +
                       std::to_string(src_x) + "," + std::to_string(src_y) + "," +
                       std::to_string(src_width) + "," + std::to_string(src_height) +
                       ") rop=" + std::to_string(rop >> 16));
    blit(*d, p0.x, p0.y, p1.x - p0.x, p1.y - p0.y, img ? &*img : nullptr, sx, sy, sw, sh, rop, 0);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop) {
    Dc* d = dc(dest);
    if (!d) return FALSE;
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    std::optional<SourceImage> img;
    const POINT p0 = to_device(*d, x, y);
    const POINT p1 = to_device(*d, x + width, y + height);
    if (uses_source(code)) {
        Dc* s = dc(src);
        if (!s) return FALSE;
        const POINT q0 = to_device(*s, src_x, src_y);
        // The source gets the destination's size in device pixels, so pixels are copied one to one
        // even when the two DCs have different mappings.
        const RECT sr{q0.x, q0.y, q0.x + std::abs(p1.x - p0.x), q0.y + std::abs(p1.y - p0.y)};
        img = source_of(*s, sr);
    }
    if (recording())
        record(*d, "BitBlt(" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(width) + "," + std::to_string(height) + ",src " +
                       std::to_string(src_x) + "," + std::to_string(src_y) +
                       ") rop=" + std::to_string(rop >> 16));
    // Unlike in StretchBlt, the sizes are made positive first, so a reversed axis moves the
    // rectangle but doesn't mirror the picture.
    const int w = std::abs(p1.x - p0.x), h = std::abs(p1.y - p0.y);
    blit(*d, std::min(p0.x, p1.x), std::min(p0.y, p1.y), w, h, img ? &*img : nullptr, 0, 0, w, h,
         rop, 0);
    return TRUE;
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    // An operation that reads a source is refused, as there is none to give.
    if (uses_source(code)) return FALSE;
    if (recording())
        record(*d, "PatBlt(" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(width) + "," + std::to_string(height) +
                       ") rop=" + std::to_string(rop >> 16));
    const POINT p0 = to_device(*d, x, y);
    const POINT p1 = to_device(*d, x + width, y + height);
    // A negative width or height is sorted out by blit; the flip it sets there affects only the
    // source, so the pattern isn't mirrored.
    blit(*d, p0.x, p0.y, p1.x - p0.x, p1.y - p0.y, nullptr, 0, 0, 0, 0, rop, 0);
    return TRUE;
}

}  // namespace win
