// Progress of a long print on a terminal: the pages and records done, on
// standard error, rewritten in place. Nothing is shown when standard error is
// not a terminal.
#pragma once

#include "win/types.h"

namespace rptprint {

class Progress {
  public:
    Progress();
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The status window the print run sends its texts to; 0 when none is shown.
    win::HWND window() const { return window_; }
    void page_done(int page);
    // Ends the progress line.
    void finish();

  private:
    win::HWND window_ = 0;
};

}  // namespace rptprint
