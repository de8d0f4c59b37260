/*
 * Checks painting and scrolling by reading pixels back from real windows of one class, "Painted",
 * whose background brush is red. Its window procedure notes the update rectangle and, if
 * fill_black is set, fills the area black, so red means only erased and black means painted. Tests
 * set fill_black before UpdateWindow, which runs the procedure at once without a message loop, and
 * then compare single pixels or the update rectangle.
 */
#include "win/paint.h"

#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "win/gdi.h"
#include "win/user.h"

using namespace win;

namespace {
// Shared by all windows of the class: it holds the rectangle of the latest WM_PAINT, whichever
// window got it.
RECT painted{};
bool fill_black = true;
LRESULT paint_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(h, &ps);
        painted = ps.rcPaint;
        if (fill_black) {
            // Larger than any window here on purpose: only the clipping of the paint DC keeps the
            // fill inside the update area.
            RECT all{0, 0, 1000, 1000};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}
// Reads through a fresh DC in client coordinates. A point outside the client area, or clipped out
// by a child, gives CLR_INVALID.
COLORREF pixel(HWND h, int x, int y) {
    const HDC dc = GetDC(h);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}
}  // namespace

class Painting : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        red = CreateSolidBrush(RGB(255, 0, 0));
        WNDCLASS wc{};
        wc.lpfnWndProc = paint_proc;
        wc.lpszClassName = "Painted";
        wc.hbrBackground = red;
        RegisterClass(&wc);
        // Tests leave this false, so it is set again for the next one.
        fill_black = true;
    }
    void TearDown() override {
        // The class goes before the brush it refers to. Tests destroy their windows first, as a
        // class in use cannot be unregistered.
        UnregisterClass("Painted", 0);
        DeleteObject(red);
        qvtest::DesktopTest::TearDown();
    }
    HBRUSH red = 0;
};

TEST_F(Painting, BeginPaintErasesAndClipsToTheUpdateArea) {
    const HWND w =
        CreateWindow("Painted", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, 0, 0, 0, nullptr);
    UpdateWindow(w);
    EXPECT_EQ(painted.right, 100);
    EXPECT_EQ(pixel(w, 50, 50), RGB(0, 0, 0));
    // Only the invalid part is painted; the erase paints the class brush first.
    fill_black = false;
    RECT part{10, 10, 20, 20};
    // TRUE asks for an erase: BeginPaint turns 10 to 20 red, the procedure adds nothing, and (25,
    // 25) keeps its black from the first paint.
    InvalidateRect(w, &part, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.bottom, 20);
    EXPECT_EQ(pixel(w, 15, 15), RGB(255, 0, 0));
    EXPECT_EQ(pixel(w, 25, 25), RGB(0, 0, 0));
    EXPECT_EQ(pixel(w, 100, 10), CLR_INVALID);  // outside the client area
    DestroyWindow(w);
}

TEST_F(Painting, ChildrenAreLeftOutWithClipChildren) {
    const HWND parent = CreateWindow("Painted", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                     100, 80, 0, 0, 0, nullptr);
    fill_black = false;
    const HWND child = CreateWindow("Painted", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, parent,
                                    static_cast<HMENU>(1), 0, nullptr);
    UpdateWindow(child);  // red
    fill_black = true;
    // Without an erase, any black in the parent comes from the procedure's own fill.
    InvalidateRect(parent, nullptr, FALSE);
    UpdateWindow(parent);
    EXPECT_EQ(pixel(parent, 5, 5), RGB(0, 0, 0));
    // Parent (20, 20) is the child's (10, 10), as the child sits at (10, 10).
    EXPECT_EQ(pixel(parent, 20, 20), CLR_INVALID);    // the child is clipped out of the parent
    EXPECT_EQ(pixel(child, 10, 10), RGB(255, 0, 0));  // and untouched
    EXPECT_EQ(pixel(child, 0, 0), RGB(255, 0, 0));
    // A child's DC stays inside the child.
    const HDC dc = GetDC(child);
    // Reaches past the child on all sides; parent (5, 5) would be (-5, -5) here and must stay
    // black.
    RECT all{-50, -50, 500, 500};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(child, dc);
    EXPECT_EQ(pixel(parent, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(pixel(child, 29, 29), RGB(255, 255, 255));
    DestroyWindow(parent);
}

TEST_F(Painting, ScrollWindowMovesThePixelsAndInvalidatesOnlyWhatItUncovers) {
    const HWND w =
        CreateWindow("Painted", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, 0, 0, 0, nullptr);
    fill_black = false;
    UpdateWindow(w);  // red everywhere
    const HDC dc = GetDC(w);
    RECT band{0, 30, 100, 40};
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w, dc);

    // Rows 30 to 39 move to 20 to 29, so row 25 turns black and row 35 gets the red of row 45. The
    // bottom ten rows have no source and become the update area.
    ScrollWindow(w, 0, -10, nullptr, nullptr);
    EXPECT_EQ(pixel(w, 50, 25), RGB(0, 0, 0));    // the band moved up
    EXPECT_EQ(pixel(w, 50, 35), RGB(255, 0, 0));  // and left where it was
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    const RECT uncovered{0, 70, 100, 80};
    EXPECT_TRUE(EqualRect(&update, &uncovered));

    // With a clip, nothing outside it changes.
    ValidateRect(w, nullptr);
    // Only the left half scrolls: there the band goes on to rows 10 to 19, while at x = 75 it
    // stays at 20 to 29.
    RECT clip{0, 0, 50, 80};
    ScrollWindow(w, 0, -10, nullptr, &clip);
    EXPECT_EQ(pixel(w, 25, 15), RGB(0, 0, 0));
    EXPECT_EQ(pixel(w, 75, 15), RGB(255, 0, 0));
    EXPECT_EQ(pixel(w, 75, 25), RGB(0, 0, 0));
    DestroyWindow(w);
}

TEST_F(Painting, ScrollWindowRepaintsAnAreaAChildCovers) {
    const HWND parent =
        CreateWindow("Painted", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, 0, 0, 0, nullptr);
    CreateWindow("Painted", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, parent,
                 static_cast<HMENU>(1), 0, nullptr);
    // Empties the update area first, so what is read below comes from the scroll alone.
    UpdateWindow(parent);
    RECT area{0, 0, 100, 60};
    ScrollWindow(parent, 0, -10, &area, nullptr);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(parent, &update, FALSE));
    // Without the child only the uncovered strip, rows 50 to 60, would be invalid.
    EXPECT_TRUE(EqualRect(&update, &area));  // the child's pixels cannot be moved
    DestroyWindow(parent);
}
