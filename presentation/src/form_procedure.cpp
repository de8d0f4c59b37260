/*
 * Handles the messages of the program's forms and of its server window, which share one window
 * procedure. Most cases first set the server window or windows without an object type apart, then
 * pass the work to the layout, mouse, menu, input, icon or closing routines. A case that returns
 * has finished the message; one that breaks lets it go on to the default procedure for an MDI
 * child, an MDI frame or a plain window. Several cases depend on each other through window
 * properties and window words, such as the remembered focus in IFOC and the icon in word 10.
 */
#include "form_procedure.h"

#include "controls/ctl3d.h"
#include "definition.h"
#include "engine_api.h"
#include "events.h"
#include "form_closing.h"
#include "form_colours.h"
#include "form_input.h"
#include "form_layout.h"
#include "form_menus.h"
#include "form_mouse.h"
#include "icon_controls.h"
#include "mdi_windows.h"
#include "object_registry.h"
#include "picture_controls.h"
#include "picture_drawing.h"
#include "ps_flags.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/user.h"

namespace quorvue {

namespace {

// Events still queued for a window that goes can no longer be delivered; the
// blocks of advised DDE data among them are freed.
void discard_advised_data(win::HWND form) {
    win::MSG pending{};
    // The filter takes event messages alone, so other messages stay queued. The event code is in
    // the high word of lParam, and for advised data wParam holds the global block to be freed.
    while (win::PeekMessage(&pending, form, PM_EVENTMESSAGE, PM_EVENTMESSAGE,
                            win::PM_REMOVE | win::PM_NOYIELD))
        if (win::HIWORD(pending.lParam) == EV_DDEADVISE && pending.wParam)
            win::GlobalFree(static_cast<win::HGLOBAL>(pending.wParam));
}

// 1 while a request is outstanding, an event is in delivery or GET_EVENT is
// pending; otherwise 2 when the engine is busy, 0 when it is idle.
win::LRESULT busy() {
    if (HRQST != NO_HANDLE || eventInDelivery || (PSFLAGS & PSF_GETEVENT)) return 1;
    win::BYTE state[20] = {};
    // A failed state query counts as busy, so idle is reported on positive evidence alone.
    if (HCAPIGETENGINESTATE(HSESSION, state) != 0) return 2;
    return (state[0] | state[1]) ? 2 : 0;
}

}  // namespace

win::LRESULT PM_TRACEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case PM_QUERYBUSY:
            return busy();
        // Atoms of the program's local table, for code that runs as another task.
        case win::WM_USER + 116:
            // The caller's buffer must hold 60 bytes, the limit given here; the answer is the
            // length copied, 0 when the atom is unknown.
            return static_cast<win::LRESULT>(
                win::GetAtomName(wParam, reinterpret_cast<win::LPSTR>(lParam), 60));
        case win::WM_USER + 117:
            return win::DeleteAtom(wParam);
        case win::WM_USER + 118:
            return win::AddAtom(reinterpret_cast<win::LPCSTR>(lParam));
        case win::WM_USER + 103:
            return selection_mode(wParam, lParam);
        case win::WM_USER + 104: {
            // Pending paints are done now, and the window clips its children.
            if (wParam != 1) return lParam;
            win::MSG paint;
            // Window 0 means the paints of all the task's windows, not just this one. Removing
            // WM_PAINT does not clear the need to paint; the loop ends because the dispatched
            // handlers validate their windows.
            while (win::PeekMessage(&paint, 0, win::WM_PAINT, win::WM_PAINT, win::PM_REMOVE))
                win::DispatchMessage(&paint);
            // The new bit is joined to the present style, as writing it alone would drop the other
            // style bits.
            win::SetWindowLong(hwnd, win::GWL_STYLE,
                               static_cast<win::LONG>(static_cast<win::DWORD>(win::GetWindowLong(
                                                          hwnd, win::GWL_STYLE)) |
                                                      win::WS_CLIPCHILDREN));
            return 0;
        }
        case PM_EVENTMESSAGE:
            // Event messages reaching the server window are dropped without delivery.
            if (hwnd != server_window()) deliver_event(hwnd, wParam, lParam);
            return 0;
        case win::WM_MOVE:
        case win::WM_SIZE:
            // A form moved (datum 1) or resized (datum 0).
            if (hwnd != server_window() && object_type_of(hwnd)) PM_CLOSEDROPDOWN();
            if (hwnd != server_window() && object_type_of(hwnd) == OT_WINDOW)
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_SIZE)),
                              msg == win::WM_MOVE ? 1 : 0);
            if (msg == win::WM_SIZE && object_type_of(hwnd) == OT_WINDOW) {
                if (wParam != win::SIZE_MINIMIZED) {
                    // The client area already has its new size, so the difference is 0. A
                    // minimised form is left out, as its tiny client area would give the anchors
                    // nothing useful to follow.
                    PM_LAYOUTCHILDREN(hwnd, win::TRUE, 0, 0);
                    PM_ARRANGEICONS(hwnd, 0);
                }
                // An MDI child's client tells its system menu and its maximised
                // place from the default handling.
                if (!is_mdi_child(hwnd)) return 0;
            }
            break;
        case win::WM_MDIACTIVATE:
            if (!is_mdi_child(hwnd)) break;
            mdi_activated(hwnd, wParam, lParam);
            return 0;
        case win::WM_CHILDACTIVATE:
            if (is_mdi_child(hwnd)) {
                // A minimised child keeps no focus of its own.
                const win::HWND focus = win::GetFocus();
                // Without this, keys would keep going to a control inside a window that is shown
                // as an icon.
                if (win::IsIconic(hwnd) && focus && (focus == hwnd || win::IsChild(hwnd, focus)))
                    win::SetFocus(win::GetParent(hwnd));
                PM_ARRANGEICONS(0, hwnd);
            }
            break;
        case win::WM_WINDOWPOSCHANGING:
            // A size the anchored controls cannot follow is refused.
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            // The refusal is written into the WINDOWPOS that lParam points to, and Windows reads
            // it back after this returns.
            if (refuse_size_change(hwnd, reinterpret_cast<win::WINDOWPOS*>(lParam))) return 0;
            break;
        case win::WM_CREATE:
            // Clears six words at offsets 0 to 10, so the window class must reserve at least 12
            // extra bytes. Word 0 is read as a DDE partner in WM_DESTROY and word 10 as the icon
            // in WM_PAINT; 0 means none.
            for (int word = 0; word < 12; word += 2) win::SetWindowWord(hwnd, word, 0);
            if (static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_EXSTYLE)) &
                win::WS_EX_DLGMODALFRAME) {
                // A dialog-like frame: the system menu keeps Move and Close.
                const win::HMENU system = win::GetSystemMenu(hwnd, win::FALSE);
                for (const win::UINT command : {win::SC_SIZE, win::SC_MINIMIZE, win::SC_MAXIMIZE,
                                                win::SC_RESTORE, win::SC_TASKLIST})
                    win::DeleteMenu(system, command, win::MF_BYCOMMAND);
                // Move, a separator, Close and a separator are left of the standard menu. Deleting
                // position 3 before position 1 keeps the second index valid; the other order would
                // shift the last separator to 2.
                win::DeleteMenu(system, 3, win::MF_BYPOSITION);
                win::DeleteMenu(system, 1, win::MF_BYPOSITION);
            }
            return 0;
        case win::WM_NCACTIVATE:
            // A form losing the activation remembers the control that had the
            // focus, which gets it back when the form does.
            if (!wParam && hwnd != server_window() && object_type_of(hwnd) == OT_WINDOW) {
                // The focus is still inside the form at this point, before WM_KILLFOCUS is sent. A
                // child with a TBN property is stored in IFOC, which WM_SETFOCUS reads later. The
                // message then goes on to the default handling, which redraws the caption.
                const win::HWND focus = win::GetFocus();
                if (focus && win::IsChild(hwnd, focus) && win::GetProp(focus, "TBN"))
                    win::SetProp(hwnd, "IFOC", focus);
                else
                    icon_deactivated(hwnd);
            }
            break;
        case win::WM_SETCURSOR:
            // A click on a disabled window brings up the popup that keeps it
            // disabled.
            if (hwnd != server_window() && !win::IsWindowEnabled(hwnd) &&
                (win::HIWORD(lParam) == win::WM_LBUTTONDOWN ||
                 win::HIWORD(lParam) == win::WM_RBUTTONDOWN)) {
                // The form may be a child window, while the popup is recorded for the outermost
                // window, so the search climbs to the top first.
                win::HWND top = hwnd;
                while (win::GetParent(top)) top = win::GetParent(top);
                const win::HWND popup = win::GetLastActivePopup(top);
                // GetLastActivePopup answers with the window itself when it has no popup, hence
                // the comparison with top. A popup that is disabled or already active is left as
                // it is.
                if (popup && popup != top && win::IsWindowEnabled(popup) &&
                    popup != win::GetActiveWindow()) {
                    win::BringWindowToTop(popup);
                    // A nonzero answer ends the cursor processing, so the default handling does
                    // not follow.
                    return 1;
                }
            }
            break;
        case win::WM_ACTIVATE: {
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            const win::HWND other = win::LOWORD(lParam);
            PM_RAISEEVENT(hwnd,
                          static_cast<win::DWORD>(win::MAKELONG(
                              hwnd, wParam != win::WA_INACTIVE ? EV_ACTIVATED : EV_INACTIVATED)),
                          other);
            // The default handling of WM_ACTIVATE gives the focus to the form itself. It is
            // skipped when the focus is already on the form or in one of its controls, which would
            // lose it, and when the form is an icon.
            const win::HWND focus = win::GetFocus();
            if (wParam != win::WA_INACTIVE &&
                ((focus && (focus == hwnd || win::IsChild(hwnd, focus))) || win::IsIconic(hwnd)))
                return 0;
            break;
        }
        case win::WM_PAINT: {
            // Painting validates the window and erases it with its brush.
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            win::PAINTSTRUCT ps{};
            // BeginPaint sends WM_ERASEBKGND when the background needs erasing, so
            // erase_background runs inside this call. The call is needed even with nothing to
            // draw: an area left invalid would bring WM_PAINT again and again.
            const win::HDC dc = win::BeginPaint(hwnd, &ps);
            // Minimised, the window shows its icon (window word 10).
            if (const win::HICON icon = win::GetWindowWord(hwnd, 10); icon && win::IsIconic(hwnd)) {
                // The icon's transparent parts show what lies behind it, so that background has to
                // be painted before DrawIcon.
                win::SendMessage(hwnd, win::WM_ICONERASEBKGND, dc, 0);
                win::DrawIcon(dc, 0, 0, icon);
            }
            win::EndPaint(hwnd, &ps);
            return 0;
        }
        case win::WM_QUERYDRAGICON:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            // If no icon was set the answer is 0, and Windows drags its default cursor instead.
            return win::GetWindowWord(hwnd, 10);
        case win::WM_ERASEBKGND:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            return erase_background(hwnd, wParam);
        case win::WM_SYSCOLORCHANGE:
            if (PSFLAGS & PSF_CONTROL3D) Ctl3dColorChange();
            break;
        case win::WM_CTLCOLOR:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            // A bitmap control with a BMAP property is drawn while it asks for its colours, on the
            // device context in wParam. Other controls just receive their colours and brush.
            if (const win::HWND control = win::LOWORD(lParam);
                object_type_of(control) == OT_BITMAP && win::GetProp(control, "BMAP"))
                return draw_bitmap_control(control, wParam);
            return control_colours(hwnd, wParam, lParam);
        case win::WM_DRAWITEM:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            if (lParam) PM_DRAWITEM(*reinterpret_cast<const win::DRAWITEMSTRUCT*>(lParam));
            return 1;
        case win::WM_HSCROLL:
        case win::WM_VSCROLL:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            scroll(hwnd, msg, wParam, lParam);
            return 0;
        case win::WM_KEYUP:
        case win::WM_SYSKEYUP:
        case win::WM_CHAR:
        case win::WM_SYSCHAR:
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            // Icons get the first chance at a typed character; what they take does not reach typed
            // and raises no CHAR.
            if (msg == win::WM_CHAR && icon_char(hwnd, wParam, lParam)) return 0;
            // False means that a default or cancel control was pressed, so the key ends here.
            // Other keys go on to the default handling, which needs WM_SYSCHAR to open menus by
            // their letters.
            if (!typed(hwnd, msg, wParam, lParam)) return 0;
            break;
        case win::WM_SYSCOMMAND:
            if (hwnd != server_window() && icon_system_command(hwnd, wParam)) return 0;
            break;
        case win::WM_PARENTNOTIFY:
            if (hwnd != server_window() && object_type_of(hwnd) == OT_WINDOW)
                icon_parent_notify(hwnd, wParam, lParam);
            break;
        case win::WM_SETFOCUS:
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            // wParam is the window that lost the focus. When the form has a live remembered
            // control, the message ends in this branch and the form raises no GOTFOCUS, even if
            // that control is disabled or has 0x0040 set in PSS and the focus stays on the form.
            if (const win::HWND first = win::GetProp(hwnd, "IFOC");
                first && win::IsWindow(first) && static_cast<win::HWND>(wParam) != hwnd) {
                if (object_type_of(first) == OT_ICON)
                    win::PostMessage(first, win::WM_SYSCOMMAND, 0, 0);
                else if (win::IsWindowEnabled(first) && !(win::GetProp(first, "PSS") & 0x0040))
                    win::SetFocus(first);
                return 0;
            }
            PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_GOTFOCUS)), 0);
            return 0;
        case win::WM_KILLFOCUS:
            if (hwnd == server_window() || object_type_of(hwnd) != OT_WINDOW) break;
            // Focus passing from the form to one of its own controls is not a loss for the form. A
            // wParam of 0 means that no window is named as the receiver, which counts as leaving.
            if (!wParam || (static_cast<win::HWND>(wParam) != hwnd &&
                            !win::IsChild(hwnd, static_cast<win::HWND>(wParam))))
                PM_RAISEEVENT(hwnd, static_cast<win::DWORD>(win::MAKELONG(hwnd, EV_LOSTFOCUS)), 0);
            return 0;
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN:
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONUP:
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDBLCLK:
            if (hwnd == server_window()) break;
            mouse_button(hwnd, msg, wParam, lParam);
            return 0;
        case win::WM_MOUSEMOVE:
            // The move still goes on to the default handling, unlike the button messages above.
            if (hwnd != server_window()) mouse_move(hwnd, lParam);
            break;
        case win::WM_COMMAND:
            if (hwnd == server_window()) return 0;
            // A control's notification carries its handle in the low word of lParam; a menu choice
            // has 0 there, and its item id is in wParam.
            if (win::LOWORD(lParam))
                return control_command(hwnd, win::LOWORD(lParam), win::HIWORD(lParam));
            // The entries of the MDI window list belong to the frame's default handling.
            if (wParam >= kFirstMdiChildId && frame_client_of(hwnd)) break;
            menu_command(hwnd, wParam);
            return 0;

        case win::WM_CLOSE:
            // True stops the message here; otherwise the default handling of WM_CLOSE destroys the
            // window.
            if (close_message(hwnd, wParam)) return 0;
            break;
        case win::WM_MENUSELECT:
            if (hwnd == server_window() || !object_type_of(hwnd)) break;
            PM_CLOSEDROPDOWN();
            menu_status(hwnd, wParam, lParam);
            return 0;
        case win::WM_QUERYENDSESSION:
            // The result is also the answer to Windows: zero keeps the session from ending.
            return PM_CLOSEWINDOW(hwnd);
        case win::WM_NCHITTEST: {
            // A control marked to drag its window acts as the caption.
            const win::LRESULT hit = win::DefWindowProc(hwnd, msg, wParam, lParam);
            // The default answer is computed first and altered just for the client area, so
            // borders, caption and scroll bars keep their normal behaviour.
            if (hit != win::HTCLIENT || hwnd == server_window() || !object_type_of(hwnd))
                return hit;
            win::POINT p{static_cast<win::SHORT>(win::LOWORD(lParam)),
                         static_cast<win::SHORT>(win::HIWORD(lParam))};
            win::ScreenToClient(hwnd, &p);
            // This call also finds hidden and disabled children, hence the visibility test before
            // the 0x0002 bit of PSX is read.
            const win::HWND child = win::ChildWindowFromPoint(hwnd, p);
            if (child && child != hwnd && win::IsWindowVisible(child) &&
                (win::GetProp(child, "PSX") & 0x0002))
                return win::HTCAPTION;
            return hit;
        }
        case win::WM_DESTROY:
            if (hwnd == server_window()) return 0;
            // WM_DESTROY comes before the children are destroyed, so the IsChild tests in this
            // call still work.
            forget_mouse_window(hwnd);
            forget_icon(hwnd);
            // A raw DDE conversation bound to the window ends with it.
            if (const win::HWND partner = static_cast<win::HWND>(win::GetWindowWord(hwnd, 0));
                partner && hwndMain)
                win::PostMessage(hwndMain, win::WM_DDE_TERMINATE, partner, 0);
            // Once the window is gone, nobody could take these events from the queue and free
            // their blocks.
            discard_advised_data(hwnd);
            clear_form(hwnd);
            return 0;
        default:
            break;
    }
    if (hwnd != server_window()) {
        // MDI children and frames need their own default procedures, which handle activation,
        // maximised children and the window list. A frame is recognised by having an MDI client;
        // the rest, the server window included, use DefWindowProc.
        if (is_mdi_child(hwnd)) return win::DefMDIChildProc(hwnd, msg, wParam, lParam);
        if (const win::HWND client = mdi_client_of(hwnd))
            return win::DefFrameProc(hwnd, client, msg, wParam, lParam);
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace quorvue
