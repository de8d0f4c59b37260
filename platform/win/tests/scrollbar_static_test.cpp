/*
 * Tests scroll bars, both as controls and as parts of a window's frame, then static controls and
 * the filling of a list box from a directory. Scroll and size messages are caught by small window
 * procedures that append lines of text to file-level vectors, and the tests compare these with the
 * expected sequence. Where drawing matters, the diag recorder is switched on around the step in
 * question and its lines are examined. The vectors outlive a test, so they are cleared just before
 * the part that is measured.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "controls_support.h"
#include "qvtest/desktop_test.h"
#include "win/gdi.h"

using namespace win;
using ctltest::notes;

namespace {
// Kept at file level because the window procedure is a plain function and cannot capture a test's
// locals.
std::vector<std::string> scrolls;
// Writes the direction, the scroll code in wParam and the position in the low word of lParam, so
// "v 1 20" is a vertical line-down at position 20. The message is still passed on to the default
// processing.
LRESULT scroll_parent(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_VSCROLL || m == WM_HSCROLL)
        scrolls.push_back(std::string(m == WM_VSCROLL ? "v " : "h ") + std::to_string(w) + " " +
                          std::to_string(LOWORD(l)));
    return DefWindowProc(h, m, w, l);
}
}  // namespace

class ScrollBar : public ctltest::ControlTest {};

TEST_F(ScrollBar, RangesPositionsAndTheMessagesOfKeysAndClicks) {
    const HWND p =
        ctltest::window_with("ScrollParent", scroll_parent, WS_OVERLAPPED | WS_VISIBLE, 300, 300);
    const HWND sb = CreateWindow("ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16, 200,
                                 p, static_cast<HMENU>(5), 0, nullptr);
    SetScrollRange(sb, SB_CTL, 10, 20, FALSE);
    int lo = 0, hi = 0;
    GetScrollRange(sb, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
    // The range 10 to 20 had already pulled the starting position up to 10, which is why 10 comes
    // back as the old one. The 99 then ends up as 20.
    EXPECT_EQ(SetScrollPos(sb, SB_CTL, 99, TRUE), 10);  // the old position; the new one is clamped
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 20);
    scrolls.clear();
    SendMessage(sb, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(sb, WM_KEYDOWN, VK_PRIOR, 0);
    SendMessage(sb, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 2));    // the top arrow
    SendMessage(sb, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 198));  // the bottom arrow
    controls::scroll_thumb(sb, 15);
    // Each action ends with code 8, the end of scrolling. Down gives 1 and Page Up gives 2; the
    // two arrow clicks give 0 and 1; the thumb is first tracked (5) and then set down (4) at 15.
    // The line and page codes all carry 20 because the bar leaves moving to its parent, and this
    // parent never calls SetScrollPos.
    const std::vector<std::string> expected = {"v 1 20", "v 8 0",  "v 2 20", "v 8 0",
                                               "v 0 20", "v 8 0",  "v 1 20", "v 8 0",
                                               "v 5 15", "v 4 15", "v 8 0"};
    EXPECT_EQ(scrolls, expected);
    // A window's own bars.
    SetScrollRange(p, SB_VERT, 0, 50, FALSE);
    SetScrollPos(p, SB_VERT, 25, FALSE);
    EXPECT_EQ(GetScrollPos(p, SB_VERT), 25);
    EXPECT_EQ(GetScrollPos(p, SB_HORZ), 0);
    // Setting one bar makes both: the other answers the default range.
    GetScrollRange(p, SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 100);
    DestroyWindow(p);
}

// A scroll-bar control starts with an empty range; a window made with either
// bar has the range 0 to 100 on both; one made without has none until a range
// is set on one of them.
TEST_F(ScrollBar, DefaultRanges) {
    struct Case {
        const char* name;
        const char* cls;
        DWORD style;
        int bar;
        int set_first;  // a bar whose range is set to 0..100 first, or -1
        int hi;
    };
    const Case cases[] = {
        {"control", "ScrollBar", WS_CHILD | SBS_VERT, SB_CTL, -1, 0},
        {"window with a vertical bar", "Static", WS_POPUP | WS_VSCROLL, SB_VERT, -1, 100},
        {"the same window's other bar", "Static", WS_POPUP | WS_VSCROLL, SB_HORZ, -1, 100},
        {"window with a horizontal bar", "Static", WS_POPUP | WS_HSCROLL, SB_VERT, -1, 100},
        {"window without bars", "Static", WS_POPUP, SB_VERT, -1, 0},
        {"window without bars, the other set", "Static", WS_POPUP, SB_HORZ, SB_VERT, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A child style needs a parent window, so the control gets the fixture's; the popups are
        // made without one.
        const HWND h = CreateWindow(c.cls, "", c.style, 0, 0, 100, 100,
                                    (c.style & WS_CHILD) ? parent : 0, 0, 0, nullptr);
        if (c.set_first >= 0) SetScrollRange(h, c.set_first, 0, 100, FALSE);
        // Starting at -1 makes an output that was never written fail the checks below.
        int lo = -1, hi = -1;
        GetScrollRange(h, c.bar, &lo, &hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, c.hi);
        // A window's position is taken within 0 to 100 even before a range is
        // set; a control's empty range holds only 0.
        SetScrollPos(h, c.bar, 30, FALSE);
        EXPECT_EQ(GetScrollPos(h, c.bar), c.bar == SB_CTL ? 0 : 30);
        DestroyWindow(h);
    }
}

namespace {
std::vector<std::string> sizes;
// Notes the client width and height carried by WM_SIZE in the form "200x150", which the size
// lambda in the test below reproduces.
LRESULT size_recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SIZE) sizes.push_back(std::to_string(LOWORD(l)) + "x" + std::to_string(HIWORD(l)));
    return DefWindowProc(h, m, w, l);
}
}  // namespace

// A range of one position hides a window's bar and a wider one shows it; the
// client area then changes and the window hears WM_SIZE. ShowScrollBar does
// the same.
TEST_F(ScrollBar, ARangeShowsOrHidesAWindowsBar) {
    const HWND w = ctltest::window_with("SizeRecorder", size_recorder,
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, "Bars");
    RECT r{};
    GetClientRect(w, &r);
    // Measured while the window has no bars, so the expected sizes can be worked out by taking
    // away the thickness of a bar.
    const int cx = r.right, cy = r.bottom;
    const int bx = GetSystemMetrics(SM_CXVSCROLL), by = GetSystemMetrics(SM_CYHSCROLL);
    const auto size = [](int x, int y) { return std::to_string(x) + "x" + std::to_string(y); };
    using Act = std::function<void()>;
    const auto range = [w](int bar, int lo, int hi) {
        // Captures by value and runs nothing yet: the table is built first, and the loop then
        // carries out the calls in order.
        return Act([=] { SetScrollRange(w, bar, lo, hi, FALSE); });
    };
    const auto show = [w](int bar, BOOL on) { return Act([=] { ShowScrollBar(w, bar, on); }); };
    struct Step {
        const char* name;
        Act act;
        // The scroll-bar style bits expected once the step is done.
        DWORD bars;
        // The WM_SIZE lines expected from the step; an empty list means that the client area must
        // not change.
        std::vector<std::string> sized;
    };
    // The steps build on one another and cannot be reordered. The first range takes bx off the
    // width, and a second wide range finds the bar already there, so no size is reported. The
    // range 5 to 5 has no horizontal bar to hide. Later 1 to 100 also takes by off the height, and
    // 3 to 3 hides the vertical bar, which gives the width back: cx by cy - by.
    const Step steps[] = {
        {"a vertical range", range(SB_VERT, 0, 10), WS_VSCROLL, {size(cx - bx, cy)}},
        {"another", range(SB_VERT, 0, 20), WS_VSCROLL, {}},
        {"an empty horizontal one", range(SB_HORZ, 5, 5), WS_VSCROLL, {}},
        {"a horizontal range",
         range(SB_HORZ, 1, 100),
         WS_VSCROLL | WS_HSCROLL,
         {size(cx - bx, cy - by)}},
        {"an empty vertical range", range(SB_VERT, 3, 3), WS_HSCROLL, {size(cx, cy - by)}},
        {"ShowScrollBar both off", show(SB_BOTH, FALSE), 0, {size(cx, cy)}},
        {"ShowScrollBar vertical on", show(SB_VERT, TRUE), WS_VSCROLL, {size(cx - bx, cy)}},
        {"ShowScrollBar vertical on again", show(SB_VERT, TRUE), WS_VSCROLL, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Drops what creation or the step before has recorded, so that the comparison sees this
        // step alone.
        sizes.clear();
        step.act();
        EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & (WS_VSCROLL | WS_HSCROLL),
                  step.bars);
        EXPECT_EQ(sizes, step.sized);
    }
    DestroyWindow(w);
}

// Asked to redraw, a window's bar is drawn at once; otherwise not.
TEST_F(ScrollBar, AWindowsBarIsRedrawnWhenAsked) {
    const HWND w = CreateWindow("Static", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0,
                                200, 150, 0, 0, 0, nullptr);
    struct Case {
        const char* name;
        std::function<void(BOOL)> act;
    };
    const Case cases[] = {
        {"SetScrollPos", [w](BOOL redraw) { SetScrollPos(w, SB_VERT, 7, redraw); }},
        {"SetScrollRange", [w](BOOL redraw) { SetScrollRange(w, SB_VERT, 0, 50, redraw); }},
    };
    for (const Case& c : cases) {
        // FALSE runs first, so in the TRUE pass the position is already 7, or the range already 0
        // to 50. The bar must still be drawn, even though nothing changes.
        for (BOOL redraw : {FALSE, TRUE}) {
            SCOPED_TRACE(std::string(c.name) + (redraw ? " with redraw" : ""));
            // The record is emptied first and runs only around the call, so drawing from creating
            // the window is not counted.
            diag::clear_drawing_record();
            diag::start_drawing_record();
            c.act(redraw);
            diag::stop_drawing_record();
            EXPECT_EQ(!diag::drawing_record().empty(), redraw != FALSE);
        }
    }
    diag::clear_drawing_record();
    DestroyWindow(w);
}

class Static : public ctltest::ControlTest {};

TEST_F(Static, TextIconsAndFrames) {
    // The text "#32515" names the icon by number, and 32515 is IDI_EXCLAMATION.
    const HWND icon = make("Static", SS_ICON, 90, "#32515");
    EXPECT_EQ(send(icon, STM_GETICON), LoadStockIcon(IDI_EXCLAMATION));
    // Setting an icon answers with the one it replaces.
    EXPECT_EQ(send(icon, STM_SETICON, LoadStockIcon(IDI_HAND)), LoadStockIcon(IDI_EXCLAMATION));
    EXPECT_EQ(send(icon, STM_GETICON), LoadStockIcon(IDI_HAND));
    EXPECT_EQ(send(icon, WM_GETDLGCODE), DLGC_STATIC);
    const HWND text = make("Static", SS_CENTER, 91, "Hello");
    SetWindowText(text, "Changed");
    char buf[16] = {};
    GetWindowText(text, buf, sizeof buf);
    EXPECT_STREQ(buf, "Changed");
    diag::clear_drawing_record();
    diag::start_drawing_record();
    // Forces the pending paint to happen while the recorder is running; the text was changed
    // before that, so the drawn string must be the new one.
    UpdateWindow(text);
    const HWND frame = make("Static", SS_BLACKFRAME, 92, "");
    UpdateWindow(frame);
    diag::stop_drawing_record();
    bool text_drawn = false, frame_drawn = false;
    for (const auto& l : diag::drawing_record()) {
        // The flags gather over all the lines, since either drawing call may stand anywhere in the
        // record.
        text_drawn |= l.find("DrawText(\"Changed\"") != std::string::npos;
        frame_drawn |= l.find("FrameRect(0,0,150,100) brush=#000000") != std::string::npos;
    }
    diag::clear_drawing_record();
    EXPECT_TRUE(text_drawn);
    EXPECT_TRUE(frame_drawn);
}

class ListDir : public qvtest::DesktopTest {};

TEST_F(ListDir, ListsTheFilesOfADosDirectory) {
    std::filesystem::create_directories(drive_c() / "DATA" / "OLD");
    for (const char* f : {"CUST.DBF", "ORDERS.DBF", "README.TXT"})
        std::ofstream(drive_c() / "DATA" / f) << "x";
    const HWND p = CreateWindow("Static", "", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    // LBS_SORT makes index 0 certain to be CUST.DBF, whatever order the host lists the files in.
    const HWND lb = CreateWindow("ListBox", "", WS_CHILD | LBS_SORT, 0, 0, 100, 100, p,
                                 static_cast<HMENU>(1), 0, nullptr);
    EXPECT_GE(SendMessage(lb, LB_DIR, 0, reinterpret_cast<LPARAM>("C:\\DATA\\*.DBF")), 0);
    // README.TXT does not match the pattern, and the subdirectory OLD is left out because the
    // attribute argument is 0.
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2);
    char buf[32] = {};
    SendMessage(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "CUST.DBF");
    // LB_DIR adds to what the list holds, so the first listing is cleared away.
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    // 0x0010 is the DOS directory attribute. OLD then appears in brackets although it does not
    // match *.txt, and the lower-case path still finds DATA.
    SendMessage(lb, LB_DIR, 0x0010,
                reinterpret_cast<LPARAM>("C:\\data\\*.txt"));  // with directories
    // A start index of -1 searches the list from its top.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("[OLD]")) >= 0,
              true);
    EXPECT_GE(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("README.TXT")),
              0);
    EXPECT_EQ(SendMessage(lb, LB_DIR, 0, reinterpret_cast<LPARAM>("Q:\\*.*")),
              LB_ERR);  // no such drive
    DestroyWindow(p);
}
