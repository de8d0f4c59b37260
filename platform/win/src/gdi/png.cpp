// Snapshots: the pixels a DC draws on, or a bitmap's, written as PNG files.
#include "gdi_internal.h"

namespace win::gdi {
namespace {

bool write_part(cairo_surface_t* s, const RECT& r, const std::string& path) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    CairoPtr cr(cairo_create(out.get()));
    cairo_set_source_surface(cr.get(), s, -r.left, -r.top);
    cairo_paint(cr.get());
    cr.reset();
    return cairo_surface_write_to_png(out.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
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
