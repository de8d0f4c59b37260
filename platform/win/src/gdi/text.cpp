// Text output and measuring: TextOut, ExtTextOut, TabbedTextOut, DrawText and
// the extent calls.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gdi_internal.h"
#include "page_drawing.h"

namespace win::gdi {
namespace {

// Draws and measures strings for a device context. The public calls turn logical coordinates into
// device units, work out the top left of the text cell and pass runs to draw_text_cell, which
// paints on a PageDrawing when the DC has one and through cairo otherwise. Tabbed text goes
// through tabbed, which both measures and draws, so the two follow the same tab rules. DrawText
// first settles its lines and their widths, then places each one. Widths stay in device units
// inside and are scaled back to logical units only for results.
int length_of(LPCSTR text, int count) {
    if (!text) return 0;
    if (count < 0) return static_cast<int>(std::strlen(text));
    return count;
}

int round_int(double v) {
    // std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3, whatever the
    // floating-point rounding mode.
    return static_cast<int>(std::lround(v));
}

std::string font_desc(const Dc& d) {
    const FontMetrics& m = dc_font(d);
    const Font* f = get<Font>(d.st.font);
    // Without a selected Font the height is written as 0 and the style marks below are left out.
    std::string s = "font=\"" + m.face_name + "\"/" + std::to_string(f ? f->lf.lfHeight : 0);
    if (f && f->lf.lfWeight >= FW_SEMIBOLD) s += "/bold";
    if (f && f->lf.lfItalic) s += "/italic";
    if (f && f->lf.lfUnderline) s += "/underline";
    return s + " color=" + color_name(d.st.text_color);
}

// Draws one run of text in the DC's font m whose cell's top left is at device
// (x, top) and whose device width (as the caller measured it) is width, with
// the background filled when the mode is opaque, clipped to clip when given.
void draw_text_cell(Dc& d, const FontMetrics& m, int x, int top, int width, LPCSTR text, int count,
                    const int* dx, const RECT* clip, const RECT* opaque, int underline_from = -1,
                    int underline_len = 0) {
    const Font* f = get<Font>(d.st.font);
    // A sixteenth of the cell height, but at least one pixel: height 40 gives 2, height 12 gives 0
    // and is raised to 1.
    const int thick = std::max(1, m.height / 16);
    // Half the descent below the baseline, at least one pixel. With top 100, ascent 13 and descent
    // 4 the underline starts at 115.
    const int under_y = top + m.ascent + std::max(1, m.descent / 2);
    if (PageDrawing* page = native_page(d)) {
        // The rectangle is filled first so that the text lies on top of it, and before the clip
        // below is worked out.
        if (opaque) page->fill_rect(*opaque, d.st.bk_color);
        // A run that stays inside its clipping rectangle needs no clip.
        if (clip) {
            auto inside = [&](const RECT& r) {
                return r.left >= clip->left && r.top >= clip->top && r.right <= clip->right &&
                       r.bottom <= clip->bottom;
            };
            // One box from top to the underline's lower edge covers the strike-out too, because
            // that line sits above the baseline.
            const bool lines = (f && (f->lf.lfUnderline || f->lf.lfStrikeOut)) ||
                               (underline_from >= 0 && underline_from < count);
            // The test looks at the ink, not the cell, so a cell may overhang the rectangle
            // without causing a clip. The cell itself counts only when its background is about to
            // be painted.
            const bool fits = PageDrawing::ink_within(m, x, top + m.ascent, text, count,
                                                      d.st.char_extra, dx, *clip) &&
                              (!lines || inside(RECT{x, top, x + width, under_y + thick})) &&
                              (d.st.bk_mode != OPAQUE || opaque ||
                               inside(RECT{x, top, x + width, top + m.height}));
            if (!fits)
                page->prepare(
                    Region::combine(effective_clip(d), Region::from_rect(*clip), RGN_AND));
        }
        // A given opaque rectangle replaces the cell background, even in OPAQUE mode. The fill has
        // to come before the text, or it would cover the glyphs.
        if (d.st.bk_mode == OPAQUE && !opaque)
            page->fill_rect(RECT{x, top, x + width, top + m.height}, d.st.bk_color);
        page->text(m, x, top + m.ascent, text, count, d.st.char_extra, dx, d.st.text_color);
        // A font underline already runs under the whole text, so the single-character underline is
        // drawn only without it.
        if (f && f->lf.lfUnderline) {
            page->fill_rect(RECT{x, under_y, x + width, under_y + thick}, d.st.text_color);
        } else if (underline_from >= 0 && underline_from < count) {
            // The start is found by measuring the characters before the mark: for "Save" with
            // underline_from 2, the line starts after the width of "Sa" and is as wide as "v".
            const int ux = x + text_width(m, text, underline_from, d.st.char_extra);
            const int uw = text_width(m, text + underline_from, underline_len, d.st.char_extra);
            page->fill_rect(RECT{ux, under_y, ux + uw, under_y + thick}, d.st.text_color);
        }
        if (f && f->lf.lfStrikeOut) {
            const int sy = top + m.ascent - m.ascent / 3;
            page->fill_rect(RECT{x, sy, x + width, sy + thick}, d.st.text_color);
        }
        return;
    }
    DrawContext cr = begin_draw(d);
    if (!cr) return;
    if (opaque) {
        set_source_color(cr.get(), d.st.bk_color);
        cairo_rectangle(cr.get(), opaque->left, opaque->top, opaque->right - opaque->left,
                        opaque->bottom - opaque->top);
        cairo_fill(cr.get());
    }
    // Set after the opaque fill, so it limits only what follows. cairo_clip also clears the path,
    // so the next rectangle starts afresh.
    if (clip) {
        cairo_rectangle(cr.get(), clip->left, clip->top, clip->right - clip->left,
                        clip->bottom - clip->top);
        cairo_clip(cr.get());
    }
    if (d.st.bk_mode == OPAQUE && !opaque) {
        set_source_color(cr.get(), d.st.bk_color);
        cairo_rectangle(cr.get(), x, top, width, m.height);
        cairo_fill(cr.get());
    }
    set_source_color(cr.get(), d.st.text_color);
    // draw_run takes the baseline, not the cell top, hence the added ascent.
    draw_run(cr.get(), m, x, top + m.ascent, text, count, d.st.char_extra, dx);
    if (f && f->lf.lfUnderline) {
        cairo_rectangle(cr.get(), x, under_y, width, thick);
        cairo_fill(cr.get());
    } else if (underline_from >= 0 && underline_from < count) {
        const int ux = x + text_width(m, text, underline_from, d.st.char_extra);
        const int uw = text_width(m, text + underline_from, underline_len, d.st.char_extra);
        cairo_rectangle(cr.get(), ux, under_y, uw, thick);
        cairo_fill(cr.get());
    }
    if (f && f->lf.lfStrikeOut) {
        cairo_rectangle(cr.get(), x, top + m.ascent - m.ascent / 3, width, thick);
        cairo_fill(cr.get());
    }
}

// Device x of the next tab stop after device position pos, for tab stops in
// device units relative to origin (empty: every eight average characters).
int next_tab(const FontMetrics& m, int pos, int origin, const std::vector<int>& stops) {
    const int rel = pos - origin;
    if (stops.size() > 1) {
        // The list is searched in the order given, so stops should ascend. The comparison is
        // strict: with origin 10, stops 40 and 100 and pos 50, rel is 40 and the answer is 110, so
        // a tab that starts on a stop still advances.
        for (int s : stops)
            if (s > rel) return origin + s;
    }
    // One stop: a stop every that many units; past the last of several stops,
    // and with none, a stop every eight average characters.
    const int step = stops.size() == 1 && stops[0] > 0 ? stops[0] : 8 * m.ave_width;
    // A font with an average width of 0 would otherwise cause a division by zero below.
    if (step <= 0) return pos;
    // Goes to the next multiple even from an exact stop: with step 64, rel 70 and rel 64 both give
    // 128.
    return origin + (rel / step + 1) * step;
}

std::vector<int> device_tabs(const Dc& d, int n, const int* tabs) {
    std::vector<int> out;
    // The sign of a stop is dropped: at scale 1.5, both 50 and -50 become 75. A null tabs pointer
    // gives an empty list whatever n says, which next_tab takes as its default spacing.
    for (int i = 0; tabs && i < n; ++i) out.push_back(round_int(std::abs(tabs[i]) * scale_x(d)));
    return out;
}

// Measures or draws a text with tabs at device (x, top); answers the device width.
int tabbed(Dc& d, int x, int top, LPCSTR text, int count, const std::vector<int>& stops, int origin,
           bool draw) {
    const FontMetrics& m = dc_font(d);
    int pos = x;
    int start = 0;
    // The loop runs one past the end so that the last run is handled without a closing tab. For
    // "ab\tc" the runs end at i = 2 and i = 4, with lengths 2 and 1.
    for (int i = 0; i <= count; ++i) {
        if (i < count && text[i] != '\t') continue;
        const int run = i - start;
        const int run_width = text_width(m, text + start, run, d.st.char_extra);
        // Empty runs, as between two tabs in a row, draw nothing but still take part in the
        // advance.
        if (draw && run > 0)
            draw_text_cell(d, m, pos, top, run_width, text + start, run, nullptr, nullptr, nullptr);
        pos += run_width;
        if (i < count) {
            const int next = next_tab(m, pos, origin, stops);
            // draw_text_cell paints the background under its own run only, so the gap left by the
            // tab is filled here.
            if (draw && d.st.bk_mode == OPAQUE && next > pos) {
                if (PageDrawing* page = native_page(d)) {
                    page->fill_rect(RECT{pos, top, next, top + m.height}, d.st.bk_color);
                } else if (DrawContext cr = begin_draw(d)) {
                    set_source_color(cr.get(), d.st.bk_color);
                    cairo_rectangle(cr.get(), pos, top, next - pos, m.height);
                    cairo_fill(cr.get());
                }
            }
            pos = next;
        }
        start = i + 1;
    }
    // The advance of a trailing tab is part of the width.
    return pos - x;
}

}  // namespace
}  // namespace win::gdi

namespace win {
using namespace gdi;

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx) {
    Dc* d = dc(h);
    if (!d) return FALSE;
    // Null text becomes an empty run instead of a failure, so a call can still fill its opaque
    // rectangle.
    const int n = text ? static_cast<int>(count) : 0;
    const FontMetrics& m = dc_font(*d);
    if (recording()) {
        std::string call = "ExtTextOut(" + std::to_string(x) + "," + std::to_string(y) + "," +
                           quoted(text ? text : "", n) + ")";
        if (rect && (options & (ETO_CLIPPED | ETO_OPAQUE)))
            call += std::string(options & ETO_CLIPPED ? " clip=" : " opaque=") +
                    std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                    std::to_string(rect->right) + "," + std::to_string(rect->bottom);
        record(*d, call + " " + font_desc(*d));
    }
    // With TA_UPDATECP the text starts at the current position, and x and y are ignored.
    POINT p = (d->st.text_align & TA_UPDATECP) ? to_device(*d, d->st.pos.x, d->st.pos.y)
                                               : to_device(*d, x, y);
    std::vector<int> ddx;
    // Each advance is rounded by itself and the width is the sum of the rounded values, so it
    // agrees with the glyph positions. Three advances of 5 at scale 1.5 become 8 each, 24 in all,
    // where rounding 22.5 would give 23.
    if (dx)
        for (int i = 0; i < n; ++i) ddx.push_back(round_int(dx[i] * scale_x(*d)));
    int width = 0;
    // The cast to unsigned char keeps characters from 0x80 up from becoming negative indexes where
    // char is signed.
    for (int i = 0; i < n; ++i)
        width += dx ? ddx[static_cast<std::size_t>(i)]
                    : m.widths[static_cast<unsigned char>(text[i])] + d->st.char_extra;
    // TA_CENTER contains the TA_RIGHT bit, so the masked value is compared whole. Testing the
    // TA_RIGHT bit alone would take centred text for right-aligned.
    const UINT halign = d->st.text_align & (TA_CENTER | TA_RIGHT);
    int left = p.x;
    if (halign == TA_CENTER)
        left -= width / 2;
    else if (halign == TA_RIGHT)
        left -= width;
    // TA_BASELINE contains the TA_BOTTOM bit, so here too the masked value has to be compared
    // whole.
    const UINT valign = d->st.text_align & TA_BASELINE;
    int top = p.y;
    if (valign == TA_BASELINE)
        top -= m.ascent;
    else if (valign == TA_BOTTOM)
        top -= m.height;
    // Holds the converted rectangle for the whole draw call, since the clip and opaque pointers
    // both point into it. Without rect, neither option has an effect.
    std::optional<RECT> r;
    if (rect) r = to_device_rect(*d, rect->left, rect->top, rect->right, rect->bottom);
    draw_text_cell(*d, m, left, top, width, text, n, dx ? ddx.data() : nullptr,
                   r && (options & ETO_CLIPPED) ? &*r : nullptr,
                   r && (options & ETO_OPAQUE) ? &*r : nullptr);
    // The position moves to the far end of the run: right for left-aligned text, left for
    // right-aligned text. Centred text leaves it alone, and y does not change.
    if (d->st.text_align & TA_UPDATECP) {
        const int logical_w = round_int(width / scale_x(*d));
        if (halign == TA_LEFT)
            d->st.pos.x += logical_w;
        else if (halign == TA_RIGHT)
            d->st.pos.x -= logical_w;
    }
    return TRUE;
}

BOOL TextOut(HDC h, int x, int y, LPCSTR text, int count) {
    Dc* d = dc(h);
    // A negative count must be refused before the cast to UINT, which would turn it into a huge
    // length.
    if (!d || count < 0) return FALSE;
    return ExtTextOut(h, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

LONG TabbedTextOut(HDC h, int x, int y, LPCSTR text, int count, int tab_count, const int* tab_stops,
                   int tab_origin) {
    Dc* d = dc(h);
    if (!d || !text || count < 0) return 0;
    if (recording())
        record(*d, "TabbedTextOut(" + std::to_string(x) + "," + std::to_string(y) + "," +
                       quoted(text, count) + ") " + font_desc(*d));
    const FontMetrics& m = dc_font(*d);
    const POINT p = to_device(*d, x, y);
    // The origin is converted to device units because tabbed compares it with device positions;
    // only its x matters.
    const int origin = to_device(*d, tab_origin, 0).x;
    int top = p.y;
    if ((d->st.text_align & TA_BASELINE) == TA_BASELINE)
        top -= m.ascent;
    else if ((d->st.text_align & TA_BASELINE) == TA_BOTTOM)
        top -= m.height;
    const int w =
        tabbed(*d, p.x, top, text, count, device_tabs(*d, tab_count, tab_stops), origin, true);
    // Width goes in the low word and height in the high word, each cut to 16 bits: 100 by 16 gives
    // 0x00100064.
    return MAKELONG(static_cast<WORD>(round_int(w / scale_x(*d))),
                    static_cast<WORD>(round_int(m.height / scale_y(*d))));
}

BOOL GetTextExtentPoint(HDC h, LPCSTR text, int count, SIZE* size) {
    Dc* d = dc(h);
    // Null text is accepted with a count of 0; the height is then still that of the font.
    if (!d || !size || count < 0 || (!text && count > 0)) return FALSE;
    const FontMetrics& m = dc_font(*d);
    const int w = text_width(m, text, count, d->st.char_extra);
    // In device units the extent is the device width and height themselves.
    const double sx = scale_x(*d), sy = scale_y(*d);
    size->cx = sx == 1.0 ? w : round_int(w / sx);
    size->cy = sy == 1.0 ? m.height : round_int(m.height / sy);
    return TRUE;
}

DWORD GetTextExtent(HDC h, LPCSTR text, int count) {
    SIZE s{};
    if (!GetTextExtentPoint(h, text, count, &s)) return 0;
    // Each part keeps only its low 16 bits, so a width of 70000 comes back as 4464.
    // GetTextExtentPoint returns the full values.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}

DWORD GetTabbedTextExtent(HDC h, LPCSTR text, int count, int tab_count, const int* tab_stops) {
    Dc* d = dc(h);
    if (!d || !text || count < 0) return 0;
    const FontMetrics& m = dc_font(*d);
    // Measures from position 0 with the tab origin also at 0, so stops count from the start of the
    // text. TabbedTextOut can give another width when its tab origin differs from x.
    const int w = tabbed(*d, 0, 0, text, count, device_tabs(*d, tab_count, tab_stops), 0, false);
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(round_int(w / scale_x(*d))),
                                       static_cast<WORD>(round_int(m.height / scale_y(*d)))));
}

namespace {

struct Line {
    std::string text;
    // An index into text after the prefixes are gone, or -1 for none.
    int prefix_at = -1;  // the character underlined for a mnemonic
};

// Takes the '&' prefixes out of a line: "&&" is one '&', "&x" underlines x.
Line strip_prefix(const std::string& s, bool prefix) {
    Line l;
    if (!prefix) {
        l.text = s;
        return l;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            // Steps past the '&' so that the character after it is taken literally. "Save &&
            // &Exit" becomes "Save & Exit" with prefix_at 7.
            ++i;
            // Only the first mnemonic of a line is marked; later ones just lose their '&'.
            if (s[i] != '&' && l.prefix_at < 0) l.prefix_at = static_cast<int>(l.text.size());
        } else if (s[i] == '&') {
            continue;
        }
        l.text += s[i];
    }
    return l;
}

}  // namespace

int DrawText(HDC h, LPCSTR text, int count, RECT* rect, UINT format) {
    Dc* d = dc(h);
    if (!d || !rect || !text) return 0;
    const int n = length_of(text, count);
    const FontMetrics& m = dc_font(*d);
    const std::string all(text, static_cast<std::size_t>(n));
    const bool single = format & DT_SINGLELINE;
    const bool prefix = !(format & DT_NOPREFIX);
    const RECT dr = to_device_rect(*d, rect->left, rect->top, rect->right, rect->bottom);
    const int box_w = dr.right - dr.left;
    const int line_h = m.height + ((format & DT_EXTERNALLEADING) ? m.external_leading : 0);
    std::vector<int> stops;
    if (format & DT_EXPANDTABS) {
        const int chars =
            (format & DT_TABSTOP) ? std::max(1, static_cast<int>((format >> 8) & 0xFF)) : 8;
        // A single entry makes next_tab repeat the stop: 8 characters of 7 pixels give stops at
        // 56, 112 and so on.
        stops.push_back(chars * m.ave_width);
    }
    // Wrapping, alignment and the calculated rectangle all measure with this, which uses the same
    // tab or plain path as the drawing below.
    auto width_of = [&](const std::string& s) {
        if (format & DT_EXPANDTABS)
            return tabbed(*d, 0, 0, s.data(), static_cast<int>(s.size()), stops, 0, false);
        return text_width(m, s.data(), static_cast<int>(s.size()), d->st.char_extra);
    };
    // Split into lines at line ends, then at blanks when words must wrap.
    std::vector<std::string> raw;
    if (single) {
        raw.push_back(all);
    } else {
        std::string cur;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\r' || all[i] == '\n') {
                raw.push_back(cur);
                cur.clear();
                // A CR LF pair ends one line; a lone CR or LF ends one as well.
                if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
            } else {
                cur += all[i];
            }
        }
        // The rest is added even when empty, so "a\r\n" counts as two lines and an empty text as
        // one.
        raw.push_back(cur);
    }
    std::vector<Line> lines;
    for (const std::string& r : raw) {
        if (!(format & DT_WORDBREAK) || single) {
            lines.push_back(strip_prefix(r, prefix));
            continue;
        }
        std::string cur;
        std::size_t i = 0;
        while (i < r.size()) {
            std::size_t j = i;
            while (j < r.size() && r[j] == ' ') ++j;
            std::size_t k = j;
            while (k < r.size() && r[k] != ' ') ++k;
            // The word carries the blanks before it, so spacing inside a line survives. Each pass
            // takes at least one character, which ends the loop.
            const std::string word = r.substr(i, k - i);
            const std::string trial = cur + word;
            // Prefixes are removed before measuring so that '&' takes no room. A first word wider
            // than the box is kept whole on its line, since cur is still empty.
            if (!cur.empty() && width_of(strip_prefix(trial, prefix).text) > box_w) {
                lines.push_back(strip_prefix(cur, prefix));
                cur = r.substr(j, k - j);  // blanks at a break are dropped
            } else {
                cur = trial;
            }
            i = k;
        }
        lines.push_back(strip_prefix(cur, prefix));
    }
    int max_w = 0;
    for (const Line& l : lines) max_w = std::max(max_w, width_of(l.text));
    // With DT_EXTERNALLEADING the last line's leading is counted too.
    const int total_h = line_h * static_cast<int>(lines.size());
    if (recording() && !(format & DT_CALCRECT))
        record(
            *d, "DrawText(" + quoted(text, n) + "," + std::to_string(rect->left) + "," +
                    std::to_string(rect->top) + "," + std::to_string(rect->right) + "," +
                    std::to_string(rect->bottom) + ",0x" +
                    [&] {
                        char b[8];
                        std::snprintf(b, sizeof b, "%X", format);
                        return std::string(b);
                    }() +
                    ") " + font_desc(*d));
    if (format & DT_CALCRECT) {
        // Converting both corners and taking the difference cancels the logical origin. Left and
        // top stay as given; only right and bottom change.
        const POINT lt = to_logical(*d, dr.left, dr.top);
        const POINT rb = to_logical(*d, dr.left + max_w, dr.top + total_h);
        rect->right = rect->left + (rb.x - lt.x);
        rect->bottom = rect->top + (rb.y - lt.y);
        return round_int(total_h / scale_y(*d));
    }
    int y = dr.top;
    // Vertical placement applies to single-line text only. In a box from 100 to 130, a line height
    // of 16 gives y = 107.
    if (single && (format & DT_VCENTER))
        y = dr.top + (dr.bottom - dr.top - line_h) / 2;
    else if (single && (format & DT_BOTTOM))
        y = dr.bottom - line_h;
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &dr;
    for (const Line& l : lines) {
        const int w = width_of(l.text);
        int x = dr.left;
        if (format & DT_CENTER)
            x = dr.left + (box_w - w) / 2;
        else if (format & DT_RIGHT)
            x = dr.right - w;
        if (format & DT_EXPANDTABS) {
            // The tab origin is the line's own left edge, which matches width_of measuring from 0.
            tabbed(*d, x, y, l.text.data(), static_cast<int>(l.text.size()), stops, x, true);
        } else {
            draw_text_cell(*d, m, x, y, w, l.text.data(), static_cast<int>(l.text.size()), nullptr,
                           clip, nullptr, l.prefix_at, l.prefix_at >= 0 ? 1 : 0);
        }
        y += line_h;
    }
    return round_int(total_h / scale_y(*d));
}

}  // namespace win
