// The composed screen of the live display: windows over the desktop in
// z-order, and only what changed answered after the first look.
#include <gtest/gtest.h>

#include <cstdint>

#include "../src/display/frames.h"
#include "../src/display/screen_image.h"
#include "qvtest/desktop_test.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/user.h"

using namespace win;

namespace {

// Composes test windows into a ScreenImage and checks both the rectangles that update() reports
// and the pixels it leaves. Each test changes a window, calls update(), and only then reads
// pixels, because the image shows the state of the last update. The first update of a new image
// reports the whole screen, so the tests that look for changes make that call before altering
// anything. The frame test adds a step before it, repaint_changed_frames(), which answers how many
// frames it painted.
class DisplayScreen : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "DisplayScreenWindow";
        RegisterClass(&wc);
    }

    // A WS_POPUP window without border or caption has its client area at its top left corner, so a
    // client point plus (x, y) gives the screen point.
    HWND make(int x, int y, int w, int h) {
        return CreateWindow("DisplayScreenWindow", "", WS_POPUP | WS_VISIBLE, x, y, w, h, 0, 0, 0,
                            nullptr);
    }

    // Draws straight to the window in client coordinates, without waiting for a WM_PAINT.
    static void fill(HWND h, RECT r, COLORREF c) {
        const HDC dc = GetDC(h);
        const HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(h, dc);
    }

    // Cairo must flush before its memory is read directly. The stride counts bytes, so the row is
    // found before the cast to 32-bit pixels; the mask drops the unused top byte and leaves
    // 0xRRGGBB.
    static std::uint32_t pixel(const display::ScreenImage& s, int x, int y) {
        cairo_surface_flush(s.surface());
        const auto* row = cairo_image_surface_get_data(s.surface()) +
                          static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s.surface());
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }

    // Overlapping rectangles count twice, so the sum equals the screen's area only if the reported
    // pieces add up exactly.
    static long area(const std::vector<RECT>& rects) {
        long a = 0;
        for (const RECT& r : rects) a += long{r.right - r.left} * (r.bottom - r.top);
        return a;
    }

    static bool covers(const std::vector<RECT>& rects, POINT p) {
        for (const RECT& r : rects)
            if (PtInRect(&r, p)) return true;
        return false;
    }
};

TEST_F(DisplayScreen, FirstLookIsTheWholeScreenThenOnlyWhatChanged) {
    const HWND w = make(100, 100, 200, 150);
    fill(w, RECT{0, 0, 200, 150}, RGB(255, 255, 255));
    display::ScreenImage screen(640, 480);
    const std::vector<RECT> first = screen.update();
    EXPECT_EQ(area(first), 640L * 480);
    EXPECT_TRUE(screen.update().empty());

    // With the window at (100, 100) this square covers 110 to 119 on the screen: (115, 115) turns
    // red while (150, 150) stays white.
    fill(w, RECT{10, 10, 20, 20}, RGB(255, 0, 0));
    const std::vector<RECT> changed = screen.update();
    ASSERT_FALSE(changed.empty());
    EXPECT_TRUE(covers(changed, POINT{115, 115}));
    // A square smaller than a tile can straddle two tiles in each direction, four at most.
    EXPECT_LE(area(changed), 4L * display::ScreenImage::kTile * display::ScreenImage::kTile);
    EXPECT_EQ(pixel(screen, 115, 115), 0xFF0000u);
    EXPECT_EQ(pixel(screen, 150, 150), 0xFFFFFFu);
    DestroyWindow(w);
}

TEST_F(DisplayScreen, MovingHidingAndRaisingRepaintWhatTheyUncover) {
    const HWND below = make(50, 50, 100, 100);
    const HWND above = make(100, 100, 100, 100);
    fill(below, RECT{0, 0, 100, 100}, RGB(0, 0, 255));
    fill(above, RECT{0, 0, 100, 100}, RGB(0, 255, 0));
    display::ScreenImage screen(640, 480);
    screen.update();
    // Neither window reaches (5, 5), so this is the bare desktop's colour to compare with later.
    const std::uint32_t desktop = pixel(screen, 5, 5);
    EXPECT_EQ(pixel(screen, 120, 120), 0x00FF00u);  // the window on top covers

    // The windows overlap from 100 to 149 in both directions, so (120, 120) changes from green to
    // blue.
    BringWindowToTop(below);
    std::vector<RECT> changed = screen.update();
    EXPECT_TRUE(covers(changed, POINT{120, 120}));
    EXPECT_EQ(pixel(screen, 120, 120), 0x0000FFu);

    // The move asks for no repaint, so the window is filled again at its new place. The point
    // (190, 190) lay under this window alone and now shows the desktop.
    MoveWindow(above, 300, 300, 100, 100, FALSE);
    fill(above, RECT{0, 0, 100, 100}, RGB(0, 255, 0));
    changed = screen.update();
    EXPECT_TRUE(covers(changed, POINT{190, 190}));
    EXPECT_TRUE(covers(changed, POINT{350, 350}));
    EXPECT_EQ(pixel(screen, 190, 190), desktop);
    EXPECT_EQ(pixel(screen, 350, 350), 0x00FF00u);

    ShowWindow(below, SW_HIDE);
    changed = screen.update();
    EXPECT_TRUE(covers(changed, POINT{60, 60}));
    EXPECT_EQ(pixel(screen, 60, 60), desktop);
    // Hiding one window must not report the other, which did not change.
    EXPECT_FALSE(covers(changed, POINT{350, 350}));
    DestroyWindow(above);
    changed = screen.update();
    EXPECT_EQ(pixel(screen, 350, 350), desktop);
    DestroyWindow(below);
}

TEST_F(DisplayScreen, ALargerScreenShowsTheDesktopBeyondItsOwnSurface) {
    const HWND w = make(700, 500, 50, 50);
    fill(w, RECT{0, 0, 50, 50}, RGB(255, 0, 0));
    display::ScreenImage screen(800, 600);
    screen.update();
    EXPECT_EQ(pixel(screen, 720, 520), 0xFF0000u);
    const COLORREF bg = GetSysColor(COLOR_BACKGROUND);
    // A COLORREF holds red in its lowest byte and the pixel holds it in the third, so the channels
    // are put together one by one.
    EXPECT_EQ(pixel(screen, 790, 10), (std::uint32_t{GetRValue(bg)} << 16) |
                                          (std::uint32_t{GetGValue(bg)} << 8) | GetBValue(bg));
    DestroyWindow(w);
}

TEST_F(DisplayScreen, FramesArePaintedAgainWhenWhatTheyShowChanges) {
    // Frames remembered from earlier tests would upset the counts below.
    display::forget_frames();
    const HWND plain = make(400, 300, 50, 50);  // no frame: never painted here
    const HWND a = CreateWindow("DisplayScreenWindow", "First", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                50, 50, 200, 150, 0, 0, 0, nullptr);
    ASSERT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(display::repaint_changed_frames(), 1);
    display::ScreenImage screen(640, 480);
    screen.update();
    const POINT caption{50 + 30, 50 + 8};
    EXPECT_EQ(pixel(screen, caption.x, caption.y), 0x000080u);  // the active caption
    EXPECT_EQ(display::repaint_changed_frames(), 0);

    SetWindowText(a, "Renamed");
    EXPECT_EQ(display::repaint_changed_frames(), 1);
    SetWindowText(plain, "Text of a window without a frame");
    EXPECT_EQ(display::repaint_changed_frames(), 0);

    // This window starts at x = 300, clear of the sampled caption point (80, 58), so the colour
    // change there comes from the first window losing activation.
    const HWND b = CreateWindow("DisplayScreenWindow", "Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                300, 50, 200, 150, 0, 0, 0, nullptr);
    EXPECT_EQ(display::repaint_changed_frames(), 2);  // the new one, and the one no longer active
    screen.update();
    EXPECT_EQ(pixel(screen, caption.x, caption.y), 0xFFFFFFu);  // an inactive caption
    DestroyWindow(b);
    DestroyWindow(plain);
    DestroyWindow(a);
    display::forget_frames();
}

}  // namespace
