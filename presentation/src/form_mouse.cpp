/*
 * Turns raw button messages into form events, with two special courses for the one window in
 * selection mode: drawing a rubber band or dragging a child object. selection_mode picks the
 * window, a press starts the band or the drag, mouse_move updates the band, and the release ends
 * it. The state between these messages is shared by all forms, so forget_mouse_window must be told
 * of each window that is destroyed.
 */
#include "form_mouse.h"

#include "controls/select.h"
#include "events.h"
#include "win/user.h"

namespace quorvue {

namespace {

// A button release that follows a double click raises nothing.
bool doubleClickSeen = false;
// The window in selection mode and the mode (1 rubber band, else moving).
win::HWND selectionWindow = 0;
// This keeps its old value when the window is forgotten, so it means something only together with
// selectionWindow.
win::WORD selectionMode = 0;
// A selection rectangle being drawn, and the object being dragged.
bool rubberBand = false;
win::RECT bandRect{0, 0, 0, 0};
win::HWND dragObject = 0;

// In a release message Windows no longer reports the released button as down, so its bit is added:
// a right release with Shift held gives 4 | 2 = 6.
win::WPARAM with_button(win::WPARAM keys, bool left) {
    return keys | (left ? 1 : 2);
}

// Coordinates are signed: with the mouse captured, a point left of the form arrives as 0xFFFB and
// must become -5.
win::POINT point_of(win::LPARAM lParam) {
    return {static_cast<win::SHORT>(win::LOWORD(lParam)),
            static_cast<win::SHORT>(win::HIWORD(lParam))};
}

void raise_event(win::HWND form, win::HWND object, win::WORD event, win::WPARAM datum) {
    PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(object, event)), datum);
}

}  // namespace

win::LRESULT selection_mode(win::WPARAM wParam, win::LPARAM lParam) {
    // Setting window 0 ends selection mode, since no form then matches.
    if (win::HIWORD(lParam) == 1) {
        selectionWindow = win::LOWORD(lParam);
        selectionMode = static_cast<win::WORD>(wParam);
        return 0;
    }
    if (win::HIWORD(lParam) == 2)
        return selectionWindow && selectionWindow == win::LOWORD(lParam) ? selectionMode : 0;
    return 0;
}

void mouse_button(win::HWND form, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN: {
            pressPoint = point_of(lParam);
            const win::WPARAM datum = with_button(wParam, msg == win::WM_LBUTTONDOWN);
            if (form == selectionWindow && selectionMode == 1) {
                // A selection rectangle starts; the form follows the pointer
                // until the button comes up.
                rubberBand = true;
                SELECTBEGINTRACK(form, pressPoint, &bandRect);
                // Capture brings the release here even when the pointer has left the form.
                win::SetCapture(form);
                raise_event(form, form, EV_SELINIT, datum);
            } else if (form == selectionWindow) {
                // The object under the pointer may be dragged.
                dragObject = PM_CHILDFROMPOINT(form, pressPoint);
                raise_event(form, dragObject, EV_DRAGINIT, datum);
            } else {
                raise_event(form, form, EV_BUTTONDOWN, datum);
            }
            return;
        }
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONUP: {
            // Windows sends down, up, double click, up; the flag swallows that last release once.
            if (doubleClickSeen) {
                doubleClickSeen = false;
                return;
            }
            releasePoint = point_of(lParam);
            const win::WPARAM datum = with_button(wParam, msg == win::WM_LBUTTONUP);
            if (rubberBand) {
                rubberBand = false;
                SELECTENDTRACK(form, &bandRect);
                SELECTERASEFRAME(form, &bandRect);
                if (win::GetCapture() == form) win::ReleaseCapture();
                raise_event(form, form, EV_SELECT, datum);
            } else if (dragObject) {
                // The drag is cleared before the event is raised, so handling the event finds no
                // drag under way. An object destroyed meanwhile raises nothing.
                const win::HWND dragged = dragObject;
                dragObject = 0;
                if (win::IsWindow(dragged)) raise_event(form, dragged, EV_DRAGOVER, datum);
            } else {
                raise_event(form, form, EV_BUTTONUP, datum);
            }
            return;
        }
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDBLCLK: {
            doubleClickSeen = true;
            const win::WPARAM datum = with_button(wParam, msg == win::WM_LBUTTONDBLCLK);
            if (form != selectionWindow)
                raise_event(form, form, EV_DBLCLK, datum);
            else if (selectionMode != 1)
                raise_event(form, PM_CHILDFROMPOINT(form, point_of(lParam)), EV_DETAIL, datum);
            return;
        }
        default:
            return;
    }
}

void mouse_move(win::HWND form, win::LPARAM lParam) {
    if (rubberBand && form == selectionWindow) SELECTTRACK(form, point_of(lParam), &bandRect);
}

void forget_mouse_window(win::HWND destroyed) {
    // IsChild covers the destruction of a parent, so this has to run while the child windows still
    // exist.
    if (selectionWindow &&
        (selectionWindow == destroyed || win::IsChild(destroyed, selectionWindow))) {
        selectionWindow = 0;
        rubberBand = false;
    }
    if (dragObject && (dragObject == destroyed || win::IsChild(destroyed, dragObject)))
        dragObject = 0;
}

win::HWND PM_CHILDFROMPOINT(win::HWND hwnd, win::POINT point) {
    win::HWND at = hwnd;
    // Each step goes one child deeper and converts the point to that child's coordinates. A hidden
    // child ends the search at its parent, and the depth limit bounds the loop.
    for (int depth = 0; depth < 64; ++depth) {
        const win::HWND child = win::ChildWindowFromPoint(at, point);
        if (!child || child == at || !win::IsWindowVisible(child)) break;
        win::ClientToScreen(at, &point);
        win::ScreenToClient(child, &point);
        at = child;
    }
    return at;
}

}  // namespace quorvue
