// The common library's routines that only Quorvue's start uses: the switches of
// the command line and the progress window shown while the engine boots.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common_api.h"
#include "startup.h"
#include "win/kernel.h"
#include "win/user.h"

namespace quorvue {

namespace {

// Compares without regard to case. The casts matter because toupper is undefined for negative char
// values.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Scans the words of the command line for the first switch of this name, in any case, and answers
// its value in a global block that the caller frees. For "/App=SALES -d", the name APP gives
// "SALES", while D gives an empty text; 0 means that the switch is absent or memory ran out.
win::HGLOBAL QVCGETSWITCH(win::LPCSTR commandLine, win::LPCSTR name) {
    std::string_view line(commandLine ? commandLine : "");
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        std::string_view word = line.substr(at, end - at);
        // Moved on before any continue, so each pass makes progress.
        at = end;
        if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) continue;
        word.remove_prefix(1);
        const std::size_t equals = word.find('=');
        // Without an equals sign the whole word is the key.
        const std::string_view key = word.substr(0, equals);
        if (!same_name(key, name)) continue;
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : word.substr(equals + 1);
        // GHND fills the block with zeros, so the extra byte already ends the text.
        const win::HGLOBAL block =
            win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(value.size()) + 1);
        if (!block) return 0;
        char* p = static_cast<char*>(win::GlobalLock(block));
        if (!value.empty()) std::memcpy(p, value.data(), value.size());
        win::GlobalUnlock(block);
        return block;
    }
    return 0;
}

win::HWND QVCCREATEPROGRESS(win::HWND parent, win::LPCSTR title, win::LPCSTR text) {
    static const char kClass[] = "QvcProgress";
    win::WNDCLASS known{};
    // The class is registered on the first call only; registering the same name again would fail.
    if (!win::GetClassInfo(hInstQuorvue, kClass, &known)) {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.hInstance = hInstQuorvue;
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
    // The 16-pixel line is centred vertically: a client height of 64 puts it at 24 to 40.
    win::CreateWindow("Static", text, win::WS_CHILD | win::WS_VISIBLE | win::SS_CENTER, 8,
                      client.bottom / 2 - 8, client.right - 16, 16, window, 1, hInstQuorvue,
                      nullptr);
    return window;
}
void QVCDESTROYPROGRESS(win::HWND progress) {
    // A zero handle, as a failed creation answers, is ignored.
    if (progress) win::DestroyWindow(progress);
}

}  // namespace quorvue
