// The update rectangle of each window, invalidation, and rectangle helpers.
#include <algorithm>

#include "state.h"

namespace win {
namespace user {

// Tracks what each window still has to paint as one bounding rectangle in client coordinates.
// InvalidateRect grows it, ValidateRect shrinks it, and take_update_rect hands it over and clears
// it. The queue makes a WM_PAINT for as long as needs_paint holds, and DispatchMessage compares
// update_changes to see whether the window procedure dealt with it. The rectangle helpers below
// carry the arithmetic, with right and bottom edges excluded.
bool needs_paint(const Window& w) {
    return !IsRectEmpty(&w.update) && visible(w) && w.redraw;
}

}  // namespace user

using user::window;

namespace {

void invalidate(user::Window& w, const RECT* rect, BOOL erase) {
    RECT client;
    GetClientRect(w.hwnd, &client);
    RECT r = client;
    if (rect) IntersectRect(&r, rect, &client);
    // A rectangle wholly outside the client area changes nothing, not even the count.
    if (IsRectEmpty(&r)) return;
    // The union is a bounding box: {0,0,10,10} and {50,50,60,60} become {0,0,60,60}, including the
    // space between them.
    if (IsRectEmpty(&w.update))
        w.update = r;
    else
        UnionRect(&w.update, &w.update, &r);
    // A request to erase sticks: a later invalidation without it does not withdraw it.
    if (erase) w.update_erase = true;
    ++w.update_changes;
    user::note_queue_change();
}

}  // namespace

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // Without a window, every window is invalidated whole and rect is ignored.
    if (!hwnd) {
        user::state().windows.for_each(
            [&](std::uint16_t, user::Window& w) { invalidate(w, nullptr, erase); });
        return;
    }
    if (user::Window* w = window(hwnd)) invalidate(*w, rect, erase);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    user::Window* w = window(hwnd);
    if (!w) return;
    // Counted even when the rectangle stays as it is, because DispatchMessage takes an unchanged
    // count to mean that nothing was validated.
    ++w->update_changes;
    if (!rect) {
        SetRectEmpty(&w->update);
        w->update_erase = false;
        return;
    }
    // The update area is kept as one rectangle: validating a part that covers it
    // entirely, or a whole band of it, shrinks it; anything else leaves it.
    RECT& u = w->update;
    // With {0,0,100,100} waiting, validating {0,0,100,30} leaves {0,30,100,100}. Validating
    // {0,40,100,60} would leave two pieces, which one rectangle cannot hold, so nothing is
    // removed.
    if (rect->left <= u.left && rect->right >= u.right) {
        if (rect->top <= u.top && rect->bottom >= u.bottom)
            SetRectEmpty(&u);
        else if (rect->top <= u.top && rect->bottom > u.top)
            u.top = rect->bottom;
        else if (rect->bottom >= u.bottom && rect->top < u.bottom)
            u.bottom = rect->top;
    } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
        if (rect->left <= u.left && rect->right > u.left)
            u.left = rect->right;
        else if (rect->right >= u.right && rect->left < u.right)
            u.right = rect->left;
    }
    if (IsRectEmpty(&u)) {
        SetRectEmpty(&u);
        w->update_erase = false;
    }
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    user::Window* w = window(hwnd);
    if (!w) return FALSE;
    // This is a copy; unlike take_update_rect, the call leaves the area waiting.
    if (rect) *rect = w->update;
    if (erase && w->update_erase && !IsRectEmpty(&w->update)) {
        // Erasing needs a device context; the GDI's BeginPaint sends WM_ERASEBKGND.
    }
    return IsRectEmpty(&w->update) ? FALSE : TRUE;
}

void UpdateWindow(HWND hwnd) {
    const user::Window* w = window(hwnd);
    if (!w || !user::needs_paint(*w)) return;
    // The message goes straight to the window procedure, ahead of anything posted, and through
    // DispatchMessage so that an untouched update area is still validated afterwards.
    MSG m{hwnd, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    DispatchMessage(&m);
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    user::Window* w = window(hwnd);
    if (!w) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT area = client;
    if (scroll) IntersectRect(&area, scroll, &client);
    // Only pixels inside the clip change; without one, those of the area.
    RECT limit = area;
    if (clip) IntersectRect(&limit, clip, &client);
    // Children move only when the whole client area scrolls, and they do so whether or not the
    // image can be moved below.
    if (!scroll) {
        for (HWND c : w->children)
            if (user::Window* cw = window(c)) OffsetRect(&cw->rect, dx, dy);
    }
    if (IsRectEmpty(&area) || (dx == 0 && dy == 0)) return;
    // If the image was not moved, everything within the limit is repainted instead of just the
    // uncovered strips.
    if (!desktop::scroll_client_image(hwnd, area, limit, dx, dy, scroll != nullptr)) {
        InvalidateRect(hwnd, &limit, TRUE);
        return;
    }
    // What was waiting to be painted in the area moves with it.
    if (!IsRectEmpty(&w->update)) {
        // The moved part is added to the old area, which stays. With {0,50,100,60} waiting and dy
        // = -20, {0,30,100,40} is added and the update area becomes {0,30,100,60}.
        RECT moved{};
        if (IntersectRect(&moved, &w->update, &area)) {
            OffsetRect(&moved, dx, dy);
            IntersectRect(&moved, &moved, &limit);
            InvalidateRect(hwnd, &moved, w->update_erase ? TRUE : FALSE);
        }
    }
    // The strips the move uncovered.
    RECT strip = area;
    // For an area from 0 to 100, dx = 10 uncovers 0 to 10 and dx = -10 uncovers 90 to 100. The min
    // and max keep a move longer than the area from reaching outside it.
    if (dx > 0) strip.right = std::min(area.right, area.left + dx);
    if (dx < 0) strip.left = std::max(area.left, area.right + dx);
    if (dx != 0) {
        IntersectRect(&strip, &strip, &limit);
        InvalidateRect(hwnd, &strip, TRUE);
    }
    // The vertical strip starts again from the full area, as the horizontal one has narrowed
    // strip.
    strip = area;
    if (dy > 0) strip.bottom = std::min(area.bottom, area.top + dy);
    if (dy < 0) strip.top = std::max(area.top, area.bottom + dy);
    if (dy != 0) {
        IntersectRect(&strip, &strip, &limit);
        InvalidateRect(hwnd, &strip, TRUE);
    }
}

namespace desktop {
bool take_update_rect(HWND hwnd, RECT* rect, BOOL* erase) {
    user::Window* w = window(hwnd);
    if (!w) return false;
    const bool any = !IsRectEmpty(&w->update);
    if (rect) *rect = any ? w->update : RECT{0, 0, 0, 0};
    // An erase is reported only together with a non-empty area.
    if (erase) *erase = any && w->update_erase ? TRUE : FALSE;
    SetRectEmpty(&w->update);
    w->update_erase = false;
    ++w->update_changes;
    return any;
}
}  // namespace desktop

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
    // Null, zero-sized and inverted rectangles all count as empty.
    return (!rect || rect->right <= rect->left || rect->bottom <= rect->top) ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT p) {
    return (rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top &&
            p.y < rect->bottom)
               ? TRUE
               : FALSE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Negative amounts shrink the rectangle and can invert it, after which IsRectEmpty holds.
BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // Built in a local so that dst may be one of the inputs, as several callers here do.
    // Rectangles that only touch, such as 0 to 10 and 10 to 20, give an empty result.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty operand is left out, so that {0,0,0,0} does not pull the union towards the origin.
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(dst) ? FALSE : TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return (a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
            a->bottom == b->bottom)
               ? TRUE
               : FALSE;
}

}  // namespace win
