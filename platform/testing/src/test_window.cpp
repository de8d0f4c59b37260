// The test window class.
#include "qvtest/test_window.h"

#include <algorithm>
#include <map>

#include "win/tasks.h"

namespace qvtest {
namespace {

// Gives tests a window whose procedure records each message in one shared log, then offers it to a
// handler kept per window. A handler can only be set with on_message once the handle is known, so
// messages sent during creation are logged and get default processing. The log grows across
// windows until clear_message_log empties it.
std::map<win::HWND, MessageHandler>& handlers() {
    static std::map<win::HWND, MessageHandler> h;
    return h;
}

win::LRESULT test_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Logged before the handler runs, so messages the handler sends in turn come later in the log.
    message_log().push_back({hwnd, msg, wParam, lParam, win::GetCurrentTask()});
    const auto it = handlers().find(hwnd);
    if (it != handlers().end() && it->second) {
        const MessageHandler handler = it->second;  // the handler may replace itself
        // An empty answer falls through to DefWindowProc; an answer of 0 still counts as handled.
        if (const auto r = handler(hwnd, msg, wParam, lParam)) {
            // Dropping the entry here keeps a later window with the same handle value from
            // inheriting this handler.
            if (msg == win::WM_NCDESTROY) handlers().erase(hwnd);
            return *r;
        }
    }
    if (msg == win::WM_NCDESTROY) handlers().erase(hwnd);
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

win::HWND create_test_window(const char* title, win::DWORD style, win::HWND parent, win::WORD id,
                             win::HINSTANCE instance) {
    win::WNDCLASS wc{};
    if (!win::GetClassInfo(instance, kTestWindowClass, &wc)) {
        wc.style = win::CS_GLOBALCLASS;
        wc.lpfnWndProc = test_proc;
        wc.cbWndExtra = 16;
        wc.hInstance = instance;
        wc.lpszClassName = kTestWindowClass;
        win::RegisterClass(&wc);
    }
    return win::CreateWindow(kTestWindowClass, title, style, 10, 10, 200, 100, parent, id, instance,
                             nullptr);
}

void on_message(win::HWND hwnd, MessageHandler handler) {
    handlers()[hwnd] = std::move(handler);
}

std::vector<LoggedMessage>& message_log() {
    static std::vector<LoggedMessage> log;
    return log;
}

void clear_message_log() {
    message_log().clear();
}

std::vector<std::pair<win::HWND, win::UINT>> logged(win::HWND hwnd,
                                                    std::initializer_list<win::UINT> which) {
    std::vector<std::pair<win::HWND, win::UINT>> out;
    for (const LoggedMessage& m : message_log()) {
        // A null hwnd matches every window and an empty list every message, so logged(0, {}) gives
        // the whole log in order.
        if (hwnd && m.hwnd != hwnd) continue;
        if (which.size() && std::find(which.begin(), which.end(), m.message) == which.end())
            continue;
        out.emplace_back(m.hwnd, m.message);
    }
    return out;
}

}  // namespace qvtest
