/*
 * Checks region handling by building regions, combining or moving them, and probing the result
 * with its type code, its bounding box and single points. Rectangles are half-open throughout: the
 * right and bottom edges lie outside. The first test covers the combine modes and overlap queries.
 * The second covers curved and polygonal shapes, then paints regions on a white memory DC and
 * reads pixels back, each painting step starting from the pixels the one before left.
 */
#include <gtest/gtest.h>

#include "gdi_support.h"
#include "win/gdi.h"

using namespace win;

TEST(GdiRegions, CombineRgnWorksOutEveryMode) {
    struct Case {
        int mode;
        int type;
        RECT box;
        // For RGN_OR the outside point (12,2) lies within the bounding box but in neither square,
        // so a result that was merely the box would fail.
        POINT in, out;
    };
    // a = (0,0)-(10,10), b = (5,5)-(15,15)
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 7}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const HRGN a = CreateRectRgn(0, 0, 10, 10);
        const HRGN b = CreateRectRgn(5, 5, 15, 15);
        // CombineRgn replaces the contents of an existing region, so the destination must be
        // created first, even if empty.
        const HRGN d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type);
        RECT box{};
        EXPECT_EQ(GetRgnBox(d, &box), c.type);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
        EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y));
        EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y));
        for (HRGN h : {a, b, d}) DeleteObject(h);
    }
    const HRGN a = CreateRectRgn(0, 0, 10, 10);
    const HRGN b = CreateRectRgn(0, 0, 5, 10);
    const HRGN c = CreateRectRgn(5, 0, 10, 10);
    const HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, b, c, RGN_OR), SIMPLEREGION);  // touching halves merge
    EXPECT_TRUE(EqualRgn(d, a));
    EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(d, a, 0, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(d, a, b, 9), ERROR);
    EXPECT_EQ(OffsetRgn(b, 100, 0), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(b, 100, 0));
    RECT r{8, 8, 20, 20};
    EXPECT_TRUE(RectInRegion(a, &r));
    // This rectangle starts at x = 10, the first column outside a, so touching edges do not count
    // as overlap.
    r = RECT{10, 0, 20, 5};
    EXPECT_FALSE(RectInRegion(a, &r));
    for (HRGN h : {a, b, c, d}) DeleteObject(h);
}

TEST(GdiRegions, RoundShapesAndPolygons) {
    const HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    EXPECT_FALSE(PtInRegion(e, 19, 9));
    RECT box{};
    GetRgnBox(e, &box);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 10);
    const HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
    EXPECT_TRUE(PtInRegion(rr, 10, 0));
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    EXPECT_TRUE(PtInRegion(rr, 0, 10));
    const POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    const HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 2, 2));
    // The slanted side runs along x + y = 20; 18 + 18 is well beyond it, while 2 + 2 is inside.
    EXPECT_FALSE(PtInRegion(t, 18, 18));
    EXPECT_EQ(CreatePolygonRgn(tri, 2, ALTERNATE), 0);
    // Filling a region paints exactly its pixels.
    gditest::MemoryDc dc(20, 20);
    FillRgn(dc, t, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 18, 18), RGB(255, 255, 255));
    InvertRgn(dc, t);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
    const HRGN sq = CreateRectRgn(4, 4, 16, 16);
    // The frame is drawn inward from the edge at 4: columns 4 and 5 turn black, 6 and 3 stay
    // white.
    FrameRgn(dc, sq, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 2);
    EXPECT_EQ(GetPixel(dc, 5, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 10), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 10), RGB(255, 255, 255));
    for (HRGN h : {e, rr, t, sq}) DeleteObject(h);
}
