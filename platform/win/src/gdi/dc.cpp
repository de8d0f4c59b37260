// Device contexts: creation, selection of objects, saved states, attributes,
// mapping modes and device capabilities.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "gdi_internal.h"
#include "page_drawing.h"
#include "win/desktop.h"
#include "win/printer_driver.h"
#include "win/window.h"

namespace win::gdi {

// Keeps the table of device contexts and carries out the calls that create, change, query and
// delete them. A call looks its handle up and then works on the Dc's current DcState, which SaveDC
// copies to a stack and RestoreDC puts back. The extents and origins in that state feed to_device
// and to_logical, which turn logical coordinates into device ones and back. Drawing goes through
// begin_draw, which hands out a clipped cairo context kept in the Dc for as long as target, origin
// and clip stay the same. A bitmap records in selected_in which memory DC holds it, so selecting,
// restoring and deleting must keep that mark in step.
constinit HandleTable<Dc> g_dcs(0x7000, 0x77FF);

// The caller borrows the pointer; the static list owns the surface. Only the newest surface is
// compared with the screen's size, so going back to an earlier size makes a fresh one.
cairo_surface_t* screen_surface() {
    // Made again when the screen's size changes; the surfaces made before stay
    // alive, for the DCs that may still draw on them.
    static std::vector<SurfacePtr> screens;
    const SIZE size = desktop::screen_size();
    if (screens.empty() || cairo_image_surface_get_width(screens.back().get()) != size.cx ||
        cairo_image_surface_get_height(screens.back().get()) != size.cy) {
        SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy));
        cairo_t* cr = cairo_create(s.get());
        cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
        cairo_paint(cr);
        cairo_destroy(cr);
        screens.push_back(std::move(s));
    }
    return screens.back().get();
}

namespace {

// The bitmap is not set here, because only memory DCs have one; CreateCompatibleDC stores it
// itself.
void init_state(DcState& s) {
    s.pen = GetStockObject(BLACK_PEN);
    s.brush = GetStockObject(WHITE_BRUSH);
    s.font = GetStockObject(SYSTEM_FONT);
    s.palette = GetStockObject(DEFAULT_PALETTE);
}

// The state is filled in before the table takes ownership, so a handle never leads to a DC without
// its stock objects.
HDC add_dc(std::unique_ptr<Dc> d) {
    init_state(d->st);
    return dcs().add(std::move(d));
}

// A null name matches nothing, which lets CreateDC pass its arguments on unchecked.
bool same_name(LPCSTR a, const char* b) {
    return a && strcasecmp(a, b) == 0;
}

// Building a std::string from a null pointer is undefined, so null becomes the empty string here.
std::string text_or_empty(LPCSTR s) {
    return s ? std::string(s) : std::string();
}

}  // namespace

// The surface is stored as a plain pointer without taking a reference, so the caller must keep it
// alive while the DC can draw. It has to be an image surface, since the size is read from it.
HDC create_surface_dc(cairo_surface_t* target, POINT origin, std::optional<RECT> bounds,
                      std::string label, HWND hwnd) {
    auto d = std::make_unique<Dc>();
    d->kind = DcKind::Display;
    d->target = target;
    d->origin = origin;
    d->bounds = bounds;
    // The size is what remains right of and below the origin: a surface 640 wide with origin.x 100
    // leaves 540.
    d->width = cairo_image_surface_get_width(target) - origin.x;
    d->height = cairo_image_surface_get_height(target) - origin.y;
    d->label = std::move(label);
    d->hwnd = hwnd;
    return add_dc(std::move(d));
}

// Scales the distance from the window origin by viewport over window extent, rounds it, then adds
// the viewport origin. With window extents 1000, 1000 and viewport extents 960, -960 and both
// origins at zero, the point (100, 100) becomes (96, -96). The product is taken in double, so it
// cannot overflow an int.
POINT to_device(const Dc& d, int x, int y) {
    const DcState& s = d.st;
    auto map = [](int v, int worg, int wext, int vext, int vorg) {
        // A window extent of zero would divide by zero; every coordinate then falls on the
        // viewport origin.
        if (wext == 0) return vorg;
        return static_cast<int>(std::lround(static_cast<double>(v - worg) * vext / wext)) + vorg;
    };
    return POINT{map(x, s.win_org.x, s.win_ext.cx, s.vp_ext.cx, s.vp_org.x),
                 map(y, s.win_org.y, s.win_ext.cy, s.vp_ext.cy, s.vp_org.y)};
}

// The inverse of to_device with the two extents changing places. Because both round, a round trip
// may lose detail: with window extent 10 and viewport extent 1, logical 14 maps to device 1 and
// comes back as 10.
POINT to_logical(const Dc& d, int x, int y) {
    const DcState& s = d.st;
    auto map = [](int v, int worg, int wext, int vext, int vorg) {
        if (vext == 0) return worg;
        return static_cast<int>(std::lround(static_cast<double>(v - vorg) * wext / vext)) + worg;
    };
    return POINT{map(x, s.win_org.x, s.win_ext.cx, s.vp_ext.cx, s.vp_org.x),
                 map(y, s.win_org.y, s.win_ext.cy, s.vp_ext.cy, s.vp_org.y)};
}

// Device units per logical unit, without the sign, so that an axis that runs backwards still gives
// a positive factor for lengths.
double scale_x(const Dc& d) {
    return d.st.win_ext.cx ? std::fabs(static_cast<double>(d.st.vp_ext.cx) / d.st.win_ext.cx) : 1.0;
}

double scale_y(const Dc& d) {
    return d.st.win_ext.cy ? std::fabs(static_cast<double>(d.st.vp_ext.cy) / d.st.win_ext.cy) : 1.0;
}

// A negative extent flips an axis, so the mapped corners may change places. Taking the minimum and
// maximum restores left <= right and top <= bottom.
RECT to_device_rect(const Dc& d, int l, int t, int r, int b) {
    const POINT a = to_device(d, l, t);
    const POINT c = to_device(d, r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Intersects up to three areas: the bounds (or the whole DC), the visible region and the clip the
// caller selected. Only the last belongs to DcState and is therefore saved and restored. The
// result is relative to the DC's origin, which begin_draw relies on.
Region effective_clip(const Dc& d) {
    Region base = Region::from_rect(d.bounds ? *d.bounds : RECT{0, 0, d.width, d.height});
    if (d.visible) base = Region::combine(base, *d.visible, RGN_AND);
    if (d.st.clip) return Region::combine(base, *d.st.clip, RGN_AND);
    return base;
}

bool is_image(const Dc& d) {
    return d.target && cairo_surface_get_type(d.target) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Takes a reference of its own and saves the graphics state, so that what a drawing changes can be
// undone in the destructor while the kept context lives on.
DrawContext::DrawContext(cairo_t* cr) : cr_(cairo_reference(cr)) {
    cairo_save(cr_);
}

DrawContext::~DrawContext() {
    if (!cr_) return;
    // The current path is not part of what cairo_save keeps, so it must be cleared by hand, or the
    // next drawing on the kept context would start with the leftover path.
    cairo_new_path(cr_);
    cairo_restore(cr_);
    cairo_destroy(cr_);
}

// Gives an empty DrawContext where there is nothing to draw on: an information context, a DC
// without target or a printer without a job. Callers have to allow for that.
DrawContext begin_draw(const Dc& d) {
    cairo_surface_t* target = d.target;
    if (d.kind == DcKind::Printer) {
        // What a printer's page does not draw itself is drawn on its overlay.
        if (!d.job) return DrawContext();
        // Set before anything is drawn, and even if the clip turns out to be empty.
        d.job->in_page = true;
        target = d.job->page->overlay();
    }
    if (!target || d.kind == DcKind::Info) return DrawContext();
    Region clip = effective_clip(d);
    DrawingCache& c = d.drawing;
    // The form of std::equal with both ends also compares the lengths, so a clip that only gained
    // or lost rectangles counts as different.
    const bool same_clip = std::equal(c.clip.begin(), c.clip.end(), clip.rects.begin(),
                                      clip.rects.end(), [](const RECT& a, const RECT& b) {
                                          return a.left == b.left && a.top == b.top &&
                                                 a.right == b.right && a.bottom == b.bottom;
                                      });
    // The kept context holds a reference to its target, so a target seen again
    // is the same surface. A context that went wrong (a call left it in an
    // error) is not used again.
    if (!c.cr || c.target != target || c.origin.x != d.origin.x || c.origin.y != d.origin.y ||
        !same_clip || cairo_status(c.cr.get()) != CAIRO_STATUS_SUCCESS) {
        c.cr.reset(cairo_create(target));
        cairo_t* cr = c.cr.get();
        // The translation comes before the clip rectangles, because those are relative to the DC's
        // origin and not to the surface.
        cairo_translate(cr, d.origin.x, d.origin.y);
        for (const RECT& r : clip.rects)
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        // With no rectangles the path is empty and cairo clips everything away, so an empty region
        // draws nothing. The clip is set before DrawContext saves the state, so each restore
        // returns to it.
        cairo_clip(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        c.target = target;
        c.origin = d.origin;
        // The rectangles may be moved out only now, after the loop above has read them.
        c.clip = std::move(clip.rects);
    }
    return DrawContext(c.cr.get());
}

// Drops the kept context together with its reference to the target; the next begin_draw makes a
// new one.
void forget_drawing(Dc& d) {
    d.drawing = DrawingCache();
}

// A COLORREF holds red in its lowest byte, a pixel holds it in bits 16 to 23. RGB(255, 128, 0) is
// 0x0080FF as a COLORREF and 0xFF8000 as a pixel.
std::uint32_t to_pixel(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

COLORREF from_pixel(std::uint32_t p) {
    return RGB(static_cast<BYTE>((p >> 16) & 0xFF), static_cast<BYTE>((p >> 8) & 0xFF),
               static_cast<BYTE>(p & 0xFF));
}

void set_source_color(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

}  // namespace win::gdi

namespace win {
using namespace gdi;

// Names the screen if the driver is DISPLAY, or if the driver is null and the device is DISPLAY.
// Any other name makes a printer DC, without checking that such a printer exists; with both names
// missing or empty the result is 0.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data) {
    auto d = std::make_unique<Dc>();
    if (same_name(driver, "DISPLAY") || (!driver && same_name(device, "DISPLAY"))) {
        d->kind = DcKind::Display;
        d->target = screen_surface();
        d->width = cairo_image_surface_get_width(d->target);
        d->height = cairo_image_surface_get_height(d->target);
        d->label = "screen";
        return add_dc(std::move(d));
    }
    const std::string dev = text_or_empty(device);
    const std::string drv = text_or_empty(driver);
    if (dev.empty() && drv.empty()) return 0;
    // Every printer of this desktop prints PDF pages on Letter paper, upright
    // or on its side as the settings given (else the driver's own) say.
    d->kind = DcKind::Printer;
    // The device name wins; the driver name serves only when no device is given. GetDeviceCaps
    // later tells a printer's information context by this field not being empty.
    d->device = dev.empty() ? drv : dev;
    d->output = text_or_empty(output);
    d->dpi = kPrinterDpi;
    short orientation = printer_driver::orientation(d->device);
    const auto* settings = static_cast<const DEVMODE*>(init_data);
    // The caller's structure may be an older, shorter one. Its fields are read only if dmSize
    // reaches the end of dmCopies, which also covers dmFields and dmOrientation before it.
    if (settings && settings->dmSize >= offsetof(DEVMODE, dmCopies) + sizeof settings->dmCopies) {
        // A setting counts only if its flag is set and its value is valid; otherwise the driver's
        // own orientation stays.
        if ((settings->dmFields & DM_ORIENTATION) &&
            (settings->dmOrientation == DMORIENT_PORTRAIT ||
             settings->dmOrientation == DMORIENT_LANDSCAPE))
            orientation = settings->dmOrientation;
        if ((settings->dmFields & DM_COPIES) && settings->dmCopies > 0)
            d->copies = settings->dmCopies;
    }
    // Letter is 8.5 by 11 inches, written as 17 / 2 to stay in integers. At 300 dpi that is 2550
    // by 3300 pixels, swapped for landscape.
    d->width = kPrinterDpi * 17 / 2;
    d->height = kPrinterDpi * 11;
    if (orientation == DMORIENT_LANDSCAPE) std::swap(d->width, d->height);
    d->label = "printer";
    return add_dc(std::move(d));
}

// Makes a full DC and then turns it into one that only answers questions: begin_draw refuses this
// kind. Size, resolution and device name stay, since GetDeviceCaps needs them.
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
    const HDC h = CreateDC(driver, device, output, init);
    if (Dc* d = dc(h)) {
        d->kind = DcKind::Info;
        d->target = nullptr;
    }
    return h;
}

// A null handle is accepted, an unknown one is not. Nothing is copied from the given DC; the new
// one starts with default attributes and a one by one bitmap.
HDC CreateCompatibleDC(HDC h) {
    if (h && !dc(h)) return 0;
    auto d = std::make_unique<Dc>();
    d->kind = DcKind::Memory;
    d->label = "memory";
    // This bitmap is shared by all new memory DCs, so its selected_in is not set here.
    const HBITMAP bm = default_bitmap();
    Bitmap* b = get<Bitmap>(bm);
    d->target = b->surface.get();
    d->width = d->height = 1;
    const HDC out = add_dc(std::move(d));
    if (out) dc(out)->st.bitmap = bm;
    return out;
}

// The handle must stay in the table until the end, because AbortDoc is called with it.
BOOL DeleteDC(HDC h) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (d->job) AbortDoc(h);
    // Frees the bitmap for other DCs; without this it would stay bound to a handle that no longer
    // exists and SelectObject would refuse it.
    if (Bitmap* b = get<Bitmap>(d->st.bitmap); b && b->selected_in == h) b->selected_in = 0;
    dcs().remove(h);
    return TRUE;
}

// Returns the depth of the stack, which is also the level RestoreDC takes: the first save gives 1,
// the second 2. A result of 0 means failure.
int SaveDC(HDC h) {
    Dc* d = dc(h);
    if (!d) return 0;
    d->saved.push_back(d->st);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC h, int saved) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    const int n = static_cast<int>(d->saved.size());
    // A negative number counts back from the newest save. With three states saved, -1 gives level
    // 3 and -3 gives level 1; 0 stays 0 and is refused below.
    const int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return FALSE;
    const HBITMAP old_bitmap = d->st.bitmap;
    DcState& st = d->st;
    st = std::move(d->saved[static_cast<std::size_t>(level - 1)]);
    // The restored level goes too, along with all levels above it, so a state can be restored only
    // once. Going back to level 1 of 3 leaves the stack empty.
    d->saved.resize(static_cast<std::size_t>(level - 1));
    // Objects deleted since the state was saved fall back to the defaults.
    auto keep = [](HGDIOBJ& cur, int type, HGDIOBJ fallback) {
        if (!object(cur, type)) cur = fallback;
    };
    keep(st.pen, OBJ_PEN, GetStockObject(BLACK_PEN));
    keep(st.brush, OBJ_BRUSH, GetStockObject(WHITE_BRUSH));
    keep(st.font, OBJ_FONT, GetStockObject(SYSTEM_FONT));
    keep(st.palette, OBJ_PALETTE, GetStockObject(DEFAULT_PALETTE));
    const HBITMAP restored = st.bitmap;
    // Target and size lie outside DcState, so a change of bitmap has to be carried over to them by
    // hand.
    if (d->kind == DcKind::Memory && restored != old_bitmap) {
        Bitmap* nb = get<Bitmap>(restored);
        // The saved bitmap may have been deleted or selected into another DC meanwhile. The DC
        // then keeps its present bitmap, while the other attributes are still restored.
        if (!nb || (nb->selected_in && nb->selected_in != h)) {
            st.bitmap = old_bitmap;
        } else {
            if (Bitmap* ob = get<Bitmap>(old_bitmap); ob && ob->selected_in == h)
                ob->selected_in = 0;
            // The default bitmap stays unmarked, so that many DCs can hold it at once.
            if (restored != default_bitmap()) nb->selected_in = h;
            d->target = nb->surface.get();
            d->width = nb->width;
            d->height = nb->height;
        }
    }
    return TRUE;
}

// Puts the object in the slot for its type and returns the one it replaces, or 0 on failure. A
// region is the exception: the return value is then the result of SelectClipRgn and not a handle.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    Dc* d = dc(h);
    Object* o = objects().get(obj);
    if (!d || !o) return 0;
    HGDIOBJ old = 0;
    switch (o->type) {
        case OBJ_PEN:
            old = d->st.pen, d->st.pen = obj;
            break;
        case OBJ_BRUSH:
            old = d->st.brush, d->st.brush = obj;
            break;
        case OBJ_FONT:
            old = d->st.font, d->st.font = obj;
            break;
        case OBJ_PALETTE:
            old = d->st.palette, d->st.palette = obj;
            break;
        case OBJ_RGN:
            return static_cast<HGDIOBJ>(SelectClipRgn(h, obj));
        case OBJ_BITMAP: {
            if (d->kind != DcKind::Memory) return 0;
            Bitmap& b = std::get<Bitmap>(o->data);
            // A bitmap can be in one DC at a time; selecting it again into the same DC is allowed.
            if (b.selected_in && b.selected_in != h) return 0;
            old = d->st.bitmap;
            // The old mark is cleared before the new one is set. If the same bitmap is selected
            // again, the opposite order would leave it unmarked though still in use.
            if (Bitmap* ob = get<Bitmap>(old); ob && ob->selected_in == h) ob->selected_in = 0;
            if (!o->stock) b.selected_in = h;
            d->st.bitmap = obj;
            d->target = b.surface.get();
            d->width = b.width;
            d->height = b.height;
            // A clip chosen for the former bitmap would cut the new one at the wrong place, so it
            // is dropped.
            d->st.clip.reset();
            break;
        }
        default:
            return 0;
    }
    return old;
}

int GetDeviceCaps(HDC h, int index) {
    Dc* d = dc(h);
    if (!d) return 0;
    // An information context for the display has an empty device name, so the name separates the
    // two kinds.
    const bool printer =
        d->kind == DcKind::Printer || (d->kind == DcKind::Info && !d->device.empty());
    int bits = 24;
    if (d->kind == DcKind::Memory)
        if (Bitmap* b = get<Bitmap>(d->st.bitmap)) bits = b->bits;
    switch (index) {
        case DRIVERVERSION:
            return 0x030A;
        case TECHNOLOGY:
            return printer ? DT_RASPRINTER : DT_RASDISPLAY;
        case HORZSIZE:
            // Converts pixels to millimetres: 2550 pixels at 300 dpi are 8.5 inches, or 215.9 mm,
            // which rounds to 216.
            return static_cast<int>(std::lround(d->width * 25.4 / d->dpi));
        case VERTSIZE:
            return static_cast<int>(std::lround(d->height * 25.4 / d->dpi));
        case HORZRES:
            // A memory DC answers with the size of the screen, not that of its bitmap.
            return d->kind == DcKind::Memory ? GetSystemMetrics(SM_CXSCREEN) : d->width;
        case VERTRES:
            return d->kind == DcKind::Memory ? GetSystemMetrics(SM_CYSCREEN) : d->height;
        case BITSPIXEL:
            return bits;
        case PLANES:
            return 1;
        case NUMBRUSHES:
            return -1;
        case NUMPENS:
            return -1;
        case NUMMARKERS:
            return 0;
        case NUMFONTS:
            return 0;
        case NUMCOLORS:
            return -1;
        case PDEVICESIZE:
            return 0;
        case CURVECAPS:
            return 0xFF;
        case LINECAPS:
            return 0xFE;
        case POLYGONALCAPS:
            return 0xFF;
        case TEXTCAPS:
            return 0x7FFF;
        case CLIPCAPS:
            return 1;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_STRETCHDIB | RC_SCALING;
        case ASPECTX:
        case ASPECTY:
            return 36;
        case ASPECTXY:
            // The length of the pixel's diagonal, from the two sides above: the root of 36 * 36 *
            // 2 is 50.9.
            return 51;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return d->dpi;
        case SIZEPALETTE:
            return 0;
        case NUMRESERVED:
            return 20;
        case COLORRES:
            return 24;
        default:
            return 0;
    }
}

// ---- Attributes ------------------------------------------------------------
namespace {
// Stores a new value and returns the old one. The field function must return a reference into
// DcState, which is why the lambdas below spell out their return types. A bad handle gives T{},
// that is 0, which for a colour looks the same as black.
template <typename T, typename F>
T swap_attr(HDC h, T value, F&& field) {
    Dc* d = dc(h);
    if (!d) return T{};
    T& f = field(d->st);
    const T old = f;
    f = value;
    return old;
}
// T appears only as the result here and cannot be deduced, so callers name it.
template <typename T, typename F>
T get_attr(HDC h, F&& field) {
    Dc* d = dc(h);
    return d ? field(d->st) : T{};
}
}  // namespace

COLORREF SetTextColor(HDC h, COLORREF c) {
    return swap_attr(h, c, [](DcState& s) -> COLORREF& { return s.text_color; });
}
COLORREF GetTextColor(HDC h) {
    return get_attr<COLORREF>(h, [](DcState& s) { return s.text_color; });
}
COLORREF SetBkColor(HDC h, COLORREF c) {
    return swap_attr(h, c, [](DcState& s) -> COLORREF& { return s.bk_color; });
}
COLORREF GetBkColor(HDC h) {
    return get_attr<COLORREF>(h, [](DcState& s) { return s.bk_color; });
}
int SetBkMode(HDC h, int mode) {
    // An unknown mode is refused with 0 and leaves the state as it was; the other setters that
    // check their value do the same.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return swap_attr(h, mode, [](DcState& s) -> int& { return s.bk_mode; });
}
int GetBkMode(HDC h) {
    return get_attr<int>(h, [](DcState& s) { return s.bk_mode; });
}
UINT SetTextAlign(HDC h, UINT a) {
    return swap_attr(h, a, [](DcState& s) -> UINT& { return s.text_align; });
}
UINT GetTextAlign(HDC h) {
    return get_attr<UINT>(h, [](DcState& s) { return s.text_align; });
}
int SetTextCharacterExtra(HDC h, int e) {
    return swap_attr(h, e, [](DcState& s) -> int& { return s.char_extra; });
}
int GetTextCharacterExtra(HDC h) {
    return get_attr<int>(h, [](DcState& s) { return s.char_extra; });
}
int SetROP2(HDC h, int r) {
    if (r < R2_BLACK || r > R2_WHITE) return 0;
    return swap_attr(h, r, [](DcState& s) -> int& { return s.rop2; });
}
int GetROP2(HDC h) {
    return get_attr<int>(h, [](DcState& s) { return s.rop2; });
}
int SetPolyFillMode(HDC h, int m) {
    if (m != ALTERNATE && m != WINDING) return 0;
    return swap_attr(h, m, [](DcState& s) -> int& { return s.poly_fill; });
}
int GetPolyFillMode(HDC h) {
    return get_attr<int>(h, [](DcState& s) { return s.poly_fill; });
}
int SetStretchBltMode(HDC h, int m) {
    if (m < BLACKONWHITE || m > COLORONCOLOR) return 0;
    return swap_attr(h, m, [](DcState& s) -> int& { return s.stretch_mode; });
}
int GetStretchBltMode(HDC h) {
    return get_attr<int>(h, [](DcState& s) { return s.stretch_mode; });
}

namespace {
// Puts x in the low word and y in the high word. Only the low 16 bits of each survive, so {10, -1}
// becomes 0xFFFF000A, and larger values need the Ex functions.
DWORD pack(POINT p) {
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}
DWORD pack(SIZE s) {
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}
}  // namespace

DWORD SetBrushOrg(HDC h, int x, int y) {
    return pack(swap_attr(h, POINT{x, y}, [](DcState& s) -> POINT& { return s.brush_org; }));
}
DWORD GetBrushOrg(HDC h) {
    return pack(get_attr<POINT>(h, [](DcState& s) { return s.brush_org; }));
}

// ---- Mapping --------------------------------------------------------------
namespace {

// Sets both extents to cover ten inches, one in logical units and one in pixels, so their ratio is
// the scale. For MM_LOMETRIC at 96 dpi that is 2540 units to 960 pixels, so 254 units, one inch,
// give 96. The vertical extent is negative because y grows upwards in these modes.
void fixed_extents(Dc& d) {
    DcState& s = d.st;
    const int dpi = d.dpi;
    auto set = [&](int units_per_inch_x10) {
        // units_per_inch_x10: logical units in 10 inches
        s.win_ext = SIZE{units_per_inch_x10, units_per_inch_x10};
        s.vp_ext = SIZE{dpi * 10, -dpi * 10};
    };
    switch (s.map_mode) {
        case MM_TEXT:
            s.win_ext = SIZE{1, 1};
            s.vp_ext = SIZE{1, 1};
            break;
        case MM_LOMETRIC:
            set(2540);
            break;
        case MM_HIMETRIC:
            set(25400);
            break;
        case MM_LOENGLISH:
            set(1000);
            break;
        case MM_HIENGLISH:
            set(10000);
            break;
        case MM_TWIPS:
            set(14400);
            break;
        default:
            break;
    }
}

// Only in these two modes may callers choose the extents; in the others the mode dictates them.
bool scalable(const Dc& d) {
    return d.st.map_mode == MM_ISOTROPIC || d.st.map_mode == MM_ANISOTROPIC;
}

// Isotropic mode keeps one logical unit the same length on both axes.
void fix_isotropic(Dc& d) {
    DcState& s = d.st;
    // A zero window extent would make the divisions below fail.
    if (s.map_mode != MM_ISOTROPIC || !s.win_ext.cx || !s.win_ext.cy) return;
    const double sx = std::fabs(static_cast<double>(s.vp_ext.cx) / s.win_ext.cx);
    const double sy = std::fabs(static_cast<double>(s.vp_ext.cy) / s.win_ext.cy);
    // The axis with the larger scale shrinks to match the other, and its direction is kept. Window
    // 100 by 100 with viewport 200 by -50 has scales 2 and 0.5, so the viewport becomes 50 by -50.
    if (sx > sy) {
        const int v =
            static_cast<int>(std::lround(std::fabs(static_cast<double>(s.win_ext.cx)) * sy));
        s.vp_ext.cx = s.vp_ext.cx < 0 ? -v : v;
    } else if (sy > sx) {
        const int v =
            static_cast<int>(std::lround(std::fabs(static_cast<double>(s.win_ext.cy)) * sx));
        s.vp_ext.cy = s.vp_ext.cy < 0 ? -v : v;
    }
}

}  // namespace

int SetMapMode(HDC h, int mode) {
    Dc* d = dc(h);
    if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const int old = d->st.map_mode;
    // The mode must be stored first, since both helpers read it from the state. The origins are
    // left alone.
    d->st.map_mode = mode;
    // The scalable modes start from the extents of the mode before them.
    if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC)
        fix_isotropic(*d);
    else
        fixed_extents(*d);
    return old;
}

int GetMapMode(HDC h) {
    Dc* d = dc(h);
    return d ? d->st.map_mode : 0;
}

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (old) *old = d->st.win_org;
    d->st.win_org = POINT{x, y};
    return TRUE;
}

BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (old) *old = d->st.vp_org;
    d->st.vp_org = POINT{x, y};
    return TRUE;
}

BOOL SetWindowExtEx(HDC h, int x, int y, SIZE* old) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (old) *old = d->st.win_ext;
    // Outside the scalable modes the call succeeds without changing anything, though old has been
    // filled in.
    if (!scalable(*d)) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    d->st.win_ext = SIZE{x, y};
    fix_isotropic(*d);
    return TRUE;
}

// In isotropic mode the order of calls matters, as each one refits the viewport. Starting from
// window 1 by 1, a viewport of 200 by 100 shrinks to 100 by 100, and a later window of 200 by 100
// makes it 100 by 50. Setting the window first keeps the full 200 by 100.
BOOL SetViewportExtEx(HDC h, int x, int y, SIZE* old) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    if (old) *old = d->st.vp_ext;
    if (!scalable(*d)) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    d->st.vp_ext = SIZE{x, y};
    fix_isotropic(*d);
    return TRUE;
}

// The packed forms return the former value, so 0 can mean either failure or a former origin of (0,
// 0).
DWORD SetWindowOrg(HDC h, int x, int y) {
    POINT old{};
    return SetWindowOrgEx(h, x, y, &old) ? pack(old) : 0;
}
DWORD SetViewportOrg(HDC h, int x, int y) {
    POINT old{};
    return SetViewportOrgEx(h, x, y, &old) ? pack(old) : 0;
}
DWORD SetWindowExt(HDC h, int x, int y) {
    SIZE old{};
    return SetWindowExtEx(h, x, y, &old) ? pack(old) : 0;
}
DWORD SetViewportExt(HDC h, int x, int y) {
    SIZE old{};
    return SetViewportExtEx(h, x, y, &old) ? pack(old) : 0;
}
DWORD GetWindowOrg(HDC h) {
    Dc* d = dc(h);
    return d ? pack(d->st.win_org) : 0;
}
DWORD GetViewportOrg(HDC h) {
    Dc* d = dc(h);
    return d ? pack(d->st.vp_org) : 0;
}
DWORD GetWindowExt(HDC h) {
    Dc* d = dc(h);
    return d ? pack(d->st.win_ext) : 0;
}
DWORD GetViewportExt(HDC h) {
    Dc* d = dc(h);
    return d ? pack(d->st.vp_ext) : 0;
}
// Returns the origin from before the move, not the new one.
DWORD OffsetWindowOrg(HDC h, int dx, int dy) {
    Dc* d = dc(h);
    if (!d) return 0;
    const POINT o = d->st.win_org;
    d->st.win_org = POINT{o.x + dx, o.y + dy};
    return pack(o);
}
DWORD OffsetViewportOrg(HDC h, int dx, int dy) {
    Dc* d = dc(h);
    if (!d) return 0;
    const POINT o = d->st.vp_org;
    d->st.vp_org = POINT{o.x + dx, o.y + dy};
    return pack(o);
}

// Converts the points in place. A null array is accepted only when there is nothing to convert.
BOOL LPtoDP(HDC h, POINT* pts, int count) {
    Dc* d = dc(h);
    if (!d || (!pts && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = to_device(*d, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL DPtoLP(HDC h, POINT* pts, int count) {
    Dc* d = dc(h);
    if (!d || (!pts && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = to_logical(*d, pts[i].x, pts[i].y);
    return TRUE;
}

// The third argument is ignored. A handle that is not a palette is refused and the current one
// stays.
HPALETTE SelectPalette(HDC h, HPALETTE p, BOOL) {
    Dc* d = dc(h);
    if (!d || !object(p, OBJ_PALETTE)) return 0;
    const HPALETTE old = d->st.palette;
    d->st.palette = p;
    return old;
}

// The display has true colour: realising a palette maps nothing.
UINT RealizePalette(HDC h) {
    // A bad handle gives the largest UINT, which keeps it apart from the 0 of success.
    return dc(h) ? 0 : static_cast<UINT>(-1);
}

// Only a one-bit bitmap limits the colours: the average of the three parts decides between white
// and black. RGB(255, 128, 0) adds up to 383, a third of which is 127, so it becomes black.
// Elsewhere only the top byte is cleared.
COLORREF GetNearestColor(HDC h, COLORREF c) {
    Dc* d = dc(h);
    if (!d) return CLR_INVALID;
    if (d->kind == DcKind::Memory)
        if (Bitmap* b = get<Bitmap>(d->st.bitmap); b && b->bits == 1)
            return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 >= 128 ? 0xFFFFFF : 0;
    return c & 0xFFFFFF;
}

namespace diag {
// Returns a copy of the handles, so the caller can delete DCs while going through the list.
std::vector<HDC> live_dcs() {
    std::vector<HDC> out;
    dcs().for_each([&](HDC h, const Dc&) { out.push_back(h); });
    return out;
}
}  // namespace diag

}  // namespace win
