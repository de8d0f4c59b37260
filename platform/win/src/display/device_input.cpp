// The person's mouse and keyboard at device level: which window gets each
// event (mouse capture, the window under the pointer and its hit-test answer,
// activation by a click, double clicks), the key-state table, and the
// platform's messages posted to that window's task.
#include <cstdlib>

#include "win/display.h"
#include "win/input.h"
#include "win/user.h"

namespace win::display {
namespace {

struct LastClick {
    HWND hwnd = 0;
    UINT message = 0;  // the button-down message of the last click
    LRESULT hit = 0;
    POINT at{0, 0};
    DWORD time = 0;
    bool valid = false;
};

LastClick& last_click() {
    static LastClick c;
    return c;
}

bool is_down(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

DWORD style_of(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
}

HWND top_level(HWND h) {
    while (h && (style_of(h) & WS_CHILD)) {
        const HWND p = GetParent(h);
        if (!p) break;
        h = p;
    }
    return h;
}

WPARAM mouse_keys() {
    WPARAM k = 0;
    if (is_down(VK_LBUTTON)) k |= MK_LBUTTON;
    if (is_down(VK_RBUTTON)) k |= MK_RBUTTON;
    if (is_down(VK_MBUTTON)) k |= MK_MBUTTON;
    if (is_down(VK_SHIFT)) k |= MK_SHIFT;
    if (is_down(VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

int button_vk(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            return VK_LBUTTON;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return VK_RBUTTON;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            return VK_MBUTTON;
        default:
            return 0;
    }
}

bool is_button_down(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// The window under the point that takes mouse input: a disabled child passes
// it to its parent; a disabled top-level window takes none (0).
HWND window_for_mouse(POINT screen) {
    HWND h = WindowFromPoint(screen);
    while (h && !IsWindowEnabled(h)) {
        if (!(style_of(h) & WS_CHILD)) return 0;
        h = GetParent(h);
    }
    return h;
}

bool is_double_click(HWND hwnd, UINT message, LRESULT hit, POINT at, DWORD time) {
    const LastClick& c = last_click();
    if (!c.valid || c.hwnd != hwnd || c.message != message || c.hit != hit) return false;
    if (time - c.time > GetDoubleClickTime()) return false;
    return std::abs(at.x - c.at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(at.y - c.at.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

void post_mouse(HWND hwnd, UINT message, WPARAM wParam, POINT p) {
    PostMessage(hwnd, message, wParam,
                MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)),
                           static_cast<WORD>(static_cast<SHORT>(p.y))));
}

}  // namespace

void reset_input() {
    last_click() = LastClick{};
}

void mouse_event(UINT message, POINT screen, DWORD time) {
    SetCursorPos(screen.x, screen.y);
    const int vk = button_vk(message);
    if (vk) keyboard::set_key_down(vk, is_button_down(message));

    // A window holding the capture gets every mouse message, in client
    // coordinates, as if the pointer were over its client area.
    if (const HWND capture = GetCapture()) {
        POINT p = screen;
        ScreenToClient(capture, &p);
        UINT m = message;
        if (is_button_down(message) && (GetClassWord(capture, GCW_STYLE) & CS_DBLCLKS) &&
            is_double_click(capture, message, HTCLIENT, screen, time)) {
            m = message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
            last_click().valid = false;
        } else if (is_button_down(message)) {
            last_click() = LastClick{capture, message, HTCLIENT, screen, time, true};
        }
        if (is_button_down(message)) {
            mouse_input::notify_parents_of_press(capture, message, screen);
            if (!IsWindow(capture)) return;
        }
        post_mouse(capture, m, mouse_keys(), p);
        return;
    }

    const HWND hwnd = window_for_mouse(screen);
    if (!hwnd) {
        if (is_button_down(message)) MessageBeep(0);
        return;
    }
    const LPARAM at = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(screen.x)),
                                 static_cast<WORD>(static_cast<SHORT>(screen.y)));
    const LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, at);
    if (!IsWindow(hwnd)) return;
    SendMessage(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(static_cast<WORD>(hit), message));
    if (!IsWindow(hwnd) || hit == HTERROR || hit == HTNOWHERE || hit == HTTRANSPARENT) return;

    if (is_button_down(message)) {
        // The parents hear of the press first, then the activation follows.
        mouse_input::notify_parents_of_press(hwnd, message, screen);
        if (!IsWindow(hwnd)) return;
        // A click on a window of an inactive top-level window activates it
        // first, unless the window answers otherwise; "and eat" drops the click.
        const HWND top = top_level(hwnd);
        if (top && top != GetActiveWindow()) {
            const LRESULT how = SendMessage(hwnd, WM_MOUSEACTIVATE, top,
                                            MAKELPARAM(static_cast<WORD>(hit), message));
            if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) {
                if (IsWindow(top)) SetActiveWindow(top);
            }
            if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) return;
            if (!IsWindow(hwnd)) return;
        }
    }

    UINT m = message;
    const bool client = hit == HTCLIENT;
    if (is_button_down(message)) {
        const bool wants_double = !client || (GetClassWord(hwnd, GCW_STYLE) & CS_DBLCLKS);
        if (wants_double && is_double_click(hwnd, message, hit, screen, time)) {
            m = message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
            last_click().valid = false;
        } else {
            last_click() = LastClick{hwnd, message, hit, screen, time, true};
        }
    }
    if (client) {
        POINT p = screen;
        ScreenToClient(hwnd, &p);
        post_mouse(hwnd, m, mouse_keys(), p);
    } else {
        // The non-client messages carry the hit-test code and screen coordinates.
        post_mouse(hwnd, m - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), screen);
    }
}

BYTE scan_code(int vk) {
    static const char kRow1[] = "QWERTYUIOP", kRow2[] = "ASDFGHJKL", kRow3[] = "ZXCVBNM";
    if (vk >= 'A' && vk <= 'Z') {
        for (int i = 0; kRow1[i]; ++i)
            if (kRow1[i] == vk) return static_cast<BYTE>(0x10 + i);
        for (int i = 0; kRow2[i]; ++i)
            if (kRow2[i] == vk) return static_cast<BYTE>(0x1E + i);
        for (int i = 0; kRow3[i]; ++i)
            if (kRow3[i] == vk) return static_cast<BYTE>(0x2C + i);
    }
    if (vk >= '1' && vk <= '9') return static_cast<BYTE>(0x02 + (vk - '1'));
    if (vk == '0') return 0x0B;
    if (vk >= VK_F1 && vk <= VK_F10) return static_cast<BYTE>(0x3B + (vk - VK_F1));
    struct Pair {
        int vk;
        BYTE scan;
    };
    static const Pair kKeys[] = {
        {VK_F11, 0x57},     {VK_F12, 0x58},     {VK_ESCAPE, 0x01},   {VK_BACK, 0x0E},
        {VK_TAB, 0x0F},     {VK_RETURN, 0x1C},  {VK_CONTROL, 0x1D},  {VK_SHIFT, 0x2A},
        {VK_MENU, 0x38},    {VK_SPACE, 0x39},   {VK_CAPITAL, 0x3A},  {VK_NUMLOCK, 0x45},
        {VK_SCROLL, 0x46},  {VK_HOME, 0x47},    {VK_UP, 0x48},       {VK_PRIOR, 0x49},
        {VK_LEFT, 0x4B},    {VK_RIGHT, 0x4D},   {VK_END, 0x4F},      {VK_DOWN, 0x50},
        {VK_NEXT, 0x51},    {VK_INSERT, 0x52},  {VK_DELETE, 0x53},   {VK_NUMPAD7, 0x47},
        {VK_NUMPAD8, 0x48}, {VK_NUMPAD9, 0x49}, {VK_NUMPAD4, 0x4B},  {VK_NUMPAD5, 0x4C},
        {VK_NUMPAD6, 0x4D}, {VK_NUMPAD1, 0x4F}, {VK_NUMPAD2, 0x50},  {VK_NUMPAD3, 0x51},
        {VK_NUMPAD0, 0x52}, {VK_DECIMAL, 0x53}, {VK_MULTIPLY, 0x37}, {VK_SUBTRACT, 0x4A},
        {VK_ADD, 0x4E},     {VK_DIVIDE, 0x35},  {0xBA, 0x27},        {0xBB, 0x0D},
        {0xBC, 0x33},       {0xBD, 0x0C},       {0xBE, 0x34},        {0xBF, 0x35},
        {0xC0, 0x29},       {0xDB, 0x1A},       {0xDC, 0x2B},        {0xDD, 0x1B},
        {0xDE, 0x28},       {0xE2, 0x56},
    };
    for (const Pair& p : kKeys)
        if (p.vk == vk) return p.scan;
    return 0;
}

void key_event(int vk, bool down, bool repeat, bool extended, BYTE character) {
    if (vk <= 0 || vk > 0xFE) return;
    const bool was_down = is_down(vk);
    if (!down && !was_down) return;  // a release the table never saw pressed
    if (down && !(repeat && was_down)) keyboard::set_key_down(vk, true);
    if (down) keyboard::set_key_character(vk, character);
    const bool alt = is_down(VK_MENU);
    if (!down) keyboard::set_key_down(vk, false);

    HWND to = GetFocus();
    // Alt, F10 and anything pressed with Alt are system keys; so is every key
    // when no window has the focus (it goes to the active window then). Ctrl
    // with Alt (AltGr too) is not a menu combination.
    bool sys = vk == VK_F10 || ((vk == VK_MENU || alt) && !is_down(VK_CONTROL));
    if (!to) {
        to = GetActiveWindow();
        sys = true;
    }
    if (!to) return;
    DWORD l = 1 | (static_cast<DWORD>(scan_code(vk)) << 16);
    if (extended) l |= 1u << 24;
    if (alt) l |= 1u << 29;
    if (was_down) l |= 1u << 30;
    if (!down) l |= 1u << 31;
    const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostMessage(to, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<LONG>(l)));
}

void release_all_keys() {
    for (int vk = 1; vk < 0xFF; ++vk) {
        if (!is_down(vk)) continue;
        if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON)
            keyboard::set_key_down(vk, false);
        else
            key_event(vk, false, false, false);
    }
}

}  // namespace win::display
