// Which display a run uses, and the size of the screen.
#include <strings.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "win/display.h"

namespace win::display {

// Decides from the environment whether the run gets a live X display, and how large its screen is.
// A non-empty QV_DISPLAY overrides DISPLAY: "x11" in any case selects X11 and any other value
// selects headless. The screen size is read only once X11 has been chosen.
Choice choose(const char* qv_display, const char* display) {
    if (qv_display && *qv_display)
        return strcasecmp(qv_display, "x11") == 0 ? Choice::X11 : Choice::Headless;
    return (display && *display) ? Choice::X11 : Choice::Headless;
}

SIZE screen_size(const char* qv_screen) {
    constexpr SIZE kDefault{640, 480};
    constexpr int kLargest = 4096;
    if (!qv_screen) return kDefault;
    const std::string_view text(qv_screen);
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return kDefault;
    int w = 0, h = 0;
    const auto [wend, werr] = std::from_chars(text.data(), text.data() + x, w);
    const auto [hend, herr] = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    // Both numbers must fill their side of the separator: "800x600" gives 800 by 600, while
    // "800x600x" and "800x" fall back to the default.
    if (werr != std::errc{} || herr != std::errc{} || wend != text.data() + x ||
        hend != text.data() + text.size())
        return kDefault;
    // The default is also the smallest size accepted, and a size out of range is replaced whole,
    // not clamped.
    if (w < kDefault.cx || h < kDefault.cy) return kDefault;
    if (w > kLargest || h > kLargest) return kDefault;
    return SIZE{w, h};
}

bool open_from_environment() {
    const char* forced = std::getenv("QV_DISPLAY");
    if (choose(forced, std::getenv("DISPLAY")) == Choice::Headless) return false;
    if (open_x11(nullptr, screen_size(std::getenv("QV_SCREEN")))) return true;
    std::fprintf(stderr, "The X display could not be opened; the desktop stays headless.\n");
    return false;
}

}  // namespace win::display
