// The fixed screen: system metrics, system colours, dialog base units, version.
#include "win/desktop.h"
#include "win/system_settings.h"
#include "win/window.h"

namespace win {

constexpr int kMetricsCaption = 20;  // SM_CYCAPTION

namespace {

SIZE& screen() {
    static SIZE size{640, 480};
    return size;
}

}  // namespace

namespace desktop {

void set_screen_size(SIZE size) {
    constexpr int kLargest = 4096;
    if (size.cx < 1 || size.cy < 1 || size.cx > kLargest || size.cy > kLargest) return;
    screen() = size;
}

SIZE screen_size() {
    return screen();
}

}  // namespace desktop

int GetSystemMetrics(int index) {
    // The screen's size is a setting; the full-screen client area leaves the
    // caption out.
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return screen().cx;
        case SM_CYSCREEN:
            return screen().cy;
        case SM_CYFULLSCREEN:
            return screen().cy - kMetricsCaption;
        default:
            break;
    }
    // A 640 x 480 screen with the standard frame sizes.
    static const int kMetrics[SM_CMETRICS] = {
        640, 480, 17, 17, 20, 1,  1,   4,  4, 17, 17,  // SM_CXSCREEN .. SM_CXHTHUMB
        32,  32,  32, 32, 18,                          // SM_CXICON .. SM_CYMENU
        640, 460, 0,  1,  17, 17, 0,   0,              // SM_CXFULLSCREEN .. SM_SWAPBUTTON
        0,   0,   0,  0,                               // reserved
        100, 27,  18, 18, 4,  4,  100, 27,             // SM_CXMIN .. SM_CYMINTRACK
        4,   4,   64, 64, 0,  0,  0,                   // SM_CXDOUBLECLK .. SM_DBCSENABLED
    };
    return (index >= 0 && index < SM_CMETRICS) ? kMetrics[index] : 0;
}

COLORREF GetSysColor(int index) {
    // The platform's default colour scheme.
    static const COLORREF kColors[COLOR_ENDCOLORS + 1] = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(192, 192, 192),  // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(255, 255, 255),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    };
    if (COLORREF set = 0; system_settings::sys_color(index, set)) return set;
    return (index >= 0 && index <= COLOR_ENDCOLORS) ? kColors[index] : 0;
}

// The system font's average character width and height.
LONG GetDialogBaseUnits() {
    return MAKELONG(8, 16);
}

DWORD GetVersion() {
    return system_settings::version();
}

}  // namespace win
