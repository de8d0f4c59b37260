#include "form_closing.h"

#include <vector>

#include "definition.h"
#include "events.h"
#include "mdi_windows.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue {

namespace {

// Every engine-built top-level window, destroyed without asking (a halt).
void destroy_every_window() {
    std::vector<win::HWND> forms;
    win::EnumWindows(
        [&](win::HWND hwnd, win::LPARAM) {
            if (object_type_of(hwnd) == OT_WINDOW) forms.push_back(hwnd);
            return win::TRUE;
        },
        0);
    for (const win::HWND form : forms)
        if (win::IsWindow(form)) win::DestroyWindow(form);
}

// Every window inside the window, at any depth.
std::vector<win::HWND> windows_inside(win::HWND hwnd) {
    std::vector<win::HWND> inside;
    win::EnumChildWindows(
        hwnd,
        [&](win::HWND child, win::LPARAM) {
            inside.push_back(child);
            return win::TRUE;
        },
        0);
    return inside;
}

}  // namespace

// Frees what the form's controls and the form itself hold.
void clear_form(win::HWND form) {
    for (const win::HWND child : windows_inside(form))
        if (object_type_of(child) && object_type_of(child) != OT_WINDOW) PM_CLEARPROPERTIES(child);
    if (object_type_of(form) == OT_WINDOW && !win::GetParent(form) && topLevelWindows > 0) {
        // The manager's main window learns when the last one is gone.
        if (--topLevelWindows == 0 && hwndMain && win::IsWindow(hwndMain))
            win::PostMessage(hwndMain, win::WM_USER + 10, 0, 0);
    }
    PM_CLEARPROPERTIES(form);
}

win::BOOL PM_CLOSEWINDOW(win::HWND hwnd) {
    if (hwnd == server_window()) return win::TRUE;
    const win::WORD saved = PSFLAGS;
    PSFLAGS |= PSF_QUERYEND;
    win::HWND top = hwnd;
    while (win::GetParent(top)) top = win::GetParent(top);
    win::BringWindowToTop(top);
    win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
    PSFLAGS = static_cast<win::WORD>((PSFLAGS & ~PSF_QUERYEND) | (saved & PSF_QUERYEND));
    if (!win::IsWindow(hwnd)) return win::TRUE;
    win::MSG msg;
    if (win::PeekMessage(&msg, hwnd, win::WM_USER + 104, win::WM_USER + 104, win::PM_REMOVE))
        win::DispatchMessage(&msg);
    if (!win::IsWindow(hwnd)) return win::TRUE;
    return win::RemoveProp(hwnd, "DSTF") ? win::TRUE : win::FALSE;
}

bool PM_CLOSEWINDOWS(win::HWND scope) {
    std::vector<win::HWND> forms;
    const bool everywhere = !scope || scope == server_window();
    auto take = [&](win::HWND hwnd, win::LPARAM) {
        if (object_type_of(hwnd) == OT_WINDOW) forms.push_back(hwnd);
        return win::TRUE;
    };
    if (everywhere)
        win::EnumWindows(take, 0);
    else
        win::EnumChildWindows(scope, take, 0);
    for (const win::HWND form : forms)
        if (win::IsWindow(form) && !PM_CLOSEWINDOW(form)) return false;
    return true;
}

bool close_message(win::HWND hwnd, win::WPARAM wParam) {
    // The presentation server window lives until shutdown; closing it
    // closes the windows the engine built.
    if (hwnd == server_window()) {
        destroy_every_window();
        eventInDelivery = 0;
        return true;
    }
    if (wParam) {
        // A control of this form goes, with what it holds.
        const win::HWND control = static_cast<win::HWND>(wParam);
        if (win::IsWindow(control) && win::IsChild(hwnd, control)) {
            for (const win::HWND child : windows_inside(control))
                if (object_type_of(child)) PM_CLEARPROPERTIES(child);
            PM_CLEARPROPERTIES(control);
            win::DestroyWindow(control);
        }
        return true;
    }
    if (win::GetProp(hwnd, "CLOSE")) {
        win::SendMessage(hwnd, PM_EVENTMESSAGE, 0, win::MAKELONG(hwnd, EV_CLOSE));
        return true;
    }
    // A frame closes its MDI children first; one that refuses keeps it open.
    if (mdi_client_of(hwnd) && !is_mdi_child(hwnd) && !PM_CLOSEWINDOWS(hwnd)) return true;
    if (PSFLAGS & PSF_QUERYEND) {
        // Asked whether it may close: it agrees and stays.
        win::SetProp(hwnd, "DSTF", static_cast<win::HANDLE>(1));
        return true;
    }
    if (const win::HWND owner = win::GetWindow(hwnd, win::GW_OWNER)) {
        win::EnableWindow(owner, win::TRUE);
        win::BringWindowToTop(owner);
    }
    return false;
}

}  // namespace quorvue
