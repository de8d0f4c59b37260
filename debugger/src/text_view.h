// The line view that the variable, call stack and Inspect/Modify windows share:
// rows of text in the stock fixed font from a first visible row, moved left by
// the columns scrolled off, with both scroll bars, a caret one character wide
// and the keys that move it.
#pragma once

#include <utility>

#include "win/types.h"
#include "win/window.h"

namespace hlv {

// The step a scroll code asks for from pos (within 0 and max), clamped so that
// pos stays within them; 0 for a code that does not scroll.
int ScrollStep(win::WPARAM code, int thumb, int pos, int max, int page);

class TextView {
  public:
    // The widest line the view scrolls to, in columns.
    static constexpr int kWidestLine = 134;

    // Takes the fixed font's cell; the caret goes to the start of the first row.
    void measure(win::HWND hwnd);
    // The horizontal maximum: -1 (the default) measures it against the widest
    // line, any other value is taken as it is.
    void set_horizontal_max(int max) { fixed_max_left_ = max; }

    int visible_rows() const;
    // The row under a y of the client area.
    int row_at(int y) const { return y / lh_ + top_; }
    // The row the caret stands on (its y is the bottom of its row).
    int caret_row() const { return caret_.y / lh_ + top_ - 1; }
    int row_y(int row) const { return (row - top_) * lh_; }
    // Column 0 of the text stands one character in from the left edge.
    int text_x() const { return cw_ * (1 - left_); }
    int line_height() const { return lh_; }
    int char_width() const { return cw_; }
    int width() const { return width_; }
    int top() const { return top_; }
    int left() const { return left_; }
    win::POINT caret() const { return caret_; }
    // The rows a paint of this rectangle draws: from, up to (not including).
    std::pair<int, int> rows_to_paint(const win::RECT& r, int rows) const;

    // The size changed: ranges, clamping, bars, caret.
    void resize(win::HWND hwnd, int width, int height, int rows);
    // The number of rows changed: the vertical range follows.
    void set_rows(win::HWND hwnd, int rows);
    // First row `first` (0 by default, kept within the range), no offset, the
    // caret at half the width on the row `caret_row` (the first shown by
    // default), both bars reset, everything repainted.
    void start_over(win::HWND hwnd, int rows, int first = 0, int caret_row = -1);
    // Scrolls so that `first` is the first visible row (kept within the range),
    // without updating the window at once.
    void scroll_to(win::HWND hwnd, int first);
    // The caret to a place of the client area.
    void set_caret(win::HWND hwnd, int x, int y);
    // Told of the caret's row whenever the person moves it (keys, clicks), and
    // when it is placed anew while the window has the focus.
    void on_caret_moved(void (*listener)(int row)) { listener_ = listener; }

    void vscroll(win::HWND hwnd, win::WPARAM code, int thumb);
    void hscroll(win::HWND hwnd, win::WPARAM code, int thumb);
    // Page keys, Home, End and the arrows; false for any other key.
    bool key_down(win::HWND hwnd, win::WPARAM key);
    // The caret to the clicked cell, on the lower edge of the clicked row.
    void click(win::HWND hwnd, int x, int y);
    void focus(win::HWND hwnd, bool gained);

  private:
    void place_caret(win::HWND hwnd);
    void caret_moved();
    void set_bars(win::HWND hwnd);
    void compute_ranges(int rows);

    int cw_ = 8, lh_ = 16;
    int width_ = 0, height_ = 0;
    int top_ = 0, max_top_ = 0;
    int left_ = 0, max_left_ = 0;
    int fixed_max_left_ = -1;
    win::POINT caret_{};
    void (*listener_)(int row) = nullptr;
};

}  // namespace hlv
