// SnapShot: a rectangle of the screen copied to the clipboard as a bitmap.
#include "automation_windows.h"
#include "frame.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

DWORD style_of(win::HWND w) {
    return static_cast<DWORD>(win::GetWindowLong(w, win::GWL_STYLE));
}

// The top-level window a window belongs to: its last ancestor.
win::HWND top_level_of(win::HWND w) {
    while (w != 0 && (style_of(w) & win::WS_CHILD) != 0) w = win::GetParent(w);
    return w;
}

win::RECT screen_rect() {
    return {0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
}

win::RECT client_rect_on_screen(win::HWND w) {
    win::RECT r{};
    win::GetClientRect(w, &r);
    win::POINT corner{r.left, r.top};
    win::ClientToScreen(w, &corner);
    return {corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
}

// The rectangle of an area: 0 the screen, 1 and 2 the client area and window
// of the focus window's top-level window, 3 and 4 those of its main window.
// Without such a window the screen stands for it.
win::RECT area_rect(int area) {
    if (area == 0) return screen_rect();
    const win::HWND focus = win::GetFocus();
    const win::HWND w = area <= 2 ? top_level_of(focus) : find_main_window(focus);
    if (w == 0 || !win::IsWindow(w)) return screen_rect();
    if (area == 1 || area == 3) return client_rect_on_screen(w);
    win::RECT r{};
    win::GetWindowRect(w, &r);
    return r;
}

// Every visible window and its children painted as they are now.
void update_all_windows() {
    win::EnumWindows(
        [](win::HWND w, win::LPARAM) {
            if (!win::IsWindowVisible(w)) return win::TRUE;
            win::UpdateWindow(w);
            win::EnumChildWindows(
                w,
                [](win::HWND child, win::LPARAM) {
                    win::UpdateWindow(child);
                    return win::TRUE;
                },
                0);
            return win::TRUE;
        },
        0);
}

// The rectangle copied from the screen into a new bitmap; 0 when a device
// context or the bitmap cannot be made.
win::HBITMAP copy_of_screen(const win::RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const win::HDC screen = win::GetDC(0);
    if (screen == 0) return 0;
    win::HBITMAP bitmap = 0;
    if (const win::HDC memory = win::CreateCompatibleDC(screen)) {
        bitmap =
            win::CreateCompatibleBitmap(screen, width > 0 ? width : 1, height > 0 ? height : 1);
        if (bitmap != 0) {
            const win::HGDIOBJ old = win::SelectObject(memory, bitmap);
            win::BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, win::SRCCOPY);
            win::SelectObject(memory, old);
        }
        win::DeleteDC(memory);
    }
    win::ReleaseDC(0, screen);
    return bitmap;
}

void snapshot(tagRUNCONTEXT* ctx) {
    const int area = arg_count(*ctx) > 0 ? arg_int(*ctx, 0) : 0;
    if (area < 0 || area > 4) raise_error(*ctx, 310);
    const win::RECT r = area_rect(area);
    update_all_windows();
    const win::HBITMAP bitmap = copy_of_screen(r);
    if (bitmap == 0) raise_error(*ctx, 301, 1);
    if (!win::OpenClipboard(ctx->hwndParent)) {
        win::DeleteObject(bitmap);
        raise_error(*ctx, 345);
    }
    win::EmptyClipboard();
    win::SetClipboardData(win::CF_BITMAP, bitmap);
    win::CloseClipboard();
}

constexpr Entry kEntries[] = {
    {102, snapshot},
};

}  // namespace

std::span<const Entry> snapshot_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
