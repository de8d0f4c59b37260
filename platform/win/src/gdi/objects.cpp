// GDI objects: the object table, stock objects, pens, brushes, fonts, palettes,
// and the calls that work on any object (SelectObject, DeleteObject, GetObject).
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"

namespace win::gdi {

// Creators validate their input, build a typed payload and pass it to add_object, which stores it
// in one handle table shared by every kind of object. Lookups go back through that table and pick
// their behaviour from the payload's variant alternative. The stock set is built on the first call
// to stock(), and the creators call it before adding anything, so stock objects enter the table
// ahead of theirs. Deletion depends on the DCs as well as the table, since a selected object must
// outlive its selection. The table is constinit, so it is ready before any dynamic initialiser
// runs.
constinit HandleTable<Object> g_objects(0x1000, 0x6FFF);

// The type must match the alternative held in data: IsGDIObject answers from type, while GetObject
// and describe_gdi_object go by the alternative. The payload is taken by value and moved, so a
// bitmap's surface passes to the table without a copy.
HGDIOBJ add_object(int type, decltype(Object::data) data, bool stock) {
    auto o = std::make_unique<Object>();
    o->type = type;
    o->stock = stock;
    o->data = std::move(data);
    return objects().add(std::move(o));
}

namespace {

LOGFONT make_logfont(int height, int weight, BYTE pitch_family, BYTE charset, const char* face) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<std::int16_t>(height);
    lf.lfWeight = static_cast<std::int16_t>(weight);
    lf.lfPitchAndFamily = pitch_family;
    lf.lfCharSet = charset;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed struct, so the last byte stays
    // as the terminator.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The constructor must use add_object directly. The Create functions call stock(), and entering it
// again while its static is being built is undefined behaviour. Sixteen of the 17 slots are
// assigned; the remaining one stays 0, which GetStockObject returns as "no object".
struct Stock {
    std::array<HGDIOBJ, 17> handles{};
    HBITMAP bitmap = 0;
    Stock() {
        auto brush = [](UINT style, COLORREF c) {
            Brush b;
            b.lb = LOGBRUSH{style, c, 0};
            return add_object(OBJ_BRUSH, b, true);
        };
        auto pen = [](UINT style, COLORREF c) {
            return add_object(OBJ_PEN, Pen{LOGPEN{style, POINT{0, 0}, c}}, true);
        };
        auto font = [](const LOGFONT& lf) { return add_object(OBJ_FONT, Font{lf}, true); };
        handles[WHITE_BRUSH] = brush(BS_SOLID, 0xFFFFFF);
        handles[LTGRAY_BRUSH] = brush(BS_SOLID, 0xC0C0C0);
        handles[GRAY_BRUSH] = brush(BS_SOLID, 0x808080);
        handles[DKGRAY_BRUSH] = brush(BS_SOLID, 0x404040);
        handles[BLACK_BRUSH] = brush(BS_SOLID, 0x000000);
        handles[NULL_BRUSH] = brush(BS_NULL, 0);
        handles[WHITE_PEN] = pen(PS_SOLID, 0xFFFFFF);
        handles[BLACK_PEN] = pen(PS_SOLID, 0x000000);
        handles[NULL_PEN] = pen(PS_NULL, 0);
        handles[OEM_FIXED_FONT] =
            font(make_logfont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, OEM_CHARSET, "Terminal"));
        handles[ANSI_FIXED_FONT] =
            font(make_logfont(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Courier"));
        handles[ANSI_VAR_FONT] = font(
            make_logfont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "MS Sans Serif"));
        handles[SYSTEM_FONT] =
            font(make_logfont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "System"));
        // Two indexes share one handle, so the system font has to be created before this line.
        handles[DEVICE_DEFAULT_FONT] = handles[SYSTEM_FONT];
        handles[SYSTEM_FIXED_FONT] =
            font(make_logfont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Fixedsys"));
        Palette p;
        // A COLORREF holds red in its low byte: 0xF0CAA6 splits into red 0xA6, green 0xCA and blue
        // 0xF0.
        const COLORREF sys[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                  0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
                                  0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00,
                                  0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        for (COLORREF c : sys)
            p.entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
        handles[DEFAULT_PALETTE] = add_object(OBJ_PALETTE, std::move(p), true);
        Bitmap bm;
        bm.width = bm.height = 1;
        // This is the depth reported to callers, not the storage: the surface keeps 32 bits a
        // pixel even for a monochrome bitmap.
        bm.bits = 1;
        bm.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
        auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(bm.surface.get()));
        *px = 0xFFFFFF;
        // Cairo has to be told when pixels are written behind its back, or it may go on using
        // stale contents.
        cairo_surface_mark_dirty(bm.surface.get());
        // Kept outside handles, so GetStockObject can't return it; default_bitmap does. The stock
        // flag makes DeleteObject leave it alone.
        bitmap = add_object(OBJ_BITMAP, std::move(bm), true);
    }
};

// Built on the first call and only once. Many callers ignore the result and call it just to have
// the stock objects in the table.
Stock& stock() {
    static Stock s;
    return s;
}

// True when a live DC has the object selected now.
bool selected_anywhere(HGDIOBJ h) {
    bool found = false;
    dcs().for_each([&](HDC, const Dc& d) {
        const DcState& s = d.st;
        // All kinds draw their handles from one table, so h can be compared with every slot
        // without checking its type first.
        if (s.pen == h || s.brush == h || s.font == h || s.bitmap == h || s.palette == h)
            found = true;
    });
    return found;
}

// A null buffer asks for the full size; otherwise the value is cut to the buffer. With a 14-byte
// T, bytes = 4 copies the first 4 and returns 4. Comparing as int keeps a negative count negative,
// so it ends as 0 rather than a huge unsigned length.
template <typename T>
int copy_out(const T& value, int bytes, void* buffer) {
    if (!buffer) return static_cast<int>(sizeof(T));
    const int n = std::min<int>(bytes, sizeof(T));
    if (n <= 0) return 0;
    std::memcpy(buffer, &value, static_cast<std::size_t>(n));
    return n;
}

}  // namespace

HBITMAP default_bitmap() {
    return stock().bitmap;
}

}  // namespace win::gdi

namespace win {
using namespace gdi;

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= static_cast<int>(stock().handles.size())) return 0;
    return stock().handles[static_cast<std::size_t>(index)];
}

int IsGDIObject(HGDIOBJ h) {
    stock();
    const Object* o = objects().get(h);
    return o ? o->type : 0;
}

BOOL DeleteObject(HGDIOBJ h) {
    stock();
    Object* o = objects().get(h);
    if (!o) return FALSE;
    if (o->stock) return TRUE;  // stock objects are shared and never deleted
    // A bitmap records the DC it is selected in, which settles the answer before the scan of every
    // DC. After either refusal the handle stays valid, so the caller can deselect the object and
    // try again.
    if (auto* bm = std::get_if<Bitmap>(&o->data); bm && bm->selected_in) return FALSE;
    if (selected_anywhere(h)) return FALSE;
    objects().remove(h);
    return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ h) {
    return IsGDIObject(h) ? TRUE : FALSE;
}

// Objects with no branch here, such as regions, give 0, the same answer as a bad handle.
int GetObject(HGDIOBJ h, int bytes, void* buffer) {
    stock();
    Object* o = objects().get(h);
    if (!o) return 0;
    if (auto* p = std::get_if<Pen>(&o->data)) return copy_out(p->lp, bytes, buffer);
    if (auto* b = std::get_if<Brush>(&o->data)) return copy_out(b->lb, bytes, buffer);
    if (auto* f = std::get_if<Font>(&o->data)) return copy_out(f->lf, bytes, buffer);
    if (auto* bm = std::get_if<Bitmap>(&o->data)) {
        BITMAP info{};
        info.bmType = 0;
        info.bmWidth = bm->width;
        info.bmHeight = bm->height;
        // Rows are rounded up to whole 16-bit words: 17 pixels at 24 bits are 408 bits, giving 26
        // words or 52 bytes. This is not the stride of the cairo surface.
        info.bmWidthBytes = ((bm->width * bm->bits + 15) / 16) * 2;
        info.bmPlanes = static_cast<BYTE>(bm->planes);
        info.bmBitsPixel = static_cast<BYTE>(bm->bits);
        return copy_out(info, bytes, buffer);
    }
    if (auto* p = std::get_if<Palette>(&o->data)) {
        // For a palette only the entry count is returned, as a WORD; the colours come from
        // GetPaletteEntries.
        const WORD n = static_cast<WORD>(p->entries.size());
        return copy_out(n, bytes, buffer);
    }
    return 0;
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp || lp->lopnStyle > static_cast<UINT>(PS_INSIDEFRAME)) return 0;
    stock();
    return add_object(OBJ_PEN, Pen{*lp});
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // A negative width becomes 0. Only the x part of the pen width carries a value.
    LOGPEN lp{static_cast<UINT>(style), POINT{std::max(width, 0), 0}, color};
    return style < 0 ? 0 : CreatePenIndirect(&lp);
}

// The meaning of lbHatch depends on the style: a hatch index for BS_HATCHED, a bitmap handle for
// BS_PATTERN. The object is added last, so a refused brush leaves nothing in the table.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return 0;
    stock();
    Brush b;
    // For a pattern brush this keeps the bitmap's handle too, so GetObject can report it even
    // after that bitmap is gone.
    b.lb = *lb;
    switch (lb->lbStyle) {
        case BS_SOLID:
        case BS_NULL:
            break;
        case BS_HATCHED:
            if (lb->lbHatch < HS_HORIZONTAL || lb->lbHatch > HS_DIAGCROSS) return 0;
            break;
        case BS_PATTERN: {
            // The brush keeps its own copy: the bitmap may be deleted afterwards.
            auto* bm = get<Bitmap>(static_cast<HGDIOBJ>(lb->lbHatch));
            if (!bm) return 0;
            // Pending cairo drawing must reach memory before the pixels are read directly.
            cairo_surface_flush(bm->surface.get());
            const auto* data = cairo_image_surface_get_data(bm->surface.get());
            const int stride = cairo_image_surface_get_stride(bm->surface.get());
            b.pattern.assign(64, 0xFFFFFF);
            // The cell is always 8x8. A smaller bitmap repeats, so a width of 3 reads columns
            // 0,1,2,0,1,2,0,1; a larger one gives only its top left corner. The stride is in
            // bytes, so the row offset is added before the cast to pixels.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    b.pattern[static_cast<std::size_t>(y * 8 + x)] =
                        reinterpret_cast<const std::uint32_t*>(data + (y % bm->height) *
                                                                          stride)[x % bm->width] &
                        0xFFFFFF;
            b.mono_pattern = bm->bits == 1;
            break;
        }
        // Any other style is refused, BS_INDEXED included.
        default:
            return 0;
    }
    return add_object(OBJ_BRUSH, std::move(b));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    LOGBRUSH lb{BS_HATCHED, color, hatch};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    LOGBRUSH lb{BS_PATTERN, 0, static_cast<int>(bitmap)};
    return CreateBrushIndirect(&lb);
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return 0;
    stock();
    Font f{*lf};
    // The caller's name may fill the whole array, and describe_gdi_object reads it as a C string.
    f.lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return add_object(OBJ_FONT, f);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
    // Starting from zeros leaves the face name empty when face is null. The int arguments are
    // narrowed to 16 bits, so a height of 70000 is stored as 4464.
    LOGFONT lf{};
    lf.lfHeight = static_cast<std::int16_t>(height);
    lf.lfWidth = static_cast<std::int16_t>(width);
    lf.lfEscapement = static_cast<std::int16_t>(escapement);
    lf.lfOrientation = static_cast<std::int16_t>(orientation);
    lf.lfWeight = static_cast<std::int16_t>(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike_out;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = out_precision;
    lf.lfClipPrecision = clip_precision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitch_and_family;
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) return 0;
    stock();
    Palette p;
    // The caller must supply palNumEntries entries after the header; they are copied, so its
    // memory can go afterwards.
    p.entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return add_object(OBJ_PALETTE, std::move(p));
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* entries) {
    auto* p = get<Palette>(h);
    if (!p) return 0;
    // Without a buffer the result is the palette's full size, whatever start and count say.
    if (!entries) return static_cast<UINT>(p->entries.size());
    UINT n = 0;
    // Stops at the end of the palette: with 20 entries, start 18 and count 5, two are copied and 2
    // is returned.
    for (; n < count && start + n < p->entries.size(); ++n) entries[n] = p->entries[start + n];
    return n;
}

namespace diag {

// The result is a snapshot of handles, so a caller can delete objects while walking it.
std::vector<HGDIOBJ> live_gdi_objects() {
    stock();
    std::vector<HGDIOBJ> out;
    objects().for_each([&](HGDIOBJ h, const Object& o) {
        if (!o.stock) out.push_back(h);
    });
    return out;
}

std::string describe_gdi_object(HGDIOBJ h) {
    const Object* o = objects().get(h);
    if (!o) return "no object";
    if (auto* p = std::get_if<Pen>(&o->data))
        return "pen " + color_name(p->lp.lopnColor) + " style " + std::to_string(p->lp.lopnStyle) +
               " width " + std::to_string(p->lp.lopnWidth.x);
    if (auto* b = std::get_if<Brush>(&o->data))
        return "brush " + color_name(b->lb.lbColor) + " style " + std::to_string(b->lb.lbStyle);
    if (auto* f = std::get_if<Font>(&o->data))
        return std::string("font \"") + f->lf.lfFaceName + "\" " + std::to_string(f->lf.lfHeight);
    if (auto* bm = std::get_if<Bitmap>(&o->data))
        return "bitmap " + std::to_string(bm->width) + "x" + std::to_string(bm->height) + "x" +
               std::to_string(bm->bits);
    if (std::get_if<Region>(&o->data)) return "region";
    // Reached by elimination, so a new kind of object needs its own test above or it will be
    // described as a palette.
    return "palette";
}

}  // namespace diag
}  // namespace win
