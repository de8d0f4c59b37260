// Window tests shared by the automation built-ins.
#include "automation_windows.h"

#include <algorithm>
#include <vector>

#include "win/messages.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {

using namespace win;

// Classifies windows by their style bits, class and parent, and reads their text for comparison.
// find_main_window climbs from a window until is_main_window accepts one, while top_ancestor goes
// on to the end of the parent chain; both climbs give up after 1000 steps. Nothing is kept between
// calls: an answer comes from the window's state at that moment.
bool is_main_window(HWND hwnd) {
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
    // child with only a border would pass a plain non-zero test.
    return !(style & WS_CHILD) || (style & WS_CAPTION) == WS_CAPTION;
}

HWND find_main_window(HWND hwnd) {
    if (hwnd == 0) hwnd = GetActiveWindow();
    // The parent chain is finite, but a window of another task might be
    // destroyed under the climb; every step is checked.
    for (int steps = 0; hwnd != 0 && IsWindow(hwnd) && steps < 1000; ++steps) {
        if (is_main_window(hwnd)) return hwnd;
        hwnd = GetParent(hwnd);
    }
    return 0;
}

bool is_app_window(HWND hwnd) {
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    return GetParent(hwnd) == 0 && (style & (WS_BORDER | WS_DLGFRAME)) != 0 &&
           IsWindowVisible(hwnd);
}

bool is_dos_box(HWND hwnd) {
    return text::equal_nocase(window_class(hwnd), "tty");
}

HWND top_ancestor(HWND hwnd) {
    for (int steps = 0; steps < 1000; ++steps) {
        const HWND parent = GetParent(hwnd);
        if (parent == 0) break;
        hwnd = parent;
    }
    return hwnd;
}

std::string window_title(HWND hwnd, int max) {
    std::vector<char> buffer(static_cast<std::size_t>(max) + 1, '\0');
    // The count passed includes the terminating null, so max = 79 reads into 80 bytes; the clamp
    // turns a negative answer into an empty string.
    const int n = GetWindowText(hwnd, buffer.data(), max + 1);
    return std::string(buffer.data(), static_cast<std::size_t>(std::clamp(n, 0, max)));
}

std::string window_class(HWND hwnd, int max) {
    std::vector<char> buffer(static_cast<std::size_t>(max) + 1, '\0');
    const int n = GetClassName(hwnd, buffer.data(), max + 1);
    return std::string(buffer.data(), static_cast<std::size_t>(std::clamp(n, 0, max)));
}

std::string strip_ampersands(std::string_view text) {
    std::string out(text);
    std::erase(out, '&');
    return out;
}

bool contains_folded(std::string_view text, std::string_view part) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    // An empty part is held by any text, even an empty one, as the first pass then compares
    // nothing.
    if (part.size() > text.size()) return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < part.size() && same; ++j)
            same = fold(text[i + j]) == fold(part[j]);
        if (same) return true;
    }
    return false;
}

void dispatch_pending() {
    MSG msg{};
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace vekrun::builtins
