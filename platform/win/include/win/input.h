// USER: the keyboard. The key-state table is what the scripted user (or a test)
// has pressed; GetKeyState reads it.
#pragma once

#include "win/types.h"

namespace win {

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own virtual keys.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F13 = 0x7C;
constexpr int VK_F14 = 0x7D;
constexpr int VK_F15 = 0x7E;
constexpr int VK_F16 = 0x7F;
constexpr int VK_F17 = 0x80;
constexpr int VK_F18 = 0x81;
constexpr int VK_F19 = 0x82;
constexpr int VK_F20 = 0x83;
constexpr int VK_F21 = 0x84;
constexpr int VK_F22 = 0x85;
constexpr int VK_F23 = 0x86;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;

// High bit (0x8000) set while the key is down; low bit the toggle (Caps Lock ...).
SHORT GetKeyState(int vkey);
// High bit while down; low bit when it went down since the last call.
SHORT GetAsyncKeyState(int vkey);
// 256 bytes: bit 7 down, bit 0 toggled.
void GetKeyboardState(BYTE* state);
void SetKeyboardState(const BYTE* state);
UINT GetDoubleClickTime();
// The key that types the character on the keyboard's layout: the virtual key
// in the low byte, the shift state in the high byte (1 Shift, 2 Ctrl, 4 Alt);
// -1 when no key types it.
SHORT VkKeyScan(UINT character);
// The same as the scan code in the low word and the shift state in the high
// word; 0xFFFFFFFF when no key types it.
DWORD OemKeyScan(WORD oem_character);
// Switches the keyboard and the mouse on or off as sources of input; answers
// whether they were on.
BOOL EnableHardwareInput(BOOL enable);

namespace keyboard {
// Presses or releases a key in the table (no message is sent; the scripted user
// posts the key messages itself). Pressing a toggle key flips its toggle bit.
void set_key_down(int vkey, bool down);
void set_toggled(int vkey, bool on);
// The character the key's last press makes on the person's keyboard layout, as
// the live display reads it (0: the US layout's rules decide); TranslateMessage
// makes the key's WM_CHAR from it.
void set_key_character(int vkey, BYTE character);
BYTE key_character(int vkey);
// The character the key makes on the US layout with or without Shift (no Caps
// Lock, no Ctrl), 0 for none.
int us_character(int vk, bool shift);
bool hardware_input_enabled();
// Releases every key and clears the toggles and the characters.
void reset();
}  // namespace keyboard

namespace mouse_input {
// A mouse button pressed over a child window, as the person's input brings it:
// WM_PARENTNOTIFY goes to its parent, and on up the chain through each parent
// that is itself a child, unless the window told (or the one below it) has
// WS_EX_NOPARENTNOTIFY. wParam is the button-down message (WM_LBUTTONDOWN,
// WM_MBUTTONDOWN or WM_RBUTTONDOWN, also for a double click or a press on the
// non-client area), lParam the pointer in that parent's client coordinates.
void notify_parents_of_press(HWND hwnd, UINT button_down, POINT screen);
}  // namespace mouse_input

}  // namespace win
