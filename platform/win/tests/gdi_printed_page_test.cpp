// A printed page shows what a memory DC shows for the same drawing: the page
// rendered by poppler is compared with the bitmap, area by area.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gdi_support.h"
#include "win/gdi.h"

using namespace win;
using gditest::read_file;
using gditest::temp_dir;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 1000;

// A printer DC with a document started that goes to file.
HDC start_printing(const std::string& file) {
    const HDC printer = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    DOCINFO di{sizeof(DOCINFO), "test", file.c_str()};
    EXPECT_GT(StartDoc(printer, &di), 0);
    return printer;
}

// The drawing every kind of DC takes: text in two faces and sizes with
// character extra and given positions, opaque and transparent, underlined;
// rectangles with hatched and pattern brushes; a dashed and a wide pen; an
// ellipse and a pie; a clip of two rectangles; a colour and a monochrome
// bitmap stretched; arcs, chords, rounded rectangles, lines and polygons in
// both fill modes; single pixels, drawn without a page's own calls.
void draw_script(HDC dc) {
    const HFONT sans = CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const HFONT serif =
        CreateFont(-75, 0, 0, 0, FW_BOLD, 0, 1, 0, 0, 0, 0, 0, 0, "Times New Roman");
    HGDIOBJ old_font = SelectObject(dc, sans);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 160));
    TextOut(dc, 40, 30, "Grouped (totals) \\ \x80 1,234.50", 29);
    SetTextCharacterExtra(dc, 6);
    TextOut(dc, 40, 100, "Spaced out", 10);
    SetTextCharacterExtra(dc, 0);
    const int dx[] = {60, 60, 60, 60, 60, 60};
    ExtTextOut(dc, 700, 100, 0, nullptr, "Placed", 6, dx);
    SelectObject(dc, serif);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 0));
    SetTextColor(dc, RGB(200, 0, 0));
    TextOut(dc, 40, 170, "Caf\xE9 Opaque", 11);
    const RECT box{700, 170, 1150, 260};
    SetBkColor(dc, RGB(180, 255, 180));
    ExtTextOut(dc, 720, 180, ETO_OPAQUE | ETO_CLIPPED, &box, "Clipped text run", 16, nullptr);
    SelectObject(dc, old_font);
    DeleteObject(serif);
    DeleteObject(sans);

    SetBkColor(dc, RGB(255, 255, 255));
    const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    const HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, hatch);
    HGDIOBJ old_pen = SelectObject(dc, dash);
    Rectangle(dc, 40, 300, 340, 500);
    const WORD bits[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
    const HBITMAP pattern_bitmap = CreateBitmap(8, 8, 1, 1, bits);
    const HBRUSH pattern = CreatePatternBrush(pattern_bitmap);
    const HPEN wide = CreatePen(PS_SOLID, 12, RGB(128, 0, 128));
    SelectObject(dc, pattern);
    SelectObject(dc, wide);
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, RGB(255, 200, 200));
    Rectangle(dc, 400, 300, 700, 500);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Ellipse(dc, 760, 300, 1000, 500);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    const HBRUSH orange = CreateSolidBrush(RGB(255, 140, 0));
    SelectObject(dc, orange);
    Pie(dc, 1000, 300, 1180, 480, 1180, 390, 1090, 300);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(orange);
    DeleteObject(wide);
    DeleteObject(pattern);
    DeleteObject(pattern_bitmap);
    DeleteObject(dash);
    DeleteObject(hatch);

    // A clip of two rectangles; the bar across both shows only inside them.
    const int saved = SaveDC(dc);
    const HRGN left = CreateRectRgn(40, 560, 200, 700);
    const HRGN right = CreateRectRgn(300, 600, 460, 740);
    CombineRgn(left, left, right, RGN_OR);
    SelectClipRgn(dc, left);
    const HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
    const RECT bar{0, 620, 600, 680};
    FillRect(dc, &bar, teal);
    RestoreDC(dc, saved);
    DeleteObject(teal);
    DeleteObject(right);
    DeleteObject(left);

    // A colour bitmap of four quarters and a monochrome checker, stretched.
    const HDC mem = CreateCompatibleDC(dc);
    BYTE rgb[16 * 16 * 3];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            BYTE* p = rgb + (y * 16 + x) * 3;
            p[0] = x < 8 ? 255 : 0;               // blue
            p[1] = y < 8 ? 200 : 0;               // green
            p[2] = (x < 8) == (y < 8) ? 0 : 255;  // red
        }
    const HBITMAP colour = CreateBitmap(16, 16, 1, 24, rgb);
    HGDIOBJ old_bm = SelectObject(mem, colour);
    StretchBlt(dc, 600, 560, 160, 160, mem, 0, 0, 16, 16, SRCCOPY);
    // Rows of one byte padded to a word: four black and four white pixels.
    const WORD checker[8] = {0x00F0, 0x00F0, 0x00F0, 0x00F0, 0x000F, 0x000F, 0x000F, 0x000F};
    const HBITMAP mono = CreateBitmap(8, 8, 1, 1, checker);
    SelectObject(mem, mono);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(255, 255, 0));
    StretchBlt(dc, 800, 560, 160, 160, mem, 0, 0, 8, 8, SRCCOPY);
    SelectObject(mem, old_bm);
    DeleteDC(mem);
    DeleteObject(mono);
    DeleteObject(colour);

    // The other shapes, a dotted line, and a star filled both ways.
    const HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 200));
    const HBRUSH lime = CreateSolidBrush(RGB(120, 220, 0));
    old_pen = SelectObject(dc, dot);
    old_brush = SelectObject(dc, lime);
    Arc(dc, 600, 760, 700, 860, 700, 810, 600, 810);
    Chord(dc, 720, 760, 820, 860, 820, 780, 720, 840);
    RoundRect(dc, 840, 760, 960, 860, 40, 30);
    MoveToEx(dc, 600, 900, nullptr);
    LineTo(dc, 960, 980);
    const POINT star[] = {{1040, 760}, {1070, 860}, {990, 800}, {1090, 800}, {1010, 860}};
    Polygon(dc, star, 5);
    SetPolyFillMode(dc, WINDING);
    const POINT star2[] = {{1040, 870}, {1070, 970}, {990, 910}, {1090, 910}, {1010, 970}};
    Polygon(dc, star2, 5);
    SetPolyFillMode(dc, ALTERNATE);
    const POINT zigzag[] = {{200, 900}, {260, 980}, {320, 900}, {380, 980}};
    Polyline(dc, zigzag, 4);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(lime);
    DeleteObject(dot);

    // Pixels, then a bar drawn over half of them: the order is kept.
    for (int y = 800; y < 840; ++y)
        for (int x = 40; x < 120; ++x) SetPixel(dc, x, y, RGB(0, 160, 0));
    const RECT over{80, 790, 160, 850};
    FillRect(dc, &over, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// A binary PPM as poppler writes it.
struct Raster {
    int width = 0;
    int height = 0;
    std::string rgb;
    int at(int x, int y, int channel) const {
        return static_cast<unsigned char>(
            rgb[static_cast<std::size_t>((y * width + x) * 3 + channel)]);
    }
};

Raster read_ppm(const std::filesystem::path& file) {
    const std::string data = read_file(file);
    Raster r;
    std::istringstream in(data);
    std::string magic;
    int max = 0;
    in >> magic >> r.width >> r.height >> max;
    in.get();
    r.rgb = data.substr(static_cast<std::size_t>(in.tellg()));
    return r;
}

std::string run(const std::string& command, const std::filesystem::path& err) {
    const std::string full = command + " 2>'" + err.string() + "'";
    FILE* p = ::popen(full.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n = 0;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) ::pclose(p);
    return out;
}

}  // namespace

TEST(GdiPrintedPage, ThePageShowsWhatAMemoryDcShows) {
    const auto dir = temp_dir("page");
    const std::string file = (dir / "script.pdf").string();
    const HDC printer = start_printing(file);
    ASSERT_EQ(StartPage(printer), 1);
    draw_script(printer);
    ASSERT_EQ(EndPage(printer), 1);
    ASSERT_EQ(EndDoc(printer), 1);
    DeleteDC(printer);
    diag::take_printed_documents();

    gditest::MemoryDc memory(kWidth, kHeight);
    draw_script(memory);

    // The file is sound: poppler reads it without a word on stderr.
    const auto err = dir / "stderr.txt";
    std::string info = run("pdfinfo '" + file + "'", err);
    std::erase(info, ' ');
    EXPECT_NE(info.find("\nPages:1\n"), std::string::npos) << info;
    EXPECT_EQ(read_file(err), "");
    const std::string text = run("pdftotext -layout '" + file + "' -", err);
    EXPECT_EQ(read_file(err), "");
    for (const char* expected :
         {"Grouped (totals) \\ \xE2\x82\xAC 1,234.50", "Caf\xC3\xA9 Opaque", "Clipped text run"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

    run("pdftoppm -r 300 -x 0 -y 0 -W " + std::to_string(kWidth) + " -H " +
            std::to_string(kHeight) + " -singlefile '" + file + "' '" + (dir / "page").string() +
            "'",
        err);
    EXPECT_EQ(read_file(err), "");
    const Raster page = read_ppm(dir / "page.ppm");
    ASSERT_EQ(page.width, kWidth);
    ASSERT_EQ(page.height, kHeight);

    // Area by area the mean colours agree; edges of glyphs and curves are
    // shaded differently, which the mean of an area evens out.
    constexpr int kCell = 20;
    int worst = 0;
    std::string where;
    for (int cy = 0; cy < kHeight; cy += kCell)
        for (int cx = 0; cx < kWidth; cx += kCell)
            for (int ch = 0; ch < 3; ++ch) {
                long a = 0, b = 0;
                for (int y = cy; y < cy + kCell; ++y)
                    for (int x = cx; x < cx + kCell; ++x) {
                        const COLORREF m = GetPixel(memory, x, y);
                        a += ch == 0 ? GetRValue(m) : ch == 1 ? GetGValue(m) : GetBValue(m);
                        b += page.at(x, y, ch);
                    }
                const int diff = static_cast<int>(std::labs(a - b) / (kCell * kCell));
                if (diff > worst) {
                    worst = diff;
                    where = std::to_string(cx) + "," + std::to_string(cy) + " channel " +
                            std::to_string(ch);
                }
            }
    EXPECT_LE(worst, 24) << "worst area at " << where;
    std::filesystem::remove_all(dir);
}

TEST(GdiPrintedPage, AnImageFarLargerThanThePageIsPlacedWhereItShows) {
    const auto dir = temp_dir("huge");
    const std::string file = (dir / "huge.pdf").string();
    const HDC printer = start_printing(file);
    const HDC mem = CreateCompatibleDC(printer);
    const BYTE red[4] = {0, 0, 255, 0};  // blue, green, red, padding
    const HBITMAP dot = CreateBitmap(1, 1, 1, 24, red);
    const HGDIOBJ old = SelectObject(mem, dot);
    // Ten billion pixels stretched, of which the page shows a few million.
    EXPECT_TRUE(StretchBlt(printer, -50000, -50000, 100000, 100000, mem, 0, 0, 1, 1, SRCCOPY));
    SelectObject(mem, old);
    DeleteObject(dot);
    DeleteDC(mem);
    ASSERT_EQ(EndDoc(printer), 1);
    DeleteDC(printer);
    diag::take_printed_documents();
    const auto err = dir / "stderr.txt";
    run("pdftoppm -r 10 -singlefile '" + file + "' '" + (dir / "page").string() + "'", err);
    EXPECT_EQ(read_file(err), "");
    const Raster page = read_ppm(dir / "page.ppm");
    ASSERT_GT(page.width, 0);
    for (const auto& [x, y] : {std::pair{0, 0}, {page.width - 1, page.height - 1}, {40, 50}}) {
        // Red, give or take the rendering's shading at this resolution.
        EXPECT_GE(page.at(x, y, 0), 250) << x << "," << y;
        EXPECT_LE(page.at(x, y, 1), 5) << x << "," << y;
    }
    std::filesystem::remove_all(dir);
}

TEST(GdiPrintedPage, AClippedRunIsCutWhereItsGlyphsLeaveTheBox) {
    const auto dir = temp_dir("cut");
    const std::string file = (dir / "cut.pdf").string();
    const HDC printer = start_printing(file);
    ASSERT_EQ(StartPage(printer), 1);
    const HFONT big = CreateFont(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const HGDIOBJ old = SelectObject(printer, big);
    SetBkMode(printer, TRANSPARENT);
    // The letters reach from some 40 to some 180 units under the run's top:
    // their upper parts lie above the box, which starts 100 units under it.
    const RECT box{50, 200, 650, 500};
    ExtTextOut(printer, 100, 100, ETO_CLIPPED, &box, "HHH", 3, nullptr);
    SelectObject(printer, old);
    DeleteObject(big);
    ASSERT_EQ(EndPage(printer), 1);
    ASSERT_EQ(EndDoc(printer), 1);
    DeleteDC(printer);
    diag::take_printed_documents();
    const auto err = dir / "stderr.txt";
    run("pdftoppm -r 300 -x 0 -y 0 -W 700 -H 500 -singlefile '" + file + "' '" +
            (dir / "page").string() + "'",
        err);
    EXPECT_EQ(read_file(err), "");
    const Raster page = read_ppm(dir / "page.ppm");
    ASSERT_EQ(page.width, 700);
    auto dark_in_row = [&](int y) {
        int n = 0;
        for (int x = 0; x < page.width; ++x) n += page.at(x, y, 0) < 128;
        return n;
    };
    EXPECT_EQ(dark_in_row(170), 0);  // above the box: cut away
    EXPECT_GT(dark_in_row(250), 0);  // inside the box: drawn
    std::filesystem::remove_all(dir);
}
