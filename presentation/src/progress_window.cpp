// The progress window of the common library, shown while the engine boots.
#include "common_api.h"
#include "startup.h"
#include "win/kernel.h"
#include "win/user.h"

namespace quorvue {

// Registers the class only when it is not known yet, then centres the window on the screen. The
// window is made without WS_VISIBLE, so showing it is left to the caller. Answers 0 when the class
// or the window cannot be made.
win::HWND QVCCREATEPROGRESS(win::HWND parent, win::LPCSTR title, win::LPCSTR text) {
    static const char kClass[] = "QvcProgress";
    win::WNDCLASS known{};
    if (!win::GetClassInfo(hInstQuorvue, kClass, &known)) {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.hInstance = hInstQuorvue;
        // A class takes a system colour as its number plus one, so that colour 0 differs from no
        // brush.
        wc.hbrBackground = static_cast<win::HBRUSH>(win::COLOR_BTNFACE + 1);
        wc.lpszClassName = kClass;
        if (!win::RegisterClass(&wc)) return 0;
    }
    constexpr int kWidth = 300, kHeight = 90;
    const win::HWND window =
        win::CreateWindow(kClass, title, win::WS_POPUP | win::WS_CAPTION | win::WS_BORDER,
                          (win::GetSystemMetrics(win::SM_CXSCREEN) - kWidth) / 2,
                          (win::GetSystemMetrics(win::SM_CYSCREEN) - kHeight) / 2, kWidth, kHeight,
                          parent, 0, hInstQuorvue, nullptr);
    if (!window) return 0;
    win::RECT client{};
    win::GetClientRect(window, &client);
    // With a client height of 70 the label runs from 27 to 43.
    win::CreateWindow("Static", text, win::WS_CHILD | win::WS_VISIBLE | win::SS_CENTER, 8,
                      client.bottom / 2 - 8, client.right - 16, 16, window, 1, hInstQuorvue,
                      nullptr);
    return window;
}
void QVCDESTROYPROGRESS(win::HWND progress) {
    if (progress) win::DestroyWindow(progress);
}

}  // namespace quorvue
