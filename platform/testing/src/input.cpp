// Scripted key and mouse input.
#include "qvtest/input.h"

#include "win/display.h"
#include "win/input.h"
#include "win/user.h"

namespace qvtest {
namespace {

// Produces keyboard and mouse input for tests along two routes. The plain functions post finished
// window messages to a queue, so nothing happens until the receiver's loop fetches them. The
// device functions report events to win::display instead and build no messages themselves. Posted
// keys take their Alt flag and system-message form from the current key state, so that state must
// be set before press_key runs, as alt_key does.
win::HWND target(win::HWND hwnd) {
    if (hwnd) return hwnd;
    if (win::HWND f = win::GetFocus()) return f;
    return win::GetActiveWindow();
}

bool alt_down() {
    return (win::GetKeyState(win::VK_MENU) & 0x8000) != 0;
}

// Packs the standard key fields: repeat count 1, scan code from bit 16, Alt in bit 29, and on
// release the previous-state and transition bits. For 'A', scan code 0x1E, the press gives
// 0x001E0001 and the release 0xC01E0001.
win::LPARAM key_lparam(int vk, bool up) {
    win::DWORD l = 1 | (static_cast<win::DWORD>(scan_code(vk)) << 16);
    if (alt_down()) l |= 1u << 29;
    if (up) l |= (1u << 30) | (1u << 31);
    return static_cast<win::LPARAM>(static_cast<win::LONG>(l));
}

}  // namespace

// Maps a virtual key to its PC keyboard scan code, or 0 for a key not covered. Letters must be
// upper case, since 'p' is 0x70, the code of VK_F1.
win::BYTE scan_code(int vk) {
    static const char kRow1[] = "QWERTYUIOP", kRow2[] = "ASDFGHJKL", kRow3[] = "ZXCVBNM";
    if (vk >= 'A' && vk <= 'Z') {
        // Codes run on along each keyboard row, so the position in the row is the offset: 'S' is
        // second in its row and gives 0x1E + 1 = 0x1F.
        for (int i = 0; kRow1[i]; ++i)
            if (kRow1[i] == vk) return static_cast<win::BYTE>(0x10 + i);
        for (int i = 0; kRow2[i]; ++i)
            if (kRow2[i] == vk) return static_cast<win::BYTE>(0x1E + i);
        for (int i = 0; kRow3[i]; ++i)
            if (kRow3[i] == vk) return static_cast<win::BYTE>(0x2C + i);
    }
    if (vk >= '1' && vk <= '9') return static_cast<win::BYTE>(0x02 + (vk - '1'));
    // Zero sits after 9 on the keyboard, so it follows 0x0A and cannot use the formula above.
    if (vk == '0') return 0x0B;
    if (vk >= win::VK_F1 && vk <= win::VK_F10)
        return static_cast<win::BYTE>(0x3B + (vk - win::VK_F1));
    switch (vk) {
        case win::VK_F11:
            return 0x57;
        case win::VK_F12:
            return 0x58;
        case win::VK_ESCAPE:
            return 0x01;
        case win::VK_BACK:
            return 0x0E;
        case win::VK_TAB:
            return 0x0F;
        case win::VK_RETURN:
            return 0x1C;
        case win::VK_CONTROL:
            return 0x1D;
        case win::VK_SHIFT:
            return 0x2A;
        case win::VK_MENU:
            return 0x38;
        case win::VK_SPACE:
            return 0x39;
        case win::VK_HOME:
            return 0x47;
        case win::VK_UP:
            return 0x48;
        case win::VK_PRIOR:
            return 0x49;
        case win::VK_LEFT:
            return 0x4B;
        case win::VK_RIGHT:
            return 0x4D;
        case win::VK_END:
            return 0x4F;
        case win::VK_DOWN:
            return 0x50;
        case win::VK_NEXT:
            return 0x51;
        case win::VK_INSERT:
            return 0x52;
        case win::VK_DELETE:
            return 0x53;
        default:
            return 0;
    }
}

void press_key(int vk, win::HWND hwnd) {
    // Resolved once, so press and release go to the same window.
    const win::HWND to = target(hwnd);
    // Alt itself and F10 are system keys, as is everything pressed with Alt.
    const bool sys = alt_down() || vk == win::VK_F10 || vk == win::VK_MENU;
    win::PostMessage(to, sys ? win::WM_SYSKEYDOWN : win::WM_KEYDOWN, static_cast<win::WPARAM>(vk),
                     key_lparam(vk, false));
    win::PostMessage(to, sys ? win::WM_SYSKEYUP : win::WM_KEYUP, static_cast<win::WPARAM>(vk),
                     key_lparam(vk, true));
}

void alt_key(int vk, win::HWND hwnd) {
    // The earlier state is put back afterwards, so an Alt already held by the test stays held.
    const bool was_down = alt_down();
    win::keyboard::set_key_down(win::VK_MENU, true);
    press_key(vk, hwnd);
    win::keyboard::set_key_down(win::VK_MENU, was_down);
}

void device_key(int vk, bool with_alt) {
    // Alt encloses the key: down before it and up after it.
    if (with_alt) win::display::key_event(win::VK_MENU, true, false, false);
    win::display::key_event(vk, true, false, false);
    win::display::key_event(vk, false, false, false);
    if (with_alt) win::display::key_event(win::VK_MENU, false, false, false);
}

void type_text(std::string_view text, win::HWND hwnd) {
    const win::HWND to = target(hwnd);
    // The BYTE cast keeps characters above 0x7F from being sign-extended. No key-down or key-up
    // goes with them.
    for (char c : text) win::PostMessage(to, win::WM_CHAR, static_cast<win::BYTE>(c), 1);
}

void click(win::HWND hwnd, int x, int y, bool right_button) {
    // Client coordinates are cut to 16 bits each, so -1 travels as 0xFFFF.
    const win::LPARAM at = win::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y));
    win::PostMessage(hwnd, right_button ? win::WM_RBUTTONDOWN : win::WM_LBUTTONDOWN,
                     right_button ? win::MK_RBUTTON : win::MK_LBUTTON, at);
    win::PostMessage(hwnd, right_button ? win::WM_RBUTTONUP : win::WM_LBUTTONUP, 0, at);
}

void double_click(win::HWND hwnd, int x, int y) {
    const win::LPARAM at = win::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y));
    win::PostMessage(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::PostMessage(hwnd, win::WM_LBUTTONUP, 0, at);
    // The second press arrives as WM_LBUTTONDBLCLK in place of a button-down, the order in which
    // Windows delivers a double click.
    win::PostMessage(hwnd, win::WM_LBUTTONDBLCLK, win::MK_LBUTTON, at);
    win::PostMessage(hwnd, win::WM_LBUTTONUP, 0, at);
}

void device_click(win::HWND hwnd, int x, int y, bool right_button) {
    // The window serves only to turn the client point into a screen point; it is not passed on
    // with the event.
    win::POINT at{x, y};
    win::ClientToScreen(hwnd, &at);
    const win::DWORD time = win::GetTickCount();
    win::display::mouse_event(right_button ? win::WM_RBUTTONDOWN : win::WM_LBUTTONDOWN, at, time);
    win::display::mouse_event(right_button ? win::WM_RBUTTONUP : win::WM_LBUTTONUP, at, time);
}

}  // namespace qvtest
