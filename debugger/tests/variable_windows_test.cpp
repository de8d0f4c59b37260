// The Local Variables window as a person scrolls it: the scroll ranges follow
// the rows, the page keys and the bars move the first visible row, and a
// double-click on a variable opens its Inspect/Modify window.
#include <gtest/gtest.h>

#include "debugger_fixture.h"
#include "inspect_windows.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/messages.h"

namespace {

using namespace hlv;

std::string many_locals(int n) {
    std::string source = "PROCEDURE MANY\n";
    for (int i = 1; i <= n; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "V%02d = %d\n", i, i);
        source += line;
    }
    return source + "RETURN V01";
}

class VariableWindows : public hlvtest::DebuggerTest {
  protected:
    void SetUp() override {
        hlvtest::DebuggerTest::SetUp();
        eng().procedure("MANY", many_locals(40));
        breakpoint("MANY", 41);
        stop_in_debugger();
    }
};

TEST_F(VariableWindows, PageKeysAndScrollBarsMoveTheRowsShown) {
    struct Seen {
        int visible = 0, max = 0, hmax = 0;
        // The first row drawn at the top: a paint starts one row above it.
        std::string first, after_page, after_bottom, after_top;
        int page_pos = 0, bottom_pos = 0, end_pos = 0;
    } seen;
    then("page down, to the bottom, back to the top, to the right end", [&] {
        const win::HWND w = g_dbg.hwndLocals;
        const win::TEXTMETRIC tm = hlvtest::fixed_font_metrics(w);
        win::RECT r{};
        win::GetClientRect(w, &r);
        // Whole rows only: the division drops a row cut off by the bottom edge.
        seen.visible = r.bottom / (tm.tmHeight + tm.tmExternalLeading);
        int min = 0;
        win::GetScrollRange(w, win::SB_VERT, &min, &seen.max);
        win::GetScrollRange(w, win::SB_HORZ, &min, &seen.hmax);
        // At the top there is no row above to paint, so the first text is the first visible row.
        // After scrolling, at(1) is read instead.
        seen.first = hlvtest::painted_texts(w).front();
        win::SetFocus(w);
        win::SendMessage(w, win::WM_KEYDOWN, win::VK_NEXT, 0);
        seen.page_pos = win::GetScrollPos(w, win::SB_VERT);
        seen.after_page = hlvtest::painted_texts(w).at(1);
        win::SendMessage(w, win::WM_VSCROLL, win::SB_BOTTOM, 0);
        seen.bottom_pos = win::GetScrollPos(w, win::SB_VERT);
        seen.after_bottom = hlvtest::painted_texts(w).at(1);
        win::SendMessage(w, win::WM_KEYDOWN, win::VK_PRIOR, 0);
        win::SendMessage(w, win::WM_VSCROLL, win::SB_TOP, 0);
        seen.after_top = hlvtest::painted_texts(w).front();
        win::SendMessage(w, win::WM_KEYDOWN, win::VK_END, 0);
        seen.end_pos = win::GetScrollPos(w, win::SB_HORZ);
        command(300);
    });
    EXPECT_EQ(run("RUN MANY"), std::vector<std::string>{"1"});
    // The bounds keep the rows named below in existence. The bottom position shows V(43 - visible)
    // first, which is V40 or lower only if more than 2 rows are visible; the page check needs
    // V(visible + 1), hence fewer than 40.
    ASSERT_GT(seen.visible, 2);
    ASSERT_LT(seen.visible, 40);
    // The range goes two rows past a full last page. With 10 visible rows the maximum is 32, so
    // the bottom view starts at V33 and holds V33 to V40 with two rows left empty.
    EXPECT_EQ(seen.max, 40 - seen.visible + 2);
    EXPECT_GT(seen.hmax, 0);
    EXPECT_EQ(seen.first, "  V01 '1'");
    // A page is the full count of visible rows with no overlap: with 10 visible, the position
    // becomes 10 and V11 comes first.
    EXPECT_EQ(seen.page_pos, seen.visible);
    char row[16];
    std::snprintf(row, sizeof row, "  V%02d ", seen.visible + 1);
    // Six characters cover the two leading blanks, the name and the blank after it, leaving the
    // value out of the comparison.
    EXPECT_EQ(seen.after_page.substr(0, 6), row);
    EXPECT_EQ(seen.bottom_pos, seen.max);
    std::snprintf(row, sizeof row, "  V%02d ", seen.max + 1);
    EXPECT_EQ(seen.after_bottom.substr(0, 6), row);
    EXPECT_EQ(seen.after_top, "  V01 '1'");
    EXPECT_EQ(seen.end_pos, seen.hmax);
}

TEST_F(VariableWindows, ADoubleClickOnAVariableOpensItsInspectWindow) {
    std::vector<std::string> shown;
    then("double-click V02, go", [&] {
        const win::HWND w = g_dbg.hwndLocals;
        // Rows count from 0, so row 1 is V02, and x = 2 is just inside the left edge.
        win::SendMessage(w, win::WM_LBUTTONDBLCLK, 0, win::MAKELONG(2, hlvtest::row_y(w, 1)));
        shown = hlvtest::painted_texts(hlvtest::child_titled("V02: Inspect/Modify"));
        command(300);
    });
    EXPECT_EQ(run("RUN MANY"), std::vector<std::string>{"1"});
    EXPECT_EQ(shown, std::vector<std::string>{"<1>:2"});
}

}  // namespace
