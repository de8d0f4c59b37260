// Keys from X: the keysym of a key's unshifted position becomes the
// platform's virtual key on the US layout, so Shift, Caps Lock and Ctrl are
// read from the key-state table when TranslateMessage makes the character. What
// the person's own layout makes of the press (é, ü, ß, the euro sign) goes
// with it as a character of the desktop's ANSI set.
#include <X11/keysym.h>

#include "win/code_page.h"
#include "win/display.h"
#include "win/input.h"

namespace win::display {

int vk_from_keysym(unsigned long keysym, bool* extended) {
    bool ext = false;
    int vk = 0;
    if (keysym >= XK_a && keysym <= XK_z) {
        vk = static_cast<int>('A' + (keysym - XK_a));
    } else if (keysym >= XK_A && keysym <= XK_Z) {
        vk = static_cast<int>('A' + (keysym - XK_A));
    } else if (keysym >= XK_0 && keysym <= XK_9) {
        vk = static_cast<int>('0' + (keysym - XK_0));
    } else if (keysym >= XK_F1 && keysym <= XK_F24) {
        vk = static_cast<int>(VK_F1 + (keysym - XK_F1));
    } else if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        vk = static_cast<int>(VK_NUMPAD0 + (keysym - XK_KP_0));
    } else {
        struct Pair {
            unsigned long keysym;
            int vk;
            bool extended;
        };
        static const Pair kKeys[] = {
            {XK_BackSpace, VK_BACK, false},
            {XK_Tab, VK_TAB, false},
            {XK_ISO_Left_Tab, VK_TAB, false},
            {XK_Return, VK_RETURN, false},
            {XK_KP_Enter, VK_RETURN, true},
            {XK_Escape, VK_ESCAPE, false},
            {XK_space, VK_SPACE, false},
            {XK_Shift_L, VK_SHIFT, false},
            {XK_Shift_R, VK_SHIFT, false},
            {XK_Control_L, VK_CONTROL, false},
            {XK_Control_R, VK_CONTROL, true},
            {XK_Alt_L, VK_MENU, false},
            {XK_Alt_R, VK_MENU, true},
            {XK_Meta_L, VK_MENU, false},
            {XK_Meta_R, VK_MENU, true},
            {XK_ISO_Level3_Shift, VK_MENU, true},
            {XK_Caps_Lock, VK_CAPITAL, false},
            {XK_Num_Lock, VK_NUMLOCK, false},
            {XK_Scroll_Lock, VK_SCROLL, false},
            {XK_Pause, VK_PAUSE, false},
            {XK_Print, VK_SNAPSHOT, true},
            {XK_Insert, VK_INSERT, true},
            {XK_Delete, VK_DELETE, true},
            {XK_Home, VK_HOME, true},
            {XK_End, VK_END, true},
            {XK_Prior, VK_PRIOR, true},
            {XK_Next, VK_NEXT, true},
            {XK_Left, VK_LEFT, true},
            {XK_Right, VK_RIGHT, true},
            {XK_Up, VK_UP, true},
            {XK_Down, VK_DOWN, true},
            {XK_KP_Insert, VK_NUMPAD0, false},
            {XK_KP_End, VK_NUMPAD1, false},
            {XK_KP_Down, VK_NUMPAD2, false},
            {XK_KP_Next, VK_NUMPAD3, false},
            {XK_KP_Left, VK_NUMPAD4, false},
            {XK_KP_Begin, VK_NUMPAD5, false},
            {XK_KP_Right, VK_NUMPAD6, false},
            {XK_KP_Home, VK_NUMPAD7, false},
            {XK_KP_Up, VK_NUMPAD8, false},
            {XK_KP_Prior, VK_NUMPAD9, false},
            {XK_KP_Delete, VK_DECIMAL, false},
            {XK_KP_Decimal, VK_DECIMAL, false},
            {XK_KP_Multiply, VK_MULTIPLY, false},
            {XK_KP_Add, VK_ADD, false},
            {XK_KP_Subtract, VK_SUBTRACT, false},
            {XK_KP_Divide, VK_DIVIDE, true},
            {XK_semicolon, 0xBA, false},
            {XK_equal, 0xBB, false},
            {XK_comma, 0xBC, false},
            {XK_minus, 0xBD, false},
            {XK_period, 0xBE, false},
            {XK_slash, 0xBF, false},
            {XK_grave, 0xC0, false},
            {XK_bracketleft, 0xDB, false},
            {XK_backslash, 0xDC, false},
            {XK_bracketright, 0xDD, false},
            {XK_apostrophe, 0xDE, false},
        };
        for (const Pair& p : kKeys) {
            if (p.keysym == keysym) {
                vk = p.vk;
                ext = p.extended;
                break;
            }
        }
    }
    if (extended) *extended = ext;
    return vk;
}

namespace {

// Older keysyms of characters outside Latin-1, with their code points.
struct KeysymCharacter {
    unsigned long keysym;
    char32_t code_point;
};
constexpr KeysymCharacter kOlderKeysyms[] = {
    {0x20AC, 0x20AC},  // EuroSign
    {0x0AFD, 0x201A},  // singlelowquotemark
    {0x08F6, 0x0192},  // function
    {0x0AFE, 0x201E},  // doublelowquotemark
    {0x0AAE, 0x2026},  // ellipsis
    {0x0AF1, 0x2020},  // dagger
    {0x0AF2, 0x2021},  // doubledagger
    {0x0AD5, 0x2030},  // permille
    {0x01A9, 0x0160},  // Scaron
    {0x13BC, 0x0152},  // OE
    {0x01AE, 0x017D},  // Zcaron
    {0x0AD0, 0x2018},  // leftsinglequotemark
    {0x0AD1, 0x2019},  // rightsinglequotemark
    {0x0AD2, 0x201C},  // leftdoublequotemark
    {0x0AD3, 0x201D},  // rightdoublequotemark
    {0x0AE6, 0x2022},  // enfilledcircbullet
    {0x0AAA, 0x2013},  // endash
    {0x0AA9, 0x2014},  // emdash
    {0x0AC9, 0x2122},  // trademark
    {0x01B9, 0x0161},  // scaron
    {0x13BD, 0x0153},  // oe
    {0x01BE, 0x017E},  // zcaron
    {0x13BE, 0x0178},  // Ydiaeresis
};

constexpr unsigned long kUnicodeKeysym = 0x01000000;

// The virtual keys a key of the main block can have on the US layout; a key
// whose keysym has none takes the one of its position.
constexpr int kPositionKeys[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
                                 0xC0, 0xDB, 0xDC, 0xDD, 0xDE, 0xE2};
// X key codes are the keyboard's scan codes plus 8.
constexpr unsigned kScanCodeOffset = 8;
// The key of a character on a key the US keyboard does not have.
constexpr int kOtherKey = 0xDF;

int position_key(unsigned keycode) {
    if (keycode <= kScanCodeOffset || keycode > kScanCodeOffset + 0x7F) return kOtherKey;
    const BYTE scan = static_cast<BYTE>(keycode - kScanCodeOffset);
    for (int vk = '0'; vk <= 'Z'; ++vk)
        if (scan_code(vk) == scan) return vk;
    for (int vk : kPositionKeys)
        if (scan_code(vk) == scan) return vk;
    return kOtherKey;
}

}  // namespace

BYTE ansi_from_keysym(unsigned long keysym) {
    char32_t code_point = 0;
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        code_point = static_cast<char32_t>(keysym);
    } else if (keysym > kUnicodeKeysym && keysym <= kUnicodeKeysym + 0x10FFFF) {
        code_point = static_cast<char32_t>(keysym - kUnicodeKeysym);
    } else {
        for (const KeysymCharacter& k : kOlderKeysyms)
            if (k.keysym == keysym) code_point = k.code_point;
    }
    // Control characters come from the keys' own rules, not from a keysym.
    if (code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point < 0xA0))
        return 0;
    const int c = code_page::from_unicode(code_point);
    return c > 0 ? static_cast<BYTE>(c) : 0;
}

XKey key_from_x(unsigned long base_keysym, unsigned long typed_keysym, bool control,
                unsigned keycode) {
    XKey key;
    key.vk = vk_from_keysym(base_keysym, &key.extended);
    key.alt_gr = base_keysym == XK_ISO_Level3_Shift || base_keysym == XK_Mode_switch;
    if (key.alt_gr) {
        key.vk = VK_MENU;
        key.extended = true;
        return key;
    }
    // With Ctrl the key makes the control characters of its US rules.
    key.character = control ? 0 : ansi_from_keysym(typed_keysym);
    if (!key.vk && (key.character || ansi_from_keysym(base_keysym))) key.vk = position_key(keycode);
    return key;
}

void x_key_event(const XKey& key, bool down) {
    if (!key.vk) return;
    const bool repeat = down && (GetKeyState(key.vk) & 0x8000) != 0;
    // AltGr is Ctrl and Alt together, as the platform's keyboards send it.
    if (key.alt_gr && down) key_event(VK_CONTROL, true, repeat, false);
    key_event(key.vk, down, repeat, key.extended, down ? key.character : 0);
    if (key.alt_gr && !down) key_event(VK_CONTROL, false, false, false);
}

}  // namespace win::display
