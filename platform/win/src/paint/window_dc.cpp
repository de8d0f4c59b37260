// Window device contexts: each top-level window keeps an image of its own size;
// a window's DC draws on its top-level window's image at the window's place,
// clipped to its client area and its parents' (and to its children when it
// has WS_CLIPCHILDREN).
#include <cstring>
#include <map>

#include "../gdi/gdi_internal.h"
#include "win/desktop.h"
#include "win/paint.h"
#include "win/window.h"

namespace win::gdi {
namespace {

struct WindowImage {
    SurfacePtr surface;
    int width = 0;
    int height = 0;
};

std::map<HWND, WindowImage>& images() {
    static std::map<HWND, WindowImage> m;
    return m;
}

bool is_child(HWND h) {
    return (static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & WS_CHILD) != 0;
}

HWND top_level(HWND h) {
    while (h && is_child(h)) {
        const HWND p = GetParent(h);
        if (!p) break;
        h = p;
    }
    return h;
}

// The image of a top-level window, made or resized to its window rectangle.
cairo_surface_t* image_of(HWND top) {
    // Images of windows that are gone are dropped.
    for (auto it = images().begin(); it != images().end();)
        it = IsWindow(it->first) ? std::next(it) : images().erase(it);
    RECT wr{};
    GetWindowRect(top, &wr);
    const int w = std::max(1, wr.right - wr.left), h = std::max(1, wr.bottom - wr.top);
    WindowImage& img = images()[top];
    if (!img.surface || img.width != w || img.height != h) {
        img.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
        img.width = w;
        img.height = h;
        CairoPtr cr(cairo_create(img.surface.get()));
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
    }
    return img.surface.get();
}

// Where a window's client area lies on its top-level window's image.
RECT client_on_image(HWND hwnd, HWND top) {
    RECT wr{};
    GetWindowRect(top, &wr);
    RECT c{};
    GetClientRect(hwnd, &c);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    return RECT{o.x - wr.left, o.y - wr.top, o.x - wr.left + c.right, o.y - wr.top + c.bottom};
}

RECT window_on_image(HWND hwnd, HWND top) {
    RECT wr{}, r{};
    GetWindowRect(top, &wr);
    GetWindowRect(hwnd, &r);
    return RECT{r.left - wr.left, r.top - wr.top, r.right - wr.left, r.bottom - wr.top};
}

HDC make_dc(HWND hwnd, bool whole_window) {
    const HWND top = top_level(hwnd);
    cairo_surface_t* s = image_of(top);
    const RECT area = whole_window ? window_on_image(hwnd, top) : client_on_image(hwnd, top);
    // Visible part: the area, within every parent's client area.
    Region visible = Region::from_rect(area);
    for (HWND p = hwnd; p && is_child(p);) {
        p = GetParent(p);
        if (!p) break;
        visible = Region::combine(visible, Region::from_rect(client_on_image(p, top)), RGN_AND);
        if (p == top) break;
    }
    if (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_CLIPCHILDREN) {
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c))
                visible =
                    Region::combine(visible, Region::from_rect(window_on_image(c, top)), RGN_DIFF);
    }
    visible.offset(-area.left, -area.top);
    char label[24];
    std::snprintf(label, sizeof label, "window 0x%04X", hwnd);
    const HDC dc =
        create_surface_dc(s, POINT{area.left, area.top},
                          RECT{0, 0, area.right - area.left, area.bottom - area.top}, label, hwnd);
    if (Dc* d = gdi::dc(dc)) {
        d->visible = std::move(visible);
        d->width = area.right - area.left;
        d->height = area.bottom - area.top;
    }
    return dc;
}

bool intersects(const RECT& a, const RECT& b) {
    RECT r{};
    return IntersectRect(&r, &a, &b) != FALSE;
}

// True when every pixel of `area` (on the image) belongs to hwnd: no parent
// cuts it, no visible sibling lies over it, and, when asked, no visible child.
bool owns_pixels(HWND hwnd, HWND top, const RECT& area, bool check_children) {
    for (HWND w = hwnd; w != top && is_child(w);) {
        const HWND p = GetParent(w);
        if (!p) break;
        RECT inside{};
        const RECT parent = client_on_image(p, top);
        IntersectRect(&inside, &area, &parent);
        if (!EqualRect(&inside, &area)) return false;
        for (HWND s = GetWindow(w, GW_HWNDFIRST); s; s = GetWindow(s, GW_HWNDNEXT))
            if (s != w && IsWindowVisible(s) && intersects(window_on_image(s, top), area))
                return false;
        w = p;
    }
    if (check_children)
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c) && intersects(window_on_image(c, top), area)) return false;
    return true;
}

}  // namespace

bool scroll_client_pixels(HWND hwnd, const RECT& area, const RECT& clip, int dx, int dy,
                          bool children_stay) {
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd)) return false;
    const HWND top = top_level(hwnd);
    const auto found = images().find(top);
    if (found == images().end() || !found->second.surface) return false;
    const RECT client = client_on_image(hwnd, top);
    RECT source = area, limit = clip;
    OffsetRect(&source, client.left, client.top);
    OffsetRect(&limit, client.left, client.top);
    if (!owns_pixels(hwnd, top, source, children_stay)) return false;
    // Destination: the moved area within the clip and the image.
    RECT dest = source;
    OffsetRect(&dest, dx, dy);
    const RECT image{0, 0, found->second.width, found->second.height};
    IntersectRect(&dest, &dest, &limit);
    IntersectRect(&dest, &dest, &image);
    if (IsRectEmpty(&dest)) return true;
    const Pixels px = pixels_of(found->second.surface.get());
    const int width = dest.right - dest.left;
    const auto copy_row = [&](int y) {
        std::memmove(&px.at(dest.left, y), &px.at(dest.left - dx, y - dy),
                     static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    };
    // Rows in the order that reads each source row before it is overwritten.
    if (dy > 0)
        for (int y = dest.bottom - 1; y >= dest.top; --y) copy_row(y);
    else
        for (int y = dest.top; y < dest.bottom; ++y) copy_row(y);
    pixels_done(found->second.surface.get());
    return true;
}

bool paint_class_background(HWND hwnd, HDC dc) {
    const WORD value = GetClassWord(hwnd, GCW_HBRBACKGROUND);
    if (!value) return false;
    Dc* d = gdi::dc(dc);
    if (!d) return false;
    // A class background is a brush, or a system colour index + 1.
    HBRUSH brush = value;
    HBRUSH made = 0;
    if (value <= COLOR_ENDCOLORS + 1) brush = made = CreateSolidBrush(GetSysColor(value - 1));
    RECT r{};
    GetClipBox(dc, &r);
    FillRect(dc, &r, brush);
    if (made) DeleteObject(made);
    return true;
}

}  // namespace win::gdi

namespace win {
using namespace gdi;

bool desktop::scroll_client_image(HWND hwnd, const RECT& area, const RECT& clip, int dx, int dy,
                                  bool children_stay) {
    return scroll_client_pixels(hwnd, area, clip, dx, dy, children_stay);
}

HDC GetDC(HWND hwnd) {
    if (!hwnd) return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!IsWindow(hwnd)) return 0;
    return make_dc(hwnd, false);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd) return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!IsWindow(hwnd)) return 0;
    return make_dc(hwnd, true);
}

int ReleaseDC(HWND, HDC dc) {
    return DeleteDC(dc) ? 1 : 0;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps || !IsWindow(hwnd)) return 0;
    *ps = PAINTSTRUCT{};
    RECT update{};
    BOOL erase = FALSE;
    if (!desktop::take_update_rect(hwnd, &update, &erase)) update = RECT{0, 0, 0, 0};
    const HDC dc = make_dc(hwnd, false);
    if (Dc* d = gdi::dc(dc))
        d->visible = Region::combine(*d->visible, Region::from_rect(update), RGN_AND);
    ps->hdc = dc;
    ps->rcPaint = update;
    if (erase) {
        // The class background first, so a window procedure that erases by
        // itself paints over it; DefWindowProc leaves it as it is.
        paint_class_background(hwnd, dc);
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    }
    return dc;
}

void EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps) DeleteDC(ps->hdc);
}

}  // namespace win
