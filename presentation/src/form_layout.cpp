/*
 * Fits a form's controls to its size. refuse_size_change tries a proposed size by calling
 * PM_LAYOUTCHILDREN without move and cancels the change if that fails; with move set, the same
 * routine places the controls. Flags in the PSS and PSX properties and distances in DLTX and DLTY
 * say how each control behaves. All new rectangles are worked out before the first window moves,
 * so a failed layout leaves the form as it was.
 */
#include "form_layout.h"

#include <vector>

#include "definition.h"
#include "object_registry.h"
#include "win/controls.h"
#include "win/paint.h"
#include "win/user.h"

namespace quorvue {

namespace {

// One side of an anchored control to the far edge: moved there with its size
// kept, or stretched to it.
void anchor(win::LONG& low, win::LONG& high, int edge, bool move, bool stretch) {
    // With both flags set, move wins. Low must be computed before high is overwritten: 300..350
    // moved to edge 390 becomes 340..390, stretched it becomes 300..390.
    if (move) {
        low = edge - (high - low);
        high = edge;
    } else if (stretch) {
        high = edge;
    }
}

}  // namespace

void PM_CLOSEDROPDOWN() {
    const win::HWND focus = win::GetFocus();
    if (!focus) return;
    // The focus of a combo box with an edit part is that edit.
    for (const win::HWND at : {focus, win::GetParent(focus)})
        if (at && object_type_of(at) == OT_COMBOBOX &&
            win::SendMessage(at, win::CB_GETDROPPEDSTATE, 0, 0)) {
            win::SendMessage(at, win::CB_SHOWDROPDOWN, win::FALSE, 0);
            return;
        }
}

win::BOOL PM_LAYOUTCHILDREN(win::HWND form, win::BOOL move, int dx, int dy) {
    win::RECT client{};
    win::GetClientRect(form, &client);
    const int width = client.right + dx, height = client.bottom + dy;
    const int screenX = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int screenY = win::GetSystemMetrics(win::SM_CYSCREEN);
    struct Placed {
        win::HWND hwnd;
        win::RECT at;
    };
    std::vector<Placed> changed;
    for (win::HWND child = win::GetWindow(form, win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        const win::WORD type = object_type_of(child);
        if (!type || type == OT_WINDOW) continue;
        const win::WORD pss = win::GetProp(child, "PSS");
        const win::WORD psx = win::GetProp(child, "PSX");
        const bool keepOnPage = psx & 0x0001;
        // The top four bits of PSS are the anchors, so a value below 0x1000 has none: 0x1000 moves
        // and 0x4000 stretches to the right edge, 0x2000 and 0x8000 do the same for the bottom.
        if (pss < 0x1000 && !keepOnPage) continue;
        win::RECT r{};
        win::GetWindowRect(child, &r);
        win::POINT origin{r.left, r.top};
        win::ScreenToClient(form, &origin);
        r = {origin.x, origin.y, origin.x + (r.right - r.left), origin.y + (r.bottom - r.top)};
        if (type == OT_COMBOBOX || type == OT_COMBOEDIT) {
            // A drop-down combo box counts with its dropped-down height.
            win::RECT dropped{};
            win::SendMessage(child, win::CB_GETDROPPEDCONTROLRECT, 0,
                             reinterpret_cast<win::LPARAM>(&dropped));
            if (dropped.bottom - dropped.top > r.bottom - r.top)
                r.bottom = r.top + (dropped.bottom - dropped.top);
        }
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // An anchored control whose centre lies outside the first screen-sized page is left alone
        // and cannot cause a refusal.
        if (!keepOnPage && (cx < 0 || cy < 0 || cx >= screenX || cy >= screenY)) continue;
        win::RECT next = r;
        if (keepOnPage) {
            const int w = r.right - r.left, h = r.bottom - r.top;
            // The remainder of a negative number is negative in C++, hence the second step: on a
            // screen 640 wide, left -630 gives 10, and so does left 650.
            next.left = ((r.left % screenX) + screenX) % screenX;
            next.top = ((r.top % screenY) + screenY) % screenY;
            next.right = next.left + w;
            next.bottom = next.top + h;
        }
        // Properties are unsigned words; the cast restores negative distances, which put the edge
        // beyond the client area.
        const int dltx = static_cast<win::SHORT>(win::GetProp(child, "DLTX"));
        const int dlty = static_cast<win::SHORT>(win::GetProp(child, "DLTY"));
        anchor(next.left, next.right, width - dltx, pss & 0x1000, pss & 0x4000);
        anchor(next.top, next.bottom, height - dlty, pss & 0x2000, pss & 0x8000);
        const int ncx = (next.left + next.right) / 2, ncy = (next.top + next.bottom) / 2;
        if (next.right - next.left <= 0 || next.bottom - next.top <= 0 || ncx < 0 || ncy < 0 ||
            ncx >= width || ncy >= height)
            return win::FALSE;
        if (next.left != r.left || next.top != r.top || next.right != r.right ||
            next.bottom != r.bottom)
            changed.push_back({child, next});
    }
    if (!move || changed.empty()) return win::TRUE;
    win::SendMessage(form, win::WM_SETREDRAW, win::FALSE, 0);
    for (const Placed& p : changed) {
        win::RECT now{};
        win::GetWindowRect(p.hwnd, &now);
        // A combo box keeps its own height (its list is not part of the window).
        const bool combo =
            object_type_of(p.hwnd) == OT_COMBOBOX || object_type_of(p.hwnd) == OT_COMBOEDIT;
        const int h = combo ? now.bottom - now.top : p.at.bottom - p.at.top;
        win::MoveWindow(p.hwnd, p.at.left, p.at.top, p.at.right - p.at.left, h, win::FALSE);
    }
    win::SendMessage(form, win::WM_SETREDRAW, win::TRUE, 0);
    // The form and every control are drawn again.
    win::InvalidateRect(form, nullptr, win::TRUE);
    for (const Placed& p : changed) win::InvalidateRect(p.hwnd, nullptr, win::TRUE);
    return win::TRUE;
}

bool refuse_size_change(win::HWND form, win::WINDOWPOS* pos) {
    if (!pos || (pos->flags & win::SWP_NOSIZE) || win::IsIconic(form)) return false;
    // A form being minimised arrives here with the icon's size, which the controls need not fit.
    if (pos->cx == win::GetSystemMetrics(win::SM_CXICON) &&
        pos->cy == win::GetSystemMetrics(win::SM_CYICON))
        return false;
    win::RECT now{};
    win::GetWindowRect(form, &now);
    // The change of the outer size is passed on as the change of the client size.
    if (PM_LAYOUTCHILDREN(form, win::FALSE, pos->cx - (now.right - now.left),
                          pos->cy - (now.bottom - now.top)))
        return false;
    // Dragging the left or top edge changes the position along with the size, so both are
    // suppressed; with the size alone held back the form would slide.
    pos->flags |= win::SWP_NOSIZE | win::SWP_NOMOVE;
    return true;
}

}  // namespace quorvue
