// The key-state table behind GetKeyState, driven by the scripted user.
#include <cstring>

#include "win/input.h"

namespace win {
namespace {

// Keeps a 256-entry table per virtual key for the current task-independent keyboard. In a state
// byte, bit 7 means the key is down and bit 0 that it is toggled on. set_key_down and set_toggled
// write these bits, GetKeyState and GetAsyncKeyState read them, and SetKeyboardState replaces the
// state bytes without touching the press marks or the characters.
struct Keys {
    BYTE state[256] = {};
    BYTE pressed_since[256] = {};
    BYTE character[256] = {};
};

Keys& keys() {
    static Keys k;
    return k;
}

bool toggle_key(int vk) {
    return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL || vk == VK_INSERT;
}

}  // namespace

SHORT GetKeyState(int vkey) {
    if (vkey < 0 || vkey > 255) return 0;
    const BYTE s = keys().state[vkey];
    return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

// The low bit here is the press mark, not the toggle, and reading clears it: after one press the
// first call has it set and the next does not.
SHORT GetAsyncKeyState(int vkey) {
    if (vkey < 0 || vkey > 255) return 0;
    const BYTE s = keys().state[vkey];
    const SHORT r =
        static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (keys().pressed_since[vkey] ? 1 : 0));
    keys().pressed_since[vkey] = 0;
    return r;
}

void GetKeyboardState(BYTE* state) {
    if (state) std::memcpy(state, keys().state, 256);
}

void SetKeyboardState(const BYTE* state) {
    if (state) std::memcpy(keys().state, state, 256);
}

UINT GetDoubleClickTime() {
    return 500;
}

namespace keyboard {

void set_key_down(int vkey, bool down) {
    if (vkey < 0 || vkey > 255) return;
    BYTE& s = keys().state[vkey];
    // Only the change from up to down counts, so a repeated down neither toggles again nor leaves
    // a new mark. Caps Lock goes from 0x00 to 0x81 on the press, stays 0x81 on repeats and is 0x01
    // once released.
    if (down && !(s & 0x80)) {
        keys().pressed_since[vkey] = 1;
        if (toggle_key(vkey)) s ^= 1;
    }
    s = static_cast<BYTE>(down ? (s | 0x80) : (s & ~0x80));
    // The left and right Shift, Ctrl and Alt keys are one key here.
}

void set_toggled(int vkey, bool on) {
    if (vkey < 0 || vkey > 255) return;
    BYTE& s = keys().state[vkey];
    s = static_cast<BYTE>(on ? (s | 1) : (s & ~1));
}

void set_key_character(int vkey, BYTE character) {
    if (vkey >= 0 && vkey <= 255) keys().character[vkey] = character;
}

BYTE key_character(int vkey) {
    return (vkey >= 0 && vkey <= 255) ? keys().character[vkey] : 0;
}

void reset() {
    std::memset(keys().state, 0, 256);
    std::memset(keys().pressed_since, 0, 256);
    std::memset(keys().character, 0, 256);
    EnableHardwareInput(TRUE);
}

}  // namespace keyboard
}  // namespace win
