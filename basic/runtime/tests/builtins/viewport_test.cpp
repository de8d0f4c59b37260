// The text viewport: what PRINT writes into it, its one window for all
// programs, and the dropping of old lines past its 32 KB of text.
#include "builtins/viewport.h"

#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "script_fixture.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/window.h"

namespace vekrun::testing {
namespace {

using builtins::viewport_text;

// Both the viewport window and the echo callback outlive a run, so TearDown removes them after
// every test. PrintWithoutAViewportDoesNothing and TwoOrFourArgumentsAreRefused rely on starting
// with no window.
class Viewport : public qvtest::DesktopTest {
  protected:
    void TearDown() override {
        run_main("ViewportClose");
        // The echo test registers a pointer to a string local to its body. That string is gone by
        // now, so the callback must be unregistered before a later program prints.
        builtins::set_print_echo(nullptr, nullptr);
        qvtest::DesktopTest::TearDown();
    }
};

TEST_F(Viewport, PrintWritesItemsAsPrintToAFileDoes) {
    struct Row {
        const char* body;
        const char* text;
    };
    // A number prints with a sign column before it and a space behind it, so 1; 2 gives " 1 " and
    // " 2 " joined. A comma pads to the next 14-column zone: "a" and 13 spaces, then "b". A
    // closing semicolon holds back the line end.
    for (const Row& row : {
             Row{"PRINT 1; 2", " 1  2 \r\n"},
             Row{"PRINT \"a\", \"b\"", "a             b\r\n"},
             Row{"PRINT \"a\";\n PRINT \"b\"", "ab\r\n"},
             Row{"PRINT -3; 70000; 1.5", "-3  70000   1.5 \r\n"},
         }) {
        // The window stays open between rows, so without ViewportClear each row would also see the
        // text of the rows before it.
        run_main("ViewportOpen\n ViewportClear\n " + std::string(row.body));
        EXPECT_EQ(viewport_text(), row.text) << row.body;
    }
}

TEST_F(Viewport, PrintWithoutAViewportDoesNothing) {
    ScriptRun r = run_main("PRINT \"lost\"\n probe 1");
    EXPECT_EQ(r.probes, (std::vector<std::string>{"1"}));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(win::FindWindow("NBX_Viewport", nullptr), 0);
}

TEST_F(Viewport, OneViewportForAllProgramsKeepsItsTitleAndOutlivesTheRun) {
    // The closing semicolon leaves the line unfinished, so the second program's "b" lands behind
    // this "a".
    run_main("ViewportOpen \"First\"\n PRINT \"a\";");
    const win::HWND first = win::FindWindow("NBX_Viewport", nullptr);
    ASSERT_NE(first, 0);
    run_main("ViewportOpen \"Second\"\n PRINT \"b\"");
    EXPECT_EQ(win::FindWindow("NBX_Viewport", nullptr), first);
    char title[32] = {};
    win::GetWindowText(first, title, sizeof title);
    EXPECT_STREQ(title, "First");
    EXPECT_EQ(viewport_text(), "ab\r\n");  // the line left open by one program
    ScriptRun r = run_main("ViewportOpen \"x\", 1");
    ASSERT_EQ(r.errors.size(), 0u);  // it exists: nothing is checked
    // With the window gone, the call accepted two lines above has its arguments checked again and
    // opens nothing.
    run_main("ViewportClose\n ViewportOpen \"x\", 1");
    EXPECT_EQ(win::FindWindow("NBX_Viewport", nullptr), 0);
}

TEST_F(Viewport, TwoOrFourArgumentsAreRefused) {
    for (const char* call : {"ViewportOpen \"x\", 1", "ViewportOpen \"x\", 1, 2, 3"}) {
        ScriptRun r = run_main(call);
        ASSERT_EQ(r.errors.size(), 1u) << call;
        EXPECT_NE(r.errors[0].find("Error 310"), std::string::npos) << r.errors[0];
    }
}

TEST_F(Viewport, OldLinesAreDroppedInBlocksAndTheLastStay) {
    run_main("ViewportOpen\n FOR i = 1 TO 3000\n PRINT \"line\"; i; \"................\"\n NEXT");
    const std::string text = viewport_text();
    EXPECT_LT(text.size() + 1, 32768u);
    // Together with the check above, this allows 30721 to 32766 bytes: dropping may leave less
    // than 2 KB unused.
    EXPECT_GT(text.size(), 32768u - 2048);
    EXPECT_EQ(text.substr(text.size() - 28), "line 3000 ................\r\n");
    EXPECT_EQ(text.substr(0, 4), "line");  // whole lines went
    EXPECT_EQ(text.find("line 1 "), std::string::npos);
}

TEST_F(Viewport, TheHostGetsTheSameTextWithAndWithoutAWindow) {
    std::string echoed;
    // The callback is a plain function pointer, so the lambda captures nothing and reaches the
    // string through the user pointer.
    builtins::set_print_echo(
        [](void* user, const char* text, std::size_t n) {
            static_cast<std::string*>(user)->append(text, n);
        },
        &echoed);
    run_main("PRINT \"no window\"; 1\n ViewportOpen\n PRINT \"a\", 2");
    EXPECT_EQ(echoed, "no window 1 \r\na              2 \r\n");
    EXPECT_EQ(viewport_text(), "a              2 \r\n");
}

}  // namespace
}  // namespace vekrun::testing

namespace vekrun::testing {
namespace {

TEST_F(Viewport, PlacedInTwipsSizedInPixelsAndScrolledByKeys) {
    // 1440 twips are one inch, 96 pixels at 96 dpi, while 300 and 200 are taken as pixels
    // unchanged.
    run_main("ViewportOpen \"Placed\", 1440, 1440, 300, 200\n FOR i = 1 TO 100\n PRINT i\n NEXT");
    const win::HWND vp = win::FindWindow("NBX_Viewport", nullptr);
    ASSERT_NE(vp, 0);
    win::RECT rc{};
    win::GetWindowRect(vp, &rc);
    EXPECT_EQ(rc.left, 96);  // one inch
    EXPECT_EQ(rc.top, 96);
    EXPECT_EQ(rc.right - rc.left, 300);
    EXPECT_EQ(rc.bottom - rc.top, 200);
    const int at_end = win::GetScrollPos(vp, win::SB_VERT);
    EXPECT_GT(at_end, 80);  // the last lines are in view
    win::SendMessage(vp, win::WM_KEYDOWN, win::VK_HOME, 0);
    EXPECT_EQ(win::GetScrollPos(vp, win::SB_VERT), 0);
    win::SendMessage(vp, win::WM_KEYDOWN, win::VK_DOWN, 0);
    EXPECT_EQ(win::GetScrollPos(vp, win::SB_VERT), 1);
    // The hundred lines have positions 0 to 99; position 100 is the empty line behind the last
    // line end.
    win::SendMessage(vp, win::WM_KEYDOWN, win::VK_END, 0);
    EXPECT_EQ(win::GetScrollPos(vp, win::SB_VERT), 100);
    win::SendMessage(vp, win::WM_KEYDOWN, win::VK_RIGHT, 0);
    EXPECT_EQ(win::GetScrollPos(vp, win::SB_HORZ), 1);
    win::SendMessage(vp, win::WM_KEYDOWN, win::VK_LEFT, 0);
    // The first Left returns from 1 to 0, and the second must stop there.
    win::SendMessage(vp, win::WM_KEYDOWN, win::VK_LEFT, 0);
    EXPECT_EQ(win::GetScrollPos(vp, win::SB_HORZ), 0);
}

}  // namespace
}  // namespace vekrun::testing
