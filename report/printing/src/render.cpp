// Drawing the display items of a stored page: text objects through the text
// engine, shapes with the device context's primitives, pictures through the
// imaging library, embedded objects through the OLE client item, section
// backgrounds, and flat or three-dimensional borders.
#include <cstring>
#include <string>

#include "print_to_file.h"
#include "reporting/imaging.h"
#include "reporting/ole_item.h"
#include "run.h"
#include "win/gdi.h"

namespace lyt {
namespace {

constexpr win::COLORREF kLightGrey = 0xC0C0C0;
constexpr win::COLORREF kDarkGrey = 0x808080;
// COLORREF keeps red in its low byte and blue in its third, so 0x0000FF is pure red, not blue.
constexpr win::COLORREF kRed = 0x0000FF;

// Converts points, 72 to the inch, to device pixels by the printer's vertical resolution: at 600
// dots an inch, 3 points give 3 * 600 / 72 = 25. A job without a printer record gets 0. Border
// widths use this for horizontal and vertical lines alike, so all sides come out equally thick in
// pixels.
int vertical(tagJOBREC* job, int points) {
    return mul_div(points, job->printer ? job->printer->logPixelsY : 0, 72);
}

// One line of a 3-D frame: top-right to top-left to bottom-left with the
// first pen, bottom-left to bottom-right to top-right with the second.
void frame_line(win::HDC h, const win::RECT& r, win::HPEN first, win::HPEN second) {
    // The right and bottom of a rectangle lie just outside it, so the lines run along the last
    // pixels inside.
    const int right = r.right - 1, bottom = r.bottom - 1;
    const win::HGDIOBJ old = win::SelectObject(h, first);
    win::MoveTo(h, right, r.top);
    win::LineTo(h, r.left, r.top);
    win::LineTo(h, r.left, bottom);
    win::SelectObject(h, second);
    // Goes on from the bottom-left corner where the first pen stopped, so no call that moves the
    // current position may come between. LineTo leaves out its end point, so the top-right corner
    // keeps the first pen's colour.
    win::LineTo(h, right, bottom);
    win::LineTo(h, right, r.top);
    win::SelectObject(h, old);
}

// A negative d shrinks the rectangle instead.
void inflate(win::RECT& r, int d) {
    r.left -= d;
    r.top -= d;
    r.right += d;
    r.bottom += d;
}

// The border record lies at byte 81 of object and section records.
void draw_border_lines(tagJOBREC* job, win::HDC h, win::RECT r, const BYTE* record, bool section) {
    const WORD sides = rpt::peek<WORD>(record, 81);
    const SHORT style = rpt::peek<SHORT>(record, 83);
    const SHORT width = rpt::peek<SHORT>(record, 85);
    const DWORD colour = rpt::peek<DWORD>(record, 89);
    const SHORT kind3d = rpt::peek<SHORT>(record, 93);
    const SHORT width3d = rpt::peek<SHORT>(record, 95);
    // A 3-D kind takes precedence: each path in this branch returns, so the side bits and the
    // plain line's style, width and colour are then ignored.
    if (kind3d >= 1 && kind3d <= 3) {
        const int w = vertical(job, width3d);
        // Makes room inside a section for the rings or shadow added outwards below. With w = 3, a
        // section from 0 to 100 shrinks to 3 to 97, and the two further rings of kinds 1 and 2
        // widen it to 1 to 99. An object is not shrunk, so its rings and shadow reach beyond its
        // rectangle. The rectangle is a copy, so the caller's stays as it was.
        if (section && w > 1) inflate(r, -w);
        // Kind 3 is a drop shadow: a strip right of the rectangle and one below it, each w thick
        // and starting w in from the top or left. Both cover the bottom-right corner square, which
        // does no harm as they share one colour.
        if (kind3d == 3) {
            const win::HBRUSH grey = win::CreateSolidBrush(kDarkGrey);
            const win::RECT right{r.right, r.top + w, r.right + w, r.bottom + w};
            const win::RECT bottom{r.left + w, r.bottom, r.right + w, r.bottom + w};
            win::FillRect(h, &right, grey);
            win::FillRect(h, &bottom, grey);
            win::DeleteObject(grey);
            return;
        }
        const win::HPEN white = win::GetStockObject(win::WHITE_PEN);
        const win::HPEN black = win::GetStockObject(win::BLACK_PEN);
        const win::HPEN light = win::CreatePen(win::PS_SOLID, 1, kLightGrey);
        const win::HPEN dark = win::CreatePen(win::PS_SOLID, 1, kDarkGrey);
        (void)white;
        // Kind 1 has light top and left edges and dark bottom and right ones. The innermost ring
        // uses black, the rings around it dark grey. A width of 3 gives three rings; 0 or 1 still
        // gives one.
        if (kind3d == 1) {
            frame_line(h, r, light, black);
            for (int i = 1; i < w; ++i) {
                inflate(r, 1);
                frame_line(h, r, light, dark);
            }
        } else {
            // Kind 2 swaps the pens of kind 1, so that the dark edges are at the top and left.
            frame_line(h, r, black, light);
            for (int i = 1; i < w; ++i) {
                inflate(r, 1);
                frame_line(h, r, dark, light);
            }
        }
        // frame_line has put the former pen back each time, so neither pen is still selected when
        // deleted. The stock pens are the system's and are not deleted.
        win::DeleteObject(light);
        win::DeleteObject(dark);
        return;
    }
    if (!(sides & 0xF)) return;
    const win::HPEN pen = win::CreatePen(style, vertical(job, width), colour);
    const win::HGDIOBJ old = win::SelectObject(h, pen);
    const int right = r.right - 1, bottom = r.bottom - 1;
    // The side bits are 1 left, 2 top, 4 right and 8 bottom; 0xF is a full box.
    if (sides & 0x2) {
        win::MoveTo(h, r.left, r.top);
        win::LineTo(h, right, r.top);
    }
    if (sides & 0x4) {
        win::MoveTo(h, right, r.top);
        win::LineTo(h, right, bottom);
    }
    if (sides & 0x8) {
        win::MoveTo(h, r.left, bottom);
        win::LineTo(h, right, bottom);
    }
    if (sides & 0x1) {
        win::MoveTo(h, r.left, r.top);
        win::LineTo(h, r.left, bottom);
    }
    // The pen has to leave the device context before it is deleted, as GDI does not free a pen
    // that is still selected.
    win::SelectObject(h, old);
    win::DeleteObject(pen);
}

// Whether a record has a border: a 3D frame or lines on some of its sides.
bool has_border(const BYTE* record) {
    // These are the same tests draw_border_lines makes. Keep the two in step: callers skip the
    // drawing altogether when this answers false.
    const SHORT kind3d = rpt::peek<SHORT>(record, 93);
    return (kind3d >= 1 && kind3d <= 3) || (rpt::peek<WORD>(record, 81) & 0xF);
}

// Draws the border a record has.
inline void draw_border(tagJOBREC* job, win::HDC h, const win::RECT& r, const BYTE* record,
                        bool section) {
    if (has_border(record)) draw_border_lines(job, h, r, record, section);
}

// Sets the device context up for one item. Its brush, font and pen go through the selection cache
// of the print state, while alignment, colours and background mode are set anew each time. A red
// item overrides only the text colour.
void select_attributes(tagJOBREC* job, DrawContext* dc, tagOBJNODE* node, int red) {
    select_object_resources(job, dc, node);
    const win::HDC h = dc->out;
    tagTPLOBJREC* rec = node->record.get();
    const SHORT a = rec->alignment;
    win::SetTextAlign(h, a == 1 ? win::TA_CENTER : a == 2 ? win::TA_RIGHT : win::TA_LEFT);
    const win::COLORREF text = rec->textColor, background = rec->brushColor;
    win::SetTextColor(h, red ? kRed : text);
    win::SetBkColor(h, background);
    win::SetBkMode(h, win::TRANSPARENT);
}

// A zero-terminated name held inline in the record from `offset`, within
// the record's own size.
std::string inline_name(const tagTPLOBJREC* rec, std::size_t offset) {
    // Without this test the unsigned subtraction below would wrap for a record that ends before
    // the offset. A name with no terminating zero ends at the record's end.
    if (rec->size <= offset) return {};
    const char* at = reinterpret_cast<const char*>(rec) + offset;
    return std::string(at, strnlen(at, rec->size - offset));
}

// Gives null unless the node resolves and has both its record and its evaluation block, so the
// drawing functions may use both without further tests.
tagOBJNODE* node_of(DisplayItem* item) {
    tagOBJNODE* n = at<tagOBJNODE>(item->node);
    return n && n->record && n->eval ? n : nullptr;
}

}  // namespace

// Selects an object's brush, font and pen only where they differ from those selected last,
// compared by far address. Neighbouring objects sharing a font thus cost one SelectObject. The
// print state must match the device context throughout, or a needed selection would be skipped.
void select_object_resources(tagJOBREC* job, DrawContext* dc, tagOBJNODE* node) {
    PrintState* st = state_of(job);
    tagEVALREC* ev = node->eval.get();
    const win::HDC h = dc->out;
    if (ev->brush) {
        if (st->selectedBrush != ev->brush.v) {
            const win::HGDIOBJ old = win::SelectObject(h, ev->brush->object);
            // Only the first object replaced is kept: it is the device context's own, which
            // restore_page_resources puts back. Later ones are just brushes of earlier items.
            if (!st->oldBrush) st->oldBrush = old;
            st->selectedBrush = ev->brush.v;
        }
    } else if (st->selectedBrush) {
        // An object without a brush gets the device context's own back, whereas one without a font
        // or pen leaves the last selected in place.
        win::SelectObject(h, static_cast<win::HGDIOBJ>(st->oldBrush));
        st->selectedBrush = 0;
    }
    if (ev->font && st->selectedFont != ev->font.v) {
        const win::HGDIOBJ old = win::SelectObject(h, ev->font->object);
        if (!st->oldFont) st->oldFont = old;
        st->selectedFont = ev->font.v;
    }
    if (ev->pen && st->selectedPen != ev->pen.v) {
        const win::HGDIOBJ old = win::SelectObject(h, ev->pen->object);
        if (!st->oldPen) st->oldPen = old;
        st->selectedPen = ev->pen.v;
    }
}

// LYTONPRINT calls this at the end of each page. Clearing the addresses makes the next page select
// everything afresh; otherwise its first object could be taken as already selected on a device
// context that never had it.
void restore_page_resources(tagJOBREC* job, DrawContext* dc) {
    PrintState* st = state_of(job);
    if (st->oldBrush) win::SelectObject(dc->out, static_cast<win::HGDIOBJ>(st->oldBrush));
    if (st->oldFont) win::SelectObject(dc->out, static_cast<win::HGDIOBJ>(st->oldFont));
    if (st->oldPen) win::SelectObject(dc->out, static_cast<win::HGDIOBJ>(st->oldPen));
    st->selectedFont = st->selectedBrush = st->selectedPen = 0;
    st->oldFont = st->oldBrush = st->oldPen = 0;
}

void draw_text_item(tagJOBREC* job, DrawContext* dc, DisplayItem* item, const ClipTest* clip) {
    tagOBJNODE* node = node_of(item);
    if (!node || item->text.empty()) return;
    tagTPLOBJREC* rec = node->record.get();
    tagEVALREC* ev = node->eval.get();
    // When printing to a file the text goes there instead, and neither text nor border is drawn.
    if (printing_to_file(job)) {
        write_text_item(job, *item, ev->lastInSection != 0);
        return;
    }
    select_attributes(job, dc, node, item->red);
    WORD flags = kDrawText;
    tagOBJNODE* source = source_of(job, node);
    const SHORT type = source ? data_type_of(source) : 0;
    DSRTFSTUFF rtf{};
    rtf.dc = dc;
    rtf.resolution = job->printer ? job->printer->logPixelsX : 0;
    // The type is 16 only when the source field was found, so its record can be read below. The
    // object's font is handed to rich text only while bit 0x8 of the field's word at 185 is clear.
    if (rec->kind == rpt::kKindDbBox && type == 16) {
        flags |= kDrawRichText;
        if (!(rpt::peek<SHORT>(source->record.get(), 185) & 0x8) && ev->font)
            rtf.font = ev->font->object;
    } else {
        flags |= 0x2;
    }
    DSTEXTWRAP wrap{};
    // A box that may not grow keeps its text inside its rectangle.
    const bool box = rec->kind == rpt::kKindCalcBox || rec->kind == rpt::kKindDbBox;
    // A growing box passes its field's type code rather than 1, so one whose field is not found
    // passes 0, as a box that may not grow does.
    wrap.canGrow = box ? (reinterpret_cast<rpt::tagBOXREC*>(rec)->w183 ? type : 0)
                   : rec->kind == rpt::kKindTextBlock ? 1
                                                      : 0;
    wrap.start = static_cast<SHORT>(item->textStart);
    wrap.end = static_cast<SHORT>(item->textLimit);
    // Saved after select_attributes, so that RestoreDC returns to the very selections the print
    // state has noted.
    const int saved = win::SaveDC(dc->out);
    // The text is measured with the font selected: the object's (whose
    // measures are kept), unless something selected another since.
    FontMeasures fresh;
    const FontMeasures* font = nullptr;
    if (ev->font) {
        const win::HGDIOBJ selected = win::SelectObject(dc->out, ev->font->object);
        if (selected == ev->font->object)
            font = cached_font_measures(dc->out, selected);
        else
            win::SelectObject(dc->out, selected);
    }
    // Also reached when cached_font_measures keeps nothing. The measures live in a local declared
    // outside the branch, so the pointer holds until draw_text returns.
    if (!font) font = &(fresh = measure_font(dc->out));
    draw_text(dc, ev->brush ? ev->brush->object : 0, flags, &item->rect, state_of(job)->bottom,
              rec->alignment, item->text.c_str(), &wrap, &rtf, *font, clip);
    win::RestoreDC(dc->out, saved);
    draw_border(job, dc->out, item->rect, reinterpret_cast<const BYTE*>(rec), false);
}

void draw_shape(tagJOBREC* job, DrawContext* dc, DisplayItem* item) {
    tagOBJNODE* node = node_of(item);
    // With graphics off the border is left out too, here and for pictures and embedded objects.
    if (!node || state_of(job)->graphicsOff) return;
    tagTPLOBJREC* rec = node->record.get();
    select_attributes(job, dc, node, 0);
    const win::HDC h = dc->out;
    const int l = item->rect.left, t = item->rect.top, r = item->rect.right, b = item->rect.bottom;
    const int w = r - l, hh = b - t;
    switch (rpt::peek<SHORT>(rec, 179)) {
        case 0:
            // Draws the top-left quarter of an ellipse twice the rectangle's size,
            // counterclockwise from top to left. For 100 by 50 at the origin the ellipse's box is
            // 0, 0, 199, 99 and the arc runs from (99, 0) to (0, 49). An empty or inverted
            // rectangle draws none.
            if (w > 0 && hh > 0)
                win::Arc(h, l, t, l + 2 * w - 1, t + 2 * hh - 1, r - 1, t, l, b - 1);
            break;
        case 1:
            win::Ellipse(h, l, t, r, b);
            break;
        case 2:
            win::MoveTo(h, l, t);
            win::LineTo(h, r, b);
            break;
        // The same quarter as case 0, closed by its two radii and filled with the selected brush.
        case 3:
            if (w > 0 && hh > 0)
                win::Pie(h, l, t, l + 2 * w - 1, t + 2 * hh - 1, r - 1, t, l, b - 1);
            break;
        case 5:
            win::Rectangle(h, l, t, r, b);
            break;
        case 6:
            // The corner ellipses take a quarter of each side: 50 by 25 for a rectangle of 200 by
            // 100.
            win::RoundRect(h, l, t, r, b, (r - l) / 4, (b - t) / 4);
            break;
        // A code not listed draws no shape, but the border below still follows.
        default:
            break;
    }
    draw_border(job, h, item->rect, reinterpret_cast<const BYTE*>(rec), false);
}

void draw_picture(tagJOBREC* job, DrawContext* dc, DisplayItem* item) {
    tagOBJNODE* node = node_of(item);
    if (!node || state_of(job)->graphicsOff) return;
    select_attributes(job, dc, node, 0);
    tagTPLOBJREC* rec = node->record.get();
    const std::string name = inline_name(rec, rpt::kPictureNameOffset);
    // The image is opened for each drawing of the item and closed before returning, so no handle
    // is kept between pages.
    const DWORD image = rpt::IMAGEMANOPENFILE(name.c_str(), nullptr);
    rpt::IMAGEMANDRAW(image, dc->out, &item->rect, nullptr);
    draw_border(job, dc->out, item->rect, reinterpret_cast<const BYTE*>(rec), false);
    rpt::IMAGEMANCLOSE(image);
}

void draw_embedded_object(tagJOBREC* job, DrawContext* dc, DisplayItem* item) {
    tagOBJNODE* node = node_of(item);
    if (!node || state_of(job)->graphicsOff) return;
    select_attributes(job, dc, node, 0);
    tagTPLOBJREC* rec = node->record.get();
    rpt::OleClientItem ole;
    ole.load(inline_name(rec, rpt::kEmbeddedPathOffset));
    ole.draw(dc->out, item->rect);
    draw_border(job, dc->out, item->rect, reinterpret_cast<const BYTE*>(rec), false);
}

// Gathers what draw_section_look needs, so that a caller can find it once and draw with it
// repeatedly. A null record means nothing is drawn. Without a brush object neither colour nor fill
// applies, yet the border still does.
SectionLook section_look(FARPTR node) {
    SectionLook look;
    tagSECNODE* s = at<tagSECNODE>(node);
    look.record = s ? s->record.get() : nullptr;
    if (!look.record) return look;
    if (const rpt::tagGDIREC* brush = s->brush.get(); brush && brush->object) {
        look.brush = brush->object;
        look.colour = look.record->brushColor;
        // A hollow brush (the sections' own) paints nothing.
        look.fill = brush->u.brush.lbStyle != win::BS_HOLLOW;
    }
    look.border = has_border(reinterpret_cast<const BYTE*>(look.record));
    return look;
}

void draw_section_border(tagJOBREC* job, DrawContext* dc, const SectionLook& look,
                         const win::RECT& rect) {
    // Goes straight to the lines without has_border, since draw_section_look has tested
    // look.border. Passing true keeps a thick 3-D frame inside the section.
    draw_border_lines(job, dc->out, rect, reinterpret_cast<const BYTE*>(look.record), true);
}

void draw_section_background(tagJOBREC* job, DrawContext* dc, DisplayItem* item) {
    // With no record of the colour set last, the background colour is set on every call for a
    // section with a brush.
    draw_section_look(job, dc, section_look(item->node), item->rect, nullptr);
}

}  // namespace lyt
