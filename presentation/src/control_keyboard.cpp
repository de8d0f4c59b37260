/*
 * Decides what a key does in a form besides typing: run a menu item, work the control that has the
 * letter as its mnemonic, or move the focus. PM_ACCELERATOR asks the outermost form's menu first,
 * then the form's controls, and hands a match to PM_ACTIVATEMNEMONIC, which relies on
 * PM_PRESSCONTROL and PM_NEXTINRING. The tab ring lives in the window properties TBN and TBP, the
 * initial control in IFOC. Two display helpers repaint the controls in a group and show the
 * caret's line and column.
 */
#include "control_keyboard.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "control_properties.h"
#include "definition.h"
#include "events.h"
#include "form_input.h"
#include "menu_builder.h"
#include "name_tables.h"
#include "object_registry.h"
#include "win/controls.h"
#include "win/global_lock.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/text.h"
#include "win/window.h"

namespace quorvue {

namespace {

// Bounds the walk in PM_NEXTINRING: links that loop without passing the starting control again
// would otherwise never end it.
constexpr int kRingSteps = 500;
constexpr int kMnemonicChars = 31;
// Modifiers sit above the 8-bit key code, so Ctrl+Shift+S is 0x53 + 0x100 + 0x200 = 0x353.
constexpr win::WORD kShiftKey = 0x100, kCtrlKey = 0x200, kAltKey = 0x400;
constexpr win::LPARAM kFromAccelerator = 0x10000;

bool key_down(int vk) {
    return win::GetKeyState(vk) < 0;
}

// A child of a disabled window gets no input either, so the parent counts too. Bit 0x40 is the one
// the ENABLED property sets to protect an edit field.
bool can_take_focus(win::HWND control) {
    if (!control || !win::IsWindow(control)) return false;
    const win::WORD type = object_type_of(control);
    if (type == OT_GROUPBOX || type == OT_STATIC) return false;
    const win::HWND parent = win::GetParent(control);
    return win::IsWindowEnabled(control) && win::IsWindowVisible(control) &&
           (!parent || win::IsWindowEnabled(parent)) && !(pss_of(control) & 0x40);
}

}  // namespace

// Climbs on past windows that are no forms, so the outermost form wins even with an MDI client in
// between.
win::HWND top_level_form(win::HWND object) {
    win::HWND top = form_of(object);
    for (win::HWND at = top; at; at = win::GetParent(at))
        if (object_type_of(at) == OT_WINDOW) top = at;
    return top;
}

// Event 0 only moves the focus. FALSE means that the control is gone, hidden, disabled or
// protected and nothing was done; a group box or static text passes without taking the focus.
win::BOOL PM_PRESSCONTROL(win::HWND control, win::WORD event) {
    if (!control || !win::IsWindow(control)) return win::FALSE;
    const win::WORD type = object_type_of(control);
    const win::HWND parent = win::GetParent(control);
    if (!win::IsWindowEnabled(control) || !win::IsWindowVisible(control) ||
        (parent && !win::IsWindowEnabled(parent)) || (pss_of(control) & 0x40))
        return win::FALSE;
    if (type == OT_ICON)
        win::PostMessage(control, win::WM_SYSCOMMAND, 0, 0);
    else if (type != OT_GROUPBOX && type != OT_STATIC)
        win::SetFocus(control);
    if (event) {
        if (event == EV_CLICK && (type == OT_PUSHBUTTON || type == OT_PUSHBMP))
            win::SendMessage(control, win::BM_SETSTATE, 1, 0);
        if (const win::HWND form = form_of(control))
            PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(control, event)), 0);
    }
    return win::TRUE;
}

// Follows the links to the first control that can take the focus: with A, B, C in the ring and B
// disabled, going forward from A focuses C. Answers 0 and leaves the focus alone when the walk
// comes back to its start.
win::HWND PM_NEXTINRING(win::HWND control, win::HWND form, win::BOOL forward) {
    const char* key = forward ? "TBN" : "TBP";
    win::HWND at = control;
    bool retried = false;
    for (int step = 0; step < kRingSteps; ++step) {
        win::HWND next = win::GetProp(at, key);
        if (!next || !win::IsWindow(next)) {
            // A break in the ring: the form's initial control once more.
            if (retried || !form) return 0;
            retried = true;
            next = win::GetProp(form, "IFOC");
            if (!next || !win::IsWindow(next)) return 0;
            if (next != control && can_take_focus(next)) {
                win::SetFocus(next);
                return next;
            }
            return 0;
        }
        if (next == control) return 0;
        if (can_take_focus(next)) {
            win::SetFocus(next);
            return next;
        }
        at = next;
    }
    return 0;
}

win::BOOL PM_ACTIVATEMNEMONIC(win::HWND control) {
    const win::WORD type = object_type_of(control);
    switch (type) {
        case OT_PUSHBUTTON:
        case OT_PUSHBMP:
            return PM_PRESSCONTROL(control, EV_CLICK);
        case OT_CHECKBOX:
            if (!PM_PRESSCONTROL(control, 0)) return win::FALSE;
            win::SendMessage(control, win::BM_SETCHECK,
                             win::SendMessage(control, win::BM_GETCHECK, 0, 0) ? 0 : 1, 0);
            return win::TRUE;
        case OT_CHECKBMP:
            if (!PM_PRESSCONTROL(control, 0)) return win::FALSE;
            // A bitmap check box keeps its state in a property, so it is not redrawn unless asked.
            win::SetProp(control, "CHCK", win::GetProp(control, "CHCK") ? 0 : 1);
            win::InvalidateRect(control, nullptr, win::TRUE);
            return win::TRUE;
        case OT_RADIOBUTTON:
        case OT_RADIOBMP:
            if (!PM_PRESSCONTROL(control, 0)) return win::FALSE;
            if (type == OT_RADIOBUTTON) win::SendMessage(control, win::BM_SETCHECK, 1, 0);
            take_radio_value(control);
            return win::TRUE;
        case OT_GROUPBOX:
        case OT_RADIOGROUP:
        case OT_STATIC: {
            const win::HWND form = form_of(control);
            // A label or group passes the focus on: along the ring if it has a link, else a static
            // text to the window after it and a group to its first child.
            if (win::GetProp(control, "TBN") && PM_NEXTINRING(control, form, win::TRUE))
                return win::TRUE;
            const win::HWND next = type == OT_STATIC ? win::GetWindow(control, win::GW_HWNDNEXT)
                                                     : win::GetWindow(control, win::GW_CHILD);
            if (next && can_take_focus(next)) {
                win::SetFocus(next);
                return win::TRUE;
            }
            return win::FALSE;
        }
        default:
            return PM_PRESSCONTROL(control, 0);
    }
}

namespace {

// The control's mnemonic letter, from the first characters of its text.
char mnemonic_of(win::HWND control) {
    char text[kMnemonicChars + 1] = {};
    win::GetWindowText(control, text, sizeof text);
    return win::text::mnemonic(text);
}

// Depth first, in z-order, so a window comes before its contents. PM_ACCELERATOR relies on this
// order to search from the focus onwards.
void descendants(win::HWND parent, std::vector<win::HWND>& out) {
    for (win::HWND at = win::GetWindow(parent, win::GW_CHILD); at;
         at = win::GetWindow(at, win::GW_HWNDNEXT)) {
        out.push_back(at);
        descendants(at, out);
    }
}

// Posts the command of the first item whose key matches; the item's number doubles as its command
// identifier. A greyed item answers false, so the key may still reach a mnemonic.
bool menu_accelerator(win::HWND top, win::WORD key) {
    const win::HGLOBAL table = menu_table_of(top);
    if (!table) return false;
    const win::WORD count = menu_item_count(table);
    for (win::WORD n = 1; n <= count; ++n) {
        MenuEntry entry;
        if (!read_menu_entry(table, n, entry) || !entry.accelerator || entry.accelerator != key)
            continue;
        const win::HMENU menu = entry.menu ? entry.menu : win::GetMenu(top);
        const win::UINT state = win::GetMenuState(menu, n, win::MF_BYCOMMAND);
        if (state != static_cast<win::UINT>(-1) && (state & win::MF_GRAYED)) return false;
        win::PostMessage(top, win::WM_COMMAND, n, kFromAccelerator);
        return true;
    }
    return false;
}

}  // namespace

win::BOOL PM_ACCELERATOR(win::HWND object, win::WORD key) {
    const win::HWND form = form_of(object);
    if (!form) return win::FALSE;
    const bool ctrl = key_down(win::VK_CONTROL);
    const win::WORD word =
        static_cast<win::WORD>((key & 0xFF) | (key_down(win::VK_SHIFT) ? kShiftKey : 0) |
                               (ctrl ? kCtrlKey : 0) | (key_down(win::VK_MENU) ? kAltKey : 0));
    if (menu_accelerator(top_level_form(form), word)) return win::TRUE;
    // Keys with Ctrl serve the menu only, and bit 0x0800 of the form switches its mnemonics off.
    if (ctrl || (pss_of(form) & 0x0800)) return win::FALSE;
    const char letter = static_cast<char>(std::toupper(key & 0xFF));
    std::vector<win::HWND> children;
    descendants(form, children);
    const win::HWND focus = win::GetFocus();
    // The search starts behind the focus and wraps round: with one letter on A and C and the focus
    // on B between them, C is taken, and the next press, from C, takes A. Windows that contain the
    // focus are not candidates.
    win::HWND before = 0, after = 0;
    bool pastFocus = false;
    for (win::HWND child : children) {
        if (child == focus || (focus && win::IsChild(child, focus))) {
            pastFocus = true;
            continue;
        }
        if (!object_type_of(child) || mnemonic_of(child) != letter) continue;
        if (pastFocus && !after) after = child;
        if (!pastFocus && !before) before = child;
    }
    const win::HWND match = after ? after : before;
    return match ? PM_ACTIVATEMNEMONIC(match) : win::FALSE;
}

// Passes a group's pending repaint on to the visible controls it overlaps. Call it before the
// group's update region is validated, or GetUpdateRect finds nothing to pass on.
void PM_REPAINTINGROUP(win::HWND form, win::HWND group) {
    win::RECT update{};
    if (!win::GetUpdateRect(group, &update, win::FALSE)) return;
    // The update rectangle in screen coordinates.
    win::POINT a{update.left, update.top}, b{update.right, update.bottom};
    win::ClientToScreen(group, &a);
    win::ClientToScreen(group, &b);
    const win::RECT screen{a.x, a.y, b.x, b.y};
    bool any = false;
    for_each_in_group(group, [&](win::HWND sibling) {
        if (!win::IsWindowVisible(sibling)) return;
        win::RECT r{}, meet{};
        win::GetWindowRect(sibling, &r);
        if (!win::IntersectRect(&meet, &r, &screen)) return;
        win::OffsetRect(&meet, -r.left, -r.top);
        win::InvalidateRect(sibling, &meet, win::TRUE);
        any = true;
    });
    const win::DWORD style =
        form ? static_cast<win::DWORD>(win::GetWindowLong(form, win::GWL_STYLE)) : 0;
    if (any && (style & win::WS_CLIPCHILDREN)) {
        win::SetWindowLong(form, win::GWL_STYLE,
                           static_cast<win::LONG>(style & ~win::WS_CLIPCHILDREN));
        win::PostMessage(form, win::WM_USER + 104, 1, 0);
    }
}

void PM_SHOWLINECOL(win::HWND edit, win::HWND status) {
    if (!status || !win::IsWindow(status)) return;
    int tab = 8;
    if (const win::HGLOBAL stops = win::GetProp(edit, "@PS_TBST")) {
        const std::string bytes = win::block_bytes(stops);
        // Four bytes hold the count and the first stop, which is in pixels: 32 gives tabs of 32 /
        // 8 = 4 columns. A first stop below 8 pixels keeps the default.
        if (bytes.size() >= 4 && (bytes[0] || bytes[1])) {
            const int first =
                static_cast<unsigned char>(bytes[2]) | static_cast<unsigned char>(bytes[3]) << 8;
            if (first / 8 > 0) tab = first / 8;
        }
    }
    const win::DWORD sel = static_cast<win::DWORD>(win::SendMessage(edit, win::EM_GETSEL, 0, 0));
    // The low word is where the selection starts, so with marked text that place is shown.
    const int caret = win::LOWORD(sel);
    const int line = static_cast<int>(win::SendMessage(edit, win::EM_LINEFROMCHAR, caret, 0));
    const int start = static_cast<int>(win::SendMessage(edit, win::EM_LINEINDEX, line, 0));
    char text[1026] = {};
    // EM_GETLINE reads the buffer size from the first word: 1024 is stored as the bytes 0 and 4.
    // The two bytes beyond that size stay zero.
    text[0] = static_cast<char>(1024 & 0xFF);
    text[1] = static_cast<char>(1024 >> 8);
    const int length = static_cast<int>(
        win::SendMessage(edit, win::EM_GETLINE, line, reinterpret_cast<win::LPARAM>(text)));
    int column = 0;
    // A tab moves to the next multiple of its width: over a, b and a tab of 8 the column goes 1,
    // 2, 8, shown as Col 9.
    for (int i = 0; i < caret - start && i < length; ++i)
        column = text[i] == '\t' ? (column / tab + 1) * tab : column + 1;
    char shown[40];
    std::snprintf(shown, sizeof shown, "Line %d  Col %d", line + 1, column + 1);
    win::SetWindowText(status, shown);
}

}  // namespace quorvue
