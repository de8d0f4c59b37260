// The text engine: lines broken at carriage returns and at the last blank
// that fits, measured with the selected font, drawn clipped to their line,
// and how much of a text fits above a bottom limit.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "reporting/rich_text.h"
#include "run.h"
#include "win/gdi.h"

namespace lyt {
namespace {

win::HDC hdc_of(void* dc) {
    return dc ? static_cast<DrawContext*>(dc)->out : 0;
}

int extent(win::HDC dc, const char* text, int n, int tab_width) {
    if (n <= 0) return 0;
    // Without a tab the tabbed extent is the plain one.
    if (!std::memchr(text, '\t', static_cast<std::size_t>(n)))
        return win::LOWORD(win::GetTextExtent(dc, text, n));
    const int stops[1] = {tab_width};
    return win::LOWORD(win::GetTabbedTextExtent(dc, text, n, tab_width > 0 ? 1 : 0,
                                                tab_width > 0 ? stops : nullptr));
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The widest extent the platform answers: GetTextExtent gives it in a word.
constexpr int kMaxExtent = 0xFFFF;

// Whether the lines of text[0, n) are fitted in `width` by the widths alone:
// the font's extents are their sums, no tab moves a character to a stop, and
// no sum up to the character that passes the width leaves the extent's word.
bool widths_suffice(const FontMeasures& font, int width, const char* text, std::size_t n) {
    return font.sums && width <= kMaxExtent - font.max_width && !std::memchr(text, '\t', n);
}

// What a far slot points to, looked up once; null for none.
template <class T>
T* resolved(const FarPtr<T>& p) {
    return p.v ? p.get() : nullptr;
}

// The measures kept for `font` on `dc` while a page is printed, or null.
const MeasuredFont* kept_font(win::HDC dc, win::HGDIOBJ font) {
    for (const MeasuredFont& f : run().fonts)
        if (f.dc == dc && f.font == font) return &f;
    return nullptr;
}

}  // namespace

void mark_widths(MeasuredFont& f) {
    const FontMeasures& m = f.measures;
    const int least = *std::min_element(m.widths.begin(), m.widths.end());
    f.marked = m.sums && least >= 0 && m.max_width <= kMaxExtent;
    if (!f.marked) return;
    for (int c = 0; c < 256; ++c)
        f.markedWidths[c] = static_cast<std::uint32_t>(m.widths[c]) +
                            (c == '\t' || c == '\r' ? MeasuredFont::kLineMark : 0);
}

int HVTENDOFLINE(const char* text, int limit, int start) {
    if (!text || start >= limit) return limit;
    const void* r = std::memchr(text + start, '\r', static_cast<std::size_t>(limit - start));
    return r ? static_cast<int>(static_cast<const char*>(r) - text) : limit;
}

int HVTNEXTLINE(const char* text, int limit, int offset) {
    if (!text) return offset;
    int i = offset;
    while (i < limit && text[i] == '\r') ++i;
    if (i < limit && text[i] == '\n') ++i;
    return i;
}

int HVTCLIPLINE(void* dc, const int* widths, int width, int tab_width, const char* text, int start,
                int end) {
    if (!text || !widths || start >= end) return start;
    const win::HDC h = hdc_of(dc);
    int w = 0;
    int i = start;
    while (i < end) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t' && tab_width > 0)
            w = (w / tab_width + 1) * tab_width;
        else
            w += widths[c];
        ++i;
        if (w > width) break;
    }
    int m = extent(h, text + start, i - start, tab_width);
    while (m > width && i > start) {
        --i;
        m = extent(h, text + start, i - start, tab_width);
    }
    while (m < width && i < end) {
        const int next = extent(h, text + start, i + 1 - start, tab_width);
        if (next > width) break;
        ++i;
        m = next;
    }
    return i;
}

namespace {

// fit_line for a line whose widths suffice.
[[gnu::always_inline]] inline int fit_by_widths(const FontMeasures& font, int width,
                                                const char* text, int start, int end) {
    if (start >= end) return start;
    // A line that fits even in the widest characters needs no sum.
    if (static_cast<long long>(end - start) * font.max_width <= width) return end;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const int* widths = font.widths.data();
    // Eight characters at a time while they fit, then one at a time.
    int w = 0, i = start;
    for (; end - i >= 8; i += 8) {
        const unsigned char* b = bytes + i;
        const int eight = widths[b[0]] + widths[b[1]] + widths[b[2]] + widths[b[3]] + widths[b[4]] +
                          widths[b[5]] + widths[b[6]] + widths[b[7]];
        if (w + eight > width) break;
        w += eight;
    }
    for (; i < end; ++i) {
        w += widths[bytes[i]];
        if (w > width) return i;
    }
    return end;
}

}  // namespace

int fit_line(void* dc, const FontMeasures& font, int width, const char* text, int start, int end) {
    if (start < end &&
        !widths_suffice(font, width, text + start, static_cast<std::size_t>(end - start)))
        return HVTCLIPLINE(dc, font.widths.data(), width, font.tab_width, text, start, end);
    return fit_by_widths(font, width, text, start, end);
}

FontMeasures measure_font(win::HDC dc) {
    FontMeasures m;
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(dc, &tm);
    m.line_height = tm.tmHeight > 0 ? tm.tmHeight : 1;
    m.tab_width = extent(dc, "\t", 1, 0) / 32;
    win::GetCharWidth(dc, 0, 255, m.widths.data());
    m.max_width = *std::max_element(m.widths.begin(), m.widths.end());
    // Characters are whole device units wide, so in device units and without
    // extra space a text measures the sum of its characters' widths.
    m.sums = win::GetMapMode(dc) == win::MM_TEXT && win::GetTextCharacterExtra(dc) == 0;
    return m;
}

const FontMeasures* cached_font_measures(win::HDC dc, win::HGDIOBJ font) {
    PrintRun& r = run();
    // Only while a page is printed nothing else changes the fonts, the
    // mapping or the character spacing of the device context.
    if (!r.info) return nullptr;
    if (const MeasuredFont* kept = kept_font(dc, font)) return &kept->measures;
    FontMeasures m = measure_font(dc);
    // Measures taken while something else than a font stands for it are the
    // device context's font's, which may change: they are not summed.
    if (win::IsGDIObject(font) != win::OBJ_FONT) m.sums = false;
    MeasuredFont& kept = r.fonts.emplace_back(MeasuredFont{dc, font, m});
    mark_widths(kept);
    return &kept.measures;
}

ClipTest::ClipTest(win::HDC dc) : dc_(dc) {
    type_ = win::GetClipBox(dc, &box_);
    // With equal window and viewport extents logical units are device units
    // moved by whole units, so the box is exactly the clipping rectangle.
    const DWORD window = win::GetWindowExt(dc), viewport = win::GetViewportExt(dc);
    exact_ = window == viewport && win::LOWORD(window) != 0 && win::HIWORD(window) != 0 &&
             (type_ == win::SIMPLEREGION || type_ == win::NULLREGION);
    // Nothing meets an empty box.
    if (type_ == win::NULLREGION) box_ = win::RECT{};
    empty_ = !(box_.left < box_.right && box_.top < box_.bottom);
    constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
    wide_ = empty_ ? win::RECT{kMost, kMost, kLeast, kLeast}
                   : win::RECT{box_.left - kItemMargin, box_.top - kItemMargin,
                               box_.right + kItemMargin, box_.bottom + kItemMargin};
}

bool ClipTest::widened_visible(const win::RECT& r) const {
    return visible(
        {r.left - kItemMargin, r.top - kItemMargin, r.right + kItemMargin, r.bottom + kItemMargin});
}

namespace {

// draw_text's lines of text[0, length); `by_widths` when the widths are known
// to suffice for every line. Inlined, so that measuring by widths alone keeps
// only what it uses.
[[gnu::always_inline]] inline SHORT draw_lines(void* dc, win::HBRUSH brush, WORD flags,
                                               const win::RECT* rect, int bottom, int alignment,
                                               const char* text, int length, DSTEXTWRAP* wrap,
                                               const FontMeasures& font, const ClipTest* clip,
                                               bool by_widths) {
    const win::HDC h = hdc_of(dc);
    int limit = length;
    if (wrap->end > wrap->start && wrap->end < length) limit = wrap->end;
    const bool grow = wrap->canGrow != 0;
    if (!grow) bottom = rect->bottom;
    int y = rect->top;
    const int width = rect->right - rect->left;
    const int line_height = font.line_height;

    bool broke = false;
    int total = 0, fitting = 0;
    int pos = wrap->start < 0 ? 0 : wrap->start;
    while (pos < limit) {
        const int eol = HVTENDOFLINE(text, limit, pos);
        const int fit = by_widths ? fit_by_widths(font, width, text, pos, eol)
                                  : fit_line(dc, font, width, text, pos, eol);
        enum { kEnd, kBlank, kCut } how = kEnd;
        int line_end = eol;
        if (fit < eol) {
            how = kCut;
            line_end = fit > pos ? fit : pos + 1;
            for (int b = fit; b > pos; --b)
                if (is_blank(text[b])) {
                    line_end = b;
                    how = kBlank;
                    break;
                }
        }
        if (flags & kDrawText) {
            const win::RECT line{rect->left, y, rect->right, y + line_height};
            if (clip ? clip->visible(line) : win::RectVisible(h, &line) != 0) {
                if (brush) win::FillRect(h, &line, brush);
                const int x = alignment == 1   ? (rect->left + rect->right) / 2
                              : alignment == 2 ? rect->right
                                               : rect->left;
                win::ExtTextOut(h, x, y, win::ETO_CLIPPED, &line, text + pos,
                                static_cast<unsigned>(line_end - pos), nullptr);
            }
        }
        y += line_height;
        total += line_height;
        if (y > bottom) {
            if (!broke) {
                broke = true;
                wrap->breakOffset = static_cast<SHORT>(pos);
            }
            if (!grow) {
                wrap->breakOffset = 0;
                break;
            }
        } else {
            fitting += line_height;
        }
        if (how == kBlank) {
            pos = line_end;
            while (pos < limit && is_blank(text[pos])) ++pos;
        } else if (how == kEnd) {
            pos = HVTNEXTLINE(text, limit, eol);
            if (pos == eol) break;  // the text's end
        } else {
            pos = line_end;
        }
    }
    if (!broke) wrap->breakOffset = 0;
    wrap->totalHeight = static_cast<SHORT>(total);
    wrap->fittingHeight = static_cast<SHORT>(fitting);
    return wrap->fittingHeight;
}

// one_fitting_line, inlined where the text engine fits a text: no line ends
// in the text and no tab, so it is one line high, and it fits when that line
// ends above the bottom it may reach. One pass over the text finds its width
// and whether it is such a text.
[[gnu::always_inline]] inline std::optional<SHORT> fit_one_line(const MeasuredFont& f,
                                                                const win::RECT& rect, int bottom,
                                                                const char* text,
                                                                std::size_t length,
                                                                DSTEXTWRAP* wrap) {
    const int width = rect.right - rect.left;
    if (!f.marked || wrap->start > 0 || width < 0 || width > kMaxExtent - f.measures.max_width)
        return std::nullopt;
    if (length == 0 || length > MeasuredFont::kLongestMarked) return std::nullopt;
    // An end offset inside the text measures only up to it.
    if (wrap->end > wrap->start && wrap->end < static_cast<int>(length)) return std::nullopt;
    // A tab or a carriage return takes the sum past any width a text may
    // have, so one test stops at the first of them or where the text stops
    // fitting.
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const auto* end = at + length;
    const std::uint32_t* widths = f.markedWidths.data();
    const auto fits = static_cast<std::uint32_t>(width);
    std::uint32_t sum = 0;
    for (; end - at >= 8; at += 8) {
        sum += widths[at[0]] + widths[at[1]] + widths[at[2]] + widths[at[3]] + widths[at[4]] +
               widths[at[5]] + widths[at[6]] + widths[at[7]];
        if (sum > fits) return std::nullopt;
    }
    if (end - at >= 4) {
        sum += widths[at[0]] + widths[at[1]] + widths[at[2]] + widths[at[3]];
        at += 4;
    }
    // The last three at most, written out (a loop is vectorized for lengths
    // it never has).
    switch (end - at) {
        case 3:
            sum += widths[at[2]];
            [[fallthrough]];
        case 2:
            sum += widths[at[1]];
            [[fallthrough]];
        case 1:
            sum += widths[at[0]];
            break;
        default:
            break;
    }
    if (sum > fits) return std::nullopt;
    const int line = f.measures.line_height;
    const int lowest = wrap->canGrow ? bottom : rect.bottom;
    wrap->breakOffset = 0;
    wrap->totalHeight = static_cast<SHORT>(line);
    wrap->fittingHeight = static_cast<SHORT>(rect.top + line > lowest ? 0 : line);
    return wrap->fittingHeight;
}

}  // namespace

std::optional<SHORT> one_fitting_line(const MeasuredFont& f, const win::RECT& rect, int bottom,
                                      const char* text, DSTEXTWRAP* wrap) {
    // Longer texts than the marks allow are not measured to their end.
    return fit_one_line(f, rect, bottom, text, strnlen(text, MeasuredFont::kLongestMarked + 1),
                        wrap);
}

SHORT HVTDRAWTEXT(void* dc, win::HBRUSH brush, WORD flags, const win::RECT* rect, int bottom,
                  int alignment, const char* text, DSTEXTWRAP* wrap, DSRTFSTUFF* rtf) {
    if (!wrap || !rect || !text) return 0;
    const FontMeasures font = measure_font(hdc_of(dc));
    return draw_text(dc, brush, flags, rect, bottom, alignment, text, wrap, rtf, font, nullptr);
}

SHORT draw_text(void* dc, win::HBRUSH brush, WORD flags, const win::RECT* rect, int bottom,
                int alignment, const char* text, DSTEXTWRAP* wrap, DSRTFSTUFF* rtf,
                const FontMeasures& font, const ClipTest* clip) {
    if (!wrap || !rect || !text) return 0;
    wrap->totalHeight = 0;
    wrap->fittingHeight = 0;
    if (flags & kDrawRichText) {
        DSRTFSTUFF own{};
        if (!rtf) rtf = &own;
        rtf->dc = dc;
        return rpt::DRAWRICHTEXT(text, (flags & kDrawText) ? 0 : 1, rect, bottom, wrap, rtf);
    }
    return draw_lines(dc, brush, flags, rect, bottom, alignment, text,
                      static_cast<int>(std::strlen(text)), wrap, font, clip, false);
}

SHORT HVTCALCTEXTWRAP(tagJOBREC* job, void* dc, tagOBJNODE* object, tagSECNODE*,
                      const win::RECT* rect, int bottom, const char* text, DSTEXTWRAP* wrap,
                      DSRTFSTUFF* rtf) {
    tagTPLOBJREC* rec = object ? resolved(object->record) : nullptr;
    tagEVALREC* ev = object ? resolved(object->eval) : nullptr;
    if (!rec || !ev || !wrap) return 0;
    const bool box = rec->kind == rpt::kKindCalcBox || rec->kind == rpt::kKindDbBox;
    // The field the box shows, as source_of finds it from the record in hand.
    tagOBJNODE* source =
        box ? object_by_id(job, reinterpret_cast<const rpt::tagBOXREC*>(rec)->fieldId) : nullptr;
    const tagTPLOBJREC* field = source ? resolved(source->record) : nullptr;
    return calc_text_wrap(job, dc,
                          {rec, ev, field, text ? std::string_view(text) : std::string_view(), rtf},
                          rect, bottom, wrap);
}

namespace {

// calc_text_wrap of a text its font's kept widths do not fit: plain text is
// measured with the object's font selected; rich text is laid out with the
// object's brush and pen too, and may change more of the device context,
// which is given back as it was. Apart, so that the usual text's way saves
// no more than it uses.
[[gnu::noinline]] SHORT wrap_with_selected(void* dc, const tagEVALREC* ev, bool rich,
                                           const win::RECT* rect, int bottom, const char* chars,
                                           DSTEXTWRAP* wrap, DSRTFSTUFF* rtf) {
    const win::HDC h = hdc_of(dc);
    const int saved = rich ? win::SaveDC(h) : 0;
    win::HGDIOBJ old_brush = 0, old_font = 0, old_pen = 0;
    if (rich && ev->brush) old_brush = win::SelectObject(h, ev->brush->object);
    if (ev->font) old_font = win::SelectObject(h, ev->font->object);
    if (rich && ev->pen) old_pen = win::SelectObject(h, ev->pen->object);
    std::optional<FontMeasures> fresh;
    const FontMeasures* font = ev->font ? cached_font_measures(h, ev->font->object) : nullptr;
    if (!font) font = &fresh.emplace(measure_font(h));
    const SHORT result =
        draw_text(dc, 0, rich ? 0x9 : 0xA, rect, bottom, 0, chars, wrap, rtf, *font, nullptr);
    if (rich && ev->pen) win::SelectObject(h, old_pen);
    if (ev->font) win::SelectObject(h, old_font);
    if (rich && ev->brush) win::SelectObject(h, old_brush);
    if (rich) win::RestoreDC(h, saved);
    return result;
}

}  // namespace

SHORT calc_text_wrap(tagJOBREC* job, void* dc, const WrapRequest& request, const win::RECT* rect,
                     int bottom, DSTEXTWRAP* wrap) {
    const std::string_view text = request.text;
    DSRTFSTUFF* const rtf = request.rtf;
    const tagTPLOBJREC* rec = request.record;
    tagEVALREC* ev = request.eval;
    const win::HDC h = hdc_of(dc);
    const bool box = rec->kind == rpt::kKindCalcBox || rec->kind == rpt::kKindDbBox;
    const tagTPLOBJREC* field = box ? request.field : nullptr;
    const bool rich = field && data_type_of(field) == 16;

    wrap->canGrow = rec->kind == rpt::kKindTextBlock ? 1
                    : box ? reinterpret_cast<const rpt::tagBOXREC*>(rec)->w183
                          : 0;
    wrap->start = ev->resume;
    wrap->end = ev->remaining;
    wrap->breakOffset = wrap->totalHeight = wrap->fittingHeight = 0;
    if (rtf) {
        rtf->dc = dc;
        const rpt::tagPRINTERREC* printer = job ? resolved(job->printer) : nullptr;
        rtf->resolution = printer ? printer->logPixelsX : 0;
        rtf->zero = 0;
        rtf->font = 0;
        if (rich && !(rpt::peek<SHORT>(field, 185) & 0x8) && ev->font) rtf->font = ev->font->object;
    }
    if (text.empty() || !rect) return 0;
    const char* const chars = text.data();
    // Plain text whose lines are fitted by the kept widths of its font needs
    // nothing of the device context.
    const rpt::tagGDIREC* own_font = resolved(ev->font);
    if (!rich && own_font && run().info) {
        if (const MeasuredFont* kept = kept_font(h, own_font->object)) {
            if (const std::optional<SHORT> one =
                    fit_one_line(*kept, *rect, bottom, chars, text.size(), wrap))
                return *one;
            if (widths_suffice(kept->measures, rect->right - rect->left, chars, text.size()))
                return draw_lines(dc, 0, 0xA, rect, bottom, 0, chars, static_cast<int>(text.size()),
                                  wrap, kept->measures, nullptr, true);
        }
    }
    return wrap_with_selected(dc, ev, rich, rect, bottom, chars, wrap, rtf);
}

}  // namespace lyt
