/*
 * Turns the messages of icons and of the forms that hold them into the icon events. A system
 * command makes an icon active; from then on its form passes characters to it and gives it up when
 * the form is deactivated. The IFOC property of the form remembers the icon pressed or last
 * active. Since activeIcon may name a window that is gone, active_icon checks the handle before
 * answering.
 */
#include "icon_controls.h"

#include "definition.h"
#include "events.h"
#include "name_tables.h"
#include "object_registry.h"
#include "win/messages.h"
#include "win/user.h"

namespace quorvue {
namespace {

win::HWND activeIcon = 0;

// WM_NCACTIVATE changes how the title is drawn and does not move the real activation.
void draw_active(win::HWND icon, bool active) {
    if (icon && win::IsWindow(icon)) win::SendMessage(icon, win::WM_NCACTIVATE, active ? 1 : 0, 0);
}

void raise(win::HWND icon, win::WORD event) {
    if (const win::HWND form = form_of(icon))
        PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(icon, event)), 0);
}

}  // namespace

win::HWND active_icon() {
    if (activeIcon && !win::IsWindow(activeIcon)) activeIcon = 0;
    return activeIcon;
}

void forget_icon(win::HWND destroyed) {
    if (activeIcon && (activeIcon == destroyed || win::IsChild(destroyed, activeIcon)))
        activeIcon = 0;
}

bool icon_system_command(win::HWND icon, win::WPARAM wParam) {
    if (object_type_of(icon) != OT_ICON) return false;
    // active_icon has by now cleared a dead handle, so draw_active gets a living icon or 0, which
    // it ignores.
    if (active_icon() != icon) {
        draw_active(activeIcon, false);
        activeIcon = icon;
        draw_active(icon, true);
    }
    // The system uses the low four bits itself: 0xF012 must compare as SC_MOVE, 0xF010.
    switch (wParam & 0xFFF0) {
        case win::SC_MOVE:
            // The icon is dragged by the default handling.
            raise(icon, EV_CLICK);
            return false;
        case win::SC_RESTORE:
            raise(icon, EV_DBLCLK);
            return true;
        default:
            return true;
    }
}

bool icon_char(win::HWND form, win::WPARAM wParam, win::LPARAM lParam) {
    const win::HWND icon = active_icon();
    if (!icon || !win::IsChild(form, icon)) return false;
    // The Tab is posted on with lParam 0, so one that comes back to the form is not posted again.
    if (wParam == '\t' && lParam != 0) {
        win::PostMessage(icon, win::WM_CHAR, wParam, 0);
        return true;
    }
    if (wParam == '\r') raise(icon, EV_DBLCLK);
    return false;
}

void icon_parent_notify(win::HWND form, win::WPARAM wParam, win::LPARAM lParam) {
    if (wParam != win::WM_LBUTTONDOWN && wParam != win::WM_RBUTTONDOWN &&
        wParam != win::WM_MBUTTONDOWN)
        return;
    const win::POINT at{static_cast<win::SHORT>(win::LOWORD(lParam)),
                        static_cast<win::SHORT>(win::HIWORD(lParam))};
    // The point may hit the title, a window of its own; its owner is then the icon to test.
    win::HWND hit = win::ChildWindowFromPoint(form, at);
    // The icon, or the window it owns (its title).
    if (hit && object_type_of(hit) != OT_ICON)
        if (const win::HWND owner = win::GetWindow(hit, win::GW_OWNER)) hit = owner;
    if (hit && hit != form && object_type_of(hit) == OT_ICON && win::IsChild(form, hit))
        win::SetProp(form, "IFOC", hit);
}

bool icon_deactivated(win::HWND form) {
    const win::HWND icon = active_icon();
    if (!icon || !win::IsChild(form, icon)) return false;
    win::SetProp(form, "IFOC", icon);
    draw_active(icon, false);
    activeIcon = 0;
    return true;
}

}  // namespace quorvue
