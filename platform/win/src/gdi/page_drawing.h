// Drawing on a printer's page: the desktop's drawing calls written as PDF
// content in the printer's device units (one transform for the page maps
// them to points with y pointing down), so every coordinate is a whole unit
// and every character lands where the desktop puts it.
//
// Calls drawn with cairo instead (icons, single pixels) go to a transparent
// overlay of the page's size; the overlay is placed into the page, with its
// alpha as soft mask, before the next call drawn here and at the page's end,
// so the order of drawing is kept.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "pdf_document.h"

namespace win::gdi {

class PageDrawing {
  public:
    PageDrawing(pdf::Document::Sink sink, int width, int height, int dpi);

    // Readies the page for a call drawn here: the overlay placed, the clip set.
    void prepare(const Region& clip);
    void prepare_whole_page();

    void fill_rect(const RECT& r, COLORREF color);
    // Sets the fill to the DC's brush; false for a hollow brush.
    bool set_fill_brush(const Dc& d, HBRUSH brush);
    // Fills the rectangles with the fill last set.
    void fill_rects(std::span<const RECT> rects);
    // Whether every glyph of a run lies inside r, so that clipping to r
    // would take nothing away.
    static bool ink_within(const FontMetrics& m, int x, int baseline, LPCSTR text, int count,
                           int extra, const int* dx, const RECT& r);
    // A run of text at device (x, baseline), each character advancing its
    // width plus extra, or dx[i] when dx is given.
    void text(const FontMetrics& m, int x, int baseline, LPCSTR text, int count, int extra,
              const int* dx, COLORREF color);
    // Fills the path with the fill last set.
    void fill_path(const cairo_path_t* path, bool even_odd);
    void stroke_path(const cairo_path_t* path, int width, std::span<const double> dashes,
                     COLORREF color);
    // An image of w x h pixels (0x00RRGGBB) at device (x, y), one pixel a unit.
    void image(int x, int y, int w, int h, std::span<const std::uint32_t> px);

    // The overlay for calls drawn with cairo, marked as drawn on.
    cairo_surface_t* overlay();

    // Ends the page being written and starts the next.
    bool end_page();
    // Ends the document; the page being written is kept when keep_page.
    bool finish(bool keep_page, int copies);
    bool failed() const { return doc_.failed(); }

  private:
    void begin_page();
    void place_overlay();
    void set_clip(const std::vector<RECT>& rects);
    // Writes the clip wanted when it is not the one in force.
    void sync_clip();
    // Readies the page for a drawing operation outside text.
    void graphics();
    void end_text();
    void forget_state();
    void fill_color(COLORREF c);
    void path_ops(const cairo_path_t* path);

    pdf::Document doc_;
    int width_;
    int height_;
    double scale_;  // points per device unit
    std::string& out_;
    std::vector<RECT> clip_;  // in force; empty: the whole page
    std::vector<RECT> wanted_clip_;
    bool clip_changed_ = false;
    double char_space_ = 0;
    bool in_text_ = false;  // consecutive runs share one text object
    std::optional<COLORREF> fill_;
    std::optional<COLORREF> stroke_;
    int line_width_ = -1;
    std::span<const double> dashes_;
    std::string_view font_;
    double font_size_ = 0;
    SurfacePtr overlay_;
    bool overlay_drawn_ = false;
};

// The page of a printer DC with a document, readied for drawing with the DC's
// clip; null for every other DC.
PageDrawing* native_page(const Dc& d);

}  // namespace win::gdi
