// The Source window's painting, compared through the recorded drawing calls:
// the line number and the line at their columns, breakpoint lines in bold
// blue, the stopped line inverted across the window, only the rows asked for.
#include "source_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "debugger_fixture.h"
#include "win/control_constants.h"
#include "win/diag.h"
#include "win/window.h"

namespace {

using namespace hlv;

constexpr char kMain[] = "PROCEDURE MAIN\nX = 1\nY = X + 1\nZ = Y + 1\nRETURN Z";

class SourceWindow : public hlvtest::DebuggerTest {
  protected:
    void SetUp() override {
        hlvtest::DebuggerTest::SetUp();
        on_stop([] { return static_cast<int>(DebuggerStop()); });
    }
    // Fixed-font cell, client size and visible rows of the Source window.
    void measure() {
        const win::TEXTMETRIC tm = hlvtest::fixed_font_metrics(g_dbg.hwndSource);
        cw = tm.tmAveCharWidth;
        lh = tm.tmHeight + tm.tmExternalLeading;
        win::RECT r{};
        win::GetClientRect(g_dbg.hwndSource, &r);
        width = r.right;
        rows = r.bottom / lh;
    }
    // The text and inversion calls of one paint of the Source window (all of
    // it, or the given area), the font's face and size left out.
    std::vector<std::string> painted(const win::RECT* area = nullptr) {
        win::InvalidateRect(g_dbg.hwndSource, area, win::TRUE);
        win::diag::clear_drawing_record();
        win::diag::start_drawing_record();
        win::UpdateWindow(g_dbg.hwndSource);
        win::diag::stop_drawing_record();
        char label[32];
        std::snprintf(label, sizeof label, "window 0x%04X: ", g_dbg.hwndSource);
        const std::regex face(R"( font="[^"]*"/-?[0-9]+)");
        std::vector<std::string> out;
        for (const std::string& line : win::diag::drawing_record()) {
            if (line.rfind(label, 0) != 0) continue;
            const std::string call = line.substr(std::strlen(label));
            if (call.rfind("ExtTextOut", 0) == 0 || call.rfind("TabbedTextOut", 0) == 0 ||
                call.rfind("InvertRect", 0) == 0)
                out.push_back(std::regex_replace(call, face, ""));
        }
        win::diag::clear_drawing_record();
        return out;
    }
    // What painting line `line` (from 0) at row y with left column 0 records.
    std::vector<std::string> row(int line, int y, const std::string& text, bool bold = false) {
        char number[16];
        std::snprintf(number, sizeof number, "%05d: ", line + 1);
        const std::string look = bold ? "/bold color=#0000FF" : " color=#000000";
        return {"ExtTextOut(" + std::to_string(cw) + "," + std::to_string(y) + ",\"" + number +
                    "\")" + look,
                "TabbedTextOut(" + std::to_string(9 * cw) + "," + std::to_string(y) + ",\"" + text +
                    "\")" + look};
    }
    std::string inverted(int y) const {
        return "InvertRect(0," + std::to_string(y) + "," + std::to_string(width) + "," +
               std::to_string(y + lh) + ")";
    }
    static void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
        to.insert(to.end(), more.begin(), more.end());
    }
    int cw = 0, lh = 0, width = 0, rows = 0;
};

TEST_F(SourceWindow, TheStoppedLineIsInvertedAcrossTheWindowAndBreakpointLinesAreBoldBlue) {
    eng().procedure("MAIN", kMain);
    ReadStopState();
    ASSERT_EQ(SetLineBreakpoint("MAIN", 4, 2, 1, 0), 1);  // where it stops
    ASSERT_EQ(SetLineBreakpoint("MAIN", 4, 3, 1, 0), 1);
    ASSERT_EQ(SetLineBreakpoint("MAIN", 4, 1, 0, 0), 1);  // disabled: drawn plain
    std::vector<std::string> seen, expected;
    then("look at the source, go", [&] {
        measure();
        seen = painted();
        append(expected, row(0, 0, "PROCEDURE MAIN"));
        append(expected, row(1, lh, "X = 1"));
        append(expected, row(2, 2 * lh, "Y = X + 1"));
        expected.push_back(inverted(2 * lh));
        append(expected, row(3, 3 * lh, "Z = Y + 1", true));
        append(expected, row(4, 4 * lh, "RETURN Z"));
        command(300);
    });
    then("go on from line 3", [&] { command(300); });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(seen, expected);
}

TEST_F(SourceWindow, AnotherProceduresSourceHasNoInvertedRowAndShowsItsBreakpoints) {
    eng().procedure("MAIN", kMain).procedure("SUB", "PROCEDURE SUB\nA = 1\nRETURN A");
    ReadStopState();
    ASSERT_EQ(SetLineBreakpoint("MAIN", 4, 2, 1, 0), 1);
    ASSERT_EQ(SetLineBreakpoint("SUB", 3, 2, 1, 0), 1);  // the stopped line's number
    std::vector<std::string> seen, expected;
    then("show SUB, look, go", [&] {
        std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", "SUB");
        ASSERT_NE(win::SendMessage(g_dbg.hwndSource, 1032, 0, 1), 0);
        measure();
        seen = painted();
        append(expected, row(0, 0, "PROCEDURE SUB"));
        append(expected, row(1, lh, "A = 1"));
        append(expected, row(2, 2 * lh, "RETURN A", true));
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(seen, expected);
}

TEST_F(SourceWindow, ALongSourceScrollsToTheStoppedLineAndPaintsOnlyTheRowsAsked) {
    std::string source = "PROCEDURE LONG\n";
    for (int i = 1; i < 199; ++i) source += "X = " + std::to_string(i) + "\n";
    eng().procedure("LONG", source + "RETURN X");
    ReadStopState();
    ASSERT_EQ(SetLineBreakpoint("LONG", 4, 3, 1, 0), 1);
    ASSERT_EQ(SetLineBreakpoint("LONG", 4, 150, 1, 0), 1);
    std::vector<std::string> near_start, whole, one_row, left_scrolled, expected_row;
    int top = 0;
    then("look near the start, go", [&] {
        measure();
        near_start = painted();
        command(300);
    });
    then("look at line 150, one row of it, scroll right, go", [&] {
        whole = painted();
        top = 150 - rows / 4;
        const win::RECT second{0, lh, width, 2 * lh};
        one_row = painted(&second);
        for (int line = top; line <= top + 2; ++line) {
            append(expected_row, row(line, (line - top) * lh, "X = " + std::to_string(line)));
            if (line == 150) expected_row.push_back(inverted((line - top) * lh));
        }
        win::SendMessage(g_dbg.hwndSource, win::WM_HSCROLL, win::SB_LINEDOWN, 0);
        win::SendMessage(g_dbg.hwndSource, win::WM_HSCROLL, win::SB_LINEDOWN, 0);
        left_scrolled = painted();
        win::SendMessage(g_dbg.hwndSource, win::WM_HSCROLL, win::SB_TOP, 0);
        command(300);
    });
    EXPECT_EQ(run("RUN LONG"), std::vector<std::string>{"198"});
    // Line 3 stands within the first rows: the view starts at line 0.
    ASSERT_GE(near_start.size(), 2u);
    EXPECT_EQ(near_start[0], row(0, 0, "PROCEDURE LONG")[0]);
    EXPECT_NE(std::find(near_start.begin(), near_start.end(), inverted(3 * lh)), near_start.end());
    // Line 150 stands a quarter of the window down; painting starts one line
    // above the top and ends one line below the last row.
    ASSERT_GE(whole.size(), 2u);
    EXPECT_EQ(whole.front(), row(top - 1, -lh, "X = " + std::to_string(top - 1))[0]);
    EXPECT_EQ(whole.back(), row(top + rows, rows * lh, "X = " + std::to_string(top + rows))[1]);
    EXPECT_NE(std::find(whole.begin(), whole.end(), inverted((150 - top) * lh)), whole.end());
    EXPECT_EQ(one_row, expected_row);
    // Two columns scrolled off: the number starts a column left of the window.
    char number[16];
    std::snprintf(number, sizeof number, "%05d: ", top + 2);  // line top + 1, on row 1
    const auto at = std::find(left_scrolled.begin(), left_scrolled.end(),
                              "ExtTextOut(" + std::to_string(-cw) + "," + std::to_string(lh) +
                                  ",\"" + number + "\") color=#000000");
    ASSERT_NE(at, left_scrolled.end());
    ASSERT_NE(at + 1, left_scrolled.end());
    EXPECT_EQ(at[1], "TabbedTextOut(" + std::to_string(7 * cw) + "," + std::to_string(lh) +
                         ",\"X = " + std::to_string(top + 1) + "\") color=#000000");
}

TEST_F(SourceWindow, NoSourceAtABreakShowsTheNotice) {
    eng().procedure("MAIN", kMain);
    mem().set_control("1000000");  // a break request: a missing record drops the source shown
    std::vector<std::string> seen, expected;
    then("ask for a record that is not there, look, go", [&] {
        std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", "NOSUCH");
        EXPECT_EQ(win::SendMessage(g_dbg.hwndSource, 1032, 0, 0), 0);
        measure();
        seen = painted();
        expected = {"ExtTextOut(" + std::to_string(cw) +
                    ",0,\"<The source code is not available>\") color=#000000"};
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    EXPECT_EQ(seen, expected);
}

// Tabs expand from the line's own start in four-column steps: a tab at the
// start of a line puts the next character four columns after the text column.
TEST_F(SourceWindow, TabsStopEveryFourColumnsFromTheTextColumn) {
    eng().procedure("MAIN", kMain).row("SYSPROCS", "TABS", "A\xFE\tQ");
    ReadStopState();
    ASSERT_EQ(SetLineBreakpoint("MAIN", 4, 2, 1, 0), 1);
    std::vector<int> dark_by_column;
    then("show the tabbed text, look, go", [&] {
        std::snprintf(g_dbg.lpPending, sizeof g_dbg.lpPending, "%s", "TABS");
        ASSERT_NE(win::SendMessage(g_dbg.hwndSource, 1032, 0, 1), 0);
        measure();
        painted();
        const win::HDC dc = win::GetDC(g_dbg.hwndSource);
        for (int column = 9; column < 18; ++column) {
            int dark = 0;
            for (int x = column * cw; x < (column + 1) * cw; ++x)
                for (int y = lh; y < 2 * lh; ++y)
                    if (win::GetPixel(dc, x, y) != win::RGB(255, 255, 255)) ++dark;
            dark_by_column.push_back(dark);
        }
        win::ReleaseDC(g_dbg.hwndSource, dc);
        command(300);
    });
    EXPECT_EQ(run("RUN MAIN"), std::vector<std::string>{"3"});
    ASSERT_EQ(dark_by_column.size(), 9u);
    for (std::size_t i = 0; i < dark_by_column.size(); ++i)
        EXPECT_EQ(dark_by_column[i] > 0, i == 4) << "column " << i + 9;
}

}  // namespace
