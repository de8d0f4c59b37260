// The shared line view of the debugger's list windows.
#include "text_view.h"

#include <algorithm>

#include "win/clipboard.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/paint.h"

namespace hlv {

namespace {
using namespace win;
// Keeps the scroll position and caret of a fixed-pitch list in whole character cells, while the
// owner of the window draws the rows. Measuring sets the cell size, resizing or a new row count
// recomputes the scroll ranges, and scroll codes, keys and clicks then move within them. The
// caret's y is the lower edge of its row, so the first visible row has y equal to one line height.
// Scrolling leaves the caret at its place in the window, so the row under it changes.
constexpr int kPageColumns = 8;
}  // namespace

// The thumb value counts only for SB_THUMBPOSITION. Near an end the step shrinks: from pos 5 with
// max 8, a page of 10 gives 3.
int ScrollStep(WPARAM code, int thumb, int pos, int max, int page) {
    int step = 0;
    switch (code) {
        case SB_LINEUP:
            step = -1;
            break;
        case SB_LINEDOWN:
            step = 1;
            break;
        case SB_PAGEUP:
            step = -page;
            break;
        case SB_PAGEDOWN:
            step = page;
            break;
        case SB_THUMBPOSITION:
            step = thumb - pos;
            break;
        case SB_TOP:
            step = -pos;
            break;
        case SB_BOTTOM:
            step = max - pos;
            break;
        default:
            return 0;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, even if pos lies beyond max.
    return std::clamp(step, -pos, std::max(0, max - pos));
}

void TextView::measure(HWND hwnd) {
    const HDC dc = GetDC(hwnd);
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    // A zero metric leaves the previous cell size, because cw_ and lh_ are divisors throughout the
    // class.
    if (tm.tmAveCharWidth > 0) cw_ = tm.tmAveCharWidth;
    if (tm.tmHeight + tm.tmExternalLeading > 0) lh_ = tm.tmHeight + tm.tmExternalLeading;
    caret_ = POINT{0, lh_};
}

int TextView::visible_rows() const {
    return height_ / lh_;
}

// Adds one row of margin on each side. With 16-pixel lines, top row 10 and a rectangle from y 32
// to 64, it gives rows 11 up to but not including 15. The last max turns a range past the end into
// an empty one.
std::pair<int, int> TextView::rows_to_paint(const RECT& r, int rows) const {
    const int from = std::max(0, r.top / lh_ + top_ - 1);
    const int to = std::min(rows, r.bottom / lh_ + top_ + 1);
    return {from, std::max(from, to)};
}

void TextView::compute_ranges(int rows) {
    // The extra 2 lets the view scroll past the end: 50 rows with 20 visible give a maximum of 32,
    // which leaves two blank lines below row 49.
    max_top_ = std::max(0, rows - visible_rows() + 2);
    // With 8-pixel characters and a width of 640, 80 columns fit and 134 - 80 = 54 remain to
    // scroll.
    max_left_ = fixed_max_left_ >= 0 ? fixed_max_left_ : std::max(0, kWidestLine - width_ / cw_);
    top_ = std::clamp(top_, 0, max_top_);
    left_ = std::clamp(left_, 0, max_left_);
}

void TextView::set_bars(HWND hwnd) {
    SetScrollRange(hwnd, SB_VERT, 0, max_top_, FALSE);
    SetScrollPos(hwnd, SB_VERT, top_, TRUE);
    SetScrollRange(hwnd, SB_HORZ, 0, max_left_, FALSE);
    SetScrollPos(hwnd, SB_HORZ, left_, TRUE);
}

void TextView::place_caret(HWND hwnd) {
    if (GetFocus() == hwnd) SetCaretPos(caret_.x, caret_.y);
}

void TextView::caret_moved() {
    if (listener_) listener_(caret_row());
}

void TextView::set_caret(HWND hwnd, int x, int y) {
    caret_ = POINT{x, y};
    place_caret(hwnd);
    caret_moved();
}

void TextView::scroll_to(HWND hwnd, int first) {
    first = std::clamp(first, 0, max_top_);
    if (first == top_) return;
    // Going to an earlier row gives a positive distance, which moves the picture down.
    ScrollWindow(hwnd, 0, (top_ - first) * lh_, nullptr, nullptr);
    top_ = first;
    SetScrollPos(hwnd, SB_VERT, top_, TRUE);
}

void TextView::resize(HWND hwnd, int width, int height, int rows) {
    width_ = width;
    height_ = height;
    compute_ranges(rows);
    // The caret is held to whole columns: a width of 645 with 8-pixel cells allows x up to 632.
    caret_.x = std::clamp(static_cast<int>(caret_.x), 0, std::max(0, (width_ / cw_ - 1) * cw_));
    // The lower limit also serves as the smallest upper one, for windows less than a line high.
    caret_.y = std::clamp(static_cast<int>(caret_.y), lh_, std::max(lh_, visible_rows() * lh_));
    set_bars(hwnd);
    place_caret(hwnd);
}

void TextView::set_rows(HWND hwnd, int rows) {
    compute_ranges(rows);
    set_bars(hwnd);
}

void TextView::start_over(HWND hwnd, int rows, int first, int caret_row) {
    top_ = left_ = 0;
    // Must come before first is clamped, since it sets the max_top_ for the new row count.
    compute_ranges(rows);
    top_ = std::clamp(first, 0, max_top_);
    // Inverse of caret_row(): row 6 with top row 4 and 16-pixel lines gives y 48, and 48 / 16 + 4
    // - 1 is 6 again.
    caret_ = POINT{width_ / 2, caret_row < 0 ? lh_ : (caret_row - top_ + 1) * lh_};
    set_bars(hwnd);
    if (GetFocus() == hwnd) {
        place_caret(hwnd);
        caret_moved();
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void TextView::vscroll(HWND hwnd, WPARAM code, int thumb) {
    // Dragging is treated as a final position, so the text follows the thumb.
    if (code == SB_THUMBTRACK) code = SB_THUMBPOSITION;
    const int step = ScrollStep(code, thumb, top_, max_top_, std::max(1, visible_rows()));
    if (!step) return;
    top_ += step;
    ScrollWindow(hwnd, 0, -step * lh_, nullptr, nullptr);
    SetScrollPos(hwnd, SB_VERT, top_, TRUE);
    // Paints the uncovered strip at once instead of waiting for the next paint message.
    UpdateWindow(hwnd);
}

void TextView::hscroll(HWND hwnd, WPARAM code, int thumb) {
    if (code == SB_THUMBTRACK) code = SB_THUMBPOSITION;
    const int step = ScrollStep(code, thumb, left_, max_left_, kPageColumns);
    if (!step) return;
    left_ += step;
    ScrollWindow(hwnd, -step * cw_, 0, nullptr, nullptr);
    SetScrollPos(hwnd, SB_HORZ, left_, TRUE);
}

// Works on a copy of the caret and ends in set_caret even when only the view scrolled, so the
// listener hears of the new row under an unmoved caret.
bool TextView::key_down(HWND hwnd, WPARAM key) {
    POINT c = caret_;
    switch (key) {
        case VK_PRIOR:
            vscroll(hwnd, SB_PAGEUP, 0);
            break;
        case VK_NEXT:
            vscroll(hwnd, SB_PAGEDOWN, 0);
            break;
        case VK_END:
            c.x = std::max(0, (width_ / cw_ - 1) * cw_);
            hscroll(hwnd, SB_BOTTOM, 0);
            break;
        case VK_HOME:
            c.x = 0;
            hscroll(hwnd, SB_TOP, 0);
            break;
        case VK_LEFT:
            if (c.x - cw_ < 0)
                hscroll(hwnd, SB_LINEUP, 0);
            else
                c.x -= cw_;
            break;
        case VK_RIGHT:
            // The next cell must fit completely: at width 640 with 8-pixel cells, x 624 still
            // moves to 632, and from 632 the view scrolls instead.
            if (c.x + 2 * cw_ > width_)
                hscroll(hwnd, SB_LINEDOWN, 0);
            else
                c.x += cw_;
            break;
        case VK_UP:
            // The first row's lower edge is lh_, so a smaller y would leave the window; the view
            // scrolls and the caret stays.
            if (c.y - lh_ < lh_)
                vscroll(hwnd, SB_LINEUP, 0);
            else
                c.y -= lh_;
            break;
        case VK_DOWN:
            if (c.y + lh_ > visible_rows() * lh_)
                vscroll(hwnd, SB_LINEDOWN, 0);
            else
                c.y += lh_;
            break;
        default:
            return false;
    }
    set_caret(hwnd, c.x, c.y);
    return true;
}

void TextView::click(HWND hwnd, int x, int y) {
    // Rounds x down to its column and y to the lower edge of its row: with 8 by 16 cells, (21, 35)
    // becomes (16, 48).
    set_caret(hwnd, x / cw_ * cw_, (y / lh_ + 1) * lh_);
}

void TextView::focus(HWND hwnd, bool gained) {
    if (gained) {
        // Windows has one caret per message queue, so it exists only while this window has the
        // focus. A height of 0 selects the system's border thickness, which gives a thin
        // underline.
        CreateCaret(hwnd, 0, cw_, 0);
        place_caret(hwnd);
        ShowCaret(hwnd);
    } else {
        HideCaret(hwnd);
        DestroyCaret();
    }
}

}  // namespace hlv
