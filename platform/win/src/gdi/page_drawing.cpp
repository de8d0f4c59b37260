#include "page_drawing.h"

#include <algorithm>
#include <cmath>

namespace win::gdi {
namespace {

using pdf::put;

// "0.502" and the like: a colour component as PDF takes it, for each byte.
const std::array<std::string, 256>& components() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) put(t[static_cast<std::size_t>(i)], i / 255.0);
        return t;
    }();
    return table;
}

void put_color(std::string& out, COLORREF c, const char* op) {
    const auto& k = components();
    out += k[GetRValue(c)];
    out += ' ';
    out += k[GetGValue(c)];
    out += ' ';
    out += k[GetBValue(c)];
    out += ' ';
    out += op;
    out += '\n';
}

void put_rect(std::string& out, const RECT& r) {
    put(out, {r.left, r.top, r.right - r.left, r.bottom - r.top});
    out += " re\n";
}

// Paints an image XObject on the device rectangle at (x, y) of w x h; an
// image's first row is its top.
void put_image(std::string& out, std::string_view name, int x, int y, int w, int h) {
    out += "q ";
    put(out, {w, 0, 0, -h, x, y + h});
    out += " cm /";
    out += name;
    out += " Do Q\n";
}

// Each byte as it stands in a PDF string: ( ) \ escaped, bytes outside
// 32..126 in octal.
const std::array<std::string, 256>& string_bytes() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) {
            std::string& s = t[static_cast<std::size_t>(c)];
            if (c == '(' || c == ')' || c == '\\') {
                s = std::string("\\") + static_cast<char>(c);
            } else if (c < 32 || c > 126) {
                s = "\\";
                s += static_cast<char>('0' + (c >> 6));
                s += static_cast<char>('0' + ((c >> 3) & 7));
                s += static_cast<char>('0' + (c & 7));
            } else {
                s = std::string(1, static_cast<char>(c));
            }
        }
        return t;
    }();
    return table;
}

bool same_rects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RECT& x, const RECT& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    });
}

std::string pixels_rgb(std::span<const std::uint32_t> px) {
    std::string rgb(px.size() * 3, '\0');
    for (std::size_t i = 0; i < px.size(); ++i) {
        rgb[i * 3] = static_cast<char>(px[i] >> 16);
        rgb[i * 3 + 1] = static_cast<char>(px[i] >> 8);
        rgb[i * 3 + 2] = static_cast<char>(px[i]);
    }
    return rgb;
}

}  // namespace

PageDrawing::PageDrawing(pdf::Document::Sink sink, int width, int height, int dpi)
    : doc_(std::move(sink)),
      width_(width),
      height_(height),
      scale_(72.0 / dpi),
      out_(doc_.content()) {
    begin_page();
}

void PageDrawing::begin_page() {
    doc_.begin_page(width_ * scale_, height_ * scale_);
    // Device units to points, y pointing down; then a group for the clip.
    out_ += "q ";
    put(out_, scale_);
    out_ += " 0 0 ";
    put(out_, -scale_);
    out_ += " 0 ";
    put(out_, height_ * scale_);
    out_ += " cm\nq\n";
    clip_.clear();
    wanted_clip_.clear();
    clip_changed_ = false;
    forget_state();
}

void PageDrawing::forget_state() {
    fill_.reset();
    stroke_.reset();
    line_width_ = -1;
    dashes_ = {};
    font_ = {};
    font_size_ = 0;
    char_space_ = 0;
}

// The clip is set when something is drawn under it, so a clip that nothing
// was drawn under costs nothing.
void PageDrawing::set_clip(const std::vector<RECT>& rects) {
    wanted_clip_ = rects;
    clip_changed_ = !same_rects(wanted_clip_, clip_);
}

void PageDrawing::end_text() {
    if (!in_text_) return;
    out_ += "ET\n";
    in_text_ = false;
}

void PageDrawing::graphics() {
    end_text();
    sync_clip();
}

void PageDrawing::sync_clip() {
    if (!clip_changed_) return;
    clip_changed_ = false;
    end_text();
    // The clip can only be narrowed, so a new one starts from a fresh group,
    // which also forgets the colours, line and font set in the old one.
    out_ += "Q q\n";
    forget_state();
    clip_ = wanted_clip_;
    if (clip_.empty()) return;
    for (const RECT& r : clip_) put_rect(out_, r);
    out_ += "W n\n";
}

void PageDrawing::prepare_whole_page() {
    if (overlay_drawn_) place_overlay();
    wanted_clip_.clear();
    clip_changed_ = !clip_.empty();
}

void PageDrawing::prepare(const Region& clip) {
    if (overlay_drawn_) place_overlay();
    // The whole page needs no clip; nothing visible clips to an empty rectangle.
    if (clip.rects.size() == 1 && clip.rects[0].left <= 0 && clip.rects[0].top <= 0 &&
        clip.rects[0].right >= width_ && clip.rects[0].bottom >= height_) {
        set_clip({});
    } else if (clip.empty()) {
        set_clip({RECT{0, 0, 0, 0}});
    } else {
        set_clip(clip.rects);
    }
}

void PageDrawing::fill_color(COLORREF c) {
    c &= 0xFFFFFF;
    if (fill_ && *fill_ == c) return;
    put_color(out_, c, "rg");
    fill_ = c;
}

void PageDrawing::fill_rect(const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    graphics();
    fill_color(color);
    put_rect(out_, r);
    out_ += "f\n";
}

bool PageDrawing::set_fill_brush(const Dc& d, HBRUSH brush) {
    const Brush* b = get<Brush>(brush);
    if (!b || b->lb.lbStyle == BS_NULL) return false;
    graphics();
    if (b->lb.lbStyle == BS_SOLID || b->lb.lbStyle == BS_INDEXED) {
        fill_color(b->lb.lbColor);
        return true;
    }
    // Hatches and patterns tile the page from the brush origin.
    const std::array<std::uint32_t, 64> cell = brush_cell(d, *b);
    std::string key(reinterpret_cast<const char*>(cell.data()), sizeof cell);
    key += std::to_string(d.st.brush_org.x) + "," + std::to_string(d.st.brush_org.y);
    // The cell is an inline image, which poppler and others paint without
    // seams; a hatch over a transparent background is a stencil in its colour.
    std::string ops;
    bool opaque = true;
    for (const std::uint32_t v : cell) opaque = opaque && (v >> 24) != 0;
    if (opaque) {
        ops = "q 8 0 0 -8 0 8 cm BI /W 8 /H 8 /CS /RGB /BPC 8 ID\n";
        ops += pixels_rgb(cell);
    } else {
        put_color(ops, b->lb.lbColor, "rg");
        ops += "q 8 0 0 -8 0 8 cm BI /W 8 /H 8 /IM true /D [1 0] ID\n";
        for (int y = 0; y < 8; ++y) {
            unsigned char row = 0;
            for (int x = 0; x < 8; ++x)
                if (cell[static_cast<std::size_t>(y * 8 + x)] >> 24) row |= 0x80 >> x;
            ops += static_cast<char>(row);
        }
    }
    ops += "\nEI Q\n";
    const double page_h = height_ * scale_;
    const std::array<double, 6> matrix{
        scale_, 0, 0, -scale_, d.st.brush_org.x * scale_, page_h - d.st.brush_org.y * scale_};
    const std::string_view name = doc_.pattern(key, 8, matrix, ops);
    out_ += "/Pattern cs /";
    out_ += name;
    out_ += " scn\n";
    fill_.reset();
    return true;
}

void PageDrawing::fill_rects(std::span<const RECT> rects) {
    graphics();
    bool any = false;
    for (const RECT& r : rects) {
        if (r.right <= r.left || r.bottom <= r.top) continue;
        put_rect(out_, r);
        any = true;
    }
    if (any) out_ += "f\n";
}

bool PageDrawing::ink_within(const FontMetrics& m, int x, int baseline, LPCSTR text, int count,
                             int extra, const int* dx, const RECT& r) {
    if (!m.program) return true;
    const pdf::FontProgram& f = *m.program;
    const pdf::GlyphInk& ink = f.ink();
    const double ky = m.em / f.units_per_em, kx = ky * m.hscale;
    // Runs with characters side by side are inside when the extremes of
    // every glyph are; a character's width is rounded, by half a unit at most.
    if (!dx && extra >= 0) {
        const int width = text_width(m, text, count, extra);
        if (x + ink.left * kx >= r.left && x + width + ink.over * kx + 0.5 <= r.right &&
            baseline - ink.top * ky >= r.top && baseline - ink.bottom * ky <= r.bottom)
            return true;
    }
    double pos = x;
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (ink.has[c]) {
            const auto& box = ink.box[c];
            if (pos + box[0] * kx < r.left || pos + box[2] * kx > r.right ||
                baseline - box[3] * ky < r.top || baseline - box[1] * ky > r.bottom)
                return false;
        }
        pos += dx ? dx[i] : m.widths[c] + extra;
    }
    return true;
}

void PageDrawing::text(const FontMetrics& m, int x, int baseline, LPCSTR text, int count, int extra,
                       const int* dx, COLORREF color) {
    if (!m.program || count <= 0) return;
    sync_clip();
    fill_color(color);
    const double size = m.em * m.hscale;  // device units a thousandth of the widths is of
    const pdf::SizedFont font = doc_.font(&m, *m.program, m.widths, size);
    if (!in_text_) {
        out_ += "BT\n";
        in_text_ = true;
    }
    if (font.name != font_ || m.em != font_size_) {
        out_ += '/';
        out_ += font.name;
        out_ += ' ';
        put(out_, m.em);
        out_ += " Tf\n";
        font_ = font.name;
        font_size_ = m.em;
    }
    // Character extra is the text's character spacing, in text space.
    const double char_space = dx ? 0.0 : extra / m.hscale;
    if (char_space != char_space_) {
        put(out_, char_space);
        out_ += " Tc\n";
        char_space_ = char_space;
    }
    if (m.hscale == 1)
        out_ += '1';
    else
        put(out_, m.hscale);
    out_ += " 0 0 -1 ";
    put(out_, x);
    out_ += ' ';
    put(out_, baseline);
    out_ += " Tm\n";
    // A run shown as it is, unless a position needs putting right.
    const std::size_t start = out_.size();
    bool adjusted = false;
    out_ += '(';
    // The font's widths advance each character as the desktop does; given
    // positions, and what rounding leaves over, are put right where the
    // positions differ, worked out from the positions so far so that
    // nothing adds up along the run.
    const auto& bytes = string_bytes();
    const double unit = size / 1000.0;
    const double spacing = char_space * m.hscale;
    double pdf_pos = 0;  // where a viewer is, from x
    long target = 0;     // where the desktop is
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c <= 126 && c != '(' && c != ')' && c != '\\')
            out_ += static_cast<char>(c);
        else
            out_ += bytes[c];
        target += dx ? dx[i] : m.widths[c] + extra;
        pdf_pos += (*font.widths)[c] * unit + spacing;
        if (i + 1 == count) break;
        const double off = pdf_pos - static_cast<double>(target);
        if (off > 0.001 || off < -0.001) {
            const double adjust = std::round(off / unit * 1000.0) / 1000.0;
            if (!adjusted) out_.insert(start, 1, '[');
            adjusted = true;
            out_ += ") ";
            put(out_, adjust);
            out_ += " (";
            pdf_pos -= adjust * unit;
        }
    }
    out_ += adjusted ? ")] TJ\n" : ") Tj\n";
}

void PageDrawing::path_ops(const cairo_path_t* path) {
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        auto point = [&](int k) {
            put(out_, d[k].point.x);
            out_ += ' ';
            put(out_, d[k].point.y);
            out_ += ' ';
        };
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                point(1);
                out_ += "m\n";
                break;
            case CAIRO_PATH_LINE_TO:
                point(1);
                out_ += "l\n";
                break;
            case CAIRO_PATH_CURVE_TO:
                point(1);
                point(2);
                point(3);
                out_ += "c\n";
                break;
            case CAIRO_PATH_CLOSE_PATH:
                out_ += "h\n";
                break;
        }
    }
}

void PageDrawing::fill_path(const cairo_path_t* path, bool even_odd) {
    if (!path || path->num_data == 0) return;
    graphics();
    path_ops(path);
    out_ += even_odd ? "f*\n" : "f\n";
}

void PageDrawing::stroke_path(const cairo_path_t* path, int width, std::span<const double> dashes,
                              COLORREF color) {
    if (!path || path->num_data == 0) return;
    graphics();
    color &= 0xFFFFFF;
    if (!stroke_ || *stroke_ != color) {
        put_color(out_, color, "RG");
        stroke_ = color;
    }
    if (line_width_ != width) {
        // Butt caps and mitred joins, as the desktop's own pens.
        put(out_, width);
        out_ += line_width_ < 0 ? " w 0 J 0 j\n" : " w\n";
        line_width_ = width;
    }
    if (dashes.data() != dashes_.data() || dashes.size() != dashes_.size()) {
        out_ += '[';
        for (std::size_t i = 0; i < dashes.size(); ++i) {
            if (i) out_ += ' ';
            put(out_, dashes[i]);
        }
        out_ += "] 0 d\n";
        dashes_ = dashes;
    }
    path_ops(path);
    out_ += "S\n";
}

void PageDrawing::image(int x, int y, int w, int h, std::span<const std::uint32_t> px) {
    if (w <= 0 || h <= 0) return;
    graphics();
    put_image(out_, doc_.image(w, h, pixels_rgb(px), {}), x, y, w, h);
}

cairo_surface_t* PageDrawing::overlay() {
    if (!overlay_) overlay_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
    overlay_drawn_ = true;
    return overlay_.get();
}

void PageDrawing::place_overlay() {
    overlay_drawn_ = false;
    Pixels p = pixels_of(overlay_.get());
    // Only the part drawn on is placed.
    int left = p.width, top = p.height, right = 0, bottom = 0;
    for (int y = 0; y < p.height; ++y) {
        const std::uint32_t* row = &p.at(0, y);
        for (int x = 0; x < p.width; ++x)
            if (row[x] >> 24) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    }
    if (right <= left) return;
    const int w = right - left, h = bottom - top;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::string alpha(px.size(), '\0');
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = &p.at(left, top + y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = row[x];
            const std::uint32_t a = v >> 24;
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            alpha[i] = static_cast<char>(a);
            if (a) {
                // Cairo's pixels are premultiplied by their alpha.
                auto un = [a](std::uint32_t c) { return (c * 255 + a / 2) / a; };
                px[i] = un((v >> 16) & 0xFF) << 16 | un((v >> 8) & 0xFF) << 8 | un(v & 0xFF);
            }
            row[x] = 0;
        }
    }
    pixels_done(overlay_.get());
    const std::vector<RECT> wanted = wanted_clip_;
    set_clip({});
    graphics();
    put_image(out_, doc_.image(w, h, pixels_rgb(px), alpha), left, top, w, h);
    set_clip(wanted);
}

bool PageDrawing::end_page() {
    if (overlay_drawn_) place_overlay();
    end_text();
    out_ += "Q\nQ\n";
    const bool ok = doc_.end_page();
    begin_page();
    return ok;
}

bool PageDrawing::finish(bool keep_page, int copies) {
    if (keep_page) {
        if (overlay_drawn_) place_overlay();
        end_text();
        out_ += "Q\nQ\n";
        doc_.end_page();
    }
    return doc_.finish(copies);
}

PageDrawing* native_page(const Dc& d) {
    if (d.kind != DcKind::Printer || !d.job || !d.job->page) return nullptr;
    d.job->in_page = true;
    PageDrawing* page = d.job->page.get();
    // Most drawing has no clip but the page: that needs no region worked out.
    if (!d.st.clip && !d.bounds && !d.visible)
        page->prepare_whole_page();
    else
        page->prepare(effective_clip(d));
    return page;
}

}  // namespace win::gdi
