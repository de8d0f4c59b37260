/*
 * Turns control notifications, scroll bar messages and keys into events raised on the form. Each
 * path first updates the state a handler may read, such as the value of a radio group or the
 * scroll position, and then calls PM_RAISEEVENT with the object in the low word and the event in
 * the high word. The result of that call matters: it decides who frees a deleted row's data and
 * whether a default button has used up the key.
 */
#include "form_input.h"

#include <algorithm>

#include "control_properties.h"
#include "definition.h"
#include "edit_table.h"
#include "events.h"
#include "object_registry.h"
#include "outline_list.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/kernel.h"
#include "win/user.h"

namespace quorvue {

void take_radio_value(win::HWND radio) {
    const win::HWND group = win::GetParent(radio);
    if (object_type_of(group) != OT_RADIOGROUP) return;
    const win::ATOM value = win::GetProp(radio, "VAL");
    // 0x8000 stands for an empty value, so the group's VAL is never left at 0.
    win::ATOM copy = 0x8000;
    if (value && value != 0x8000) {
        char text[256] = {};
        win::GetAtomName(value, text, sizeof text);
        // Adding the text again gives the group its own reference to the atom, apart from the
        // radio button's.
        copy = win::AddAtom(text);
    }
    const win::ATOM old = win::GetProp(group, "VAL");
    win::SetProp(group, "VAL", copy ? copy : 0x8000);
    // Released only after the new value is added and set, so an atom with the same text survives.
    if (old && old != 0x8000) win::DeleteAtom(old);
}

win::LRESULT control_command(win::HWND form, win::HWND control, win::WORD code) {
    const win::WORD type = object_type_of(control);
    // A double-click on an outline list opens or closes the item's branch.
    if (type == OT_LISTBOX && code == win::LBN_DBLCLK && is_outline_list(control))
        PM_SHOWOUTLINE(control, -1, -1);
    const win::WORD event = PM_EVENTFORNOTIFY(type, code);
    if (!event) return 0;
    if (type == OT_RADIOBUTTON) {
        // A click that leaves the button unchecked changes no value and raises no event.
        if (code == win::BN_CLICKED && !win::SendMessage(control, win::BM_GETCHECK, 0, 0)) return 0;
        take_radio_value(control);
    }
    const win::WPARAM datum = type == OT_EDITTABLE ? grid_event_datum(control, event) : 0;
    const bool raised =
        PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(control, event)), datum);
    // The data of a deleted row is global memory that goes along with the event; when none was
    // raised it must be freed here.
    if (!raised && event == EV_DELETEROW && datum) win::GlobalFree(datum);
    // A character the engine takes (PSS 0x0010) is refused by the grid.
    return type == OT_EDITTABLE && event == EV_CHAR && raised && (pss_of(control) & 0x0010);
}

void scroll(win::HWND form, win::UINT msg, win::WPARAM code, win::LPARAM lParam) {
    const win::HWND control = win::HIWORD(lParam);
    const bool vertical = msg == win::WM_VSCROLL;
    const win::HWND target = control ? control : form;
    const int bar = control ? win::SB_CTL : vertical ? win::SB_VERT : win::SB_HORZ;
    const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLong(form, win::GWL_STYLE));
    const bool hasBar = control || (style & (vertical ? win::WS_VSCROLL : win::WS_HSCROLL));
    int low = 0, high = 0, position = 0;
    if (hasBar) {
        win::GetScrollRange(target, bar, &low, &high);
        position = win::GetScrollPos(target, bar);
    }
    // The moves below raise no event; the end of scrolling raises one with the position reached.
    if (code == win::SB_ENDSCROLL) {
        PM_RAISEEVENT(
            form,
            static_cast<win::DWORD>(win::MAKELONG(target, vertical ? EV_VSCROLL : EV_HSCROLL)),
            static_cast<win::WORD>(position));
        return;
    }
    const win::WORD steps = win::GetProp(target, "SCCH");
    // The high byte is the page step of the form's vertical bar, the low byte that of its
    // horizontal bar and of controls: 0x0514 gives 5 and 20.
    int step = bar == win::SB_VERT ? win::HIBYTE(steps) : win::LOBYTE(steps);
    if (!steps) step = 10;
    int next = position;
    switch (code) {
        case win::SB_LINEUP:
            next -= 1;
            break;
        case win::SB_LINEDOWN:
            next += 1;
            break;
        case win::SB_PAGEUP:
            next -= step;
            break;
        case win::SB_PAGEDOWN:
            next += step;
            break;
        case win::SB_THUMBPOSITION:
            next = static_cast<win::SHORT>(win::LOWORD(lParam));
            break;
        default:
            return;
    }
    // With a range of 0 to 100, a page of 10 down from 95 gives 105 and stops at 100.
    next = std::max(low, std::min(high, next));
    if (hasBar) win::SetScrollPos(target, bar, next, win::TRUE);
}

bool typed(win::HWND form, win::UINT msg, win::WPARAM key, win::LPARAM lParam) {
    if (msg == win::WM_KEYUP || msg == win::WM_SYSKEYUP) {
        // On release only keys below 0x30 and F1 to F12 go on to raise an event.
        if (key >= 0x30 && (key < win::VK_F1 || key > win::VK_F12)) return true;
        const win::WORD scan = (static_cast<win::DWORD>(lParam) >> 16) & 0xFF;
        // The key is in the low byte and the scan code in the high one: F1, key 0x70 with scan
        // code 0x3B, gives 0x3B70.
        PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(form, EV_CHAR)),
                      static_cast<win::WORD>((key & 0xFF) | (scan << 8)));
        return true;
    }
    if (key == win::VK_RETURN || key == win::VK_ESCAPE) {
        const win::HWND button = win::GetProp(form, key == win::VK_RETURN ? "DFLT" : "CNCL");
        if (button && win::IsWindow(button) && win::IsWindowEnabled(button) &&
            PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(button, EV_CLICK)), 0))
            return false;
    }
    PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(form, EV_CHAR)), key & 0xFF);
    return true;
}

}  // namespace quorvue
