// Code of ENTBOXES.
#include "designer_window.h"

namespace entboxes {

namespace {
win::HWND designer = 0;
}

win::HWND designer_window() {
    return designer;
}
void set_designer_window(win::HWND hwnd) {
    designer = hwnd;
}

}  // namespace entboxes
