// The screen as the person sees it: the desktop's own surface (what GetDC(0)
// draws) with the visible top-level windows' images over it in z-order, and
// what changed since the last look, so a live display sends only that.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "../gdi/gdi_internal.h"
#include "win/types.h"

namespace win::display {

class ScreenImage {
  public:
    ScreenImage(int width, int height);
    ~ScreenImage();
    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The composed screen (RGB24), as of the last update().
    cairo_surface_t* surface() const { return surface_; }

    // Looks at the windows again, composes what changed and answers it as
    // rectangles (disjoint, in screen coordinates); empty when nothing did.
    std::vector<RECT> update();
    // The next update() answers the whole screen.
    void invalidate_all() { everything_ = true; }

    static constexpr int kTile = 32;

  private:
    struct Layer {
        HWND hwnd = 0;  // 0: the desktop's own surface
        RECT rect{};    // on the screen
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;  // a copy of the image, row-major
    };
    struct Source {
        HWND hwnd;
        RECT rect;
        gdi::Pixels pixels;  // the image itself, as the desktop draws it
    };
    std::vector<Source> look() const;
    void mark(const RECT& r);
    // Marks what differs between the copy and the image, and brings the copy up to date.
    void take_changes(Layer& copy, const Source& now);
    std::vector<RECT> dirty_rects() const;
    void compose(const RECT& r);

    int width_, height_, cols_, rows_;
    cairo_surface_t* surface_;
    std::vector<Layer> layers_;
    std::vector<bool> dirty_;
    bool everything_ = true;
};

}  // namespace win::display
