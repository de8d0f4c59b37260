// The desktop's controls and drawing: controls created and destroyed per
// second, and text drawn per second into an image and into PDF pages, the
// latter also side by side with cairo drawing the same runs by itself.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

using namespace win;

namespace {

HWND make_parent() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "BenchParent";
        RegisterClass(&wc);
        registered = true;
    }
    return CreateWindow("BenchParent", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0,
                        nullptr);
}

void ControlsCreatedAndDestroyed(benchmark::State& state) {
    const HWND parent = make_parent();
    const char* classes[] = {"Edit", "Button", "Static", "ListBox", "ComboBox", "ScrollBar"};
    for (auto _ : state) {
        for (const char* cls : classes) {
            const HWND c = CreateWindow(cls, "Text", WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, parent,
                                        static_cast<HMENU>(1), 0, nullptr);
            benchmark::DoNotOptimize(c);
            DestroyWindow(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * 6);
    DestroyWindow(parent);
}
BENCHMARK(ControlsCreatedAndDestroyed);

void TextIntoAnImage(benchmark::State& state) {
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bm = CreateBitmap(640, 480, 1, 24, nullptr);
    const HGDIOBJ old_bm = SelectObject(dc, bm);
    const HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const HGDIOBJ old_font = SelectObject(dc, font);
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789";
    int y = 0;
    for (auto _ : state) {
        TextOut(dc, 4, y, line.data(), static_cast<int>(line.size()));
        y = (y + 16) % 460;
    }
    state.SetItemsProcessed(state.iterations());
    SelectObject(dc, old_font);
    SelectObject(dc, old_bm);
    DeleteObject(font);
    DeleteObject(bm);
    DeleteDC(dc);
}
BENCHMARK(TextIntoAnImage);

void TextIntoAPdf(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "qv-bench-text.pdf";
    const HDC dc = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    const std::string name = file.string();
    DOCINFO di{sizeof(DOCINFO), "bench", name.c_str()};
    StartDoc(dc, &di);
    const HFONT font =
        CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
    const HGDIOBJ old_font = SelectObject(dc, font);
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789";
    int y = 0, lines = 0;
    for (auto _ : state) {
        TextOut(dc, 300, 300 + y, line.data(), static_cast<int>(line.size()));
        y += 60;
        if (++lines == 40) {
            EndPage(dc);
            lines = 0;
            y = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    EndDoc(dc);
    SelectObject(dc, old_font);
    DeleteObject(font);
    DeleteDC(dc);
    diag::take_printed_documents();
    std::filesystem::remove(file);
}
BENCHMARK(TextIntoAPdf);

// Desktop text beside cairo: the same runs, drawn through a DC with a selected
// font and, by cairo alone, with the same font file through cairo's FreeType
// font face onto the same kind of surface, each with and without the
// background filled. Each iteration draws one batch both ways; the time and
// items_per_second shown are the desktop's, cairo_runs_per_second is cairo's
// and desktop_over_cairo the ratio of the two times.

// Typical runs of a form or a report: labels, numbers, a name with accented
// letters (Windows-1252 bytes) and a long line.
constexpr const char* kRuns[] = {
    "Customer",   "Invoice No. 10248",
    "12,345.67",  "M\xFCller & S\xF6hne",
    "Total:",     "The quick brown fox jumps over the lazy dog 0123456789",
    "31/12/1995", "Page 3 of 12",
};
constexpr int kRunsPerBatch = 40;

std::string utf8_of(const char* cp1252) {
    std::string out;
    for (const char* p = cp1252; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {  // the runs hold only Latin-1 letters above 0x7F
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The font file the desktop maps the face to.
std::string liberation_file(const char* base) {
    const char* env = std::getenv("QV_FONT_DIR");
    for (const std::string& dir :
         {std::string(env ? env : ""), std::string("/usr/share/fonts/truetype/liberation"),
          std::string("/usr/share/fonts/truetype/liberation2")}) {
        const std::filesystem::path file =
            std::filesystem::path(dir) / (std::string(base) + ".ttf");
        if (!dir.empty() && std::filesystem::exists(file)) return file.string();
    }
    return {};
}

// The cairo font face of a font file, loaded once for the whole program: cairo
// keeps faces in its caches past their last use, so the FreeType face under
// one must live as long as the program.
cairo_font_face_t* cairo_face_of(const std::string& font_file) {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    static std::map<std::string, cairo_font_face_t*> faces;
    if (auto it = faces.find(font_file); it != faces.end()) return it->second;
    FT_Face ft = nullptr;
    cairo_font_face_t* face = nullptr;
    if (library && !font_file.empty() && FT_New_Face(library, font_file.c_str(), 0, &ft) == 0)
        face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    return faces[font_file] = face;
}

// Cairo on its own, doing the least it can: one context on the surface, the
// font set once, each run's glyphs looked up once beforehand, and for each run
// drawn only its glyphs moved into place and cairo_show_glyphs, after a filled
// background box when opaque.
class CairoPeer {
  public:
    CairoPeer(cairo_surface_t* surface, double device_scale, const std::string& font_file,
              double em, bool opaque)
        : opaque_(opaque), face_(cairo_face_of(font_file)) {
        cr_ = cairo_create(surface);
        cairo_scale(cr_, device_scale, device_scale);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        if (face_) cairo_set_font_face(cr_, face_);
        cairo_set_font_size(cr_, em);
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr_, opts);
        cairo_font_options_destroy(opts);
        cairo_font_extents_t fe;
        cairo_font_extents(cr_, &fe);
        ascent_ = fe.ascent;
        height_ = fe.ascent + fe.descent;
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
        for (const char* run : kRuns) {
            const std::string text = utf8_of(run);
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), static_cast<int>(text.size()),
                                             &glyphs, &count, nullptr, nullptr, nullptr);
            runs_.emplace_back(glyphs, glyphs + count);
            cairo_glyph_free(glyphs);
            cairo_text_extents_t te;
            cairo_text_extents(cr_, text.c_str(), &te);
            widths_.push_back(te.x_advance);
        }
    }
    ~CairoPeer() { cairo_destroy(cr_); }
    CairoPeer(const CairoPeer&) = delete;
    CairoPeer& operator=(const CairoPeer&) = delete;

    void draw(std::size_t run, double x, double top) {
        if (opaque_) {
            cairo_set_source_rgb(cr_, 1, 1, 1);
            cairo_rectangle(cr_, x, top, widths_[run], height_);
            cairo_fill(cr_);
        }
        cairo_set_source_rgb(cr_, 0, 0, 0);
        placed_ = runs_[run];
        for (cairo_glyph_t& g : placed_) {
            g.x += x;
            g.y += top + ascent_;
        }
        cairo_show_glyphs(cr_, placed_.data(), static_cast<int>(placed_.size()));
    }
    bool has_font() const { return face_ != nullptr; }

  private:
    bool opaque_;
    cairo_font_face_t* face_;
    cairo_t* cr_ = nullptr;
    double ascent_ = 0;
    double height_ = 0;
    std::vector<std::vector<cairo_glyph_t>> runs_;
    std::vector<cairo_glyph_t> placed_;
    std::vector<double> widths_;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Per iteration, one batch of runs the desktop's way (TextOut on dc) and one
// cairo's way, run i at (x, top(i)), each batch closed by its own end: a page
// ends in a PDF, pending drawing is flushed into an image.
template <typename Top, typename EndDesktop, typename EndPeer>
void compare(benchmark::State& state, HDC dc, CairoPeer& peer, int x, Top top,
             EndDesktop end_desktop, EndPeer end_peer) {
    if (!peer.has_font()) {
        state.SkipWithError("no Liberation font file; no comparison");
        return;
    }
    double desktop_total = 0, cairo_total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRunsPerBatch; ++i) {
            const char* run = kRuns[i % std::size(kRuns)];
            TextOut(dc, x, top(i), run, static_cast<int>(std::strlen(run)));
        }
        end_desktop();
        const double d = seconds_since(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRunsPerBatch; ++i) peer.draw(i % std::size(kRuns), x, top(i));
        end_peer();
        cairo_total += seconds_since(start);
        desktop_total += d;
        state.SetIterationTime(d);
    }
    const double runs = static_cast<double>(state.iterations()) * kRunsPerBatch;
    state.SetItemsProcessed(static_cast<std::int64_t>(runs));
    if (cairo_total > 0) {
        state.counters["cairo_runs_per_second"] = runs / cairo_total;
        state.counters["desktop_over_cairo"] = desktop_total / cairo_total;
    }
}

void TextIntoAnImageBesideCairo(benchmark::State& state) {
    const bool opaque = state.range(0) != 0;
    const std::string font_file = liberation_file("LiberationSans-Regular");
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bm = CreateBitmap(640, 480, 1, 24, nullptr);
    const HGDIOBJ old_bm = SelectObject(dc, bm);
    const HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 480);
    {
        CairoPeer peer(surface, 1.0, font_file, 13, opaque);
        compare(
            state, dc, peer, 4, [](int i) { return (i % 29) * 16; }, [] {},
            [&] { cairo_surface_flush(surface); });
    }
    cairo_surface_destroy(surface);
    SelectObject(dc, old_font);
    SelectObject(dc, old_bm);
    DeleteObject(font);
    DeleteObject(bm);
    DeleteDC(dc);
}
BENCHMARK(TextIntoAnImageBesideCairo)->ArgName("opaque")->Arg(0)->Arg(1)->UseManualTime();

void TextIntoAPdfBesideCairo(benchmark::State& state) {
    const bool opaque = state.range(0) != 0;
    const std::string font_file = liberation_file("LiberationSerif-Regular");
    const auto dir = std::filesystem::temp_directory_path();
    const std::string desktop_file = (dir / "qv-bench-desktop-text.pdf").string();
    const std::string cairo_file = (dir / "qv-bench-cairo-text.pdf").string();
    const HDC dc = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    DOCINFO di{sizeof(DOCINFO), "bench", desktop_file.c_str()};
    StartDoc(dc, &di);
    const HFONT font =
        CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
    const HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    // The printer's page: Letter at its own resolution.
    cairo_surface_t* surface = cairo_pdf_surface_create(cairo_file.c_str(), 612, 792);
    {
        CairoPeer peer(surface, 72.0 / gdi::kPrinterDpi, font_file, 50, opaque);
        compare(
            state, dc, peer, 300, [](int i) { return 300 + i * 60; }, [&] { EndPage(dc); },
            [&] { cairo_surface_show_page(surface); });
    }
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    EndDoc(dc);
    SelectObject(dc, old_font);
    DeleteObject(font);
    DeleteDC(dc);
    diag::take_printed_documents();
    std::filesystem::remove(desktop_file);
    std::filesystem::remove(cairo_file);
}
BENCHMARK(TextIntoAPdfBesideCairo)->ArgName("opaque")->Arg(0)->Arg(1)->UseManualTime();

}  // namespace
