// The parent window of the control tests: it records every WM_COMMAND
// notification it gets as "id:code", and counts beeps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win/controls.h"
#include "win/desktop.h"
#include "win/user.h"
#include "win/user_agent.h"

namespace ctltest {

inline std::vector<std::string>& notes() {
    static std::vector<std::string> n;
    return n;
}

// What a test wants done on each WM_COMMAND, after it is noted (to look at the
// control while it notifies).
inline std::function<void(win::WPARAM, win::LPARAM)>& command_hook() {
    static std::function<void(win::WPARAM, win::LPARAM)> hook;
    return hook;
}

inline win::LRESULT parent_proc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    if (m == win::WM_COMMAND) {
        notes().push_back(std::to_string(w) + ":" + std::to_string(win::HIWORD(l)));
        if (command_hook()) command_hook()(w, l);
        return 0;
    }
    return win::DefWindowProc(h, m, w, l);
}

// A top-level window of a class of the test's own, with `proc` as its
// procedure (a parent that answers owner-draw questions, records messages ...).
inline win::HWND window_with(const char* cls, win::WNDPROC proc, win::DWORD style, int w, int h,
                             const char* title = "") {
    win::WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    win::RegisterClass(&wc);
    return win::CreateWindow(cls, title, style, 0, 0, w, h, 0, 0, 0, nullptr);
}

struct BeepCounter : win::UserAgent {
    int beeps = 0;
    int message_box(win::HWND, std::string_view, std::string_view, win::UINT) override { return 1; }
    void beep(win::UINT) override { ++beeps; }
};

class ControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = parent_proc;
        wc.lpszClassName = "CtlTestParent";
        wc.hbrBackground = static_cast<win::HBRUSH>(win::COLOR_WINDOW + 1);
        win::RegisterClass(&wc);
        parent =
            win::CreateWindow("CtlTestParent", "Parent", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                              10, 10, 400, 300, 0, 0, 0, nullptr);
        ASSERT_NE(parent, 0);
        win::set_user_agent(&agent);
        notes().clear();
    }
    void TearDown() override {
        command_hook() = nullptr;
        win::set_user_agent(nullptr);
        win::desktop::reset();
        notes().clear();
    }
    win::HWND make(const char* cls, win::DWORD style, int id, const char* text = "", int w = 150,
                   int h = 100) {
        return win::CreateWindow(cls, text, win::WS_CHILD | win::WS_VISIBLE | style, 5, 5, w, h,
                                 parent, static_cast<win::HMENU>(id), 0, nullptr);
    }
    static win::LRESULT send(win::HWND h, win::UINT m, win::WPARAM w = 0, win::LPARAM l = 0) {
        return win::SendMessage(h, m, w, l);
    }
    static win::LPARAM str(const char* s) { return reinterpret_cast<win::LPARAM>(s); }
    win::HWND parent = 0;
    BeepCounter agent;
};

}  // namespace ctltest
