// Fonts: the platform's faces mapped to the metric-compatible Liberation fonts,
// loaded by file, and realised with the platform's rules for heights and
// metrics. Character widths are whole device units, as on the platform, so a
// text measures the sum of its characters' widths.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "gdi_internal.h"
#include "pdf_document.h"
#include "win/code_page.h"

namespace win::gdi {
namespace {

// Turns a logical font into device-unit metrics and drawable glyphs. realize_font picks a family
// and style, has load_face open the matching file, and scales its font units to the requested
// height. Both steps cache their results, and FontMetrics keeps bare pointers into the cached
// FaceFile, so entries in either cache must stay in place once handed out. dc_font finds the
// realised font for a DC; the measuring and reporting functions work from its result, and draw_run
// uses the same widths so that drawn text matches measured text.
enum Family { kSans, kSerif, kMono };

struct FaceName {
    const char* name;
    Family family;
};

// The faces the platform offers and which Liberation family stands for each.
constexpr FaceName kFaces[] = {
    {"Helv", kSans},
    {"MS Sans Serif", kSans},
    {"Arial", kSans},
    {"Helvetica", kSans},
    {"System", kSans},
    {"Small Fonts", kSans},
    {"MS Shell Dlg", kSans},
    {"Swiss", kSans},
    {"Arial Narrow", kSans},
    {"Tms Rmn", kSerif},
    {"Times New Roman", kSerif},
    {"Times", kSerif},
    {"MS Serif", kSerif},
    {"Roman", kSerif},
    {"Courier", kMono},
    {"Courier New", kMono},
    {"Fixedsys", kMono},
    {"Terminal", kMono},
    {"Modern", kMono},
    {"Lucida Console", kMono},
    {"Line Printer", kMono},
};

// Both arrays are indexed by Family, so their order must follow the enum's.
constexpr const char* kFamilyFace[] = {"Arial", "Times New Roman", "Courier New"};
constexpr const char* kFamilyFile[] = {"LiberationSans", "LiberationSerif", "LiberationMono"};

// One loaded font file with its design metrics in font units.
struct FaceFile {
    // Stays null when loading failed. The entry is kept all the same and marks the failure for
    // later calls.
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
    int units_per_em = 2048;
    int win_ascent = 0;
    // Descents are stored as positive distances below the baseline, so a cell's height is ascent
    // plus descent.
    int win_descent = 0;
    int line_gap = 0;
    int hhea_ascent = 0;
    int hhea_descent = 0;
    int avg_width = 0;
    int max_advance = 0;
    // Indexed by the text's byte in the code page, not by Unicode value or glyph number; the same
    // goes for glyph.
    std::array<int, 256> advance{};
    std::array<unsigned long, 256> glyph{};
    pdf::FontProgram program;  // what a printed document embeds
};

// FreeType is started once, on first use. A failed start is remembered as null, and load_face then
// reports every face as not loadable.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Returns the first path that can be opened for reading, with the directory from QV_FONT_DIR tried
// before the system ones, or an empty string when there is none.
std::string find_font_file(const std::string& base) {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("QV_FONT_DIR")) dirs.emplace_back(env);
    dirs.emplace_back("/usr/share/fonts/truetype/liberation");
    dirs.emplace_back("/usr/share/fonts/truetype/liberation2");
    for (const auto& d : dirs) {
        const std::string path = d + "/" + base + ".ttf";
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return {};
}

// Loads each family and style once and returns null when that failed. Map nodes do not move when
// others are added, so the returned pointer and the addresses taken inside the entry stay valid.
const FaceFile* load_face(Family family, bool bold, bool italic) {
    static std::map<std::tuple<int, bool, bool>, FaceFile> cache;
    const auto key = std::make_tuple(static_cast<int>(family), bold, italic);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.ft ? &it->second : nullptr;
    // The entry is made before anything can fail. An early return leaves its ft null, and the
    // lookup above then answers null without searching the disk again.
    FaceFile& f = cache[key];
    std::string style = bold && italic ? "-BoldItalic"
                        : bold         ? "-Bold"
                        : italic       ? "-Italic"
                                       : "-Regular";
    const std::string path = find_font_file(kFamilyFile[family] + style);
    if (path.empty() || !library()) return nullptr;
    if (FT_New_Face(library(), path.c_str(), 0, &f.ft) != 0) {
        f.ft = nullptr;
        return nullptr;
    }
    f.units_per_em = f.ft->units_per_EM ? f.ft->units_per_EM : 2048;
    f.hhea_ascent = f.ft->ascender;
    // FreeType gives the descender as a negative number for depths below the baseline, hence the
    // sign change.
    f.hhea_descent = -f.ft->descender;
    f.max_advance = f.ft->max_advance_width;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_HHEA));
    f.win_ascent = os2 ? os2->usWinAscent : f.hhea_ascent;
    f.win_descent = os2 ? os2->usWinDescent : f.hhea_descent;
    f.avg_width = os2 ? os2->xAvgCharWidth : f.units_per_em / 2;
    f.line_gap = hhea ? hhea->Line_Gap : 0;
    for (int c = 0; c < 256; ++c) {
        // A character the font lacks gets glyph 0, the font's missing-glyph shape, and is measured
        // with that glyph's advance.
        const FT_UInt g =
            FT_Get_Char_Index(f.ft, code_page::to_unicode(static_cast<unsigned char>(c)));
        f.glyph[static_cast<std::size_t>(c)] = g;
        FT_Fixed adv = 0;
        // FT_LOAD_NO_SCALE gives the advance in font units, so no size has to be set on the face.
        // If the call fails, adv keeps its 0.
        FT_Get_Advance(f.ft, g, FT_LOAD_NO_SCALE, &adv);
        f.advance[static_cast<std::size_t>(c)] = static_cast<int>(adv);
    }
    // The average width as the platform's fonts state it: the lower-case letters
    // and the blank weighted by how often they occur in English text. (Newer
    // font files average every glyph instead, which would make every dialog
    // unit wider than on the platform.)
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    long sum = 0;
    for (int i = 0; i < 26; ++i) sum += static_cast<long>(kWeights[i]) * f.advance['a' + i];
    sum += static_cast<long>(kWeights[26]) * f.advance[' '];
    // The 27 weights add up to 1000, so the division gives a true weighted mean: a font whose
    // letters and blank are all 1200 wide yields 1200. If the sum is 0, the value from the OS/2
    // table or the half-em default stays.
    if (sum > 0) f.avg_width = static_cast<int>(sum / 1000);
    // The cairo face refers to the FreeType face without owning it, so f.ft must remain open as
    // long as cairo may draw with it.
    f.cairo = cairo_ft_font_face_create_for_ft_face(f.ft, 0);
    pdf::FontProgram& p = f.program;
    p.path = path;
    const char* ps = FT_Get_Postscript_Name(f.ft);
    p.postscript_name = ps ? ps : kFamilyFile[family] + style;
    p.units_per_em = f.units_per_em;
    p.ascent = f.hhea_ascent;
    p.descent = f.hhea_descent;
    // The capital height exists only from version 2 of the OS/2 table; otherwise 7/10 of the
    // ascent stands in, such as 1260 for an ascent of 1800.
    p.cap_height = os2 && os2->version >= 2 ? os2->sCapHeight : f.hhea_ascent * 7 / 10;
    p.bbox = {static_cast<int>(f.ft->bbox.xMin), static_cast<int>(f.ft->bbox.yMin),
              static_cast<int>(f.ft->bbox.xMax), static_cast<int>(f.ft->bbox.yMax)};
    // The angle is stored as 16.16 fixed point, so -786432 becomes -12.0 degrees.
    if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_POST)))
        p.italic_angle = post->italicAngle / 65536.0;
    p.fixed_pitch = family == kMono;
    p.serif = family == kSerif;
    p.advance = f.advance;
    for (int c = 0; c < 256; ++c)
        p.unicode[static_cast<std::size_t>(c)] =
            code_page::to_unicode(static_cast<unsigned char>(c));
    // The ink boxes are read only when this function is called. It holds pointers into the cache
    // entry and the open face, so both must still be there then.
    p.read_ink = [ft = f.ft, glyph = &f.glyph, advance = &p.advance](pdf::GlyphInk& ink) {
        for (std::size_t c = 0; c < 256; ++c) {
            // Each load overwrites the face's single glyph slot, so the metrics are used before
            // the next turn. A glyph that fails to load is skipped, leaving its box unset.
            if (FT_Load_Glyph(ft, static_cast<FT_UInt>((*glyph)[c]), FT_LOAD_NO_SCALE) != 0)
                continue;
            const FT_Glyph_Metrics& gm = ft->glyph->metrics;
            // Characters without ink, such as the blank, get no box and do not affect the overall
            // extents.
            if (gm.width <= 0 || gm.height <= 0) continue;
            // The order is left, bottom, right, top, with y growing upwards from the baseline. A
            // top bearing of 1400 and a height of 1420 give a bottom of -20.
            ink.box[c] = {
                static_cast<int>(gm.horiBearingX), static_cast<int>(gm.horiBearingY - gm.height),
                static_cast<int>(gm.horiBearingX + gm.width), static_cast<int>(gm.horiBearingY)};
            ink.has[c] = true;
            ink.left = std::min(ink.left, ink.box[c][0]);
            ink.bottom = std::min(ink.bottom, ink.box[c][1]);
            // This is how far ink reaches past the advance: a right edge of 1100 on an advance of
            // 1000 gives 100.
            ink.over = std::max(ink.over, ink.box[c][2] - (*advance)[c]);
            ink.top = std::max(ink.top, ink.box[c][3]);
        }
    };
    return &f;
}

const FaceName* known_face(const char* face) {
    for (const FaceName& f : kFaces)
        if (strcasecmp(f.name, face) == 0) return &f;
    return nullptr;
}

Family family_for(const LOGFONT& lf, std::string& name) {
    const char* face = lf.lfFaceName;
    if (const FaceName* f = known_face(face)) {
        name = f->name;
        return f->family;
    }
    Family fam = kSans;
    const BYTE family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN)
        fam = kMono;
    else if (family == FF_ROMAN)
        fam = kSerif;
    name = kFamilyFace[fam];
    return fam;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int round_int(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

// A positive height asks for the whole cell, ascent plus descent, and a negative one for the em.
// The reference points into a map whose entries are never erased, so callers may keep it.
const FontMetrics& realize_font(const LOGFONT& lf, double scale) {
    static std::map<std::string, FontMetrics> cache;
    std::string face_name;
    const Family fam = family_for(lf, face_name);
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    // The platform's own default height for a logical font of height 0.
    const int logical_height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    // At least one unit, so a tiny scale cannot give a font of height 0.
    const int device_height = std::max(1, round_int(std::abs(logical_height) * scale));
    const int device_width = round_int(std::abs(lf.lfWidth) * scale);
    std::string key = face_name + "|" + std::to_string(fam) + (bold ? "b" : "") +
                      (italic ? "i" : "") + (logical_height < 0 ? "-" : "+") +
                      std::to_string(device_height) + "w" + std::to_string(device_width);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    FontMetrics& m = cache[key];
    m.face_name = face_name;
    m.fixed_pitch = fam == kMono;
    const FaceFile* f = load_face(fam, bold, italic);
    if (!f) {
        // No font file: a fixed model, so measuring still works the same.
        m.height = device_height;
        // For a height of 16 this gives ascent 13, descent 3 and width 8. The face stays null, so
        // draw_run draws nothing.
        m.ascent = round_int(device_height * 0.8);
        m.descent = m.height - m.ascent;
        m.ave_width = m.max_width = (device_height + 1) / 2;
        m.widths.fill(m.ave_width);
        m.em = device_height;
        return m;
    }
    // With 2048 units per em and a cell of 2560 units, height 20 gives an em of 16, while -20
    // gives an em of 20 and a cell of 25.
    const double cell_units = f->win_ascent + f->win_descent;
    const double em =
        logical_height < 0 ? device_height : device_height * f->units_per_em / cell_units;
    const double k = em / f->units_per_em;
    m.em = em;
    m.ascent = round_int(f->win_ascent * k);
    m.descent = round_int(f->win_descent * k);
    // The height is summed from the rounded parts so that they always agree. It can miss the
    // requested one by a unit: 15.5 and 4.5 become 16 and 5, together 21.
    m.height = m.ascent + m.descent;
    m.internal_leading = std::max(0, m.height - round_int(em));
    // The part of the line gap already covered by the taller cell is taken off: a gap of 100 with
    // cells of 2300 and 2250 units leaves 50.
    const int gap_units =
        f->line_gap - ((f->win_ascent + f->win_descent) - (f->hhea_ascent + f->hhea_descent));
    m.external_leading = std::max(0, round_int(gap_units * k));
    const int natural_ave = std::max(1, round_int(f->avg_width * k));
    // A requested width stretches the glyphs sideways only: 10 asked for where the natural average
    // is 8 gives 1.25.
    const double hscale = device_width > 0 ? static_cast<double>(device_width) / natural_ave : 1.0;
    m.ave_width = device_width > 0 ? device_width : natural_ave;
    m.max_width = round_int(f->max_advance * k * hscale);
    // Each width is rounded by itself, so a text's width is an exact sum of integers.
    for (std::size_t c = 0; c < 256; ++c) m.widths[c] = round_int(f->advance[c] * k * hscale);
    m.face = f->cairo;
    m.em = em;
    m.hscale = hscale;
    m.glyphs = &f->glyph;
    m.program = &f->program;
    return m;
}

// A DC without a valid font uses a bold System font of height 16. The vertical scale serves for
// heights and widths alike.
const FontMetrics& dc_font(const Dc& d) {
    static const Font fallback = [] {
        Font f{};
        f.lf.lfHeight = 16;
        f.lf.lfWeight = FW_BOLD;
        std::strcpy(f.lf.lfFaceName, "System");
        return f;
    }();
    const Font* f = get<Font>(d.st.font);
    if (!f) f = &fallback;
    const double scale = scale_y(d);
    // A font's logical description never changes, and realised fonts are
    // never dropped, so the last one realised serves while the scale is the same.
    if (!f->realized || f->realized_scale != scale) {
        f->realized = &realize_font(f->lf, scale);
        f->realized_scale = scale;
    }
    return *f->realized;
}

// The extra spacing is added after every character, the last included: widths 5, 6 and 7 with an
// extra of 1 give 21.
int text_width(const FontMetrics& m, LPCSTR text, int count, int extra) {
    if (count <= 0) return 0;
    // Bytes above 127 must be read as unsigned, or they would index before the table where char is
    // signed.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int w = 0;
    for (int i = 0; i < count; ++i) w += m.widths[bytes[i]];
    return w + count * extra;
}

void draw_run(cairo_t* cr, const FontMetrics& m, double x, double baseline, LPCSTR text, int count,
              int extra, const int* dx) {
    if (!m.face || count <= 0) return;
    // Glyphs are drawn at their outlines' exact shapes, greyed at the edges.
    static cairo_font_options_t* const options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    // One buffer for the glyphs of every run (drawing runs on one thread).
    static std::vector<cairo_glyph_t> glyphs;
    glyphs.resize(static_cast<std::size_t>(count));
    double pos = x;
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        glyphs[static_cast<std::size_t>(i)] = cairo_glyph_t{(*m.glyphs)[c], pos, baseline};
        // With a dx array its entries alone move the pen, and extra is ignored.
        pos += dx ? dx[i] : m.widths[c] + extra;
    }
    cairo_set_font_face(cr, m.face);
    cairo_matrix_t fm;
    // The stretch applies only to the x axis, matching the widths scaled in realize_font.
    cairo_matrix_init_scale(&fm, m.em * m.hscale, m.em);
    cairo_set_font_matrix(cr, &fm);
    cairo_set_font_options(cr, options);
    cairo_show_glyphs(cr, glyphs.data(), count);
}

}  // namespace win::gdi

namespace win {
using namespace gdi;

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
    Dc* d = dc(h);
    if (!d || !tm) return FALSE;
    const FontMetrics& m = dc_font(*d);
    const Font* f = get<Font>(d->st.font);
    const double sy = scale_y(*d), sx = scale_x(*d);
    // Realised metrics are in device units, so they are divided by the DC's scale to report
    // logical ones.
    auto ly = [&](int v) { return round_int(v / sy); };
    auto lx = [&](int v) { return round_int(v / sx); };
    *tm = TEXTMETRIC{};
    tm->tmHeight = ly(m.height);
    tm->tmAscent = ly(m.ascent);
    tm->tmDescent = ly(m.descent);
    tm->tmInternalLeading = ly(m.internal_leading);
    tm->tmExternalLeading = ly(m.external_leading);
    tm->tmAveCharWidth = lx(m.ave_width);
    tm->tmMaxCharWidth = lx(m.max_width);
    tm->tmWeight = f && f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL;
    tm->tmItalic = f ? f->lf.lfItalic : 0;
    tm->tmUnderlined = f ? f->lf.lfUnderline : 0;
    tm->tmStruckOut = f ? f->lf.lfStrikeOut : 0;
    tm->tmFirstChar = 0x1E;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // As on the platform, the low bit set means a variable-pitch font.
    const BYTE family = f ? (f->lf.lfPitchAndFamily & 0xF0) : FF_SWISS;
    tm->tmPitchAndFamily = static_cast<BYTE>(family | (m.fixed_pitch ? 0 : 1) | 0x04);
    tm->tmCharSet = f ? f->lf.lfCharSet : ANSI_CHARSET;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = d->dpi;
    tm->tmDigitizedAspectY = d->dpi;
    return TRUE;
}

// Without a usable buffer the result is the size needed, terminator included; otherwise it is the
// number of characters copied, without it. "Arial" gives 6 for a null buffer, and "Ari" with 3 for
// a buffer of 4.
int GetTextFace(HDC h, int bytes, LPSTR face) {
    Dc* d = dc(h);
    if (!d) return 0;
    const std::string& name = dc_font(*d).face_name;
    if (!face || bytes <= 0) return static_cast<int>(name.size()) + 1;
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(bytes - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return static_cast<int>(n);
}

BOOL GetCharWidth(HDC h, UINT first, UINT last, int* widths) {
    Dc* d = dc(h);
    // The limit of 255 keeps the index inside the table and also lets the loop end, since c could
    // never exceed the largest UINT.
    if (!d || !widths || first > last || last > 255) return FALSE;
    const FontMetrics& m = dc_font(*d);
    const double sx = scale_x(*d);
    for (UINT c = first; c <= last; ++c) widths[c - first] = round_int(m.widths[c] / sx);
    return TRUE;
}

}  // namespace win
