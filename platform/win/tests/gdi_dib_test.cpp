#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi_support.h"
#include "win/diag.h"
#include "win/gdi.h"
#include "win/resources.h"

using namespace win;

namespace {

// The bytes of a .BMP file: 4x2 pixels, 8 bits, a colour table of three,
// stored bottom-up as the files are.
std::vector<BYTE> bmp_file() {
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 4, 2, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
    const RGBQUAD colors[3] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};  // red, green, blue
    const BYTE rows[8] = {2, 2, 2, 2,                                            // bottom row: blue
                          0, 1, 0, 1};  // top row: red green red green
    BITMAPFILEHEADER f{0x4D42, 0, 0, 0, 0};
    f.bfOffBits = sizeof f + sizeof h + sizeof colors;
    f.bfSize = f.bfOffBits + sizeof rows;
    std::vector<BYTE> out(f.bfSize);
    std::memcpy(out.data(), &f, sizeof f);
    std::memcpy(out.data() + sizeof f, &h, sizeof h);
    std::memcpy(out.data() + sizeof f + sizeof h, colors, sizeof colors);
    std::memcpy(out.data() + f.bfOffBits, rows, sizeof rows);
    return out;
}

}  // namespace

TEST(GdiDib, ABmpFileBecomesABitmapWithItsColours) {
    const std::vector<BYTE> file = bmp_file();
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, file.data(), sizeof fh);
    // The header follows the 14-byte file header: copy it to aligned memory.
    std::vector<std::uint32_t> info_copy((fh.bfOffBits - sizeof fh + 3) / 4);
    std::memcpy(info_copy.data(), file.data() + sizeof fh, fh.bfOffBits - sizeof fh);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(info_copy.data());
    ASSERT_EQ(gdi::dib_bits_size(info->bmiHeader), 8u);
    ASSERT_EQ(gdi::dib_color_count(info->bmiHeader), 3u);
    ASSERT_LE(fh.bfOffBits + gdi::dib_bits_size(info->bmiHeader), file.size());
    const HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    const HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT,
                                      file.data() + fh.bfOffBits, info, DIB_RGB_COLORS);
    ASSERT_NE(bm, 0);
    DeleteDC(screen);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 0, 255));
    // Back out as a 24-bit DIB: bottom row first.
    BITMAPINFO out{};
    out.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> bits(gdi::dib_bits_size(out.bmiHeader));
    ASSERT_EQ(bits.size(), 24u);
    EXPECT_EQ(GetDIBits(dc, bm, 0, 2, bits.data(), &out, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bits[0], 255);  // blue of the bottom row's first pixel
    EXPECT_EQ(bits[2], 0);
    EXPECT_EQ(bits[12 + 2], 255);  // red of the top row's first pixel
    // Drawn stretched onto a DC.
    gditest::MemoryDc target(8, 4);
    EXPECT_EQ(StretchDIBits(target, 0, 0, 8, 4, 0, 0, 4, 2, file.data() + fh.bfOffBits, info,
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(GetPixel(target, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target, 2, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(target, 7, 3), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(GdiDib, HeadersThatCannotBeReadAreRefused) {
    struct Case {
        const char* what;
        BITMAPINFOHEADER h;
    };
    const BITMAPINFOHEADER good{40, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    auto with = [&](auto change) {
        BITMAPINFOHEADER h = good;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"short header", with([](auto& h) { h.biSize = 12; })},
        {"two planes", with([](auto& h) { h.biPlanes = 2; })},
        {"3 bits", with([](auto& h) { h.biBitCount = 3; })},
        {"run-length", with([](auto& h) { h.biCompression = BI_RLE8; })},
        {"no width", with([](auto& h) { h.biWidth = 0; })},
        {"negative width", with([](auto& h) { h.biWidth = -4; })},
        {"no height", with([](auto& h) { h.biHeight = 0; })},
        {"huge", with([](auto& h) { h.biWidth = 1 << 20; })},
        {"too many colours", with([](auto& h) { h.biClrUsed = 300; })},
    };
    EXPECT_EQ(gdi::dib_bits_size(good), 16u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gdi::dib_bits_size(c.h), 0u);
        EXPECT_EQ(CreateDIBitmap(0, &c.h, 0, nullptr, nullptr, DIB_RGB_COLORS), 0);
    }
    // Top-down DIBs (negative height) are read too.
    BITMAPINFOHEADER top = good;
    top.biHeight = -4;
    EXPECT_EQ(gdi::dib_bits_size(top), 16u);
}

TEST(GdiDib, BitmapBitsRoundTripInTheDeviceLayout) {
    const BYTE mono[4] = {0xF0, 0x00, 0x0F, 0x00};  // 8x2, rows padded to a word
    const HBITMAP bm = CreateBitmap(8, 2, 1, 1, mono);
    BYTE back[4] = {};
    EXPECT_EQ(GetBitmapBits(bm, sizeof back, back), 4);
    EXPECT_EQ(std::memcmp(mono, back, 4), 0);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 7, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 7, 1), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    EXPECT_TRUE(gdi::write_bitmap_png(GetStockObject(BLACK_BRUSH), "/nonexistent/x.png") == false);
}

TEST(GdiDib, BitmapsAndIconsOfAModulesResources) {
    // A 2x2 bitmap resource: the DIB without its file header.
    const std::vector<BYTE> file = bmp_file();
    static std::vector<BYTE> bitmap_res;
    bitmap_res.assign(file.begin() + sizeof(BITMAPFILEHEADER), file.end());
    resources::register_resource(0x55, RT_BITMAP, "Picture", bitmap_res);
    const HBITMAP bm = LoadBitmap(0x55, "PICTURE");
    ASSERT_NE(bm, 0);
    BITMAP info{};
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    DeleteObject(bm);
    EXPECT_EQ(LoadBitmap(0x55, "NONE"), 0);
    // A cut resource is refused.
    static std::vector<BYTE> cut;
    cut.assign(bitmap_res.begin(), bitmap_res.end() - 3);
    resources::register_resource(0x55, RT_BITMAP, "CUT", cut);
    EXPECT_EQ(LoadBitmap(0x55, "CUT"), 0);

    // A 2x2 icon image: 24-bit colours (bottom-up), then the 1-bit mask.
    BITMAPINFOHEADER h{40, 2, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    static std::vector<BYTE> icon_res(sizeof h);
    std::memcpy(icon_res.data(), &h, sizeof h);
    const BYTE colours[16] = {0,   0, 255, 0,   0, 255, 0, 0,   // bottom row: red red
                              255, 0, 0,   255, 0, 0,   0, 0};  // top row: blue blue
    const BYTE mask[8] = {0x40, 0, 0, 0, 0x00, 0, 0, 0};        // bottom row: second pixel clear
    icon_res.insert(icon_res.end(), colours, colours + 16);
    icon_res.insert(icon_res.end(), mask, mask + 8);
    resources::register_resource(0x55, RT_ICON, MAKEINTRESOURCE(1), icon_res);
    const HICON icon = LoadIcon(0x55, MAKEINTRESOURCE(1));
    ASSERT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(0x55, MAKEINTRESOURCE(1)), icon);  // shared
    EXPECT_TRUE(diag::live_icons().empty());              // and not a leak
    gditest::MemoryDc dc(2, 2);
    DrawIcon(dc, 0, 0, icon);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));  // the mask lets the white through
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(IDI_HAND)), LoadStockIcon(IDI_HAND));
    resources::unregister(0x55);
}

namespace {

// A 3x4 image whose rows have their own colours, as a 24-bit DIB stored
// bottom-up (positive height) or top-down (negative height).
constexpr COLORREF kRows[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};

struct Dib {
    BITMAPINFO info{};
    std::vector<BYTE> bits;
};

Dib rows_dib(bool top_down) {
    Dib d;
    d.info.bmiHeader = BITMAPINFOHEADER{
        sizeof(BITMAPINFOHEADER), 3, top_down ? -4 : 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const std::size_t stride = 12;  // 9 bytes padded to 4
    d.bits.assign(stride * 4, 0);
    for (int stored = 0; stored < 4; ++stored) {
        const COLORREF c = kRows[top_down ? stored : 3 - stored];
        for (int x = 0; x < 3; ++x) {
            BYTE* p = d.bits.data() + static_cast<std::size_t>(stored) * stride + x * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return d;
}

// The colour of each row of the image on the DC (its left pixel).
std::vector<COLORREF> row_colours(HDC dc, int left = 0, int top = 0) {
    std::vector<COLORREF> out;
    for (int y = 0; y < 4; ++y) out.push_back(GetPixel(dc, left, top + y));
    return out;
}

}  // namespace

// Both orientations give the same image the right way up, whole or in bands of
// scan lines, and read back as they were stored.
TEST(GdiDib, TopDownAndBottomUpDibsGiveTheSameImage) {
    const std::vector<COLORREF> expected(std::begin(kRows), std::end(kRows));
    const COLORREF white = RGB(255, 255, 255);
    for (const bool top_down : {false, true}) {
        SCOPED_TRACE(top_down ? "top-down" : "bottom-up");
        const Dib d = rows_dib(top_down);
        const HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        const HBITMAP bm = CreateDIBitmap(screen, &d.info.bmiHeader, CBM_INIT, d.bits.data(),
                                          &d.info, DIB_RGB_COLORS);
        ASSERT_NE(bm, 0);
        const HDC dc = CreateCompatibleDC(screen);
        const HGDIOBJ old = SelectObject(dc, bm);
        EXPECT_EQ(row_colours(dc), expected);

        // Bands of scan lines, counted from the DIB's origin (the bottom row
        // of a bottom-up DIB, the top row of a top-down one); the bits hold
        // only the band's rows.
        const std::size_t stride = 12;
        PatBlt(dc, 0, 0, 3, 4, WHITENESS);
        EXPECT_EQ(SetDIBits(dc, bm, 0, 3, d.bits.data(), &d.info, DIB_RGB_COLORS), 3);
        EXPECT_EQ(row_colours(dc),
                  top_down ? (std::vector<COLORREF>{kRows[0], kRows[1], kRows[2], white})
                           : (std::vector<COLORREF>{white, kRows[1], kRows[2], kRows[3]}));
        PatBlt(dc, 0, 0, 3, 4, WHITENESS);
        EXPECT_EQ(SetDIBits(dc, bm, 3, 5, d.bits.data() + 3 * stride, &d.info, DIB_RGB_COLORS), 1);
        EXPECT_EQ(row_colours(dc), top_down
                                       ? (std::vector<COLORREF>{white, white, white, kRows[3]})
                                       : (std::vector<COLORREF>{kRows[0], white, white, white}));

        // Drawn straight to a device: whole, and a source rectangle of two rows
        // (counted from the DIB's origin: bottom left or top left).
        PatBlt(dc, 0, 0, 3, 4, WHITENESS);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 4, 0, 0, 3, 4, d.bits.data(), &d.info, DIB_RGB_COLORS,
                                SRCCOPY),
                  4);
        EXPECT_EQ(row_colours(dc), expected);
        PatBlt(dc, 0, 0, 3, 4, WHITENESS);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), &d.info, DIB_RGB_COLORS,
                                SRCCOPY),
                  2);
        EXPECT_EQ(row_colours(dc), top_down
                                       ? (std::vector<COLORREF>{kRows[0], kRows[1], white, white})
                                       : (std::vector<COLORREF>{kRows[2], kRows[3], white, white}));
        PatBlt(dc, 0, 0, 3, 4, WHITENESS);
        EXPECT_EQ(
            SetDIBitsToDevice(dc, 0, 0, 3, 4, 0, 0, 0, 4, d.bits.data(), &d.info, DIB_RGB_COLORS),
            4);
        EXPECT_EQ(row_colours(dc), expected);

        // Read back in the same orientation: the same bytes.
        SelectObject(dc, old);
        BITMAPINFO back{};
        back.bmiHeader = d.info.bmiHeader;
        std::vector<BYTE> bits(d.bits.size());
        EXPECT_EQ(GetDIBits(dc, bm, 0, 4, bits.data(), &back, DIB_RGB_COLORS), 4);
        EXPECT_EQ(back.bmiHeader.biHeight, d.info.bmiHeader.biHeight);
        EXPECT_EQ(bits, d.bits);
        DeleteDC(dc);
        DeleteDC(screen);
        DeleteObject(bm);
    }
}
