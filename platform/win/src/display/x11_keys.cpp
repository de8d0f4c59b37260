// The US keyboard layout from X: the keysym of a key's unshifted position
// becomes the platform's virtual key, so Shift, Caps Lock and Ctrl are read
// from the key-state table when TranslateMessage makes the character.
#include <X11/keysym.h>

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

}  // namespace win::display
