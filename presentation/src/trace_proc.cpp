#include "trace_proc.h"

#include <vector>

#include "definition.h"
#include "engine_api.h"
#include "events.h"
#include "menu_builder.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "request_layer.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue {

namespace {

// A button release that follows a double click raises nothing.
bool doubleClickSeen = false;

// 1 while a request is outstanding, an event is in delivery or GET_EVENT is
// pending; otherwise 2 when the engine is busy, 0 when it is idle.
win::LRESULT busy() {
    if (HRQST != NO_HANDLE || eventInDelivery || (PSFLAGS & PSF_GETEVENT)) return 1;
    win::BYTE state[20] = {};
    if (HCAPIGETENGINESTATE(HSESSION, state) != 0) return 2;
    return (state[0] | state[1]) ? 2 : 0;
}

// A control's notification becomes its event.
void control_command(win::HWND form, win::HWND control, win::WORD code) {
    const win::WORD type = object_type_of(control);
    const win::WORD event = PM_EVENTFORNOTIFY(type, code);
    if (!event) return;
    if (type == OT_RADIOBUTTON) {
        if (code == win::BN_CLICKED && !win::SendMessage(control, win::BM_GETCHECK, 0, 0)) return;
        // The group takes the button's value.
        const win::HWND group = win::GetParent(control);
        if (object_type_of(group) == OT_RADIOGROUP) {
            const win::ATOM value = win::GetProp(control, "VAL");
            win::ATOM copy = 0x8000;
            if (value && value != 0x8000) {
                char text[256] = {};
                win::GetAtomName(value, text, sizeof text);
                copy = win::AddAtom(text);
            }
            const win::ATOM old = win::GetProp(group, "VAL");
            win::SetProp(group, "VAL", copy ? copy : 0x8000);
            if (old && old != 0x8000) win::DeleteAtom(old);
        }
    }
    PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(control, event)), 0);
}

// Frees what the form's controls and the form itself hold.
void clear_form(win::HWND form) {
    std::vector<win::HWND> children;
    win::EnumChildWindows(
        form,
        [&](win::HWND child, win::LPARAM) {
            children.push_back(child);
            return win::TRUE;
        },
        0);
    for (const win::HWND child : children)
        if (object_type_of(child) && object_type_of(child) != OT_WINDOW) PM_CLEARPROPERTIES(child);
    if (object_type_of(form) == OT_WINDOW && !win::GetParent(form) && topLevelWindows > 0)
        --topLevelWindows;
    PM_CLEARPROPERTIES(form);
}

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

// A menu item was chosen: MENU is raised unless the item takes no events.
void menu_command(win::HWND form, win::WPARAM id) {
    const win::HGLOBAL table = menu_table_of(form);
    if (!table) {
        PM_MONITORPRINTF("\r\n?menu?");
        return;
    }
    MenuEntry entry;
    if (id == 0 || id > menu_item_count(table) || !read_menu_entry(table, id, entry)) return;
    if (!(entry.flags & MIS_NOEVENTS))
        PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(0, EV_MENU)), id);
}

}  // namespace

bool PM_CLOSEWINDOWS() {
    std::vector<win::HWND> forms;
    win::EnumWindows(
        [&](win::HWND hwnd, win::LPARAM) {
            if (object_type_of(hwnd) == OT_WINDOW) forms.push_back(hwnd);
            return win::TRUE;
        },
        0);
    bool all = true;
    for (const win::HWND form : forms) {
        if (!win::IsWindow(form)) continue;
        win::SendMessage(form, win::WM_CLOSE, 0, 0);
        all = all && !win::IsWindow(form);
    }
    return all;
}

win::LRESULT PM_TRACEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case PM_QUERYBUSY:
            return busy();
        // Atoms of the program's local table, for code that runs as another task.
        case win::WM_USER + 116:
            return static_cast<win::LRESULT>(
                win::GetAtomName(wParam, reinterpret_cast<win::LPSTR>(lParam), 60));
        case win::WM_USER + 117:
            return win::DeleteAtom(wParam);
        case win::WM_USER + 118:
            return win::AddAtom(reinterpret_cast<win::LPCSTR>(lParam));
        case PM_EVENTMESSAGE:
            if (hwnd != server_window()) deliver_event(hwnd, wParam, lParam);
            return 0;
        case win::WM_MOVE:
        case win::WM_SIZE:
            // A form moved (datum 1) or resized (datum 0).
            if (hwnd != server_window() && object_type_of(hwnd) == OT_WINDOW)
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_SIZE)),
                              msg == win::WM_MOVE ? 1 : 0);
            if (msg == win::WM_SIZE && object_type_of(hwnd) == OT_WINDOW) return 0;
            break;
        case win::WM_SETFOCUS:
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            if (const win::HWND first = win::GetProp(hwnd, "IFOC");
                first && win::IsWindow(first) && static_cast<win::HWND>(wParam) != hwnd) {
                if (win::IsWindowEnabled(first) && !(win::GetProp(first, "PSS") & 0x0040))
                    win::SetFocus(first);
                return 0;
            }
            PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_GOTFOCUS)), 0);
            return 0;
        case win::WM_KILLFOCUS:
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            if (!wParam || (static_cast<win::HWND>(wParam) != hwnd &&
                            !win::IsChild(hwnd, static_cast<win::HWND>(wParam))))
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_LOSTFOCUS)), 0);
            return 0;
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN:
            if (hwnd == server_window()) break;
            pressPoint = {static_cast<win::SHORT>(win::LOWORD(lParam)),
                          static_cast<win::SHORT>(win::HIWORD(lParam))};
            PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_BUTTONDOWN)),
                          wParam | (msg == win::WM_LBUTTONDOWN ? 1 : 2));
            return 0;
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONUP:
            if (hwnd == server_window()) break;
            if (doubleClickSeen) {
                doubleClickSeen = false;
                return 0;
            }
            releasePoint = {static_cast<win::SHORT>(win::LOWORD(lParam)),
                            static_cast<win::SHORT>(win::HIWORD(lParam))};
            PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_BUTTONUP)),
                          wParam | (msg == win::WM_LBUTTONUP ? 1 : 2));
            return 0;
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDBLCLK:
            if (hwnd == server_window()) break;
            doubleClickSeen = true;
            PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_DBLCLK)),
                          wParam | (msg == win::WM_LBUTTONDBLCLK ? 1 : 2));
            return 0;
        case win::WM_COMMAND:
            if (hwnd == server_window()) return 0;
            if (win::LOWORD(lParam))
                control_command(hwnd, win::LOWORD(lParam), win::HIWORD(lParam));
            else
                menu_command(hwnd, wParam);
            return 0;

        case win::WM_CLOSE:
            // The presentation server window lives until shutdown; closing it
            // closes the windows the engine built.
            if (hwnd == server_window()) {
                destroy_every_window();
                eventInDelivery = 0;
                return 0;
            }
            if (wParam) {
                // A control of this form goes, with what it holds.
                const win::HWND control = static_cast<win::HWND>(wParam);
                if (win::IsWindow(control) && win::IsChild(hwnd, control)) {
                    std::vector<win::HWND> inner;
                    win::EnumChildWindows(
                        control,
                        [&](win::HWND child, win::LPARAM) {
                            inner.push_back(child);
                            return win::TRUE;
                        },
                        0);
                    for (const win::HWND child : inner)
                        if (object_type_of(child)) PM_CLEARPROPERTIES(child);
                    PM_CLEARPROPERTIES(control);
                    win::DestroyWindow(control);
                }
                return 0;
            }
            if (win::GetProp(hwnd, "CLOSE")) {
                win::SendMessage(hwnd, PM_EVENTMESSAGE, 0, win::MAKELONG(hwnd, EV_CLOSE));
                return 0;
            }
            break;
        case win::WM_DESTROY:
            if (hwnd != server_window()) clear_form(hwnd);
            return 0;
        default:
            break;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace quorvue
