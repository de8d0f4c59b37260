// Choosing the display and the screen size from the environment.
#include <gtest/gtest.h>

#include "win/display.h"

using namespace win;

namespace {

TEST(DisplayChoice, HeadlessUnlessADisplayIsThereOrForced) {
    using display::Choice;
    struct Case {
        const char* qv_display;
        const char* display;
        Choice expected;
    };
    // An unset variable and an empty one count the same in both columns. A name in the first
    // column wins over the second and is matched without regard to case. One that is neither
    // headless nor x11 gives Headless, even with ":0" beside it.
    const Case cases[] = {
        {nullptr, nullptr, Choice::Headless}, {nullptr, "", Choice::Headless},
        {nullptr, ":0", Choice::X11},         {"", ":0", Choice::X11},
        {"headless", ":0", Choice::Headless}, {"HEADLESS", ":0", Choice::Headless},
        {"x11", nullptr, Choice::X11},        {"X11", "", Choice::X11},
        {"wayland", ":0", Choice::Headless},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qv_display ? c.qv_display : "(none)") + " / " +
                     (c.display ? c.display : "(none)"));
        EXPECT_EQ(display::choose(c.qv_display, c.display), c.expected);
    }
}

TEST(DisplayChoice, ScreenSizeIsAtLeastTheStandardScreen) {
    struct Case {
        const char* text;
        int cx, cy;
    };
    // The whole text has to be digits, an x and digits. One bad part discards both numbers:
    // 800x400 becomes 640x480, not 800x480, and the twenty-digit width, too large for 64 bits,
    // must not wrap into something acceptable.
    const Case cases[] = {
        {nullptr, 640, 480},
        {"", 640, 480},
        {"800x600", 800, 600},
        {"1024X768", 1024, 768},
        {"640x480", 640, 480},
        {"320x200", 640, 480},
        {"800x400", 640, 480},
        {"800x600x", 640, 480},
        {"800 x 600", 640, 480},
        {"x600", 640, 480},
        {"-800x600", 640, 480},
        {"5000x600", 640, 480},
        {"99999999999999999999x600", 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        const SIZE s = display::screen_size(c.text);
        EXPECT_EQ(s.cx, c.cx);
        EXPECT_EQ(s.cy, c.cy);
    }
}

TEST(DisplayChoice, HeadlessRunOpensNothing) {
    // The environment belongs to the whole process, so the variable is removed again at the end
    // for the tests that follow.
    setenv("QV_DISPLAY", "headless", 1);
    EXPECT_FALSE(display::open_from_environment());
    EXPECT_FALSE(display::is_live());
    EXPECT_EQ(display::x_window(), 0u);
    EXPECT_FALSE(display::pump());
    unsetenv("QV_DISPLAY");
}

}  // namespace
