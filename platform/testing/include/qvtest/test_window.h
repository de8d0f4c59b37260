// Windows for tests: class "QvTestWindow", whose procedure records every message
// it gets and hands it to the handler the test set for that window, else to
// DefWindowProc.
//
//     HWND w = qvtest::create_test_window("Main");
//     qvtest::on_message(w, [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
//         if (msg == WM_CLOSE) return 0;   // handled
//         return std::nullopt;             // DefWindowProc
//     });
//     EXPECT_EQ(qvtest::messages_of(w, {WM_SETFOCUS, WM_KILLFOCUS}), ...);
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "win/window.h"

namespace qvtest {

inline constexpr const char* kTestWindowClass = "QvTestWindow";

struct LoggedMessage {
    win::HWND hwnd;
    win::UINT message;
    win::WPARAM wParam;
    win::LPARAM lParam;
    win::HTASK task;  // the task current when it arrived
};

using MessageHandler =
    std::function<std::optional<win::LRESULT>(win::HWND, win::UINT, win::WPARAM, win::LPARAM)>;

// Registers the class for the instance when needed and creates a window of it.
win::HWND create_test_window(const char* title, win::DWORD style = win::WS_OVERLAPPEDWINDOW,
                             win::HWND parent = 0, win::WORD id = 0, win::HINSTANCE instance = 0);
void on_message(win::HWND hwnd, MessageHandler handler);

// Every message any test window got since the last clear, in order.
std::vector<LoggedMessage>& message_log();
void clear_message_log();
// The messages of the log (of one window, or of all when hwnd is 0) that are
// among `which` (all when empty), as (window, message) pairs.
std::vector<std::pair<win::HWND, win::UINT>> logged(win::HWND hwnd = 0,
                                                    std::initializer_list<win::UINT> which = {});

}  // namespace qvtest
