// The message window: opened, changed and closed by the program, closed by
// its time-out on the virtual clock, and Cancel raising 343 in the program.
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "script_fixture.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/timers.h"
#include "win/window.h"

namespace vekrun::testing {
namespace {

using Probes = std::vector<std::string>;

// Checks the message window that a script opens, changes and closes while it goes on running. As
// that window does not hold up the program, most tests that look at it open a MsgBox as a pause:
// the box's lambda finds the window with find_message_window and inspects or cancels it. The
// time-out test uses the virtual clock instead. Outcomes come back as probes or error reports.
class MessageWindow : public qvtest::DesktopTest {};

// The message window now open (a captionless dialog holding item 101).
win::HWND find_message_window() {
    win::HWND found = 0;
    win::EnumWindows(
        [&](win::HWND hwnd, win::LPARAM) {
            // The search goes on after a match, so the last one wins. A visible message box with
            // an item 101 of its own could be picked by mistake.
            if (win::GetDlgItem(hwnd, 101) != 0 && win::IsWindowVisible(hwnd)) found = hwnd;
            return win::TRUE;
        },
        0);
    return found;
}

std::string text_of(win::HWND hwnd) {
    char text[128] = {};
    win::GetWindowText(hwnd, text, sizeof text);
    return text;
}

TEST_F(MessageWindow, OpenTextBarAndClose) {
    std::string text, after;
    win::RECT bar{};
    // The bar's pixels: filled (inverted) to its half, white beyond, with the
    // percentage written across the middle.
    win::COLORREF filled = 0, empty = 0;
    int marks_right_of_half = 0;
    qvtest::when_dialog("BASIC", [&](qvtest::DialogUser& d) {
        const win::HWND w = find_message_window();
        text = text_of(win::GetDlgItem(w, 101));
        const win::HWND thermometer = win::GetDlgItem(w, 112);
        win::GetWindowRect(thermometer, &bar);
        win::InvalidateRect(thermometer, nullptr, win::TRUE);
        // UpdateWindow paints at once. Without it the repaint could still be pending when the
        // pixels are read.
        win::UpdateWindow(thermometer);
        win::RECT c{};
        win::GetClientRect(thermometer, &c);
        const win::HDC dc = win::GetDC(thermometer);
        // Row 1 at a tenth and nine tenths of the width stays clear of the centred text. In a bar
        // 200 wide these are x = 20 and x = 180, either side of the half at 100.
        filled = win::GetPixel(dc, c.right / 10, 1);
        empty = win::GetPixel(dc, c.right * 9 / 10, 1);
        // The text is centred on the half, so its right end falls in this quarter, x = 100 to 149
        // in a bar 200 wide. Each pixel that differs from the background adds one.
        for (int x = c.right / 2; x < c.right * 3 / 4; ++x)
            for (int y = 0; y < c.bottom; ++y)
                marks_right_of_half += win::GetPixel(dc, x, y) != empty;
        win::ReleaseDC(thermometer, dc);
        d.press("OK");
    });
    // The second MsgClose finds no window and must pass silently, unlike MsgSetText, which raises
    // 318 then.
    ScriptRun r = run_main(
        "MsgOpen \"Working\", 0, 0, 1\n MsgSetText \"Half\"\n MsgSetThermometer 50\n"
        " MsgBox \"look\"\n MsgClose\n MsgClose\n probe 1");
    EXPECT_EQ(r.probes, (Probes{"1"}));
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(text, "Half");
    EXPECT_GT(bar.right - bar.left, 100);
    EXPECT_EQ(filled, win::RGB(0, 0, 0));
    EXPECT_EQ(empty, win::RGB(255, 255, 255));
    EXPECT_GT(marks_right_of_half, 0);  // the "%" of "50%"
    EXPECT_EQ(find_message_window(), 0);
}

TEST_F(MessageWindow, ErrorsOfTheCalls) {
    struct Row {
        const char* body;
        const char* error;
    };
    // 307 is a second MsgOpen while one is open, 318 a change without a window, and 310 a
    // percentage just outside 0 to 100.
    for (const Row& row :
         {Row{"MsgOpen \"a\", 0, 0, 0\n MsgOpen \"b\", 0, 0, 0", "Error 307"},
          Row{"MsgSetText \"a\"", "Error 318"}, Row{"MsgSetThermometer 5", "Error 318"},
          Row{"MsgOpen \"a\", 0, 0, 1\n MsgSetThermometer 101", "Error 310"},
          Row{"MsgOpen \"a\", 0, 0, 1\n MsgSetThermometer -1", "Error 310"}}) {
        ScriptRun r = run_main(row.body);
        ASSERT_EQ(r.errors.size(), 1u) << row.body;
        EXPECT_NE(r.errors[0].find(row.error), std::string::npos) << r.errors[0];
        // Some rows fail with the window open. Left behind, it would also disturb the rows that
        // follow.
        EXPECT_EQ(find_message_window(), 0) << "the end of the run closes it";
    }
}

TEST_F(MessageWindow, TheTimeOutClosesTheWindow) {
    // Idle time moves the virtual clock, so the DoEvents loop ends without real waiting. The
    // setting outlives the run and has to be switched off again for later tests.
    win::clock::set_idle_advance(true);
    // The window's limit is 2 and the loop lasts until 3, so MsgSetText comes too late and raises
    // 318, as if no window had been opened.
    ScriptRun r = run_main(
        "MsgOpen \"Soon gone\", 2, 0, 0\n t& = Timer\n DO\n DoEvents\n LOOP WHILE Timer < t& + 3\n"
        " ON ERROR GOTO gone\n MsgSetText \"x\"\n probe 0\n EXIT SUB\ngone:\n probe Err");
    win::clock::set_idle_advance(false);
    EXPECT_EQ(r.probes, (Probes{"318"})) << (r.errors.empty() ? "" : r.errors[0]);
}

TEST_F(MessageWindow, CancelRaisesAnErrorTheProgramCanTrap) {
    qvtest::when_dialog("BASIC", [](qvtest::DialogUser& d) {
        // Cancel goes to the message window through a second DialogUser; the box's own OK then
        // lets the script continue.
        qvtest::DialogUser(find_message_window()).press("Cancel");
        d.press("OK");
    });
    // The cancel does not end the MsgBox; it surfaces as error 343 in the program afterwards. The
    // empty loop gives the run statements to execute before probe 0, which would show that nothing
    // was raised.
    ScriptRun r = run_main(
        "ON ERROR GOTO cancelled\n MsgOpen \"Working\", 0, 1, 0\n MsgBox \"wait\"\n"
        " FOR i = 1 TO 10\n NEXT\n probe 0\n EXIT SUB\ncancelled:\n probe Err");
    EXPECT_EQ(r.probes, (Probes{"343"})) << (r.errors.empty() ? "" : r.errors[0]);
}

}  // namespace
}  // namespace vekrun::testing
