// Snapshots: the pixels a DC draws on, or a bitmap's, written as PNG files.
// The files are written with the fastest compression: snapshots and printed
// pages are written often and read rarely, and most of their pixels are runs
// of one colour, which compress well at any level.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "gdi_internal.h"

namespace win::gdi {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The rows of the rectangle as 8-bit RGB.
bool write_rgb(const Pixels& px, const RECT& r, const std::string& path) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
    // libpng reports an error by a jump back here; what is changed after the
    // jump point is volatile.
    volatile bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.get());
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = r.top; y < r.bottom; ++y) {
            png_byte* out = row.data();
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = px.at(x, y);
                *out++ = static_cast<png_byte>(p >> 16);
                *out++ = static_cast<png_byte>(p >> 8);
                *out++ = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok && std::fflush(file.get()) == 0 && !std::ferror(file.get());
}

bool write_part(cairo_surface_t* s, RECT r, const std::string& path) {
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const cairo_format_t format = cairo_image_surface_get_format(s);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
    const Pixels px = pixels_of(s);
    // Only what lies on the surface is written.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, px.width);
    r.bottom = std::min<LONG>(r.bottom, px.height);
    if (r.right <= r.left || r.bottom <= r.top) return false;
    return write_rgb(px, r, path);
}

}  // namespace

bool write_png(HDC h, const std::string& path) {
    Dc* d = dc(h);
    if (!d || !is_image(*d)) return false;
    RECT r = d->bounds ? *d->bounds : RECT{0, 0, d->width, d->height};
    r.left += d->origin.x;
    r.right += d->origin.x;
    r.top += d->origin.y;
    r.bottom += d->origin.y;
    return write_part(d->target, r, path);
}

bool write_bitmap_png(HBITMAP h, const std::string& path) {
    Bitmap* b = get<Bitmap>(h);
    if (!b) return false;
    return write_part(b->surface.get(), RECT{0, 0, b->width, b->height}, path);
}

}  // namespace win::gdi
