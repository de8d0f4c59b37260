/*
 * Checks how GDI objects live and die, as seen through the public calls and the diag functions:
 * stock handles, reading objects back, refused arguments, selection into DCs, saved states,
 * pattern brushes and leak counts. The usual path is to create, select or query, then take the
 * object out of its DC and delete it, because a selected object cannot be deleted. The live lists
 * and counters outlast a single test, so each test releases what it makes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gdi_support.h"
#include "win/diag.h"
#include "win/gdi.h"

using namespace win;

namespace {
// Fetches the list anew at each call, so the answer holds for that moment only. Stock objects are
// not in the list, so false does not mean that a handle is invalid.
bool alive(HGDIOBJ h) {
    const auto live = diag::live_gdi_objects();
    return std::find(live.begin(), live.end(), h) != live.end();
}
}  // namespace

TEST(GdiObjects, StockObjectsAreSharedAndSurviveDeleteObject) {
    struct Case {
        int index;
        int type;
    };
    const Case cases[] = {{WHITE_BRUSH, OBJ_BRUSH},      {LTGRAY_BRUSH, OBJ_BRUSH},
                          {NULL_BRUSH, OBJ_BRUSH},       {BLACK_PEN, OBJ_PEN},
                          {NULL_PEN, OBJ_PEN},           {SYSTEM_FONT, OBJ_FONT},
                          {SYSTEM_FIXED_FONT, OBJ_FONT}, {ANSI_VAR_FONT, OBJ_FONT},
                          {ANSI_FIXED_FONT, OBJ_FONT},   {DEFAULT_PALETTE, OBJ_PALETTE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const HGDIOBJ h = GetStockObject(c.index);
        ASSERT_NE(h, 0);
        EXPECT_EQ(GetStockObject(c.index), h);
        EXPECT_EQ(IsGDIObject(h), c.type);
        // DeleteObject answers TRUE for a stock object but leaves it in place, which the repeated
        // type query shows.
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_EQ(IsGDIObject(h), c.type);
        EXPECT_FALSE(alive(h));  // stock objects are not leaks
    }
    EXPECT_EQ(GetStockObject(9), 0);  // no stock object has this number
    EXPECT_EQ(GetStockObject(17), 0);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
    ASSERT_EQ(GetObject(GetStockObject(NULL_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_NULL);
}

TEST(GdiObjects, GetObjectAnswersWhatTheObjectWasMadeOf) {
    const HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

    const HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(hatch, sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, HS_CROSS);

    LOGFONT in{};
    in.lfHeight = -13;
    in.lfWeight = FW_BOLD;
    in.lfItalic = 1;
    in.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(in.lfFaceName, "Helv");
    const HFONT font = CreateFontIndirect(&in);
    LOGFONT out{};
    // Five 16-bit numbers, eight single bytes and a 32-byte face name make 10 + 8 + 32 = 50 bytes;
    // padding or a wider field would break this layout.
    EXPECT_EQ(GetObject(font, sizeof out, &out), 50);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    // A short buffer takes as much as fits.
    std::int16_t height = 0;
    EXPECT_EQ(GetObject(font, 2, &height), 2);
    EXPECT_EQ(height, -13);

    const HBITMAP bm = CreateBitmap(10, 7, 1, 1, nullptr);
    BITMAP info{};
    EXPECT_EQ(GetObject(bm, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(info.bmHeight, 7);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Rows are padded to 16-bit words: 10 pixels of one bit need 10 bits, which round up to 16
    // bits, or 2 bytes.
    EXPECT_EQ(info.bmWidthBytes, 2);

    // No object is made inside the loop, so a deleted handle value cannot have been given out
    // again before the checks that it is dead.
    for (HGDIOBJ h : {HGDIOBJ(pen), HGDIOBJ(hatch), HGDIOBJ(font), HGDIOBJ(bm)}) {
        EXPECT_TRUE(alive(h));
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_FALSE(alive(h));
        EXPECT_EQ(IsGDIObject(h), 0);
        EXPECT_FALSE(DeleteObject(h));  // a stale handle is refused
        EXPECT_EQ(GetObject(h, sizeof lb, &lb), 0);
    }
}

TEST(GdiObjects, BadArgumentsMakeNoObject) {
    const std::size_t before = diag::live_gdi_objects().size();
    // The fields are style, colour and hatch: 9 is no hatch index, 7 is no style taken here, and
    // 0x1234 stands where a bitmap handle belongs.
    LOGBRUSH bad_hatch{BS_HATCHED, 0, 9};
    LOGBRUSH bad_style{7, 0, 0};
    LOGBRUSH no_bitmap{BS_PATTERN, 0, 0x1234};
    EXPECT_EQ(CreateBrushIndirect(&bad_hatch), 0);
    EXPECT_EQ(CreateBrushIndirect(&bad_style), 0);
    EXPECT_EQ(CreateBrushIndirect(&no_bitmap), 0);
    EXPECT_EQ(CreatePen(9, 1, 0), 0);
    EXPECT_EQ(CreateBitmap(-1, 5, 1, 1, nullptr), 0);
    // At three bytes a pixel this would need 30,000,000,000 bytes, more than 32 bits can count, so
    // the size must be refused rather than wrap to a small one.
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 24, nullptr), 0);
    EXPECT_EQ(CreateFontIndirect(nullptr), 0);
    EXPECT_EQ(SelectObject(0x7777, GetStockObject(BLACK_PEN)), 0);
    EXPECT_EQ(diag::live_gdi_objects().size(), before);
}

TEST(GdiObjects, SelectObjectAnswersThePreviousAndGuardsSelectedObjects) {
    const HDC dc = CreateCompatibleDC(0);
    const HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, blue), GetStockObject(WHITE_BRUSH));
    // An object in use by a DC is not deleted under it.
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(blue));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), red);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), blue);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));

    // A bitmap can be selected into one DC at a time, and only into a memory DC.
    const HDC other = CreateCompatibleDC(0);
    const HBITMAP bm = CreateBitmap(4, 4, 1, 24, nullptr);
    const HGDIOBJ first = SelectObject(dc, bm);
    EXPECT_NE(first, 0);
    EXPECT_EQ(SelectObject(other, bm), 0);
    EXPECT_FALSE(DeleteObject(bm));
    const HDC printer = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    EXPECT_EQ(SelectObject(printer, bm), 0);
    DeleteDC(printer);
    // Deleting the DC lets its bitmap go.
    DeleteDC(dc);
    EXPECT_NE(SelectObject(other, bm), 0);
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(bm));
    // This looks at the whole process: a DC left by an earlier test would fail here too.
    EXPECT_TRUE(diag::live_dcs().empty());
}

TEST(GdiObjects, SaveDcAndRestoreDcBringBackObjectsAndAttributes) {
    gditest::MemoryDc dc(8, 8);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SetTextColor(dc, RGB(1, 1, 1));
    const int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SelectObject(dc, pen);
    SetTextColor(dc, RGB(2, 2, 2));
    SetBkMode(dc, TRANSPARENT);
    SetMapMode(dc, MM_TWIPS);
    IntersectClipRect(dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(3, 3, 3));
    // A negative number counts back from the newest save and a positive one names a level. -1
    // drops level 2 and brings back colour (2,2,2); level 1 then undoes the pen, colour, modes and
    // clip together.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(2, 2, 2));
    EXPECT_TRUE(RestoreDC(dc, level));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 8);
    EXPECT_FALSE(RestoreDC(dc, 1));  // nothing saved any more
    // SelectObject answers the pen that was in the DC, so this shows that RestoreDC put the black
    // one back, which also leaves pen free to be deleted.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiObjects, ThePatternBrushKeepsItsOwnCopyOfTheBitmap) {
    // Each row is two bytes, the second being padding to a word. 0xAA is 10101010 and 0x55 is
    // 01010101, so the bits alternate like a chessboard, starting with a set bit at (0,0).
    const BYTE bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    const HBRUSH brush = CreatePatternBrush(pattern);
    ASSERT_NE(brush, 0);
    EXPECT_TRUE(DeleteObject(pattern));
    gditest::MemoryDc dc(8, 8);
    SetTextColor(dc, RGB(255, 0, 0));  // black bits of a monochrome pattern
    SetBkColor(dc, RGB(0, 255, 0));    // white bits
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, brush);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(GdiObjects, TheLeakCounterSeesObjectsAndDcs) {
    auto count_of = [](const std::string& name) -> std::size_t {
        for (const auto& c : diag::counts())
            if (c.name == name) return c.count;
        // A missing name fails the test: it gives 9999 both times, while the check after creation
        // wants 10000.
        return 9999;
    };
    const std::size_t objects = count_of("GDI objects");
    const std::size_t dcs = count_of("device contexts");
    const HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    const HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(count_of("GDI objects"), objects + 1);
    EXPECT_EQ(count_of("device contexts"), dcs + 1);
    EXPECT_EQ(diag::describe_gdi_object(b), "brush #FF0000 style 0");
    DeleteObject(b);
    DeleteDC(dc);
    EXPECT_EQ(count_of("GDI objects"), objects);
    EXPECT_EQ(count_of("device contexts"), dcs);
}
