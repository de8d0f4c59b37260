// Region objects and the clipping region of a device context.
#include <algorithm>
#include <cmath>

#include "gdi_internal.h"

namespace win::gdi {
namespace {

Region* region(HRGN h) {
    return get<Region>(h);
}

HRGN add_region(Region r) {
    return add_object(OBJ_RGN, std::move(r));
}

// The clip of a DC, or the whole device when it has none.
Region& clip_of(Dc& d) {
    // Stores the full-device clip in the DC, so that callers can change it in place through the
    // reference. From then on the DC has a clip of its own until SelectClipRgn resets it. Calls
    // that only ask about the clip use effective_clip instead.
    if (!d.st.clip) d.st.clip = Region::from_rect(RECT{0, 0, d.width, d.height});
    return *d.st.clip;
}

std::string rect_args(int l, int t, int r, int b) {
    return "(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
           std::to_string(b) + ")";
}

}  // namespace
}  // namespace win::gdi

namespace win {
using namespace gdi;

HRGN CreateRectRgn(int l, int t, int r, int b) {
    return add_region(Region::from_rect(RECT{l, t, r, b}));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

// Builds the region from one span per pixel row, measured at the row's centre. For 0, 0, 10, 10
// the row y = 0 has dy = -0.9 and half = 2.18, so it runs from 3 to 7.
HRGN CreateEllipticRgn(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    std::vector<std::pair<int, int>> rows;
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    for (int y = t; y < b; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        if (rx <= 0 || ry <= 0 || std::fabs(dy) >= 1) {
            // An empty span still has to be added: the rows are passed with only their first y, so
            // the position in the list tells which row it is.
            rows.emplace_back(0, 0);
            continue;
        }
        const double half = rx * std::sqrt(1 - dy * dy);
        rows.emplace_back(static_cast<int>(std::lround(cx - half)),
                          static_cast<int>(std::lround(cx + half)));
    }
    return add_region(Region::from_rows(t, rows));
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // The corner ellipse is w by h; its radii are capped at half the rectangle, so that opposite
    // corners can meet but not cross.
    const double rx = std::min(std::abs(w) / 2.0, (r - l) / 2.0);
    const double ry = std::min(std::abs(h) / 2.0, (b - t) / 2.0);
    std::vector<std::pair<int, int>> rows;
    for (int y = t; y < b; ++y) {
        double inset = 0;
        const double yc = y + 0.5;
        double dy = 0;
        if (yc < t + ry)
            dy = (t + ry - yc) / ry;
        else if (yc > b - ry)
            dy = (yc - (b - ry)) / ry;
        // Rows between the corners have dy = 0 and keep the full width. For 0, 0, 20, 20 with 10 x
        // 10 corners, row 0 has dy = 0.9 and an inset of 2.82, so it runs from 3 to 17. The max
        // keeps rounding from putting a negative number into the square root.
        if (ry > 0 && dy > 0) inset = rx * (1 - std::sqrt(std::max(0.0, 1 - dy * dy)));
        rows.emplace_back(static_cast<int>(std::lround(l + inset)),
                          static_cast<int>(std::lround(r - inset)));
    }
    return add_region(Region::from_rows(t, rows));
}

// Cuts the polygon at the centre of each pixel row and joins the inside spans. The last point is
// linked to the first. Points all on one horizontal line give an empty region, not a failure.
HRGN CreatePolygonRgn(const POINT* pts, int n, int fill_mode) {
    if (!pts || n < 3) return 0;
    int top = pts[0].y, bottom = pts[0].y;
    for (int i = 0; i < n; ++i) top = std::min(top, pts[i].y), bottom = std::max(bottom, pts[i].y);
    Region out;
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        std::vector<std::pair<double, int>> xs;  // crossing, direction
        for (int i = 0; i < n; ++i) {
            const POINT a = pts[i], b = pts[(i + 1) % n];
            // Skips edges that don't cross the row's centre. Horizontal edges always fall out
            // here, so the division below never has a zero divisor.
            if ((a.y <= yc) == (b.y <= yc)) continue;
            const double x = a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            xs.emplace_back(x, b.y > a.y ? 1 : -1);
        }
        std::sort(xs.begin(), xs.end());
        int wind = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += xs[i].second;
            // Gap i lies between crossings i and i + 1. With directions +1, +1, -1, -1 the winding
            // sums are 1, 2, 1, so WINDING fills all three gaps, while the other mode fills the
            // first and third and leaves a hole.
            const bool in = fill_mode == WINDING ? wind != 0 : (i % 2 == 0);
            if (!in) continue;
            const int x0 = static_cast<int>(std::lround(xs[i].first));
            const int x1 = static_cast<int>(std::lround(xs[i + 1].first));
            // Spans that round to no width are dropped.
            if (x1 > x0)
                out = Region::combine(out, Region::from_rect(RECT{x0, y, x1, y + 1}), RGN_OR);
        }
    }
    return add_region(std::move(out));
}

void SetRectRgn(HRGN h, int l, int t, int r, int b) {
    if (Region* g = region(h)) *g = Region::from_rect(RECT{l, t, r, b});
}

// dest must be an existing region, whose contents are replaced. It may also be one of the sources,
// because the result is complete before it is assigned.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    Region* d = region(dest);
    Region* ra = region(a);
    if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (mode == RGN_COPY) {
        *d = *ra;
        return d->type();
    }
    // Looked up only now because a copy doesn't use b, which may then be 0.
    Region* rb = region(b);
    if (!rb) return ERROR;
    *d = Region::combine(*ra, *rb, mode);
    return d->type();
}

int OffsetRgn(HRGN h, int dx, int dy) {
    Region* g = region(h);
    if (!g) return ERROR;
    g->offset(dx, dy);
    return g->type();
}

int GetRgnBox(HRGN h, RECT* rc) {
    Region* g = region(h);
    if (!g || !rc) return ERROR;
    *rc = g->box();
    return g->type();
}

BOOL PtInRegion(HRGN h, int x, int y) {
    Region* g = region(h);
    return g && g->contains(x, y);
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
    Region* g = region(h);
    if (!g || !rc) return FALSE;
    // Tests the region's real shape, so a rectangle that lies in a hole inside its box doesn't
    // count.
    return !Region::combine(*g, Region::from_rect(*rc), RGN_AND).empty();
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region* ra = region(a);
    Region* rb = region(b);
    if (!ra || !rb) return FALSE;
    // Two regions are equal when no point belongs to just one of them, however each is split into
    // rectangles.
    return Region::combine(*ra, *rb, RGN_XOR).empty();
}

namespace {
// A region given in logical units of the DC, in its device units.
Region device_region(const Dc& d, const Region& r) {
    Region out;
    // The rectangles are converted one by one and joined again with RGN_OR, because rounding to
    // device units can make neighbours overlap.
    for (const RECT& rc : r.rects)
        out = Region::combine(
            out, Region::from_rect(to_device_rect(d, rc.left, rc.top, rc.right, rc.bottom)),
            RGN_OR);
    return out;
}
}  // namespace

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
    Dc* d = dc(h);
    Region* g = region(rgn);
    if (!d || !g || !object(brush, OBJ_BRUSH)) return FALSE;
    if (recording()) {
        // The box is recorded in the region's own logical units, before the conversion to device
        // units.
        const RECT b = g->box();
        record(*d, "FillRgn" + rect_args(b.left, b.top, b.right, b.bottom));
    }
    fill_device_region(*d, device_region(*d, *g), brush);
    return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
    Dc* d = dc(h);
    return d ? FillRgn(h, rgn, d->st.brush) : FALSE;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int hgt) {
    Dc* d = dc(h);
    Region* g = region(rgn);
    if (!d || !g || !object(brush, OBJ_BRUSH)) return FALSE;
    Region dev = device_region(*d, *g);
    // The inside of the region shrunk by the frame's width and height.
    Region inner = dev;
    // Each pass moves the region by -w, 0 or w, and by -hgt, 0 or hgt, and keeps what all copies
    // share. A span from 0 to 10 with w = 2 meets -2 to 8 and 2 to 12, leaving 2 to 8, so the
    // frame is 0 to 2 and 8 to 10. The max keeps the loop moving when a size is 0.
    for (int dx = -w; dx <= w; dx += std::max(1, w)) {
        for (int dy = -hgt; dy <= hgt; dy += std::max(1, hgt)) {
            Region moved = dev;
            moved.offset(dx, dy);
            inner = Region::combine(inner, moved, RGN_AND);
        }
    }
    fill_device_region(*d, Region::combine(dev, inner, RGN_DIFF), brush);
    return TRUE;
}

BOOL InvertRgn(HDC h, HRGN rgn) {
    Dc* d = dc(h);
    Region* g = region(rgn);
    if (!d || !g) return FALSE;
    // DSTINVERT reads neither brush nor source, so the brush of 0 has no effect. The rectangles
    // mustn't overlap, or the shared part would be inverted back.
    for (const RECT& r : device_region(*d, *g).rects) pattern_blt(*d, r, DSTINVERT, 0);
    return TRUE;
}

int SelectClipRgn(HDC h, HRGN rgn) {
    Dc* d = dc(h);
    if (!d) return ERROR;
    // No region means no clip: the DC goes back to its whole device area.
    if (!rgn) {
        d->st.clip.reset();
        return SIMPLEREGION;
    }
    Region* g = region(rgn);
    if (!g) return ERROR;
    // The region is in device units; the DC keeps its own copy.
    d->st.clip = *g;
    return d->st.clip->type();
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
    Dc* d = dc(h);
    if (!d) return ERROR;
    Region& c = clip_of(*d);
    // The rectangle is converted with the mapping of this moment and the clip stays in device
    // units, so a later change of mapping doesn't move it.
    c = Region::combine(c, Region::from_rect(to_device_rect(*d, l, t, r, b)), RGN_AND);
    return c.type();
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
    Dc* d = dc(h);
    if (!d) return ERROR;
    Region& c = clip_of(*d);
    c = Region::combine(c, Region::from_rect(to_device_rect(*d, l, t, r, b)), RGN_DIFF);
    return c.type();
}

int OffsetClipRgn(HDC h, int dx, int dy) {
    Dc* d = dc(h);
    if (!d) return ERROR;
    Region& c = clip_of(*d);
    // An offset is a distance, so it is scaled without adding the mapping's origin. With a scale
    // of 0.5, dx = 3 gives 1.5 and moves the clip by 2 pixels.
    c.offset(static_cast<int>(std::lround(dx * scale_x(*d))),
             static_cast<int>(std::lround(dy * scale_y(*d))));
    return c.type();
}

int GetClipBox(HDC h, RECT* rc) {
    Dc* d = dc(h);
    if (!d || !rc) return ERROR;
    const Region c = effective_clip(*d);
    const RECT b = c.box();
    const POINT a = to_logical(*d, b.left, b.top), z = to_logical(*d, b.right, b.bottom);
    *rc = RECT{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
    return c.type();
}

BOOL RectVisible(HDC h, const RECT* rc) {
    Dc* d = dc(h);
    if (!d || !rc) return FALSE;
    const Region r =
        Region::from_rect(to_device_rect(*d, rc->left, rc->top, rc->right, rc->bottom));
    // One shared pixel is enough; the rectangle needn't be wholly inside the clip.
    return !Region::combine(effective_clip(*d), r, RGN_AND).empty();
}

BOOL PtVisible(HDC h, int x, int y) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    const POINT p = to_device(*d, x, y);
    return effective_clip(*d).contains(p.x, p.y);
}

}  // namespace win
