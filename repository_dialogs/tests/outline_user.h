// The scripted user on a dialog's type outline: clicking and opening items by
// name, and reading what a control shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/trv_functions.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/messages.h"
#include "win/window.h"

namespace entboxes_test {

constexpr int kOutlineId = 8501;

inline int outline_row(qvtest::DialogUser& d, const std::string& name) {
    const win::HWND o = d.item(kOutlineId);
    for (int i = 0; i < TRVGETITEMCOUNT(o); ++i)
        if (std::string(TRVGETITEMTEXT(o, TRVGETITEMAT(o, i))) == name) return i;
    ADD_FAILURE() << "no outline item " << name;
    return -1;
}
// A click on the item: it becomes the selection.
inline void click_item(qvtest::DialogUser& d, const std::string& name) {
    const int row = outline_row(d, name);
    if (row >= 0)
        win::SendMessage(d.item(kOutlineId), win::WM_LBUTTONDOWN, 0,
                         win::MAKELPARAM(30, row * 16 + 2));
}
// A double-click on the item: it is selected and opened.
inline void open_item(qvtest::DialogUser& d, const std::string& name) {
    const int row = outline_row(d, name);
    if (row >= 0)
        win::SendMessage(d.item(kOutlineId), win::WM_LBUTTONDBLCLK, 0,
                         win::MAKELPARAM(30, row * 16 + 2));
}
// The items of the outline at a level, as name=display.
inline std::vector<std::string> outline_items(qvtest::DialogUser& d, int level) {
    std::vector<std::string> out;
    const win::HWND o = d.item(kOutlineId);
    for (int i = 0; i < TRVGETITEMCOUNT(o); ++i) {
        const win::WORD item = TRVGETITEMAT(o, i);
        if (TRVGETITEMLEVEL(o, item) == level)
            out.push_back(std::string(TRVGETITEMTEXT(o, item)) + "=" + TRVGETITEMDISPLAY(o, item));
    }
    return out;
}
inline std::string control_text(qvtest::DialogUser& d, int id) {
    char buffer[1100] = {};
    win::GetWindowText(d.item(id), buffer, sizeof buffer);
    return buffer;
}
inline bool enabled(qvtest::DialogUser& d, int id) {
    return win::IsWindowEnabled(d.item(id)) != 0;
}
inline std::vector<std::string> list_items(qvtest::DialogUser& d, int id) {
    std::vector<std::string> out;
    const auto n = win::SendDlgItemMessage(d.dialog(), id, win::LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char buffer[512] = {};
        win::SendDlgItemMessage(d.dialog(), id, win::LB_GETTEXT, static_cast<win::WPARAM>(i),
                                reinterpret_cast<win::LPARAM>(buffer));
        out.emplace_back(buffer);
    }
    return out;
}

}  // namespace entboxes_test
