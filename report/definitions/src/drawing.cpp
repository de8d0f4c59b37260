// Drawing resources: the job's shared fonts, brushes and pens, and the 15 fill
// patterns a brush of style 3 paints with.
#include <vector>

#include "internal.h"
#include "win/gdi.h"

namespace tpl {
namespace {

// One 8 by 8 pattern, with one byte for each row of pixels. The name serves the reader only;
// load_patterns uses just the rows.
struct Pattern {
    const char* name;
    BYTE rows[8];
};

// Position is the pattern number that make_brush looks up, from 0 for "Ten" to 14 for "Brick".
// Reordering the entries would change the fill of existing reports.
const Pattern kPatterns[15] = {
    {"Ten", {0xBF, 0xFF, 0xFB, 0xFF, 0xBF, 0xFF, 0xFB, 0xFF}},
    {"Fifteen", {0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF}},
    {"Thirty", {0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE}},
    {"Fifty", {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {"Seventy", {0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11}},
    {"Eighty Five", {0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11, 0x00}},
    {"Horizontal", {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Thin Horizontal", {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
    {"Diagonal", {0xF3, 0xE7, 0xCF, 0x9F, 0x3F, 0x7E, 0xFC, 0xF9}},
    {"Thin Diagonal", {0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD}},
    {"Hatch", {0x9F, 0x9F, 0x9F, 0x9F, 0x9F, 0x00, 0x9F, 0x9F}},
    {"Thin Hatch", {0x00, 0xBB, 0xBB, 0xBB, 0x00, 0xBB, 0xBB, 0xBB}},
    {"Pebble", {0x9F, 0x9F, 0xF9, 0x39, 0x27, 0xE7, 0x7E, 0x72}},
    {"Thin Pebble", {0x7F, 0xFB, 0xDF, 0xFD, 0xBF, 0xF7, 0xFE, 0xEF}},
    {"Brick", {0x00, 0x9F, 0x9F, 0x9F, 0x00, 0xF9, 0xF9, 0xF9}},
};

// The fill pattern bitmaps, by pattern number.
std::vector<win::HBITMAP>& patterns() {
    static std::vector<win::HBITMAP> p;
    return p;
}

// Computes n * r / d rounded to the nearest whole number, halves away from zero, for a positive d.
// The product is 64-bit so it cannot overflow. 11 * 96 / 72 is 14.67 and gives 15; a zero divisor
// gives -1.
int mul_div(int n, int r, int d) {
    if (d == 0) return -1;
    const long long p = static_cast<long long>(n) * r;
    const long long q = (p >= 0 ? p + d / 2 : p - d / 2) / d;
    return static_cast<int>(q);
}

// Adds an entry at the end of the job's list with only its kind set; the caller fills in the rest.
FARPTR append_entry(tagJOBREC* job, SHORT kind) {
    const FARPTR p = far_alloc(sizeof(tagGDIREC));
    at<tagGDIREC>(p)->kind = kind;
    rpt::FARSLOT* link = &job->drawing.v;
    while (*link) link = &at<tagGDIREC>(*link)->next.v;
    *link = p;
    return p;
}

// Without a printer record this is 0, which makes scaled pen widths and font heights 0 as well.
int resolution(tagJOBREC* job) {
    const tagPRINTERREC* pr = job->printer.get();
    return pr ? pr->logPixelsX : 0;
}

// Returns the job's brush for these settings, adding one only if no entry matches. It is a
// template because object and section records share the brush field names. All-zero settings mean
// no brush and give 0. For style 3, load_patterns must have run, or the brush gets no bitmap.
template <class Rec>
FARPTR make_brush(tagJOBREC* job, const Rec* r) {
    if (r->brushStyle == 0 && r->brushColor == 0 && r->brushHatch == 0) return 0;
    for (FARPTR p = job->drawing.v; p; p = at<tagGDIREC>(p)->next.v) {
        const tagGDIREC* e = at<tagGDIREC>(p);
        // The hatch is compared through hatchValue, since for style 3 lbHatch holds a bitmap
        // handle and not the pattern number.
        if (e->kind == 2 && e->u.brush.lbStyle == static_cast<WORD>(r->brushStyle) &&
            e->u.brush.lbColor == r->brushColor && e->hatchValue == r->brushHatch)
            return p;
    }
    const FARPTR p = append_entry(job, 2);
    tagGDIREC* e = at<tagGDIREC>(p);
    e->u.brush.lbStyle = static_cast<WORD>(r->brushStyle);
    e->u.brush.lbColor = r->brushColor;
    e->hatchValue = r->brushHatch;
    e->u.brush.lbHatch = r->brushHatch;
    if (r->brushStyle == 3) {
        // A pattern number the set does not hold paints with no bitmap.
        const auto& set = patterns();
        e->u.brush.lbHatch =
            r->brushHatch >= 0 && static_cast<std::size_t>(r->brushHatch) < set.size()
                ? static_cast<SHORT>(set[static_cast<std::size_t>(r->brushHatch)])
                : 0;
    }
    const win::LOGBRUSH lb{e->u.brush.lbStyle, e->u.brush.lbColor, e->u.brush.lbHatch};
    e->object = win::CreateBrushIndirect(&lb);
    return p;
}

// Works like make_brush, for pens. penWidth2 only helps to decide whether a pen is set at all; it
// affects neither the match nor the pen created.
template <class Rec>
FARPTR make_pen(tagJOBREC* job, const Rec* r) {
    if (r->penStyle == 0 && r->penWidth == 0 && r->penWidth2 == 0 && r->penColor == 0) return 0;
    // Widths are in points, 72 to the inch: 2 points at 300 dots per inch are 8.33 and become 8
    // pixels. The search compares this scaled width.
    const int w = mul_div(r->penWidth, resolution(job), 72);
    for (FARPTR p = job->drawing.v; p; p = at<tagGDIREC>(p)->next.v) {
        const tagGDIREC* e = at<tagGDIREC>(p);
        if (e->kind == 3 && e->u.pen.lopnStyle == static_cast<WORD>(r->penStyle) &&
            e->u.pen.lopnColor == r->penColor && e->u.pen.lopnWidthX == w)
            return p;
    }
    const FARPTR p = append_entry(job, 3);
    tagGDIREC* e = at<tagGDIREC>(p);
    e->u.pen.lopnStyle = static_cast<WORD>(r->penStyle);
    e->u.pen.lopnWidthX = static_cast<SHORT>(w);
    e->u.pen.lopnWidthY = 0;
    e->u.pen.lopnColor = r->penColor;
    const win::LOGPEN lp{e->u.pen.lopnStyle, {w, 0}, e->u.pen.lopnColor};
    e->object = win::CreatePenIndirect(&lp);
    return p;
}

// Finds or creates the shared font for an object; an empty face name means no font and gives 0.
FARPTR make_font(tagJOBREC* job, const tagTPLOBJREC* r) {
    if (r->faceName[0] == 0) return 0;
    char face[32] = {};
    // Copying 31 of the 32 bytes keeps the last one zero, so the name is always terminated.
    std::memcpy(face, r->faceName, 31);
    int h = mul_div(r->fontSize, resolution(job), 72);
    // A negative height asks Windows for the character height rather than the cell height. 12
    // points at 300 dots per inch become -50.
    if (h > 0) h = -h;
    // The style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strikeout. A value of 5 is bold
    // and underlined.
    const SHORT weight = (r->fontStyle & 1) ? 700 : 400;
    const BYTE italic = (r->fontStyle & 2) ? 1 : 0, underline = (r->fontStyle & 4) ? 1 : 0,
               strike = (r->fontStyle & 8) ? 1 : 0;
    for (FARPTR p = job->drawing.v; p; p = at<tagGDIREC>(p)->next.v) {
        const tagGDIREC* e = at<tagGDIREC>(p);
        const rpt::LOGFONT16& f = e->u.font;
        if (e->kind == 1 && std::strncmp(f.lfFaceName, face, 32) == 0 && f.lfHeight == h &&
            f.lfWeight == weight && f.lfPitchAndFamily == r->pitchFamily && f.lfItalic == italic &&
            f.lfUnderline == underline && f.lfStrikeOut == strike)
            return p;
    }
    const FARPTR p = append_entry(job, 1);
    rpt::LOGFONT16& f = at<tagGDIREC>(p)->u.font;
    f.lfHeight = static_cast<SHORT>(h);
    f.lfWeight = weight;
    f.lfItalic = italic;
    f.lfUnderline = underline;
    f.lfStrikeOut = strike;
    f.lfCharSet = 0;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 2;
    f.lfPitchAndFamily = r->pitchFamily;
    std::memcpy(f.lfFaceName, face, 32);
    // The record's font and the Windows one are separate types, copied byte by byte below, so
    // their sizes must agree.
    static_assert(sizeof(win::LOGFONT) == sizeof(rpt::LOGFONT16));
    win::LOGFONT lf;
    std::memcpy(&lf, &f, sizeof lf);
    at<tagGDIREC>(p)->object = win::CreateFontIndirect(&lf);
    return p;
}

}  // namespace

// Only these five kinds get resources; the rest return before the eval record is touched. The
// handles stored there are borrowed from the job's drawing list, and several objects may share
// one, so they must not be freed through an object.
void make_object_resources(tagJOBREC* job, tagOBJNODE* node) {
    tagTPLOBJREC* r = node->record.get();
    switch (r->kind) {
        case rpt::kKindCalcBox:
        case rpt::kKindDbBox:
        case rpt::kKindShape:
        case rpt::kKindTextBlock:
        case rpt::kKindSummary:
            break;
        default:
            return;
    }
    tagEVALREC* ev = node->eval.get();
    ev->font.v = make_font(job, r);
    ev->brush.v = make_brush(job, r);
    ev->pen.v = make_pen(job, r);
}

// Sections draw from the same list as objects but have no font.
void make_section_resources(tagJOBREC* job, tagSECNODE* node) {
    const tagTPLSECREC* s = node->record.get();
    node->brush.v = make_brush(job, s);
    node->pen.v = make_pen(job, s);
}

// Frees the whole list at once. Handles still held by objects and sections are invalid afterwards,
// until the resources are made again.
void free_drawing_resources(tagJOBREC* job) {
    for (FARPTR p = job->drawing.v; p;) {
        // The next handle must be read before the entry that holds it is freed.
        const FARPTR next = at<tagGDIREC>(p)->next.v;
        if (const WORD object = at<tagGDIREC>(p)->object) win::DeleteObject(object);
        far_free(p);
        p = next;
    }
    job->drawing.v = 0;
}

// Does nothing when the set is already filled, so repeated calls do not create the bitmaps twice.
void load_patterns() {
    auto& set = patterns();
    if (!set.empty()) return;
    for (const Pattern& pat : kPatterns) {
        // Monochrome rows are word-aligned: two bytes per row of 8 pixels.
        BYTE bits[16] = {};
        // The pattern byte goes first in each pair and the second stays zero as padding: row 3
        // lands in byte 6.
        for (int row = 0; row < 8; ++row) bits[row * 2] = pat.rows[row];
        if (const win::HBITMAP b = win::CreateBitmap(8, 8, 1, 1, bits)) set.push_back(b);
    }
}

// Deleting a pattern brush does not delete its bitmap, so the bitmaps are released here
// separately. Clearing the set lets load_patterns fill it again.
void release_patterns() {
    for (win::HBITMAP b : patterns()) win::DeleteObject(b);
    patterns().clear();
}

// Returns a copy of the list, but the handles in it remain owned by the set and die with
// release_patterns.
std::vector<WORD> pattern_bitmaps() {
    return patterns();
}

}  // namespace tpl
