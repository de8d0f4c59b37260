// The US keyboard layout read both ways: the character a key makes, and the
// key (virtual key and scan code, with the shift state) that makes a
// character. Also the switch for hardware input.
#include <array>

#include "win/display.h"
#include "win/input.h"

namespace win {
namespace {

bool g_hardware_input = true;

// Every key that makes a character on the US layout, in the order VkKeyScan
// prefers them (the main block before the keypad).
constexpr std::array<int, 21> kOtherKeys = {
    VK_SPACE, VK_RETURN, VK_BACK,     VK_TAB, VK_ESCAPE,   0xBA,       0xBB,
    0xBC,     0xBD,      0xBE,        0xBF,   0xC0,        0xDB,       0xDC,
    0xDD,     0xDE,      VK_MULTIPLY, VK_ADD, VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE};

// The virtual key and shift state (1 = Shift) that make c, or -1.
int key_scan(BYTE c) {
    auto try_key = [c](int vk) -> int {
        for (int shift = 0; shift < 2; ++shift)
            if (keyboard::us_character(vk, shift != 0) == c) return shift << 8 | vk;
        return -1;
    };
    for (int vk = 'A'; vk <= 'Z'; ++vk)
        if (const int k = try_key(vk); k >= 0) return k;
    for (int vk = '0'; vk <= '9'; ++vk)
        if (const int k = try_key(vk); k >= 0) return k;
    for (int vk : kOtherKeys)
        if (const int k = try_key(vk); k >= 0) return k;
    return -1;
}

}  // namespace

namespace keyboard {

int us_character(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return 8;
        case VK_TAB:
            return 9;
        case VK_ESCAPE:
            return 27;
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        case 0xBA:
            return shift ? ':' : ';';
        case 0xBB:
            return shift ? '+' : '=';
        case 0xBC:
            return shift ? '<' : ',';
        case 0xBD:
            return shift ? '_' : '-';
        case 0xBE:
            return shift ? '>' : '.';
        case 0xBF:
            return shift ? '?' : '/';
        case 0xC0:
            return shift ? '~' : '`';
        case 0xDB:
            return shift ? '{' : '[';
        case 0xDC:
            return shift ? '|' : '\\';
        case 0xDD:
            return shift ? '}' : ']';
        case 0xDE:
            return shift ? '"' : '\'';
        default:
            return 0;
    }
}

bool hardware_input_enabled() {
    return g_hardware_input;
}

}  // namespace keyboard

SHORT VkKeyScan(UINT character) {
    return static_cast<SHORT>(key_scan(static_cast<BYTE>(character)));
}

DWORD OemKeyScan(WORD oem_character) {
    const int k = key_scan(static_cast<BYTE>(oem_character));
    if (k < 0) return 0xFFFFFFFF;
    return static_cast<DWORD>(k >> 8) << 16 | display::scan_code(k & 0xFF);
}

BOOL EnableHardwareInput(BOOL enable) {
    const BOOL before = g_hardware_input ? TRUE : FALSE;
    g_hardware_input = enable != FALSE;
    return before;
}

}  // namespace win
