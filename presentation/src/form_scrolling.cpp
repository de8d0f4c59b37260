/*
 * Scrolls a form's child windows by whole pages and keeps the running shift in DLTX and DLTY. Both
 * entry points go through move_contents, so the windows and the two totals change together.
 * PM_SCROLLFORM takes the pages from its caller, leaves the scroll bars alone and then looks after
 * the focus. PM_SCROLLTOCONTROL works out the pages itself, then sets the bars and raises the
 * events.
 */
#include "form_scrolling.h"

#include "events.h"
#include "name_tables.h"
#include "object_registry.h"
#include "win/controls.h"
#include "win/window.h"

namespace quorvue {

namespace {

// Bounds the walk along TBN, which could otherwise go on without end in a chain that does not lead
// back to the focus.
constexpr int kRingSteps = 500;

// A page is the full-screen client size of the display, not the size of the form.
int page_width() {
    return win::GetSystemMetrics(win::SM_CXFULLSCREEN);
}
int page_height() {
    return win::GetSystemMetrics(win::SM_CYFULLSCREEN);
}

// The totals are stored as 16-bit words, so the cast to SHORT brings the sign back: 65016 reads as
// -520.
int offset(win::HWND form, const char* key) {
    return static_cast<win::SHORT>(win::GetProp(form, key));
}

void move_contents(win::HWND form, int dx, int dy) {
    if (!dx && !dy) return;
    win::ScrollWindow(form, dx, dy, nullptr, nullptr);
    win::SetProp(form, "DLTX", static_cast<win::WORD>(offset(form, "DLTX") + dx));
    win::SetProp(form, "DLTY", static_cast<win::WORD>(offset(form, "DLTY") + dy));
}

// The control's rectangle in the form's client coordinates.
win::RECT client_rect_of(win::HWND form, win::HWND control) {
    win::RECT r{};
    win::GetWindowRect(control, &r);
    win::POINT a{r.left, r.top}, b{r.right, r.bottom};
    win::ScreenToClient(form, &a);
    win::ScreenToClient(form, &b);
    return {a.x, a.y, b.x, b.y};
}

// Any overlap counts, so a control partly inside the client area is seen; one that just touches an
// edge is not.
bool seen(win::HWND form, win::HWND control) {
    win::RECT client{};
    win::GetClientRect(form, &client);
    const win::RECT r = client_rect_of(form, control);
    return r.right > client.left && r.left < client.right && r.bottom > client.top &&
           r.top < client.bottom;
}

}  // namespace

void PM_SCROLLFORM(win::HWND form, int pagesX, int pagesY) {
    // Going back shifts by the opposite of the total: a DLTX of -640 gives dx 640 and ends at 0.
    if (!pagesX && !pagesY)
        move_contents(form, -offset(form, "DLTX"), -offset(form, "DLTY"));
    else
        move_contents(form, -pagesX * page_width(), -pagesY * page_height());
    const win::HWND focus = win::GetFocus();
    if (!focus || !win::IsChild(form, focus) || seen(form, focus)) return;
    win::HWND at = focus;
    for (int step = 0; step < kRingSteps; ++step) {
        at = win::GetProp(at, "TBN");
        if (!at || at == focus || !win::IsWindow(at)) return;
        if (seen(form, at) && win::IsWindowEnabled(at) && win::IsWindowVisible(at)) {
            win::SetFocus(at);
            return;
        }
    }
}

// Turns the overhang into whole pages: with a page of 640, a right edge 100 beyond the client
// gives 100 / 640 + 1 = 1. When both opposite edges stick out, the right or bottom test comes last
// and decides.
void PM_SCROLLTOCONTROL(win::HWND form, win::HWND control) {
    win::RECT client{};
    win::GetClientRect(form, &client);
    const win::RECT r = client_rect_of(form, control);
    int pagesX = 0, pagesY = 0;
    if (r.left < client.left) pagesX = -((client.left - r.left) / page_width() + 1);
    if (r.right > client.right) pagesX = (r.right - client.right) / page_width() + 1;
    if (r.top < client.top) pagesY = -((client.top - r.top) / page_height() + 1);
    if (r.bottom > client.bottom) pagesY = (r.bottom - client.bottom) / page_height() + 1;
    if (!pagesX && !pagesY) return;
    move_contents(form, -pagesX * page_width(), -pagesY * page_height());
    const int h = win::GetScrollPos(form, win::SB_HORZ) + pagesX;
    const int v = win::GetScrollPos(form, win::SB_VERT) + pagesY;
    win::SetScrollPos(form, win::SB_HORZ, h, win::TRUE);
    win::SetScrollPos(form, win::SB_VERT, v, win::TRUE);
    // The position is read back because SetScrollPos keeps it within the bar's range.
    PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(form, EV_HSCROLL)),
                  static_cast<win::WORD>(win::GetScrollPos(form, win::SB_HORZ)));
    PM_RAISEEVENT(form, static_cast<win::DWORD>(win::MAKELONG(form, EV_VSCROLL)),
                  static_cast<win::WORD>(win::GetScrollPos(form, win::SB_VERT)));
}

}  // namespace quorvue
