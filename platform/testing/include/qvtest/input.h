// Input as a person makes it, for scripted steps: key and mouse messages posted
// to the window that would get them, with the platform's packing of lParam.
//
//     user().when_idle(MSGF_DIALOGBOX, "type the name and press Enter", [](HWND) {
//         qvtest::type_text("SALES");
//         qvtest::press_key(VK_RETURN);
//     });
//
// Shift, Ctrl and Alt are held with win::keyboard::set_key_down around the
// call; with Alt down the key messages are the WM_SYS ones.
#pragma once

#include <string_view>

#include "win/types.h"

namespace qvtest {

// The US keyboard's scan code of a virtual key (0 when it has none).
win::BYTE scan_code(int vk);
// WM_KEYDOWN and WM_KEYUP (or WM_SYSKEYDOWN and WM_SYSKEYUP) to the window, or to
// the focus window (the active one when none has the focus) when hwnd is 0.
void press_key(int vk, win::HWND hwnd = 0);
// The key pressed with Alt held (Alt itself is not pressed or released).
void alt_key(int vk, win::HWND hwnd = 0);
// The key pressed and released through the display's device input, as from
// the keyboard (with_alt: Alt goes down before and up after it).
void device_key(int vk, bool with_alt = false);
// One WM_CHAR per byte of the text.
void type_text(std::string_view text, win::HWND hwnd = 0);
// Button down and up at a point of the window's client area.
void click(win::HWND hwnd, int x, int y, bool right_button = false);
void double_click(win::HWND hwnd, int x, int y);
// Button down and up at a point of the window's client area through the
// display's device input, as the mouse brings them: the window under the
// pointer gets the press, its parents are told of it, a click on an inactive
// window activates it.
void device_click(win::HWND hwnd, int x, int y, bool right_button = false);

}  // namespace qvtest
