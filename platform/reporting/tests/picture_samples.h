// The sample picture of the picture tests: 2 by 2 pixels, red and green on
// top, blue and white below, as a PNG file's bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace picture_samples {

inline cairo_status_t append(void* closure, const unsigned char* data, unsigned int n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + n);
    return CAIRO_STATUS_SUCCESS;
}

inline std::vector<std::uint8_t> png() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    const int stride = cairo_image_surface_get_stride(s) / 4;
    px[0] = 0xFF0000;
    px[1] = 0x00FF00;
    px[stride] = 0x0000FF;
    px[stride + 1] = 0xFFFFFF;
    cairo_surface_mark_dirty(s);
    std::vector<std::uint8_t> out;
    cairo_surface_write_to_png_stream(s, append, &out);
    cairo_surface_destroy(s);
    return out;
}

}  // namespace picture_samples
