// Composing the screen from the window images and finding what changed: each
// look copies the images, compares them with the last copies in tiles and
// recomposes only the tiles that differ (or that a window moved, appeared,
// went or changed its place in the z-order over).
#include "screen_image.h"

#include <algorithm>
#include <cstring>

#include "../gdi/gdi_internal.h"
#include "win/paint.h"
#include "win/window.h"

namespace win::display {
namespace {

std::vector<std::uint32_t> copy_pixels(const gdi::Pixels& p) {
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y) out.insert(out.end(), &p.at(0, y), &p.at(0, y) + p.width);
    return out;
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

ScreenImage::ScreenImage(int width, int height)
    : width_(width),
      height_(height),
      cols_((width + kTile - 1) / kTile),
      rows_((height + kTile - 1) / kTile),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      dirty_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), false) {}

ScreenImage::~ScreenImage() {
    cairo_surface_destroy(surface_);
}

std::vector<ScreenImage::Source> ScreenImage::look() const {
    std::vector<Source> sources;
    const gdi::Pixels desk = gdi::pixels_of(gdi::screen_surface());
    sources.push_back(Source{0, RECT{0, 0, desk.width, desk.height}, desk});
    std::vector<HWND> top;
    EnumWindows(
        [&](HWND h, LPARAM) {
            top.push_back(h);
            return TRUE;
        },
        0);
    // Bottom of the z-order first, so each window covers those under it. The
    // images stay where they are until the windows draw again.
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        const HWND h = *it;
        if (!IsWindowVisible(h) || IsIconic(h)) continue;
        const HDC dc = GetWindowDC(h);
        const gdi::Dc* d = gdi::dc(dc);
        if (d && d->target && cairo_surface_get_type(d->target) == CAIRO_SURFACE_TYPE_IMAGE) {
            const gdi::Pixels p = gdi::pixels_of(d->target);
            RECT r{};
            GetWindowRect(h, &r);
            sources.push_back(
                Source{h, RECT{r.left, r.top, r.left + p.width, r.top + p.height}, p});
        }
        ReleaseDC(h, dc);
    }
    return sources;
}

void ScreenImage::mark(const RECT& r) {
    const int l = std::max(0, static_cast<int>(r.left)) / kTile;
    const int t = std::max(0, static_cast<int>(r.top)) / kTile;
    const int rt = std::min(width_, static_cast<int>(r.right));
    const int b = std::min(height_, static_cast<int>(r.bottom));
    if (rt <= 0 || b <= 0 || r.left >= rt || r.top >= b) return;
    for (int y = t; y <= (b - 1) / kTile; ++y)
        for (int x = l; x <= (rt - 1) / kTile; ++x)
            dirty_[static_cast<std::size_t>(y) * cols_ + x] = true;
}

void ScreenImage::take_changes(Layer& copy, const Source& now) {
    const int w = now.pixels.width;
    for (int y = 0; y < now.pixels.height; ++y) {
        std::uint32_t* a = copy.pixels.data() + static_cast<std::size_t>(y) * w;
        const std::uint32_t* b = &now.pixels.at(0, y);
        if (std::memcmp(a, b, static_cast<std::size_t>(w) * sizeof(std::uint32_t)) == 0) continue;
        // The spans of the row that differ, cut where the screen's tiles are.
        for (int x = 0; x < w;) {
            const int screen_x = now.rect.left + x;
            const int end = std::min(w, x + (kTile - ((screen_x % kTile) + kTile) % kTile));
            if (std::memcmp(a + x, b + x, static_cast<std::size_t>(end - x) * 4) != 0)
                mark(RECT{now.rect.left + x, now.rect.top + y, now.rect.left + end,
                          now.rect.top + y + 1});
            x = end;
        }
        std::memcpy(a, b, static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    }
}

std::vector<RECT> ScreenImage::dirty_rects() const {
    // Runs of dirty tiles in a row, then runs of the same span in the rows below.
    std::vector<RECT> rects;
    std::vector<bool> taken(dirty_.size(), false);
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < cols_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * cols_ + x;
            if (!dirty_[i] || taken[i]) continue;
            int x1 = x;
            while (x1 + 1 < cols_ && dirty_[i + (x1 + 1 - x)] && !taken[i + (x1 + 1 - x)]) ++x1;
            int y1 = y;
            for (bool more = true; more && y1 + 1 < rows_;) {
                for (int k = x; k <= x1; ++k) {
                    const std::size_t j = static_cast<std::size_t>(y1 + 1) * cols_ + k;
                    if (!dirty_[j] || taken[j]) more = false;
                }
                if (more) ++y1;
            }
            for (int yy = y; yy <= y1; ++yy)
                for (int k = x; k <= x1; ++k)
                    taken[static_cast<std::size_t>(yy) * cols_ + k] = true;
            rects.push_back(RECT{x * kTile, y * kTile, std::min(width_, (x1 + 1) * kTile),
                                 std::min(height_, (y1 + 1) * kTile)});
        }
    }
    return rects;
}

void ScreenImage::compose(const RECT& r) {
    cairo_t* cr = cairo_create(surface_);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
    const COLORREF bg = GetSysColor(COLOR_BACKGROUND);
    cairo_set_source_rgb(cr, GetRValue(bg) / 255.0, GetGValue(bg) / 255.0, GetBValue(bg) / 255.0);
    cairo_paint(cr);
    for (Layer& l : layers_) {
        if (l.width <= 0 || l.height <= 0) continue;
        cairo_surface_t* s =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(l.pixels.data()),
                                                CAIRO_FORMAT_RGB24, l.width, l.height, l.width * 4);
        cairo_set_source_surface(cr, s, l.rect.left, l.rect.top);
        cairo_paint(cr);
        cairo_surface_destroy(s);
    }
    cairo_destroy(cr);
}

std::vector<RECT> ScreenImage::update() {
    const std::vector<Source> now = look();
    std::fill(dirty_.begin(), dirty_.end(), false);
    if (everything_) mark(RECT{0, 0, width_, height_});
    std::vector<Layer> layers;
    layers.reserve(now.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Source& n = now[i];
        // The same window at the same place in the z-order and on the screen:
        // only its changed pixels count.
        if (i < layers_.size() && layers_[i].hwnd == n.hwnd && same_rect(layers_[i].rect, n.rect)) {
            layers.push_back(std::move(layers_[i]));
            take_changes(layers.back(), n);
            continue;
        }
        mark(n.rect);
        for (const Layer& b : layers_)
            if (b.hwnd == n.hwnd) mark(b.rect);
        layers.push_back(
            Layer{n.hwnd, n.rect, n.pixels.width, n.pixels.height, copy_pixels(n.pixels)});
    }
    // Windows gone, hidden or moved down the z-order uncover what was under them.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const Layer& b = layers_[i];
        if (b.pixels.empty()) continue;  // taken over above
        mark(b.rect);
    }
    everything_ = false;
    layers_ = std::move(layers);
    const std::vector<RECT> rects = dirty_rects();
    for (const RECT& r : rects) compose(r);
    cairo_surface_flush(surface_);
    return rects;
}

}  // namespace win::display
