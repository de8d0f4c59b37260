// Lines and shapes drawn with the DC's pen and brush, rectangles filled with a
// brush, pixels, inversion and flood fill.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>

#include "gdi_internal.h"
#include "page_drawing.h"

namespace win::gdi {
namespace {

// Draws lines, outlined and filled shapes, single pixels, inverted frames and flood fills on a
// device context. The public functions look up the DC, add a line to the drawing record when
// recording is on, and convert logical coordinates to device units. Shapes become path functions
// for draw_shape, which takes one of three routes: a pixel mask for raster operations other than
// R2_COPYPEN, the page object if native_page returns one, or a cairo context. Solid horizontal and
// vertical lines skip it and are filled as rectangles in device_line. FillRect, FrameRect and
// ExtFloodFill build a Region for fill_device_region instead.
struct PenInfo {
    bool visible = true;
    // In device units. It stays 1 for a null pen, so shapes that inset their path by half the pen
    // width still move in by half a unit.
    int width = 1;
    int style = PS_SOLID;
    COLORREF color = 0;
};

PenInfo pen_of(const Dc& d) {
    PenInfo p;
    const Pen* pen = get<Pen>(d.st.pen);
    // A handle that yields no pen is treated like PS_NULL: the outline is left out and the fill
    // can still be drawn.
    if (!pen || pen->lp.lopnStyle == static_cast<UINT>(PS_NULL)) {
        p.visible = false;
        return p;
    }
    p.style = static_cast<int>(pen->lp.lopnStyle);
    p.color = pen->lp.lopnColor;
    // Scaled by the horizontal factor alone and rounded, with 1 as the least: width 0 gives 1, and
    // width 3 at scale 0.5 gives 2.
    p.width = std::max(1, static_cast<int>(std::lround(pen->lp.lopnWidth.x * scale_x(d))));
    // The scaled width decides, so a PS_DASH pen of width 1 turns solid at scale 2. PS_INSIDEFRAME
    // keeps its style and so goes through the stroking route in device_line.
    if (p.width > 1 && p.style != PS_INSIDEFRAME) p.style = PS_SOLID;  // wide pens are solid
    return p;
}

// The dashes of a pen's style, in device units; none for a solid line.
std::span<const double> pen_dashes(int style) {
    // Lengths alternate between drawn and skipped. The arrays are static because the returned span
    // points into them after the call ends.
    static const double dash[] = {18, 6};
    static const double dot[] = {3, 3};
    static const double dashdot[] = {9, 6, 3, 6};
    static const double dashdotdot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH:
            return dash;
        case PS_DOT:
            return dot;
        case PS_DASHDOT:
            return dashdot;
        case PS_DASHDOTDOT:
            return dashdotdot;
        default:
            return {};
    }
}

void apply_pen(cairo_t* cr, const PenInfo& p) {
    set_source_color(cr, p.color);
    cairo_set_line_width(cr, p.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const std::span<const double> dashes = pen_dashes(p.style);
    // Dashes occur just with width 1, since pen_of makes wider dashed pens solid; that is why the
    // lengths need no scaling by width.
    if (!dashes.empty()) cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
}

// The width is written only above 1, as in "pen=#FF0000/3"; a one-unit pen is "pen=#FF0000".
std::string pen_desc(const Dc& d) {
    const PenInfo p = pen_of(d);
    if (!p.visible) return "pen=null";
    return "pen=" + color_name(p.color) + (p.width > 1 ? "/" + std::to_string(p.width) : "");
}

std::string brush_desc(const Dc& d, HBRUSH h) {
    const Brush* b = get<Brush>(h);
    if (!b || b->lb.lbStyle == BS_NULL) return "brush=null";
    if (b->lb.lbStyle == BS_HATCHED)
        return "brush=hatch" + std::to_string(b->lb.lbHatch) + color_name(b->lb.lbColor);
    if (b->lb.lbStyle == BS_PATTERN) return "brush=pattern";
    return "brush=" + color_name(b->lb.lbColor);
}

// The code minus 1 is a truth table of four bits: bit i holds the result for pen bit i / 2 and
// destination bit i % 2. R2_XORPEN is 7, so t is 6 (binary 0110), which sets entries 1 and 2: (~p
// & d) | (p & ~d), an exclusive or.
std::uint32_t rop2(int code, std::uint32_t p, std::uint32_t d) {
    const int t = code - 1;
    std::uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
        if ((t >> i) & 1) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    // The complements above set the top byte as well; the mask keeps the 24 colour bits.
    return r & 0xFFFFFF;
}

using PathFn = std::function<void(cairo_t*)>;

struct PathDeleter {
    void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};
using PathPtr = std::unique_ptr<cairo_path_t, PathDeleter>;

// The path a path function makes, in device units, for a printer's page.
PathPtr path_of(const PathFn& fn) {
    // One context serves all calls, and a single pixel is enough because the path is copied and
    // nothing is painted. Path functions must restore a matrix they change, or the next path would
    // be built in the wrong units.
    static const CairoPtr scratch = [] {
        const SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
        return CairoPtr(cairo_create(s.get()));
    }();
    // Starts from an empty path and clears it again after the copy, so one shape's points do not
    // reach the next.
    cairo_new_path(scratch.get());
    fn(scratch.get());
    PathPtr path(cairo_copy_path(scratch.get()));
    cairo_new_path(scratch.get());
    return path;
}

// Paints a path's area with a solid colour combined with the destination by
// the DC's binary raster operation, through a mask.
void paint_rop2(Dc& d, const PathFn& path, bool stroke, const PenInfo& pen, COLORREF color) {
    // The operation reads the old destination pixels, so it works only on a target that has them.
    if (!is_image(d)) return;
    Pixels px = pixels_of(d.target);
    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, px.width, px.height));
    {
        // The inner block ends the context before the mask's bytes are read.
        CairoPtr cr(cairo_create(mask.get()));
        // The clip and the path are in the DC's device units, while the mask is laid out like the
        // target, so the DC's origin is added here.
        cairo_translate(cr.get(), d.origin.x, d.origin.y);
        for (const RECT& r : effective_clip(d).rects)
            cairo_rectangle(cr.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
        // This also consumes the current path, so the shape has to be added afterwards. An empty
        // clip region leaves an empty path, which clips everything away.
        cairo_clip(cr.get());
        // Without antialiasing a mask byte is either empty or full, so the nonzero test below
        // decides cleanly which pixels belong to the shape.
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        path(cr.get());
        if (stroke) {
            apply_pen(cr.get(), pen);
            cairo_stroke(cr.get());
        } else {
            // The mask stores alpha alone, so the colour is irrelevant as long as it is opaque.
            cairo_set_source_rgb(cr.get(), 0, 0, 0);
            cairo_fill(cr.get());
        }
    }
    cairo_surface_flush(mask.get());
    const unsigned char* m = cairo_image_surface_get_data(mask.get());
    const int ms = cairo_image_surface_get_stride(mask.get());
    px = pixels_of(d.target);
    const std::uint32_t pc = to_pixel(color);
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if (m[y * ms + x]) px.at(x, y) = rop2(d.st.rop2, pc, px.at(x, y) & 0xFFFFFF);
    pixels_done(d.target);
}

// Fills the path with the brush and strokes it with the pen, honouring the
// binary raster operation.
void draw_shape(Dc& d, const PathFn& fill_path, const PathFn& stroke_path, bool fill) {
    const PenInfo pen = pen_of(d);
    // R2_NOP leaves the destination as it is, so no route needs to run.
    if (d.st.rop2 == R2_NOP) return;
    const Brush* b = get<Brush>(d.st.brush);
    const bool has_brush = fill && b && b->lb.lbStyle != BS_NULL;
    // The fill goes before the outline here and in both routes below, so the pen lies on top where
    // they overlap.
    if (d.st.rop2 != R2_COPYPEN) {
        if (has_brush) paint_rop2(d, fill_path, false, pen, b->lb.lbColor);
        if (pen.visible && stroke_path) paint_rop2(d, stroke_path, true, pen, pen.color);
        return;
    }
    if (PageDrawing* page = native_page(d)) {
        // When set_fill_brush returns false the fill is skipped, but the outline is still drawn.
        if (has_brush && fill_path && page->set_fill_brush(d, d.st.brush))
            page->fill_path(path_of(fill_path).get(), d.st.poly_fill != WINDING);
        if (pen.visible && stroke_path)
            page->stroke_path(path_of(stroke_path).get(), pen.width, pen_dashes(pen.style),
                              pen.color);
        return;
    }
    DrawContext cr = begin_draw(d);
    if (!cr) return;
    // The rule matters where a path crosses itself: a five-pointed star drawn in one stroke has an
    // empty centre under even-odd and a full one under winding.
    cairo_set_fill_rule(
        cr.get(), d.st.poly_fill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (has_brush && fill_path) {
        fill_path(cr.get());
        apply_brush(cr.get(), d, d.st.brush);
        // Filling drops the path, so the outline below builds its own.
        cairo_fill(cr.get());
    }
    if (pen.visible && stroke_path) {
        stroke_path(cr.get());
        apply_pen(cr.get(), pen);
        cairo_stroke(cr.get());
    }
}

std::string args(std::initializer_list<int> v) {
    std::string s = "(";
    bool first = true;
    for (int i : v) {
        if (!first) s += ",";
        s += std::to_string(i);
        first = false;
    }
    return s + ")";
}

// Records a call that fills or frames a rectangle with a brush; kept out of
// line, as recording is rare.
[[gnu::cold, gnu::noinline]] void record_brush_rect(const Dc& d, const char* call, const RECT& r,
                                                    HBRUSH brush) {
    // Writes the logical rectangle as the caller passed it, before conversion to device units.
    record(d, call + args({r.left, r.top, r.right, r.bottom}) + " " + brush_desc(d, brush));
}

// Draws a unit circle under a scaled matrix. The matrix is restored before the caller strokes, so
// the pen keeps an even width instead of being stretched with the ellipse.
void ellipse_path(cairo_t* cr, double l, double t, double r, double b) {
    const double rx = (r - l) / 2, ry = (b - t) / 2;
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, (l + r) / 2, (t + b) / 2);
    cairo_scale(cr, rx, ry);
    // Without a new subpath, cairo would draw a line from an earlier current point to the start of
    // the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void round_rect_path(cairo_t* cr, double l, double t, double r, double b, double ew, double eh) {
    // A radius is at most half the side: a box 10 wide with ew = 40 gets rx = 5, and its top and
    // bottom edges shrink to points.
    const double rx = std::min(ew / 2, (r - l) / 2), ry = std::min(eh / 2, (b - t) / 2);
    // A zero radius would make the scale below singular and put the context into an error state,
    // so such a box is drawn with square corners.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    // Adds a quarter ellipse; cairo_arc joins it to the previous corner with a straight line, and
    // these lines form the sides.
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // The corners run clockwise on the screen from the top right, each starting where the last
    // one's angle ended. Another order would make the joining lines cross.
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

enum class ArcKind { Arc, Pie, Chord };

BOOL arc_shape(HDC h, ArcKind kind, const char* name, int l, int t, int r, int b, int x1, int y1,
               int x2, int y2) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (recording())
        record(*d, name + args({l, t, r, b, x1, y1, x2, y2}) + " " + pen_desc(*d) +
                       (kind == ArcKind::Arc ? "" : " " + brush_desc(*d, d->st.brush)));
    const RECT rc = to_device_rect(*d, l, t, r, b);
    const POINT p1 = to_device(*d, x1, y1), p2 = to_device(*d, x2, y2);
    const double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
    // One unit less than the box puts the curve on pixel centres: for a box from 0 to 11 the
    // centre is 5.5 and the radius 5, so it runs from 0.5 to 10.5.
    const double rx = (rc.right - rc.left - 1) / 2.0, ry = (rc.bottom - rc.top - 1) / 2.0;
    // A box too small to hold a curve counts as success with nothing drawn.
    if (rx <= 0 || ry <= 0) return TRUE;
    // Dividing by the radii maps the ellipse to a unit circle, so (x1, y1) gives just a direction
    // from the centre and need not lie on the curve.
    const double a1 = std::atan2((p1.y - cy) / ry, (p1.x - cx) / rx);
    // Equal directions also pass the test below and become a full turn. With a1 = 0 and a2 = pi/2,
    // a2 becomes -3*pi/2 and the curve covers three quarters.
    double a2 = std::atan2((p2.y - cy) / ry, (p2.x - cx) / rx);
    // The platform draws counter-clockwise on the screen, that is towards
    // smaller angles with the y axis pointing down.
    if (a2 >= a1) a2 -= 2 * M_PI;
    auto path = [=](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        // Starting at the centre makes cairo add the first radius when the arc begins; closing the
        // path adds the second. A chord closes straight from end to start.
        if (kind == ArcKind::Pie) cairo_move_to(cr, 0, 0);
        cairo_arc_negative(cr, 0, 0, 1, a1, a2);
        if (kind != ArcKind::Arc) cairo_close_path(cr);
        cairo_restore(cr);
    };
    draw_shape(*d, path, path, kind != ArcKind::Arc);
    return TRUE;
}

// With off = 0.5 the vertices lie on pixel centres, so a one-unit stroke along a row covers that
// row instead of straddling two.
void poly_path(cairo_t* cr, const Dc& d, const POINT* pts, int n, bool close, double off) {
    for (int i = 0; i < n; ++i) {
        const POINT p = to_device(d, pts[i].x, pts[i].y);
        if (i == 0)
            cairo_move_to(cr, p.x + off, p.y + off);
        else
            cairo_line_to(cr, p.x + off, p.y + off);
    }
    if (close) cairo_close_path(cr);
}

std::string points_desc(const POINT* pts, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y);
    return s;
}

// A line from a to b in device units, without its last point.
void device_line(Dc& d, POINT a, POINT b) {
    const PenInfo pen = pen_of(d);
    // Leaving out the last point makes a line of zero length empty.
    if (!pen.visible || (a.x == b.x && a.y == b.y)) return;
    const int w = pen.width;
    if ((a.y == b.y || a.x == b.x) && pen.style == PS_SOLID) {
        RECT r;
        if (a.y == b.y) {
            // The start is included and the end left out in both directions: from 2 to 6 the line
            // covers 2 to 5, from 6 to 2 it covers 6 down to 3.
            const int x0 = a.x < b.x ? a.x : b.x + 1, x1 = a.x < b.x ? b.x : a.x + 1;
            // Centres the width on the line: width 3 at y = 10 covers rows 9 to 11, and width 2
            // covers rows 9 and 10.
            r = RECT{x0, a.y - w / 2, x1, a.y - w / 2 + w};
        } else {
            const int y0 = a.y < b.y ? a.y : b.y + 1, y1 = a.y < b.y ? b.y : a.y + 1;
            r = RECT{a.x - w / 2, y0, a.x - w / 2 + w, y1};
        }
        auto path = [r](cairo_t* cr) {
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        };
        // This branch does not pass through draw_shape, so it makes the same choice of route
        // itself.
        if (d.st.rop2 == R2_NOP) return;
        if (d.st.rop2 != R2_COPYPEN) {
            // The rectangle is already the area of the wide line, so it is filled, not stroked.
            paint_rop2(d, path, false, pen, pen.color);
            return;
        }
        if (PageDrawing* page = native_page(d)) {
            page->fill_rect(r, pen.color);
            return;
        }
        DrawContext cr = begin_draw(d);
        if (!cr) return;
        path(cr.get());
        set_source_color(cr.get(), pen.color);
        cairo_fill(cr.get());
        return;
    }
    auto path = [a, b](cairo_t* cr) {
        cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
        cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
    };
    // The last argument has to stay false: the raster operation route calls the fill path without
    // testing it for null.
    draw_shape(d, nullptr, path, false);
}

}  // namespace
}  // namespace win::gdi

namespace win {
using namespace gdi;

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (old) *old = d->st.pos;
    // The position is kept in logical units, so a later change of the mapping also moves the start
    // of the next line.
    d->st.pos = POINT{x, y};
    return TRUE;
}

// Packs the old position with x in the low word and y in the high word. Coordinates are cut to 16
// bits, so 70000 comes back as 4464, and a result of 0 can mean failure or the point (0, 0).
DWORD MoveTo(HDC h, int x, int y) {
    POINT old{};
    if (!MoveToEx(h, x, y, &old)) return 0;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(old.x), static_cast<WORD>(old.y)));
}

// Uses the same packing as MoveTo: (3, 5) gives 0x00050003. Negative coordinates need sign
// extension of each word by the caller.
DWORD GetCurrentPosition(HDC h) {
    Dc* d = dc(h);
    if (!d) return 0;
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(d->st.pos.x), static_cast<WORD>(d->st.pos.y)));
}

BOOL LineTo(HDC h, int x, int y) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (recording())
        record(*d, "LineTo" + args({d->st.pos.x, d->st.pos.y, x, y}) + " " + pen_desc(*d));
    device_line(*d, to_device(*d, d->st.pos.x, d->st.pos.y), to_device(*d, x, y));
    // The position moves on even if the pen is null and no line was drawn. The record line above
    // needs the old position, so this comes last.
    d->st.pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int n) {
    Dc* d = dc(h);
    if (!d || !pts || n < 2) return FALSE;
    if (recording()) record(*d, "Polyline(" + points_desc(pts, n) + ") " + pen_desc(*d));
    // A segment leaves out its last point and the next one starts there, so just the final vertex
    // of the whole line stays unpainted. The DC's current position is neither used nor changed.
    for (int i = 1; i < n; ++i)
        device_line(*d, to_device(*d, pts[i - 1].x, pts[i - 1].y),
                    to_device(*d, pts[i].x, pts[i].y));
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int n) {
    Dc* d = dc(h);
    if (!d || !pts || n < 2) return FALSE;
    if (recording())
        record(*d, "Polygon(" + points_desc(pts, n) + ") " + pen_desc(*d) + " " +
                       brush_desc(*d, d->st.brush));
    const Dc& cd = *d;
    // Capturing by reference works because draw_shape runs the path functions before it returns;
    // they must not be kept longer.
    draw_shape(
        *d, [&](cairo_t* cr) { poly_path(cr, cd, pts, n, true, 0.5); },
        [&](cairo_t* cr) { poly_path(cr, cd, pts, n, true, 0.5); }, true);
    return TRUE;
}

BOOL PolyPolygon(HDC h, const POINT* pts, const int* counts, int polygons) {
    Dc* d = dc(h);
    if (!d || !pts || !counts || polygons <= 0) return FALSE;
    if (recording()) record(*d, "PolyPolygon(" + std::to_string(polygons) + ")");
    const Dc& cd = *d;
    // The polygons go into one path, so the fill rule sees them together and an inner one can cut
    // a hole. The points follow one another: counts {3, 4} use points 0 to 2, then 3 to 6.
    auto path = [&](cairo_t* cr) {
        const POINT* p = pts;
        for (int i = 0; i < polygons; ++i) {
            // A negative count ends the path here; the polygons added before it are still drawn.
            if (counts[i] < 0) return;
            poly_path(cr, cd, p, counts[i], true, 0.5);
            p += counts[i];
        }
    };
    draw_shape(*d, path, path, true);
    return TRUE;
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (recording())
        record(*d, "Rectangle" + args({l, t, r, b}) + " " + pen_desc(*d) + " " +
                       brush_desc(*d, d->st.brush));
    const RECT rc = to_device_rect(*d, l, t, r, b);
    const PenInfo pen = pen_of(*d);
    // Without a pen the filled area is one unit smaller on the right and bottom.
    const int shrink = pen.visible ? 0 : 1;
    auto fill = [rc, shrink](cairo_t* cr) {
        cairo_rectangle(cr, rc.left, rc.top, rc.right - rc.left - shrink,
                        rc.bottom - rc.top - shrink);
    };
    // The outline is moved in by half its width to stay within the rectangle: for 0 to 10 and
    // width 3 its centre runs from 1.5 to 8.5. The fill reaches the outer edge and is then covered
    // by the pen.
    const double w = pen.width;
    auto stroke = [rc, w](cairo_t* cr) {
        cairo_rectangle(cr, rc.left + w / 2, rc.top + w / 2, rc.right - rc.left - w,
                        rc.bottom - rc.top - w);
    };
    draw_shape(*d, fill, stroke, true);
    return TRUE;
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int ew, int eh) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (recording())
        record(*d, "RoundRect" + args({l, t, r, b, ew, eh}) + " " + pen_desc(*d) + " " +
                       brush_desc(*d, d->st.brush));
    const RECT rc = to_device_rect(*d, l, t, r, b);
    const double w = pen_of(*d).width;
    // Negative corner sizes count as positive, and each axis has its own scale.
    const double ex = std::abs(ew) * scale_x(*d), ey = std::abs(eh) * scale_y(*d);
    auto path = [=](cairo_t* cr) {
        round_rect_path(cr, rc.left + w / 2, rc.top + w / 2, rc.right - w / 2, rc.bottom - w / 2,
                        ex, ey);
    };
    draw_shape(*d, path, path, true);
    return TRUE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (recording())
        record(*d, "Ellipse" + args({l, t, r, b}) + " " + pen_desc(*d) + " " +
                       brush_desc(*d, d->st.brush));
    const RECT rc = to_device_rect(*d, l, t, r, b);
    const double w = pen_of(*d).width;
    // With a one-unit pen a box from 0 to 10 gives a curve from 0.5 to 9.5. Fill and outline share
    // it, so the pen covers the rim of the filled area.
    auto path = [=](cairo_t* cr) {
        ellipse_path(cr, rc.left + w / 2, rc.top + w / 2, rc.right - w / 2, rc.bottom - w / 2);
    };
    draw_shape(*d, path, path, true);
    return TRUE;
}

BOOL Arc(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return arc_shape(h, ArcKind::Arc, "Arc", l, t, r, b, x1, y1, x2, y2);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return arc_shape(h, ArcKind::Pie, "Pie", l, t, r, b, x1, y1, x2, y2);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return arc_shape(h, ArcKind::Chord, "Chord", l, t, r, b, x1, y1, x2, y2);
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
    Dc* d = dc(h);
    // The brush is looked up only when the DC and the rectangle exist, so one null test covers all
    // three failures.
    const Object* o = d && rect ? object(brush, OBJ_BRUSH) : nullptr;
    if (!o) return 0;
    // Recording comes before the early return below, so a call with a hollow brush is in the
    // record too.
    if (recording()) record_brush_rect(*d, "FillRect", *rect, brush);
    // A hollow brush paints nothing, nor does any brush on an information
    // context, which has nothing to paint on.
    if (std::get<Brush>(o->data).lb.lbStyle == BS_NULL || d->kind == DcKind::Info) return 1;
    const RECT rc = to_device_rect(*d, rect->left, rect->top, rect->right, rect->bottom);
    // from_rect puts the corners in order, and an empty rectangle becomes a region without
    // rectangles.
    fill_device_region(*d, Region::from_rect(rc), brush);
    return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
    Dc* d = dc(h);
    if (!d || !rect || !object(brush, OBJ_BRUSH)) return 0;
    if (recording()) record_brush_rect(*d, "FrameRect", *rect, brush);
    const RECT rc = to_device_rect(*d, rect->left, rect->top, rect->right, rect->bottom);
    // An empty or reversed rectangle is reported as success without drawing.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return 1;
    const Region outer = Region::from_rect(rc);
    // The frame is one device unit thick whatever the mapping scale: a 10 by 10 rectangle has an 8
    // by 8 inside taken out.
    const Region inner =
        Region::from_rect(RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1});
    fill_device_region(*d, Region::combine(outer, inner, RGN_DIFF), brush);
    return 1;
}

void InvertRect(HDC h, const RECT* rect) {
    Dc* d = dc(h);
    if (!d || !rect) return;
    if (recording())
        record(*d, "InvertRect" + args({rect->left, rect->top, rect->right, rect->bottom}));
    // DSTINVERT works on the destination alone, so no brush is passed.
    pattern_blt(*d, to_device_rect(*d, rect->left, rect->top, rect->right, rect->bottom), DSTINVERT,
                0);
}

void DrawFocusRect(HDC h, const RECT* rect) {
    Dc* d = dc(h);
    if (!d || !rect) return;
    if (recording())
        record(*d, "DrawFocusRect" + args({rect->left, rect->top, rect->right, rect->bottom}));
    if (!is_image(*d)) return;
    // A dotted frame drawn by inverting every other pixel, so drawing it twice
    // takes it away again.
    const RECT rc = to_device_rect(*d, rect->left, rect->top, rect->right, rect->bottom);
    const Region clip = effective_clip(*d);
    Pixels p = pixels_of(d->target);
    auto flip = [&](int x, int y) {
        // The clip is tested in device units; the limits of the target are tested after the origin
        // has been added.
        if (!clip.contains(x, y)) return;
        const int tx = x + d->origin.x, ty = y + d->origin.y;
        if (tx < 0 || ty < 0 || tx >= p.width || ty >= p.height) return;
        p.at(tx, ty) = ~p.at(tx, ty) & 0xFFFFFF;
    };
    for (int x = rc.left; x < rc.right; x += 2) {
        flip(x, rc.top);
        // A frame one row high has the same top and bottom row; flipping it twice would make it
        // vanish.
        if (rc.bottom - 1 > rc.top) flip(x, rc.bottom - 1);
    }
    // Starts two rows down to carry on the dot pattern of the top left corner, and stops before
    // the bottom row, whose pixels were handled above.
    for (int y = rc.top + 2; y < rc.bottom - 1; y += 2) {
        flip(rc.left, y);
        if (rc.right - 1 > rc.left) flip(rc.right - 1, y);
    }
    pixels_done(d->target);
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
    Dc* d = dc(h);
    if (!d) return CLR_INVALID;
    const POINT p = to_device(*d, x, y);
    // The call is recorded before the clip test, so a pixel that ends up clipped still leaves a
    // line.
    if (recording()) record(*d, "SetPixel" + args({x, y}) + " " + color_name(color));
    if (!effective_clip(*d).contains(p.x, p.y)) return CLR_INVALID;
    // On a monochrome target only pure black stays black; another colour, even a dark grey,
    // becomes white.
    const std::uint32_t v =
        is_mono(*d) ? ((color & 0xFFFFFF) == 0 ? 0 : 0xFFFFFF) : to_pixel(color);
    if (is_image(*d)) {
        Pixels px = pixels_of(d->target);
        const int tx = p.x + d->origin.x, ty = p.y + d->origin.y;
        if (tx < 0 || ty < 0 || tx >= px.width || ty >= px.height) return CLR_INVALID;
        px.at(tx, ty) = v;
        pixels_done(d->target);
    } else if (DrawContext cr = begin_draw(*d)) {
        set_source_color(cr.get(), color);
        cairo_rectangle(cr.get(), p.x, p.y, 1, 1);
        cairo_fill(cr.get());
    }
    // Gives the colour as converted for the target, which can differ from the one asked for: grey
    // on a monochrome DC returns white.
    return from_pixel(v);
}

COLORREF GetPixel(HDC h, int x, int y) {
    Dc* d = dc(h);
    if (!d || !is_image(*d)) return CLR_INVALID;
    const POINT p = to_device(*d, x, y);
    // A point outside the clip gives CLR_INVALID even when the target has a pixel there, the same
    // rule as in SetPixel.
    if (!effective_clip(*d).contains(p.x, p.y)) return CLR_INVALID;
    Pixels px = pixels_of(d->target);
    const int tx = p.x + d->origin.x, ty = p.y + d->origin.y;
    if (tx < 0 || ty < 0 || tx >= px.width || ty >= px.height) return CLR_INVALID;
    return from_pixel(px.at(tx, ty));
}

BOOL ExtFloodFill(HDC h, int x, int y, COLORREF color, UINT type) {
    Dc* d = dc(h);
    if (!d || !is_image(*d)) return FALSE;
    if (recording())
        record(*d, "ExtFloodFill" + args({x, y}) + " " + color_name(color) +
                       (type == FLOODFILLSURFACE ? " surface" : " border") + " " +
                       brush_desc(*d, d->st.brush));
    const POINT s = to_device(*d, x, y);
    const Region clip = effective_clip(*d);
    if (!clip.contains(s.x, s.y)) return FALSE;
    Pixels px = pixels_of(d->target);
    // The colour is converted to the target's pixel form, so the search can compare it with stored
    // values directly.
    const std::uint32_t c = is_mono(*d) ? ((color & 0xFFFFFF) ? 0xFFFFFFu : 0u) : to_pixel(color);
    const RECT box = clip.box();
    const int w = box.right - box.left, hgt = box.bottom - box.top;
    auto pixel = [&](int dx, int dy) -> std::uint32_t& {
        return px.at(dx + d->origin.x, dy + d->origin.y);
    };
    // The order matters: the pixel is read only after the clip and the target's limits have been
    // checked.
    auto inside = [&](int dx, int dy) {
        if (!clip.contains(dx, dy)) return false;
        const int tx = dx + d->origin.x, ty = dy + d->origin.y;
        if (tx < 0 || ty < 0 || tx >= px.width || ty >= px.height) return false;
        const std::uint32_t v = pixel(dx, dy) & 0xFFFFFF;
        // A surface fill spreads over pixels equal to the colour; a border fill spreads over other
        // pixels until it meets the colour.
        return type == FLOODFILLSURFACE ? v == c : v != c;
    };
    // A start point that does not qualify fails before anything is painted.
    if (!inside(s.x, s.y)) return FALSE;
    // Find the area first, then paint it with the brush.
    std::vector<char> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(hgt), 0);
    // An explicit stack replaces recursion, so a large area does not use up the call stack.
    std::vector<POINT> stack{s};
    std::vector<std::pair<int, int>> area;
    while (!stack.empty()) {
        const POINT p = stack.back();
        stack.pop_back();
        // Neighbours are pushed unchecked, so this test has to come before the index into seen is
        // formed.
        if (p.x < box.left || p.y < box.top || p.x >= box.right || p.y >= box.bottom) continue;
        // Flags are stored row by row from the corner of the clip's box: with the box at (10, 20)
        // and w = 5, pixel (12, 21) has index 1 * 5 + 2 = 7.
        char& flag = seen[static_cast<std::size_t>(p.y - box.top) * static_cast<std::size_t>(w) +
                          static_cast<std::size_t>(p.x - box.left)];
        // A pixel can be pushed by several neighbours; the flag lets it into the area just once
        // and makes the loop end.
        if (flag || !inside(p.x, p.y)) continue;
        flag = 1;
        area.emplace_back(p.x, p.y);
        stack.push_back(POINT{p.x + 1, p.y});
        stack.push_back(POINT{p.x - 1, p.y});
        stack.push_back(POINT{p.x, p.y + 1});
        stack.push_back(POINT{p.x, p.y - 1});
    }
    Region fill;
    {
        // One rectangle per run of pixels in a row.
        std::sort(area.begin(), area.end(), [](auto& a, auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        Region acc;
        std::size_t i = 0;
        while (i < area.size()) {
            // Extends j while the next pixel is the right-hand neighbour in the same row. Pixels
            // 3, 4 and 5 of row 7 become {3, 7, 6, 8}.
            std::size_t j = i;
            while (j + 1 < area.size() && area[j + 1].second == area[i].second &&
                   area[j + 1].first == area[j].first + 1)
                ++j;
            acc.rects.push_back(
                RECT{area[i].first, area[i].second, area[j].first + 1, area[i].second + 1});
            i = j + 1;
        }
        // A union with an empty region keeps the area but joins equal runs in touching rows, which
        // leaves fewer rectangles to fill.
        fill = Region::combine(acc, Region{}, RGN_OR);
    }
    fill_device_region(*d, fill, d->st.brush);
    return TRUE;
}

BOOL FloodFill(HDC h, int x, int y, COLORREF border) {
    return ExtFloodFill(h, x, y, border, FLOODFILLBORDER);
}

}  // namespace win
