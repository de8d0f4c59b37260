// Helpers of the selection and check-out tests: opening outline items as a
// double-click does, and reading list boxes and the EditTbl grids.
#pragma once

#include <string>
#include <vector>

#include "controls/datatbl.h"
#include "controls/trv_functions.h"
#include "entboxes_fixture.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/messages.h"
#include "win/window.h"

namespace selection_test {

// Lets dialog tests act on controls and read them through window messages and control functions.
// open_item looks for the first outline item with the given text and double-clicks it at its place
// in the outline; a name that is not found records a test failure and returns false, and the
// script goes on. The readers copy a control's content into strings in index order, so tests can
// compare whole lists at once.
inline bool open_item(qvtest::DialogUser& d, const char* name, int outline = 8501) {
    const win::HWND o = d.item(outline);
    for (int i = 0; i < TRVGETITEMCOUNT(o); ++i)
        if (std::string(TRVGETITEMTEXT(o, TRVGETITEMAT(o, i))) == name) {
            // A row is taken as 16 pixels high, so item 3 is hit at y = 50. This holds while the
            // outline is not scrolled.
            win::SendMessage(o, win::WM_LBUTTONDBLCLK, 0, win::MAKELPARAM(30, i * 16 + 2));
            return true;
        }
    ADD_FAILURE() << "no item " << name;
    return false;
}

inline std::vector<std::string> outline_items(qvtest::DialogUser& d, int outline = 8501) {
    std::vector<std::string> out;
    const win::HWND o = d.item(outline);
    for (int i = 0; i < TRVGETITEMCOUNT(o); ++i)
        out.push_back(TRVGETITEMTEXT(o, TRVGETITEMAT(o, i)));
    return out;
}

inline std::vector<std::string> list_items(win::HWND list) {
    std::vector<std::string> out;
    const auto n = win::SendMessage(list, win::LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        // LB_GETTEXT is told no buffer size, so an item has to fit in 511 characters and the end
        // mark.
        char buffer[512] = {};
        win::SendMessage(list, win::LB_GETTEXT, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(buffer));
        out.push_back(buffer);
    }
    return out;
}

inline void select_all(win::HWND list) {
    win::SendMessage(list, win::LB_SETSEL, win::TRUE, -1);
}

inline std::string window_text(win::HWND hwnd) {
    char buffer[512] = {};
    win::GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The grid's cells, each row's joined by "|".
inline std::vector<std::string> grid_rows(win::HWND grid) {
    std::vector<std::string> out;
    const auto rows = win::SendMessage(grid, datatbl::DT_GETROWCOUNT, 0, 0);
    const auto cols = win::SendMessage(grid, datatbl::DT_GETCOLCOUNT, 0, 0);
    for (long r = 0; r < rows; ++r) {
        std::string row;
        for (long c = 0; c < cols; ++c) {
            char cell[512] = {};
            // The access position has to be set before each read: DT_GETCELL with DT_AT_ACCESS
            // names no cell of its own.
            win::SendMessage(grid, datatbl::DT_SETACCESS, static_cast<win::WPARAM>(c), r);
            win::SendMessage(grid, datatbl::DT_GETCELL, datatbl::DT_AT_ACCESS,
                             reinterpret_cast<win::LPARAM>(cell));
            row += (c ? "|" : "") + std::string(cell);
        }
        out.push_back(row);
    }
    return out;
}

// A row selected and made the user's current one, as a click on it does.
inline void pick_row(win::HWND grid, long row) {
    // Selected and current are two separate states of the grid, so both are set.
    win::SendMessage(grid, datatbl::DT_SETROWSEL, 1, row);
    win::SendMessage(grid, datatbl::DT_SETCURRENT, 0, row);
}

}  // namespace selection_test
