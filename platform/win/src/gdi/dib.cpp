// Device-independent bitmaps: reading and writing the platform's DIB layout
// (bottom-up or top-down rows padded to four bytes, 1, 4, 8, 24 or 32 bits per
// pixel, uncompressed) into and out of bitmaps and device contexts.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"

namespace win::gdi {
namespace {

// Translates between packed DIB rows and the pixels of bitmaps and device contexts. dib_bits_size
// is the gate for DIBs coming in: it gives 0 for a header outside the supported forms, and the
// row, colour and decoding helpers count on its limits. Data on its way in passes through decode,
// which yields a top-down image that SetDIBits copies into a bitmap and the two device functions
// hand to blit. GetDIBits goes the other way and writes the rows itself.
constexpr LONG kMaxDibSide = 16384;

// Rounds the bits of a row up to whole groups of 32. Five pixels of 24 bits are 120 bits, which
// take 4 groups or 16 bytes. The width must already be known to be positive, as a negative one
// would turn into a huge size.
std::size_t stride_of(const BITMAPINFOHEADER& h) {
    return ((static_cast<std::size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
}

// A negative height marks a top-down DIB. The range check in dib_bits_size comes first, so the
// negation cannot overflow.
int rows_of(const BITMAPINFOHEADER& h) {
    return h.biHeight < 0 ? -h.biHeight : h.biHeight;
}

// The colours of the table after the header, as pixels.
std::vector<std::uint32_t> color_table(const Dc* d, const BITMAPINFO* info, UINT usage) {
    const std::size_t n = dib_color_count(info->bmiHeader);
    std::vector<std::uint32_t> out(n, 0);
    // The table starts after biSize bytes rather than after the size of the structure, so longer
    // headers work too.
    const BYTE* base = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
    const Palette* pal = d ? get<Palette>(d->st.palette) : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        // Here the table holds 16-bit indices into the DC's palette instead of colours. Without a
        // DC, or with an index past the palette's end, the entry stays 0, which is black.
        if (usage == DIB_PAL_COLORS) {
            WORD index = 0;
            std::memcpy(&index, base + i * 2, 2);
            if (pal && index < pal->entries.size()) {
                const PALETTEENTRY& e = pal->entries[index];
                out[i] = (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
            }
        } else {
            RGBQUAD q;
            // Copied bytewise because the table need not be aligned.
            std::memcpy(&q, base + i * 4, 4);
            out[i] = (static_cast<std::uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
        }
    }
    return out;
}

// Decodes rows [first, first + count) of the DIB, counted from its first stored
// row, into a top-down image of the whole DIB's size.
SourceImage decode(const Dc* d, const BITMAPINFO* info, const void* bits, UINT usage, int first_row,
                   int row_count) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    SourceImage img;
    img.width = h.biWidth;
    img.height = rows_of(h);
    // Rows that are not decoded stay white.
    img.px.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height),
                  0xFFFFFF);
    img.mono = false;
    const std::vector<std::uint32_t> colors = color_table(d, info, usage);
    // A table may be shorter than the pixel values allow, for example 16 colours at 8 bits; values
    // beyond it give black.
    auto color = [&](std::size_t i) { return i < colors.size() ? colors[i] : 0u; };
    const std::size_t stride = stride_of(h);
    const BYTE* data = static_cast<const BYTE*>(bits);
    for (int r = 0; r < row_count; ++r) {
        const int stored = first_row + r;
        if (stored < 0 || stored >= img.height) continue;
        // Turns a stored row into a row of the image. In a bottom-up DIB of height 10, stored row
        // 0 becomes y = 9.
        const int y = h.biHeight < 0 ? stored : img.height - 1 - stored;
        // The data begins with row first_row, so the offset uses r and not the stored row.
        const BYTE* row = data + static_cast<std::size_t>(r) * stride;
        for (int x = 0; x < img.width; ++x) {
            std::uint32_t v = 0;
            switch (h.biBitCount) {
                case 1:
                    // The leftmost pixel sits in the highest bit: x = 9 is in byte 1, shifted down
                    // by 6.
                    v = color((row[x / 8] >> (7 - x % 8)) & 1);
                    break;
                case 4:
                    // Of the two pixels in a byte, the left one is in the upper half.
                    v = color((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
                    break;
                case 8:
                    v = color(row[x]);
                    break;
                case 24:
                    // The bytes are stored as blue, green, red.
                    v = (static_cast<std::uint32_t>(row[x * 3 + 2]) << 16) | (row[x * 3 + 1] << 8) |
                        row[x * 3];
                    break;
                // Only 32 bits can arrive here, because dib_bits_size refuses other depths. The
                // fourth byte is ignored.
                default:
                    v = (static_cast<std::uint32_t>(row[x * 4 + 2]) << 16) | (row[x * 4 + 1] << 8) |
                        row[x * 4];
                    break;
            }
            img.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                   static_cast<std::size_t>(x)] = v;
        }
    }
    return img;
}

bool valid(const BITMAPINFO* info) {
    return info && dib_bits_size(info->bmiHeader) > 0;
}

}  // namespace

// Up to 8 bits the table is full size, 16 entries at 4 bits, unless biClrUsed names a smaller
// number. Deeper formats need no table, so only entries that are announced count, and more than
// 256 are taken as none.
std::size_t dib_color_count(const BITMAPINFOHEADER& h) {
    if (h.biBitCount <= 8) {
        const std::size_t full = std::size_t{1} << h.biBitCount;
        return h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
    }
    return h.biClrUsed <= 256 ? h.biClrUsed : 0;
}

std::size_t dib_bits_size(const BITMAPINFOHEADER& h) {
    // color_table adds biSize to a pointer to find the colours, so the value is held within limits
    // here.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096 || h.biPlanes != 1) return 0;
    if (h.biCompression != BI_RGB) return 0;
    switch (h.biBitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
        case 32:
            break;
        default:
            return 0;
    }
    // With sides of at most 16384, the largest DIB at 32 bits takes 65536 bytes times 16384 rows,
    // or 2^30, which fits the DWORD of biSizeImage.
    if (h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight == 0 || h.biHeight < -kMaxDibSide ||
        h.biHeight > kMaxDibSide)
        return 0;
    if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount)) return 0;
    return stride_of(h) * static_cast<std::size_t>(rows_of(h));
}

}  // namespace win::gdi

namespace win {
using namespace gdi;

// The first header gives the size of the bitmap, while info describes the data; the two may
// differ. Without a valid DC the bitmap gets 24 bits.
HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    Dc* d = dc(h);
    if (!header || dib_bits_size(*header) == 0) return 0;
    const HBITMAP bm = d ? CreateCompatibleBitmap(h, header->biWidth, rows_of(*header))
                         : CreateBitmap(header->biWidth, rows_of(*header), 1, 24, nullptr);
    if (!bm) return 0;
    // Pixels are copied only if CBM_INIT asks for it. The bitmap is returned even if nothing could
    // be copied.
    if ((init & CBM_INIT) && bits && valid(info))
        SetDIBits(h, bm, 0, static_cast<UINT>(rows_of(info->bmiHeader)), bits, info, usage);
    return bm;
}

int SetDIBits(HDC h, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
    Bitmap* bm = get<Bitmap>(hbm);
    if (!bm || !bits || !valid(info)) return 0;
    const int rows = rows_of(info->bmiHeader);
    if (start >= static_cast<UINT>(rows)) return 0;
    // Limits the band to the rows that exist: start 90 and 20 lines of a DIB with 100 rows leave
    // 10.
    const int count = std::min<int>(static_cast<int>(lines), rows - static_cast<int>(start));
    // Scan lines count from the DIB's origin in either orientation (the bottom
    // row of a bottom-up DIB, the top row of a top-down one), as decode and
    // the stored row below count them.
    const int first = static_cast<int>(start);
    const SourceImage img = decode(dc(h), info, bits, usage, first, count);
    Pixels p = pixels_of(bm->surface.get());
    // Both images are lined up at the top left, and only the part they share is copied.
    for (int y = 0; y < std::min(img.height, bm->height); ++y) {
        const int stored = info->bmiHeader.biHeight < 0 ? y : img.height - 1 - y;
        // Rows outside the band are white in the decoded image; skipping them keeps what the
        // bitmap already holds there.
        if (stored < first || stored >= first + count) continue;
        for (int x = 0; x < std::min(img.width, bm->width); ++x) {
            std::uint32_t v = img.px[static_cast<std::size_t>(y * img.width + x)];
            if (bm->bits == 1) {
                const int lum =
                    static_cast<int>(((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF));
                // A one-bit bitmap takes only black or white, split at an average of 128, that is
                // a sum of 384.
                v = lum >= 3 * 128 ? 0xFFFFFF : 0;
            }
            p.at(x, y) = v;
        }
    }
    pixels_done(bm->surface.get());
    return count;
}

int GetDIBits(HDC h, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    Bitmap* bm = get<Bitmap>(hbm);
    if (!bm || !info) return 0;
    BITMAPINFOHEADER& hd = info->bmiHeader;
    if (!bits) {
        // Only the header is asked for: describe the bitmap.
        const WORD bpp = hd.biBitCount ? hd.biBitCount : static_cast<WORD>(bm->bits == 1 ? 1 : 24);
        hd = BITMAPINFOHEADER{
            sizeof(BITMAPINFOHEADER), bm->width, bm->height, 1, bpp, BI_RGB, 0, 0, 0, 0, 0};
        // Comes out as 0 if the caller asked for a depth that dib_bits_size does not support.
        hd.biSizeImage = static_cast<DWORD>(dib_bits_size(hd));
        return bm->height;
    }
    if (hd.biBitCount != 1 && hd.biBitCount != 24 && hd.biBitCount != 32) return 0;
    // From here the caller's header is rewritten to match the bitmap. Only the depth and the sign
    // of the height, which selects the row order, are taken from it.
    hd.biSize = sizeof(BITMAPINFOHEADER);
    hd.biWidth = bm->width;
    if (hd.biHeight == 0) hd.biHeight = bm->height;
    hd.biHeight = hd.biHeight < 0 ? -bm->height : bm->height;
    hd.biPlanes = 1;
    hd.biCompression = BI_RGB;
    hd.biClrUsed = 0;
    if (hd.biBitCount == 1) {
        info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        RGBQUAD white{255, 255, 255, 0};
        // BITMAPINFO declares a single colour, so the second entry is written by its offset. The
        // caller must have left room for two.
        std::memcpy(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER) + 4, &white, 4);
    }
    hd.biSizeImage = static_cast<DWORD>(dib_bits_size(hd));
    const std::size_t stride = stride_of(hd);
    const int rows = bm->height;
    if (start >= static_cast<UINT>(rows)) return 0;
    const int count = std::min<int>(static_cast<int>(lines), rows - static_cast<int>(start));
    Pixels p = pixels_of(bm->surface.get());
    auto* out = static_cast<BYTE*>(bits);
    // Needed because one-bit pixels are only added with OR, and because the padding and the fourth
    // byte of 32-bit pixels are never written.
    std::memset(out, 0, stride * static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        const int stored = static_cast<int>(start) + r;
        const int y = hd.biHeight < 0 ? stored : rows - 1 - stored;
        BYTE* row = out + static_cast<std::size_t>(r) * stride;
        for (int x = 0; x < bm->width; ++x) {
            const std::uint32_t v = p.at(x, y);
            if (hd.biBitCount == 1) {
                // Every pixel that is not pure black sets its bit, so dark grey also reads as
                // white; there is no threshold here.
                if (v & 0xFFFFFF) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            } else {
                const int bpp = hd.biBitCount / 8;
                row[x * bpp] = static_cast<BYTE>(v);
                row[x * bpp + 1] = static_cast<BYTE>(v >> 8);
                row[x * bpp + 2] = static_cast<BYTE>(v >> 16);
            }
        }
    }
    return count;
}

int StretchDIBits(HDC h, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    Dc* d = dc(h);
    if (!d || !bits || !valid(info)) return 0;
    if (recording())
        record(*d, "StretchDIBits(" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(width) + "," + std::to_string(height) + ")");
    const SourceImage img = decode(d, info, bits, usage, 0, rows_of(info->bmiHeader));
    // Source coordinates count from the bottom left of a bottom-up DIB.
    const int sy = info->bmiHeader.biHeight > 0 ? img.height - src_y - src_height : src_y;
    // Mapping both corners keeps the sign of the size, so a flipped axis reaches blit as a
    // negative width or height.
    const POINT p0 = to_device(*d, x, y), p1 = to_device(*d, x + width, y + height);
    blit(*d, p0.x, p0.y, p1.x - p0.x, p1.y - p0.y, &img, src_x, sy, src_width, src_height, rop, 0);
    return src_height;
}

int SetDIBitsToDevice(HDC h, int x, int y, int width, int height, int src_x, int src_y, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    Dc* d = dc(h);
    if (!d || !bits || !valid(info)) return 0;
    if (recording())
        record(*d, "SetDIBitsToDevice(" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(width) + "," + std::to_string(height) + ")");
    const int rows = rows_of(info->bmiHeader);
    if (start >= static_cast<UINT>(rows)) return 0;
    const int count = std::min<int>(static_cast<int>(lines), rows - static_cast<int>(start));
    const SourceImage img = decode(d, info, bits, usage, static_cast<int>(start), count);
    const int sy = info->bmiHeader.biHeight > 0 ? img.height - src_y - height : src_y;
    // Only the corner is mapped; width and height are device pixels already, so the mapping mode
    // does not stretch the image.
    const POINT p0 = to_device(*d, x, y);
    blit(*d, p0.x, p0.y, width, height, &img, src_x, sy, width, height, SRCCOPY, 0);
    // Reports the scan lines taken from the data, whatever part of them was drawn.
    return count;
}

}  // namespace win
