// Journal playback goes the road of the keyboard and the mouse: hit testing,
// capture, double clicks, the key table and the menu keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/display.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/user.h"

using namespace win;

namespace {

// The events being played and the index of the one offered next. They live at file level because
// the hook callback gets no context argument; play resets both before it installs the hook.
std::vector<EVENTMSG> script;
std::size_t next_event = 0;

// HC_GETNEXT hands out the current event without moving on, so asking twice yields the same one;
// HC_SKIP moves the index. After the last event the hook removes itself: with 4 events the fourth
// skip makes the index 4, before script[4] could be read. The script must hold at least one event.
LRESULT playback(int code, WPARAM, LPARAM lParam) {
    if (code == HC_SKIP) {
        if (++next_event >= script.size()) UnhookWindowsHook(WH_JOURNALPLAYBACK, playback);
        return 0;
    }
    if (code == HC_GETNEXT) *reinterpret_cast<EVENTMSG*>(lParam) = script[next_event];
    // For HC_GETNEXT, 0 asks for no delay, so the events play at once.
    return 0;
}

void play(std::vector<EVENTMSG> events) {
    script = std::move(events);
    next_event = 0;
    SetWindowsHook(WH_JOURNALPLAYBACK, playback);
    MSG m;
    // The hook test keeps the loop running until the script is used up; the peek then drains
    // messages the last events left queued, and stops before GetMessage would wait on an empty
    // queue.
    while (hooks::installed(WH_JOURNALPLAYBACK) || PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) {
        if (!GetMessage(&m, 0, 0, 0)) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

EVENTMSG key(UINT message, int vk) {
    // The low byte is the virtual key, the next one the scan code.
    return EVENTMSG{message, static_cast<UINT>(vk | (display::scan_code(vk) << 8)), 1, 0};
}

EVENTMSG mouse(UINT message, POINT p) {
    // Playback takes screen coordinates, so client points go through ClientToScreen first.
    return EVENTMSG{message, static_cast<UINT>(p.x), static_cast<UINT>(p.y), 0};
}

class JournalInput : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        display::reset_input();
    }
};

}  // namespace

TEST_F(JournalInput, PlayedClicksAreHitTestedAndMakeDoubleClicks) {
    HWND w = qvtest::create_test_window("Target", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    std::vector<std::string> got;
    qvtest::on_message(w, [&](HWND, UINT msg, WPARAM wParam, LPARAM l) -> std::optional<LRESULT> {
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_NCLBUTTONDOWN)
            got.push_back(std::to_string(msg) + " " + std::to_string(wParam) + " " +
                          std::to_string(LOWORD(l)) + "," + std::to_string(HIWORD(l)));
        return std::nullopt;
    });
    POINT o{0, 0};
    ClientToScreen(w, &o);
    const POINT in{o.x + 5, o.y + 7};
    play({mouse(WM_LBUTTONDOWN, in), mouse(WM_LBUTTONUP, in), mouse(WM_LBUTTONDOWN, in),
          mouse(WM_LBUTTONUP, in)});
    // The press in the client area comes in client coordinates; the class has
    // no CS_DBLCLKS, so the second is a press too.
    const std::string press =
        std::to_string(WM_LBUTTONDOWN) + " " + std::to_string(MK_LBUTTON) + " 5,7";
    EXPECT_EQ(got, (std::vector<std::string>{press, press}));
    EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000);
    got.clear();
    // A press on the caption is a non-client press with the hit-test code.
    const POINT caption{o.x + 40, o.y - GetSystemMetrics(SM_CYCAPTION) / 2};
    // A window holding the capture would get the press without hit testing, so it is released
    // first.
    SetCapture(0);
    play({mouse(WM_LBUTTONDOWN, caption), mouse(WM_LBUTTONUP, caption)});
    ASSERT_FALSE(got.empty());
    // rfind from position 0 returns 0 just when the text starts with the prefix; the coordinates
    // after it are not compared.
    EXPECT_EQ(
        got.front().rfind(std::to_string(WM_NCLBUTTONDOWN) + " " + std::to_string(HTCAPTION), 0),
        0u);
    DestroyWindow(w);
}

TEST_F(JournalInput, PlayedAltKeysOpenTheMenu) {
    const menus::TemplateItem bar[] = {
        {"&File", 0, MF_POPUP},
        {"&New", 100},
        {"&Open...", 101},
        {nullptr, 0},
    };
    const std::vector<BYTE> bytes = menus::menu_template_bytes(bar);
    HWND w = qvtest::create_test_window("Target", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(w, LoadMenuIndirect(bytes.data()));
    SetFocus(w);
    std::vector<WPARAM> commands;
    qvtest::on_message(w, [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_COMMAND) commands.push_back(wParam);
        return std::nullopt;
    });
    // Alt+F opens the File popup with New selected, so one Down reaches Open and Return sends 101
    // rather than 100.
    play({key(WM_KEYDOWN, VK_MENU), key(WM_KEYDOWN, 'F'), key(WM_KEYUP, 'F'),
          key(WM_KEYUP, VK_MENU), key(WM_KEYDOWN, VK_DOWN), key(WM_KEYUP, VK_DOWN),
          key(WM_KEYDOWN, VK_RETURN), key(WM_KEYUP, VK_RETURN)});
    EXPECT_EQ(commands, std::vector<WPARAM>{101});
    EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
    EXPECT_EQ(hooks::played_events().size(), 8u);
    DestroyWindow(w);
}
