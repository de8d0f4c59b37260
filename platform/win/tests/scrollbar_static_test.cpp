#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls_support.h"
#include "qvtest/desktop_test.h"
#include "win/gdi.h"

using namespace win;
using ctltest::notes;

namespace {
std::vector<std::string> scrolls;
LRESULT scroll_parent(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_VSCROLL || m == WM_HSCROLL)
        scrolls.push_back(std::string(m == WM_VSCROLL ? "v " : "h ") + std::to_string(w) + " " +
                          std::to_string(LOWORD(l)));
    return DefWindowProc(h, m, w, l);
}
}  // namespace

class ScrollBar : public ctltest::ControlTest {};

TEST_F(ScrollBar, RangesPositionsAndTheMessagesOfKeysAndClicks) {
    WNDCLASS wc{};
    wc.lpfnWndProc = scroll_parent;
    wc.lpszClassName = "ScrollParent";
    RegisterClass(&wc);
    const HWND p = CreateWindow("ScrollParent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300, 0,
                                0, 0, nullptr);
    const HWND sb = CreateWindow("ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16, 200,
                                 p, static_cast<HMENU>(5), 0, nullptr);
    SetScrollRange(sb, SB_CTL, 10, 20, FALSE);
    int lo = 0, hi = 0;
    GetScrollRange(sb, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
    EXPECT_EQ(SetScrollPos(sb, SB_CTL, 99, TRUE), 10);  // the old position; the new one is clamped
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 20);
    scrolls.clear();
    SendMessage(sb, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(sb, WM_KEYDOWN, VK_PRIOR, 0);
    SendMessage(sb, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 2));    // the top arrow
    SendMessage(sb, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 198));  // the bottom arrow
    controls::scroll_thumb(sb, 15);
    const std::vector<std::string> expected = {"v 1 20", "v 8 0",  "v 2 20", "v 8 0",
                                               "v 0 20", "v 8 0",  "v 1 20", "v 8 0",
                                               "v 5 15", "v 4 15", "v 8 0"};
    EXPECT_EQ(scrolls, expected);
    // A window's own bars.
    SetScrollRange(p, SB_VERT, 0, 50, FALSE);
    SetScrollPos(p, SB_VERT, 25, FALSE);
    EXPECT_EQ(GetScrollPos(p, SB_VERT), 25);
    EXPECT_EQ(GetScrollPos(p, SB_HORZ), 0);
    GetScrollRange(p, SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 0);
    DestroyWindow(p);
}

class Static : public ctltest::ControlTest {};

TEST_F(Static, TextIconsAndFrames) {
    const HWND icon = make("Static", SS_ICON, 90, "#32515");
    EXPECT_EQ(send(icon, STM_GETICON), LoadStockIcon(IDI_EXCLAMATION));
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
    UpdateWindow(text);
    const HWND frame = make("Static", SS_BLACKFRAME, 92, "");
    UpdateWindow(frame);
    diag::stop_drawing_record();
    bool text_drawn = false, frame_drawn = false;
    for (const auto& l : diag::drawing_record()) {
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
    const HWND lb = CreateWindow("ListBox", "", WS_CHILD | LBS_SORT, 0, 0, 100, 100, p,
                                 static_cast<HMENU>(1), 0, nullptr);
    EXPECT_GE(SendMessage(lb, LB_DIR, 0, reinterpret_cast<LPARAM>("C:\\DATA\\*.DBF")), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2);
    char buf[32] = {};
    SendMessage(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "CUST.DBF");
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    SendMessage(lb, LB_DIR, 0x0010,
                reinterpret_cast<LPARAM>("C:\\data\\*.txt"));  // with directories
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
