// The mouse cursor: stock cursors, the cursor shown and the pointer position.
#include "win/cursor.h"

#include <cstdint>

#include "win/window_constants.h"

namespace win {
namespace {

struct Mouse {
    int show_count = 0;
    POINT pos{0, 0};
};

Mouse& mouse() {
    static Mouse m;
    return m;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    if (instance || (id >> 16) != 0) return 0;
    if (id < IDC_ARROW || id > IDC_SIZENS) return 0;
    return static_cast<HCURSOR>(0x7F00 + (id - IDC_ARROW));
}

int ShowCursor(BOOL show) {
    return show ? ++mouse().show_count : --mouse().show_count;
}

void GetCursorPos(POINT* point) {
    if (point) *point = mouse().pos;
}

void SetCursorPos(int x, int y) {
    mouse().pos = {x, y};
}

}  // namespace win
