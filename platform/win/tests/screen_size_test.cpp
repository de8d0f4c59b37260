// The screen's size as a setting of the desktop.
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "win/desktop.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/user.h"

using namespace win;

namespace {

// Puts the standard screen back however the test ends.
struct ScreenSize {
    explicit ScreenSize(SIZE size) { desktop::set_screen_size(size); }
    // Goes back to the fixed 640 by 480, not to the size found on entry, so two of these should
    // not be nested.
    ~ScreenSize() { desktop::set_screen_size(SIZE{640, 480}); }
};

class ScreenSizeTest : public qvtest::DesktopTest {};

}  // namespace

TEST_F(ScreenSizeTest, MetricsTheScreenSurfaceAndMaximisedWindowsFollowIt) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    // 480 less 460 leaves 20 rows for the caption, the same relation that is checked below for the
    // larger screen.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 460);
    const ScreenSize larger(SIZE{800, 600});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 600 - GetSystemMetrics(SM_CYCAPTION));

    const HDC screen = GetDC(0);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 600);
    // The point lies outside 640 by 480, so it can be read back only if the drawing surface grew
    // along with the metrics.
    SetPixel(screen, 790, 590, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, 790, 590), RGB(255, 0, 0));
    ReleaseDC(0, screen);

    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ScreenSizeWindow";
    RegisterClass(&wc);
    const HWND w = CreateWindow("ScreenSizeWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                100, 0, 0, 0, nullptr);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    RECT r;
    GetClientRect(w, &r);
    // The window was created 100 wide and the old screen was 640, so more than 700 shows that it
    // was maximised to the new size.
    EXPECT_GT(r.right, 700);
    DestroyWindow(w);
}

TEST_F(ScreenSizeTest, SizesOutOfRangeAreIgnored) {
    // Starting from a size other than the standard one tells an ignored request from a reset to
    // 640 by 480.
    const ScreenSize start(SIZE{1024, 768});
    // One bad side rejects the pair: after {800, -1} the width is still 1024, not 800. The height
    // 4097 and the width 5000 are both too large.
    for (const SIZE bad : {SIZE{0, 600}, SIZE{800, -1}, SIZE{5000, 600}, SIZE{800, 4097}}) {
        desktop::set_screen_size(bad);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    }
}
