/*
 * Checks GDI drawing pixel by pixel: shapes, fills, raster operations, stretching, clipping,
 * mapping modes and the textual drawing record. The tests draw on small in-memory DCs that start
 * out white, then read single pixels back or measure the drawn area with ink_box. Several tests
 * run a table of cases, with SCOPED_TRACE naming the case that failed. Brushes, pens and bitmaps
 * made by a test must be deselected before they are deleted, which is why stock or earlier objects
 * are selected back near the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gdi_support.h"
#include "win/gdi.h"

using namespace win;
using gditest::MemoryDc;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(GdiDraw, RectanglesCoverTheirLeftAndTopButNotTheirRightAndBottom) {
    struct Case {
        const char* what;
        bool pen;
        POINT inside, outside;
        COLORREF at_inside;
    };
    // Rectangle(2, 2, 8, 6): the pen draws x = 2 and x = 7; without a pen the
    // fill stops one short on the right and bottom.
    const Case cases[] = {
        {"pen on the left edge", true, {2, 3}, {1, 3}, kBlack},
        {"pen on the last column", true, {7, 3}, {8, 3}, kBlack},
        {"pen on the last row", true, {4, 5}, {4, 6}, kBlack},
        {"brush inside", true, {4, 3}, {4, 6}, kRed},
        {"null pen: last filled column", false, {6, 3}, {7, 3}, kRed},
        {"null pen: last filled row", false, {4, 4}, {4, 5}, kRed},
    };
    // Each case tests a pixel that must be painted and a nearby one that must stay white, so a
    // shape one pixel too large fails as surely as one too small. A new DC per case keeps earlier
    // drawing out of the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDc dc(12, 10);
        const HBRUSH red = CreateSolidBrush(kRed);
        const HGDIOBJ old_brush = SelectObject(dc, red);
        if (!c.pen) SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 2, 2, 8, 6);
        EXPECT_EQ(GetPixel(dc, c.inside.x, c.inside.y), c.at_inside);
        EXPECT_EQ(GetPixel(dc, c.outside.x, c.outside.y), kWhite);
        // The brush has to leave the DC before DeleteObject, since GDI objects must not be deleted
        // while selected.
        SelectObject(dc, old_brush);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(red);
    }
}

TEST(GdiDraw, FillRectFrameRectAndLinesHitExactPixels) {
    MemoryDc dc(20, 20);
    const HBRUSH blue = CreateSolidBrush(kBlue);
    // Right and bottom are exclusive: this fills x = 1 to 4 and y = 1 to 3. ink_box reports its
    // right edge the same way, hence 5 and not 4.
    RECT r{1, 1, 5, 4};
    FillRect(dc, &r, blue);
    EXPECT_EQ(gditest::ink_box(dc, 20, 20).right, 5);
    EXPECT_EQ(GetPixel(dc, 4, 3), kBlue);
    EXPECT_EQ(GetPixel(dc, 5, 3), kWhite);
    // The frame is one pixel thick and lies inside the rectangle, so its columns are x = 10 and x
    // = 14, and the middle at 12 stays white.
    RECT f{10, 10, 15, 15};
    FrameRect(dc, &f, blue);
    EXPECT_EQ(GetPixel(dc, 10, 12), kBlue);
    EXPECT_EQ(GetPixel(dc, 14, 12), kBlue);
    EXPECT_EQ(GetPixel(dc, 12, 12), kWhite);
    // A line leaves out its last point, in either direction.
    MoveTo(dc, 2, 8);
    LineTo(dc, 6, 8);
    EXPECT_EQ(GetPixel(dc, 2, 8), kBlack);
    EXPECT_EQ(GetPixel(dc, 5, 8), kBlack);
    EXPECT_EQ(GetPixel(dc, 6, 8), kWhite);
    // The position moves to the end point although that pixel was not painted, so a following
    // LineTo would start there. MAKELONG packs x into the low word and y into the high word.
    EXPECT_EQ(GetCurrentPosition(dc), DWORD(MAKELONG(6, 8)));
    MoveTo(dc, 8, 9);
    LineTo(dc, 8, 5);
    EXPECT_EQ(GetPixel(dc, 8, 9), kBlack);
    EXPECT_EQ(GetPixel(dc, 8, 6), kBlack);
    EXPECT_EQ(GetPixel(dc, 8, 5), kWhite);
    DeleteObject(blue);
}

TEST(GdiDraw, RasterOperationsCombinePatternSourceAndDestination) {
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expect;
    };
    // Destination red, source blue, pattern (brush) green.
    const COLORREF d = RGB(255, 0, 0), s = RGB(0, 0, 255), p = RGB(0, 255, 0);
    // The operations work bit by bit on the colour values, and d, s and p each fill a different
    // channel, so the results can be worked out by hand. SRCERASE is source AND NOT destination:
    // blue AND cyan gives blue. NOTSRCERASE is NOT (source OR destination): the inverse of magenta
    // is green. MERGEPAINT is NOT source OR destination: yellow OR red gives yellow. SRCPAINT and
    // SRCINVERT agree only because red and blue share no bits.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCPAINT", SRCPAINT, RGB(255, 0, 255)},
        {"SRCAND", SRCAND, kBlack},
        {"SRCINVERT", SRCINVERT, RGB(255, 0, 255)},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(255, 255, 0)},
        {"SRCERASE", SRCERASE, RGB(0, 0, 255)},
        {"NOTSRCERASE", NOTSRCERASE, RGB(0, 255, 0)},
        {"MERGECOPY", MERGECOPY, kBlack},
        {"MERGEPAINT", MERGEPAINT, RGB(255, 255, 0)},
        {"PATCOPY", PATCOPY, p},
        {"PATINVERT", PATINVERT, RGB(255, 255, 0)},
        {"DSTINVERT", DSTINVERT, RGB(0, 255, 255)},
        {"BLACKNESS", BLACKNESS, kBlack},
        {"WHITENESS", WHITENESS, kWhite},
    };
    MemoryDc src(4, 4);
    const HBRUSH sb = CreateSolidBrush(s);
    RECT all{0, 0, 4, 4};
    FillRect(src, &all, sb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Many of the operations read the destination, so each case needs one freshly filled with
        // red.
        MemoryDc dst(4, 4);
        const HBRUSH db = CreateSolidBrush(d);
        const HBRUSH pb = CreateSolidBrush(p);
        FillRect(dst, &all, db);
        const HGDIOBJ old = SelectObject(dst, pb);
        // The blit covers x and y from 1 to 2. Both corners are checked, and (3, 3) must keep the
        // destination colour.
        EXPECT_TRUE(BitBlt(dst, 1, 1, 2, 2, src, 0, 0, c.rop));
        EXPECT_EQ(GetPixel(dst, 1, 1), c.expect);
        EXPECT_EQ(GetPixel(dst, 2, 2), c.expect);
        EXPECT_EQ(GetPixel(dst, 3, 3), d);  // outside the blit
        SelectObject(dst, old);
        DeleteObject(db);
        DeleteObject(pb);
    }
    DeleteObject(sb);
}

TEST(GdiDraw, MonochromeBitmapsTakeTheTextAndBackgroundColours) {
    MemoryDc mono(2, 1, true);
    SetPixel(mono, 0, 0, kBlack);  // pixel 1 stays white
    MemoryDc colour(2, 1);
    SetTextColor(colour, kRed);  // black bits
    SetBkColor(colour, kBlue);   // white bits
    BitBlt(colour, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(colour, 0, 0), kRed);
    EXPECT_EQ(GetPixel(colour, 1, 0), kBlue);
    // Colour to monochrome: the source's background colour becomes white.
    SetBkColor(colour, kRed);
    // The colour DC now holds red then blue. Red matches the background colour and turns white,
    // while blue turns black, so the monochrome bitmap ends up the reverse of how it began.
    BitBlt(mono, 0, 0, 2, 1, colour, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(mono, 1, 0), kBlack);
    // A bitmap compatible with a DC holding its first 1x1 bitmap is monochrome.
    const HDC fresh = CreateCompatibleDC(0);
    const HBITMAP bm = CreateCompatibleBitmap(fresh, 5, 5);
    BITMAP info{};
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(bm);
    DeleteDC(fresh);
}

TEST(GdiDraw, StretchBltScalesAndMirrors) {
    MemoryDc src(2, 1);
    SetPixel(src, 0, 0, kRed);
    SetPixel(src, 1, 0, kBlue);
    MemoryDc dst(4, 2);
    // Doubling both sizes turns each source pixel into a 2x2 block: red in columns 0 and 1, blue
    // in columns 2 and 3.
    StretchBlt(dst, 0, 0, 4, 2, src, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(dst, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dst, 1, 1), kRed);
    EXPECT_EQ(GetPixel(dst, 2, 0), kBlue);
    EXPECT_EQ(GetPixel(dst, 3, 1), kBlue);
    // A negative width runs leftwards from x = 4, covering columns 3 down to 0, so the first
    // source pixel lands on the right. Only row 0 is redrawn.
    StretchBlt(dst, 4, 0, -4, 1, src, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(dst, 0, 0), kBlue);
    EXPECT_EQ(GetPixel(dst, 3, 0), kRed);
}

TEST(GdiDraw, ClippingLimitsEveryDrawingCall) {
    MemoryDc dc(10, 10);
    // The clip becomes the square from 2 to 7 with a hole from 4 to 5. GetPixel returns
    // CLR_INVALID outside the clip, so those pixels cannot be inspected until the clip is removed.
    // GetClipBox gives the outer bounds and ignores the hole.
    IntersectClipRect(dc, 2, 2, 8, 8);
    ExcludeClipRect(dc, 4, 4, 6, 6);
    RECT all{0, 0, 10, 10};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);  // outside the clip
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlack);
    EXPECT_EQ(GetPixel(dc, 4, 4), CLR_INVALID);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 8);
    // The first rectangle lies wholly in the hole. The second shares just pixel (7, 7) with the
    // clip, which is enough to be visible. The third begins at the exclusive corner (8, 8) and
    // shares nothing.
    RECT hole{4, 4, 6, 6}, edge{7, 7, 9, 9}, away{8, 8, 10, 10};
    EXPECT_FALSE(RectVisible(dc, &hole));
    EXPECT_TRUE(RectVisible(dc, &edge));
    EXPECT_FALSE(RectVisible(dc, &away));
    // Selecting a null region removes the clip, so the pixels it protected can be read and must
    // still be white.
    SelectClipRgn(dc, 0);
    EXPECT_EQ(GetPixel(dc, 4, 4), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
    // A region selected as the clip is copied: changing it afterwards does nothing.
    const HRGN rgn = CreateRectRgn(0, 0, 3, 3);
    SelectClipRgn(dc, rgn);
    // Had the DC kept the region itself, the clip would now cover 5 to 7 and the two PtVisible
    // results would swap.
    OffsetRgn(rgn, 5, 5);
    EXPECT_TRUE(PtVisible(dc, 1, 1));
    EXPECT_FALSE(PtVisible(dc, 6, 6));
    DeleteObject(rgn);
}

TEST(GdiDraw, InversionsUndoThemselves) {
    MemoryDc dc(12, 12);
    const HBRUSH red = CreateSolidBrush(kRed);
    // Red covers x = 0 to 5 and the rest stays white, so the inverted square spans both colours:
    // red becomes cyan at (3, 3) and white becomes black at (8, 8).
    RECT r{0, 0, 6, 12};
    FillRect(dc, &r, red);
    RECT inv{2, 2, 10, 10};
    InvertRect(dc, &inv);
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 255, 255));
    EXPECT_EQ(GetPixel(dc, 8, 8), kBlack);
    InvertRect(dc, &inv);
    EXPECT_EQ(GetPixel(dc, 3, 3), kRed);
    // The focus rectangle is also drawn by inverting, so the same call with the same rectangle
    // erases it.
    DrawFocusRect(dc, &inv);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 2), kRed);  // dotted
    DrawFocusRect(dc, &inv);
    EXPECT_EQ(GetPixel(dc, 2, 2), kRed);
    // A line drawn with R2_XORPEN twice leaves nothing.
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    SelectObject(dc, pen);
    // XOR with the green pen turns red into yellow and white into magenta, and a second pass
    // restores both. Row 11 lies below the inverted square, so nothing drawn earlier affects it.
    SetROP2(dc, R2_XORPEN);
    for (int i = 0; i < 2; ++i) {
        MoveTo(dc, 0, 11);
        LineTo(dc, 12, 11);
        EXPECT_EQ(GetPixel(dc, 1, 11), i == 0 ? RGB(255, 255, 0) : kRed);
        EXPECT_EQ(GetPixel(dc, 8, 11), i == 0 ? RGB(255, 0, 255) : kWhite);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(red);
}

TEST(GdiDraw, HatchBrushesPaintTheirLinesAndHonourTheBackgroundMode) {
    MemoryDc dc(8, 8);
    const HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kBlue);
    SetBkColor(dc, kRed);
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, hatch);
    EXPECT_EQ(GetPixel(dc, 0, 7), kBlue);
    EXPECT_EQ(GetPixel(dc, 0, 3), kRed);  // opaque: the gaps take the background
    PatBlt(dc, 0, 0, 8, 8, WHITENESS);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, hatch);
    SelectObject(dc, GetStockObject(NULL_PEN));
    // With no pen the fill stops one short on the right and bottom, so 9 is needed to cover all
    // eight rows and columns.
    Rectangle(dc, 0, 0, 9, 9);
    EXPECT_EQ(GetPixel(dc, 3, 7), kBlue);
    EXPECT_EQ(GetPixel(dc, 3, 3), kWhite);  // transparent: the gaps stay
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(hatch);
}

TEST(GdiDraw, FloodFillStopsAtTheBorderColour) {
    MemoryDc dc(20, 20);
    // The border runs along coordinates 5 and 14, leaving 6 to 13 white inside. The fill from (8,
    // 8) must reach both inner corners without crossing the border.
    Rectangle(dc, 5, 5, 15, 15);  // black border, white inside
    const HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    EXPECT_TRUE(ExtFloodFill(dc, 8, 8, kBlack, FLOODFILLBORDER));
    EXPECT_EQ(GetPixel(dc, 6, 6), kRed);
    EXPECT_EQ(GetPixel(dc, 13, 13), kRed);
    EXPECT_EQ(GetPixel(dc, 5, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 2, 2), kWhite);
    EXPECT_FALSE(ExtFloodFill(dc, 5, 5, kBlack, FLOODFILLBORDER));  // starts on the border
    // Surface fill: replaces the connected area of exactly that colour.
    const HBRUSH blue = CreateSolidBrush(kBlue);
    SelectObject(dc, blue);
    // The white area outside the square is connected all the way round, so a fill from (0, 0)
    // reaches (19, 19). The black border differs from white and shields the red inside.
    EXPECT_TRUE(ExtFloodFill(dc, 0, 0, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(GetPixel(dc, 19, 19), kBlue);
    EXPECT_EQ(GetPixel(dc, 8, 8), kRed);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(GdiDraw, MappingModesScaleAndFlip) {
    MemoryDc dc(10, 10);
    struct Case {
        int mode;
        POINT logical;
        POINT device;
    };
    // The expected values assume 96 pixels per inch. In MM_TWIPS 1440 units make an inch, so x =
    // 1440 gives 96 and y = -720 gives 48; the sign flips because y points up in the metric and
    // English modes. All points fall on whole pixels, so DPtoLP can return exactly the original
    // values.
    const Case cases[] = {
        {MM_TEXT, {5, 7}, {5, 7}},
        {MM_TWIPS, {1440, -720}, {96, 48}},
        {MM_LOENGLISH, {100, -50}, {96, 48}},
        {MM_HIENGLISH, {1000, -1000}, {96, 96}},
        {MM_LOMETRIC, {254, -254}, {96, 96}},
        {MM_HIMETRIC, {2540, 0}, {96, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMapMode(dc, c.mode);
        POINT p = c.logical;
        LPtoDP(dc, &p, 1);
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        DPtoLP(dc, &p, 1);
        EXPECT_EQ(p.x, c.logical.x);
        EXPECT_EQ(p.y, c.logical.y);
    }
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 10, -20);
    SetWindowOrg(dc, 50, 0);
    SetViewportOrg(dc, 1, 30);
    // Each axis subtracts the window origin, scales by viewport over window extent, then adds the
    // viewport origin: x is (150 - 50) * 10 / 100 + 1 = 11, and y is 100 * -20 / 100 + 30 = 10.
    POINT p{150, 100};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 10);
    // Isotropic keeps units square: the larger scale shrinks to the smaller.
    SetMapMode(dc, MM_ISOTROPIC);
    // The scales would be 10/100 and 40/100, so the vertical viewport extent is cut from 40 to 10.
    // The window extent is set first because the viewport extent is adjusted against it.
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 10, 40);
    EXPECT_EQ(GetViewportExt(dc), DWORD(MAKELONG(10, 10)));
    // Drawing goes through the mapping.
    SetMapMode(dc, MM_ANISOTROPIC);
    // The origins set above would shift the drawing, so they go back to zero. Two logical units
    // per pixel then map the rectangle 4 to 8 onto 2 to 4, filling pixels 2 and 3.
    SetWindowOrg(dc, 0, 0);
    SetViewportOrg(dc, 0, 0);
    SetWindowExt(dc, 2, 2);
    SetViewportExt(dc, 1, 1);
    RECT r{4, 4, 8, 8};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // GetPixel takes logical coordinates, so MM_TEXT is restored to make the checks below address
    // device pixels.
    SetMapMode(dc, MM_TEXT);
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlack);
    EXPECT_EQ(GetPixel(dc, 3, 3), kBlack);
    EXPECT_EQ(GetPixel(dc, 4, 4), kWhite);
}

TEST(GdiDraw, ShapesStayInsideTheirBoundingRectangle) {
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
    };
    // The shapes share the bounds (4, 6, 24, 20). Arcs run counterclockwise from the first radial
    // point to the second, so Pie and Chord keep their upper part, which contains the test pixel
    // (13, 9).
    const Case cases[] = {
        {"Ellipse", [](HDC dc) { Ellipse(dc, 4, 6, 24, 20); }},
        {"RoundRect", [](HDC dc) { RoundRect(dc, 4, 6, 24, 20, 6, 6); }},
        {"Pie", [](HDC dc) { Pie(dc, 4, 6, 24, 20, 24, 6, 4, 6); }},
        {"Chord", [](HDC dc) { Chord(dc, 4, 6, 24, 20, 24, 13, 4, 13); }},
        {"Polygon",
         [](HDC dc) {
             // A polygon's outline includes its vertices, so the largest coordinates are 23 and
             // 19, one less than the exclusive bounds.
             const POINT pts[] = {{4, 6}, {23, 6}, {13, 19}};
             Polygon(dc, pts, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDc dc(30, 30);
        const HBRUSH red = CreateSolidBrush(kRed);
        SelectObject(dc, red);
        c.draw(dc);
        const RECT ink = gditest::ink_box(dc, 30, 30);
        EXPECT_GE(ink.left, 4);
        EXPECT_GE(ink.top, 6);
        EXPECT_LE(ink.right, 24);
        EXPECT_LE(ink.bottom, 20);
        EXPECT_GT(ink.right - ink.left, 10);   // something was drawn
        EXPECT_EQ(GetPixel(dc, 13, 9), kRed);  // the inside is filled
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
    }
}

TEST(GdiDraw, TheDrawingRecordListsCallsWithTheirObjects) {
    MemoryDc dc(20, 20);
    // The record is reached through free functions and not through the DC, so it is cleared before
    // and after to keep the entries of different tests apart.
    diag::clear_drawing_record();
    diag::start_drawing_record();
    const HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    Rectangle(dc, 1, 2, 10, 12);
    RECT r{0, 0, 5, 5};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    MoveTo(dc, 0, 0);
    LineTo(dc, 5, 5);
    diag::stop_drawing_record();
    Rectangle(dc, 0, 0, 1, 1);  // not recorded any more
    // Creating and selecting the brush adds no entries, and neither does MoveTo, whose point
    // appears as the start of the LineTo entry. FillRect lists the brush passed to it, not the
    // selected one.
    const std::vector<std::string> expected = {
        "memory: Rectangle(1,2,10,12) pen=#000000 brush=#FF0000",
        "memory: FillRect(0,0,5,5) brush=#C0C0C0",
        "memory: LineTo(0,0,5,5) pen=#000000",
    };
    EXPECT_EQ(diag::drawing_record(), expected);
    diag::clear_drawing_record();
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiDraw, EachCallDrawsOnTheDcAsItIsAtThatCall) {
    MemoryDc dc(20, 10);
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{0, 0, 20, 10};
    // A clip set between two calls holds for the second and no longer for a third.
    IntersectClipRect(dc, 0, 0, 10, 10);
    FillRect(dc, &all, black);
    SelectClipRgn(dc, 0);
    IntersectClipRect(dc, 5, 0, 20, 10);
    FillRect(dc, &all, white);
    SelectClipRgn(dc, 0);
    // Column 4 was painted black by the first fill and lies left of the second clip, so white must
    // not reach it.
    EXPECT_EQ(GetPixel(dc, 4, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
    EXPECT_EQ(GetPixel(dc, 15, 5), kWhite);
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, 0, 0, 20, 5);
    PatBlt(dc, 0, 0, 20, 10, BLACKNESS);
    // The restore also brings back the clip saved before ExcludeClipRect. Only rows 5 to 9 were
    // blackened, so row 4 is still white.
    RestoreDC(dc, saved);
    EXPECT_EQ(GetPixel(dc, 15, 4), kWhite);
    EXPECT_EQ(GetPixel(dc, 15, 5), kBlack);
    Rectangle(dc, 0, 0, 20, 10);  // the whole DC again, after the restore
    EXPECT_EQ(GetPixel(dc, 15, 2), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 2), kBlack);
    // A bitmap selected between two calls takes the second; the first keeps its pixels.
    const HBITMAP other = CreateBitmap(20, 10, 1, 24, nullptr);
    const HGDIOBJ first = SelectObject(dc, other);
    // The bitmap was created without initial bits, so it is painted white before a single pixel is
    // marked.
    PatBlt(dc, 0, 0, 20, 10, WHITENESS);
    SetPixel(dc, 3, 3, kRed);
    SelectObject(dc, first);
    // The Rectangle call above left this pixel of the first bitmap white, so red here would mean
    // that SetPixel had reached the wrong bitmap.
    EXPECT_EQ(GetPixel(dc, 3, 3), kWhite);
    SelectObject(dc, other);
    EXPECT_EQ(GetPixel(dc, 3, 3), kRed);
    SelectObject(dc, first);
    DeleteObject(other);
    // What one call sets up for itself (here the clip of ExtTextOut) is not
    // left for the next.
    PatBlt(dc, 0, 0, 20, 10, WHITENESS);
    RECT cell{0, 0, 4, 4};
    ExtTextOut(dc, 0, 0, ETO_CLIPPED, &cell, "x", 1, nullptr);
    FillRect(dc, &all, black);
    // This pixel lies outside the 4x4 text cell, so it would stay white if the clip of ExtTextOut
    // were still in force.
    EXPECT_EQ(GetPixel(dc, 10, 5), kBlack);
}
