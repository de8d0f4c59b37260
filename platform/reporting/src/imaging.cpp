// Pictures for the report printer: .BMP files, packed DIBs and PNG files
// read into a device-independent bitmap and stretched into a rectangle.
#include "reporting/imaging.h"

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "reporting/host_files.h"
#include "win/gdi.h"

namespace rpt {
namespace {

// Larger pictures are refused before anything is allocated for them.
constexpr std::uint32_t kMaxSide = 4096;
// 64 MB, tested against the file's length before its buffer is allocated.
constexpr std::size_t kMaxFile = 64u << 20;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores its sizes high byte first: 00 00 01 00 reads as 256.
std::uint32_t big_endian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A DIB whose header starts at `header` and whose rows start at `bits`.
std::optional<Picture> read_dib(const std::uint8_t* bytes, std::size_t size, std::size_t header,
                                std::optional<std::size_t> bits) {
    win::BITMAPINFOHEADER h{};
    // Comparing size with header first keeps the subtraction from wrapping. The header is then
    // copied out, because bytes + header need not be aligned for a direct read.
    if (size < header || size - header < sizeof h) return std::nullopt;
    std::memcpy(&h, bytes + header, sizeof h);
    const std::size_t bits_size = win::gdi::dib_bits_size(h);
    if (bits_size == 0) return std::nullopt;
    // The colour table follows the header; the two are kept together in info, the layout
    // StretchDIBits takes as a BITMAPINFO.
    const std::size_t info_size = h.biSize + win::gdi::dib_color_count(h) * sizeof(win::RGBQUAD);
    if (size - header < info_size) return std::nullopt;
    // A .BMP file says where its rows start, while a packed DIB has them right after the colour
    // table. A given offset may leave a gap but may not overlap the header or table, and bits_size
    // bytes must remain from there.
    const std::size_t at = bits ? *bits : header + info_size;
    if (at < header + info_size || at > size || size - at < bits_size) return std::nullopt;
    Picture p;
    p.info.assign(bytes + header, bytes + header + info_size);
    p.bits.assign(bytes + at, bytes + at + bits_size);
    p.width = h.biWidth;
    // A negative biHeight marks a top-down bitmap. The sign stays in info for drawing; height is
    // the plain row count.
    p.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    return p;
}

// Read position over a buffer that the caller keeps alive; at does not pass size.
struct PngSource {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
};

// Hands cairo the next length bytes. A request beyond the end fails as a whole and leaves the
// position alone.
cairo_status_t read_png_bytes(void* closure, unsigned char* out, unsigned int length) {
    auto* src = static_cast<PngSource*>(closure);
    if (length > src->size - src->at) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, src->bytes + src->at, length);
    src->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// A PNG file, laid on white where it is transparent, as a top-down 32-bit DIB.
std::optional<Picture> read_png(const std::uint8_t* bytes, std::size_t size) {
    // The header chunk comes first: its sizes are checked before decoding.
    if (size < 33 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return std::nullopt;
    // The 8-byte signature and the chunk's 4-byte length and 4-byte type come first, which puts
    // the width at 16 and the height at 20.
    const std::uint32_t width = big_endian(bytes + 16), height = big_endian(bytes + 20);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    PngSource src{bytes, size};
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_from_png_stream(read_png_bytes, &src), cairo_surface_destroy);
    // Cairo reports a failed decode through the status of the surface it returns, not through a
    // null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_surface_flush(surface.get());
    const int w = cairo_image_surface_get_width(surface.get());
    const int h = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    if (!data || w <= 0 || h <= 0) return std::nullopt;
    const cairo_format_t format = cairo_image_surface_get_format(surface.get());
    Picture p;
    p.width = w;
    p.height = h;
    win::BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    // Negative height means top-down, matching cairo's row order, so the rows need no flipping.
    header.biHeight = -h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = win::BI_RGB;
    p.info.resize(sizeof header);
    std::memcpy(p.info.data(), &header, sizeof header);
    p.bits.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        // Cairo may pad its rows, so the source moves by stride; the DIB's 32-bit rows are packed
        // at w * 4 bytes.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint8_t* out = p.bits.data() + std::size_t(y) * std::size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = row[x];
            // Colours are premultiplied: white shows through what is clear.
            const unsigned a = format == CAIRO_FORMAT_ARGB32 ? px >> 24 : 255;
            // A half-clear red with alpha 128 is stored as red 128, green 0, blue 0. Adding 255 -
            // 128 = 127 gives 255, 127, 127, pink on white. The bytes go out in DIB order: blue,
            // green, red, unused.
            out[4 * x + 0] = static_cast<std::uint8_t>((px & 0xFF) + (255 - a));
            out[4 * x + 1] = static_cast<std::uint8_t>(((px >> 8) & 0xFF) + (255 - a));
            out[4 * x + 2] = static_cast<std::uint8_t>(((px >> 16) & 0xFF) + (255 - a));
            out[4 * x + 3] = 0;
        }
    }
    return p;
}

// The open images: a handle names a picture, or nothing when its file could
// not be read.
struct Images {
    std::map<DWORD, std::optional<Picture>> open;
    DWORD next = 1;
};

Images& images() {
    static Images i;
    return i;
}

std::optional<Picture> read_picture_file(const char* file) {
    if (!file || !*file) return std::nullopt;
    const std::optional<std::string> path = host_file(file);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Also catches the -1 that tellg gives on failure.
    if (size <= 0 || static_cast<std::size_t>(size) > kMaxFile) return std::nullopt;
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return read_picture(bytes.data(), bytes.size());
}

}  // namespace

// Picks the reader by the leading bytes, not by a file name. Null or unrecognised input gives
// nullopt.
std::optional<Picture> read_picture(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes) return std::nullopt;
    if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, 8) == 0)
        return read_png(bytes, size);
    if (size >= sizeof(win::BITMAPFILEHEADER) && bytes[0] == 'B' && bytes[1] == 'M') {
        win::BITMAPFILEHEADER f{};
        std::memcpy(&f, bytes, sizeof f);
        const std::size_t bits = f.bfOffBits;  // the header is packed
        return read_dib(bytes, size, sizeof f, bits);
    }
    // A packed DIB has no signature; it is known by its first field, the header size 40, stored
    // low byte first as 28 00 00 00. Other header sizes are refused.
    if (size >= 4 && bytes[0] == sizeof(win::BITMAPINFOHEADER) && !bytes[1] && !bytes[2] &&
        !bytes[3])
        return read_dib(bytes, size, 0, std::nullopt);
    return std::nullopt;
}

// Stretches the whole picture over r. An empty or inverted rectangle draws nothing and returns
// false.
bool draw_picture(const Picture& p, win::HDC dc, const win::RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return false;
    return win::StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, p.width,
                              p.height, p.bits.data(),
                              reinterpret_cast<const win::BITMAPINFO*>(p.info.data()),
                              win::DIB_RGB_COLORS, win::SRCCOPY) != 0;
}

// Returns a nonzero handle even when the file cannot be read; the failure shows up later, when
// IMAGEMANDRAW returns 0.
DWORD IMAGEMANOPENFILE(const char* file, void*) {
    Images& i = images();
    const DWORD handle = i.next++;
    // Zero is skipped when the counter wraps, so it is not given out as a handle.
    if (i.next == 0) i.next = 1;
    i.open[handle] = read_picture_file(file);
    return handle;
}

int IMAGEMANDRAW(DWORD image, win::HDC dc, const win::RECT* rect, void*) {
    const auto it = images().open.find(image);
    if (it == images().open.end() || !rect) return 0;
    return it->second && draw_picture(*it->second, dc, *rect) ? 1 : 0;
}

// Drops the picture with its handle; closing the same handle again returns 0.
int IMAGEMANCLOSE(DWORD image) {
    return images().open.erase(image) ? 1 : 0;
}

}  // namespace rpt
