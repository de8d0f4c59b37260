// What the parts of the GDI share: the object and DC tables, the state of a
// device context, pixel access and the coordinate transform.
#pragma once

#include <cairo.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "win/gdi.h"
#include "win/handle_table.h"

namespace win::gdi {

namespace pdf {
struct FontProgram;
}
class PageDrawing;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// A set of pixels as disjoint rectangles, kept in rows: each rectangle's top
// and bottom are those of its band, bands sorted by top, rectangles in a band
// sorted by left, touching rectangles merged.
struct Region {
    std::vector<RECT> rects;
    RECT box() const;
    bool empty() const { return rects.empty(); }
    int type() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
    bool contains(int x, int y) const;
    void offset(int dx, int dy);
    static Region from_rect(const RECT& r);
    static Region combine(const Region& a, const Region& b, int mode);
    // A region from spans, one [left, right) per row starting at top.
    static Region from_rows(int top, const std::vector<std::pair<int, int>>& rows);
};

struct Pen {
    LOGPEN lp;
};

struct Image;

struct Brush {
    LOGBRUSH lb;
    // For BS_PATTERN: a copy of the pattern's 8x8 pixels and whether the
    // source was monochrome (then black takes the text colour and white the
    // background colour).
    std::vector<std::uint32_t> pattern;  // 0x00RRGGBB, 8x8
    bool mono_pattern = false;
};

struct FontMetrics;

struct Font {
    LOGFONT lf;
    // The font as last realised and the device scale it was realised at, so
    // that drawing call after drawing call finds it without a lookup.
    mutable const FontMetrics* realized = nullptr;
    mutable double realized_scale = 0;
};

// A bitmap: an RGB24 cairo image. Monochrome bitmaps hold only black and white.
struct Bitmap {
    int width = 0;
    int height = 0;
    int planes = 1;
    int bits = 24;
    SurfacePtr surface;
    HDC selected_in = 0;
};

struct Palette {
    std::vector<PALETTEENTRY> entries;
};

struct Object {
    int type = 0;  // OBJ_...
    bool stock = false;
    std::variant<Pen, Brush, Font, Bitmap, Region, Palette> data;
};

// The object table, constant-initialized: no guard on the way to it.
extern HandleTable<Object> g_objects;
inline HandleTable<Object>& objects() {
    return g_objects;
}
inline Object* object(HGDIOBJ h, int type) {
    Object* o = g_objects.get(h);
    return o && o->type == type ? o : nullptr;
}
template <typename T>
T* get(HGDIOBJ h) {
    Object* o = objects().get(h);
    return o ? std::get_if<T>(&o->data) : nullptr;
}
HGDIOBJ add_object(int type, decltype(Object::data) data, bool stock = false);
// The 1x1 monochrome bitmap every memory DC starts with.
HBITMAP default_bitmap();

enum class DcKind { Memory, Display, Printer, Info };

struct DcState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    HPALETTE palette = 0;
    COLORREF text_color = 0x000000;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    UINT text_align = 0;
    int char_extra = 0;
    int rop2 = R2_COPYPEN;
    int poly_fill = ALTERNATE;
    int stretch_mode = BLACKONWHITE;
    POINT pos{0, 0};
    POINT brush_org{0, 0};
    int map_mode = MM_TEXT;
    POINT win_org{0, 0};
    SIZE win_ext{1, 1};
    POINT vp_org{0, 0};
    SIZE vp_ext{1, 1};
    std::optional<Region> clip;  // device coordinates of the DC; none: whole device
};

// The file a printed document goes to. It keeps its own buffer and writes
// with the system's calls, so that every failed write (a full disk) is known.
class PrintFile {
  public:
    explicit PrintFile(int fd) : fd_(fd) {}
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;
    ~PrintFile() { close(); }
    // Takes bytes of the document; false once any write failed.
    bool write(std::string_view data);
    // Writes what is buffered and closes the file; false when any write failed.
    bool close();
    bool failed() const { return failed_; }

  private:
    bool flush();
    int fd_ = -1;
    bool failed_ = false;
    std::string buffer_;
};

struct PageDrawingDeleter {
    void operator()(PageDrawing* p) const;
};

struct PrintJob {
    std::string name;
    std::string file;
    int pages = 0;
    mutable bool in_page = false;    // something was drawn since the last page ended
    std::unique_ptr<PrintFile> out;  // outlives the page drawing that writes to it
    std::unique_ptr<PageDrawing, PageDrawingDeleter> page;
};

// The cairo context a DC draws through, kept from one drawing call to the
// next while the target, the origin and the clip it was made for stay the
// same, so a call does not set up a context of its own.
struct DrawingCache {
    CairoPtr cr;
    cairo_surface_t* target = nullptr;
    POINT origin{0, 0};
    std::vector<RECT> clip;
};

struct Dc {
    DcKind kind = DcKind::Memory;
    DcState st;
    std::vector<DcState> saved;
    // The image drawn on: the selected bitmap's, the screen's or a window's.
    // Not owned. Printers have none: they draw on their job's page.
    cairo_surface_t* target = nullptr;
    // Where the DC's device (0,0) lies on the target, and the part of the
    // target the DC may touch (a window's client area), in DC device units.
    POINT origin{0, 0};
    std::optional<RECT> bounds;
    // For window DCs: the part of the window that can be seen (parents' client
    // areas, less the children with WS_CLIPCHILDREN, less what is not updated).
    std::optional<Region> visible;
    int dpi = kScreenDpi;
    int width = kScreenWidth;  // the device's size in device units
    int height = kScreenHeight;
    std::string label;
    HWND hwnd = 0;
    // Printers.
    std::string device;
    std::string output;
    std::optional<PrintJob> job;
    ABORTPROC abort_proc = nullptr;
    int copies = 1;
    mutable DrawingCache drawing;
};

// The DC table, constant-initialized like the object table.
extern HandleTable<Dc> g_dcs;
inline HandleTable<Dc>& dcs() {
    return g_dcs;
}
inline Dc* dc(HDC h) {
    return g_dcs.get(h);
}

// A DC drawing on a surface someone else owns (the screen, a window's image).
// The window code makes its DCs with this.
HDC create_surface_dc(cairo_surface_t* target, POINT origin, std::optional<RECT> bounds,
                      std::string label, HWND hwnd);
cairo_surface_t* screen_surface();

// Coordinates.
POINT to_device(const Dc& d, int x, int y);
POINT to_logical(const Dc& d, int x, int y);
// Device lengths of logical lengths (absolute values).
double scale_x(const Dc& d);
double scale_y(const Dc& d);
RECT to_device_rect(const Dc& d, int l, int t, int r, int b);  // normalised

// The region drawing may touch, in device units of the DC: bounds and the clip.
Region effective_clip(const Dc& d);

// A cairo context lent for one drawing call: its state is saved when it is
// lent and put back, with the path cleared, when the call is done with it.
class DrawContext {
  public:
    DrawContext() = default;
    explicit DrawContext(cairo_t* cr);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;
    cairo_t* get() const { return cr_; }
    explicit operator bool() const { return cr_ != nullptr; }

  private:
    cairo_t* cr_ = nullptr;
};

// A cairo context on the DC's target, translated by the DC's origin and
// clipped to its effective clip. Null when the DC has no target.
DrawContext begin_draw(const Dc& d);
// Lets go of the DC's kept context (when its target goes away).
void forget_drawing(Dc& d);

// Pixel access on image targets (device units of the DC, clipped).
bool is_image(const Dc& d);
std::uint32_t to_pixel(COLORREF c);
COLORREF from_pixel(std::uint32_t p);
void set_source_color(cairo_t* cr, COLORREF c);

// Direct access to the pixels of an image surface (0x00RRGGBB, row-major).
struct Pixels {
    std::uint32_t* data = nullptr;
    int stride = 0;  // in pixels
    int width = 0;
    int height = 0;
    std::uint32_t& at(int x, int y) const {
        return data[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                    static_cast<std::size_t>(x)];
    }
};
Pixels pixels_of(cairo_surface_t* s);  // flushes pending cairo drawing
void pixels_done(cairo_surface_t* s);  // tells cairo the pixels changed
bool is_mono(const Dc& d);             // a memory DC with a monochrome bitmap

// A copy of pixels to blit from.
struct SourceImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> px;
    bool mono = false;
    COLORREF bk_color = 0xFFFFFF;  // of the source DC, for colour-to-mono copies
    COLORREF text_color = 0;
};
SourceImage source_of(const Dc& d, const RECT& device_rect);
// The general blit: dest rect in device units of the DC, source rect in the
// source image's pixels, ternary raster operation. Sizes may differ (stretch)
// and be negative (mirror).
void blit(Dc& d, int x, int y, int w, int h, const SourceImage* src, int sx, int sy, int sw, int sh,
          DWORD rop, HBRUSH brush);
// A hatched or pattern brush's 8x8 cell as drawn: pixel (x, y) is the one
// at (x, y) from the brush origin, 0xFF in the top byte where it is painted
// and 0 where a hatch leaves the background alone.
std::array<std::uint32_t, 64> brush_cell(const Dc& d, const Brush& b);
// Sets the cairo source to the brush; false for a hollow brush.
bool apply_brush(cairo_t* cr, const Dc& d, HBRUSH brush);

// Fills the region (device units) with the brush, honouring the background
// mode for hatches, or with the ternary raster operation.
void fill_device_region(Dc& d, const Region& r, HBRUSH brush);
// Applies a raster operation with the DC's brush as pattern and no source.
void pattern_blt(Dc& d, const RECT& device_rect, DWORD rop, HBRUSH brush);

// The drawing record.
// Whether drawing calls are recorded (win::diag::start_drawing_record).
extern bool g_recording;
inline bool recording() {
    return g_recording;
}
void record(const Dc& d, const std::string& call);
std::string color_name(COLORREF c);
std::string quoted(LPCSTR text, int count);

// Fonts (fonts.cpp).
struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    int ave_width = 0;
    int max_width = 0;
    std::array<int, 256> widths{};
    double em = 0;        // the em size in device units, for drawing
    double hscale = 1.0;  // horizontal stretch for a logical font with a width
    const std::array<unsigned long, 256>* glyphs = nullptr;  // glyph of each byte
    cairo_font_face_t* face = nullptr;          // null when no font file could be loaded
    const pdf::FontProgram* program = nullptr;  // the font file, for printed documents
    bool fixed_pitch = false;
    std::string face_name;
};
// The metrics of a logical font realised at a device's scale (device units).
const FontMetrics& realize_font(const LOGFONT& lf, double device_scale);
const FontMetrics& dc_font(const Dc& d);
// Width in device units of a text, without tabs.
int text_width(const FontMetrics& m, LPCSTR text, int count, int extra);
// Draws a run at device (x, baseline y), glyph after glyph at integer widths.
// Leaves the font set on cr.
void draw_run(cairo_t* cr, const FontMetrics& m, double x, double baseline, LPCSTR text, int count,
              int extra, const int* dx);
// Icons loaded from resources are shared like the stock ones: never destroyed.
void mark_icon_shared(HICON icon);
}  // namespace win::gdi
