/*
 * Builds a frame window, an MDI client and three document windows, then checks how activation,
 * maximising, arranging and keyboard commands change them. The fixture makes the same scene for
 * each test: a menu bar, a client tied to the Window menu, and documents One, Two and Three, with
 * Three active because it was created last. Both window procedures write into one shared event
 * list, which a test clears just before the step it measures. The keyboard tests send their keys
 * first and then run a message loop until the queue is empty.
 */
#include "win/mdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "qvtest/input.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/user.h"

using namespace win;

namespace {

// Shared by both window procedures. SetUp empties it before the windows exist, so whatever their
// creation logs is still in it when a test starts.
std::vector<std::string> events;
// DefFrameProc needs the client's handle and a plain window procedure cannot reach the fixture, so
// SetUp stores the handle here too.
HWND the_client = 0;

// Gives a zero handle the name "0", so the log can show that there was no window. The buffer holds
// 31 characters and the terminator, enough for the titles used here.
std::string name_of(HWND h) {
    char buf[32] = {};
    GetWindowText(h, buf, sizeof buf);
    return h ? buf : "0";
}

LRESULT doc_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_MDIACTIVATE:
            // The low word of lParam is the child being activated and the high word the one losing
            // activation. Both children get the same pair and differ only in wParam, so a switch
            // from Three to One logs "Three mdiactivate off new=One old=Three".
            events.push_back(name_of(h) + " mdiactivate " + (w ? "on" : "off") +
                             " new=" + name_of(LOWORD(l)) + " old=" + name_of(HIWORD(l)));
            break;
        case WM_NCACTIVATE:
            events.push_back(name_of(h) + " ncactivate " + (w ? "on" : "off"));
            break;
        case WM_SETFOCUS:
            events.push_back(name_of(h) + " setfocus");
            break;
        case WM_KILLFOCUS:
            events.push_back(name_of(h) + " killfocus");
            break;
        default:
            break;
    }
    // Logged messages go on to the default procedure too, because it does the child's share of
    // focus, sizing and system menu work.
    return DefMDIChildProc(h, m, w, l);
}

LRESULT frame_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) events.push_back("frame command " + std::to_string(w));
    // WM_COMMAND must be passed on after logging. The default frame procedure acts on the document
    // ids and on SC_RESTORE, so returning early would leave those commands without effect.
    return DefFrameProc(h, the_client, m, w, l);
}

// Gives a child's rectangle in its parent's client coordinates. Only the top left corner is
// converted, and the size is added back: a child at 110 to 310 on the screen, in a parent whose
// client area starts at 100, comes out as 10 to 210.
RECT place(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(child), &p);
    return RECT{p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top};
}

}  // namespace

class Mdi : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        events.clear();
        WNDCLASS fc{};
        fc.lpfnWndProc = frame_proc;
        fc.lpszClassName = "MdiFrame";
        RegisterClass(&fc);
        WNDCLASS dc{};
        dc.lpfnWndProc = doc_proc;
        dc.lpszClassName = "MdiDoc";
        RegisterClass(&dc);
        bar = CreateMenu();
        window_menu = CreatePopupMenu();
        AppendMenu(window_menu, MF_STRING, 50, "&Cascade");
        // The empty File pop-up makes the bar two items long, the count that later tests expect
        // when no child is maximised.
        AppendMenu(bar, MF_POPUP, CreatePopupMenu(), "&File");
        AppendMenu(bar, MF_POPUP, window_menu, "&Window");
        frame = CreateWindow("MdiFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                             0, bar, 0, nullptr);
        // The client adds its document list to this menu and numbers the documents from 256, so
        // One, Two and Three get 256, 257 and 258.
        CLIENTCREATESTRUCT ccs{window_menu, 256};
        RECT r{};
        GetClientRect(frame, &r);
        // Set before the documents are created, so that frame messages caused by their creation
        // already reach DefFrameProc with this client.
        client = the_client =
            CreateWindow("MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                         r.right, r.bottom, frame, static_cast<HMENU>(1), 0, &ccs);
        for (const char* name : {"One", "Two", "Three"}) {
            // The defaults leave position and size to the client. The style is 0, so a style bit
            // seen on a document later was added by the MDI code.
            MDICREATESTRUCT mc{"MdiDoc",      name, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, 0,    0};
            docs.push_back(static_cast<HWND>(
                SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc))));
        }
    }
    void TearDown() override {
        // Takes the client, the documents and the menu bar with it.
        DestroyWindow(frame);
        qvtest::DesktopTest::TearDown();
    }
    // Writes each Window menu item as its text, then "=id" if the id is not 0, then "*" if it is
    // checked. The separator has neither text nor id and becomes an empty string.
    std::vector<std::string> window_list() {
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(window_menu); ++i) {
            char buf[32] = {};
            GetMenuString(window_menu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
            const UINT id = GetMenuItemID(window_menu, i);
            const bool checked =
                GetMenuState(window_menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED;
            out.push_back(std::string(buf) + (id ? "=" + std::to_string(id) : "") +
                          (checked ? "*" : ""));
        }
        return out;
    }
    HWND frame = 0, client = 0;
    HMENU bar = 0, window_menu = 0;
    std::vector<HWND> docs;
};

TEST_F(Mdi, ChildrenAreListedOnTheWindowMenuFromTheFirstId) {
    ASSERT_EQ(docs.size(), 3u);
    // A failed creation still pushes a 0 handle, so the size check alone does not prove that the
    // windows exist.
    for (HWND d : docs) ASSERT_NE(d, 0);
    const std::vector<std::string> expected = {"&Cascade=50", "", "&1 One=256", "&2 Two=257",
                                               "&3 Three=258*"};
    EXPECT_EQ(window_list(), expected);
    EXPECT_EQ(GetDlgCtrlID(docs[1]), 257);
    // The boxes are added to every document window.
    EXPECT_NE(GetWindowLong(docs[0], GWL_STYLE) & WS_MAXIMIZEBOX, 0);
    // The low word of the answer is the active child and the high word is 1 when it is maximised,
    // 0 here.
    EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, 0), MAKELONG(docs[2], 0));
    // Choosing from the list activates the child.
    SendMessage(frame, WM_COMMAND, 256, 0);
    EXPECT_EQ(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), docs[0]);
    EXPECT_EQ(window_list()[2], "&1 One=256*");
    // A destroyed child leaves the list and the ids close up.
    SendMessage(client, WM_MDIDESTROY, docs[1], 0);
    const std::vector<std::string> after = {"&Cascade=50", "", "&1 One=256*", "&2 Three=257"};
    EXPECT_EQ(window_list(), after);
    EXPECT_EQ(GetDlgCtrlID(docs[2]), 257);
}

TEST_F(Mdi, ActivationTellsTheOldChildFirst) {
    events.clear();
    SendMessage(client, WM_MDIACTIVATE, docs[0], 0);
    // Focus moves last, after both children have heard of the switch.
    const std::vector<std::string> expected = {
        "Three ncactivate off", "Three mdiactivate off new=One old=Three",
        "One ncactivate on",    "One mdiactivate on new=One old=Three",
        "Three killfocus",      "One setfocus",
    };
    EXPECT_EQ(events, expected);
    events.clear();
    // With no child named, the step starts from the active one. An lParam of 0 goes on from One to
    // Two, and 1 goes back to One.
    SendMessage(client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), docs[1]);
    SendMessage(client, WM_MDINEXT, 0, 1);
    EXPECT_EQ(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), docs[0]);
}

TEST_F(Mdi, MaximisingPutsTheChildsSystemMenuFirstOnTheBar) {
    SendMessage(client, WM_MDIMAXIMIZE, docs[1], 0);
    EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, 0), MAKELONG(docs[1], 1));
    EXPECT_TRUE(IsZoomed(docs[1]));
    // The child's system menu is inserted at position 0, so File and Window sit one place further
    // right while a child is maximised.
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(docs[1], FALSE));
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_BITMAP, MF_BITMAP);
    EXPECT_EQ(name_of(frame), "Frame - [Two]");
    // The client area is all the child's.
    RECT cr{}, dr{};
    GetClientRect(client, &cr);
    GetClientRect(docs[1], &dr);
    EXPECT_EQ(dr.right, cr.right);
    EXPECT_EQ(dr.bottom, cr.bottom);
    // Another child activated stays maximised in its turn.
    SendMessage(client, WM_MDIACTIVATE, docs[0], 0);
    EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, 0), MAKELONG(docs[0], 1));
    EXPECT_FALSE(IsZoomed(docs[1]));
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(docs[0], FALSE));
    // SC_RESTORE from the bar's system menu comes to the frame as a command.
    SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
    EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, 0), MAKELONG(docs[0], 0));
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_FALSE(IsZoomed(docs[0]));
    EXPECT_EQ(name_of(frame), "Frame");
}

TEST_F(Mdi, CascadeAndTileArrangeTheChildren) {
    SendMessage(client, WM_MDICASCADE, 0, 0);
    // Each cascaded window is offset by one caption and one frame. With a caption of 20 and a
    // frame of 4, the offsets are 0, 24 and 48.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // The active child comes last, on top.
    EXPECT_EQ(place(docs[0]).left, 0);
    EXPECT_EQ(place(docs[1]).top, step);
    EXPECT_EQ(place(docs[2]).left, 2 * step);
    // GW_CHILD gives the topmost child, so this checks the stacking order as well as the
    // positions.
    EXPECT_EQ(GetWindow(client, GW_CHILD), docs[2]);
    SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
    RECT c{};
    GetClientRect(client, &c);
    // Three windows: two columns, the first with one window, the second with two.
    const RECT a = place(docs[0]), b = place(docs[1]), d = place(docs[2]);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.bottom - a.top, c.bottom);
    EXPECT_EQ(b.left, c.right / 2);
    EXPECT_EQ(d.left, c.right / 2);
    EXPECT_EQ(d.top, c.bottom / 2);
    SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    // The same split turned on its side: One fills the top row and Two starts the lower row at
    // half the height.
    EXPECT_EQ(place(docs[0]).right - place(docs[0]).left, c.right);
    EXPECT_EQ(place(docs[1]).top, c.bottom / 2);
}

TEST_F(Mdi, KeysCloseAndMoveBetweenDocuments) {
    // The message carries no Ctrl state, so the key is set down in the keyboard state first and
    // released again after the two Ctrl calls.
    keyboard::set_key_down(VK_CONTROL, true);
    MSG m{docs[2], WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateMDISysAccel(client, &m));
    EXPECT_EQ(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), docs[0]);
    MSG close{docs[0], WM_KEYDOWN, VK_F4, 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateMDISysAccel(client, &close));
    keyboard::set_key_down(VK_CONTROL, false);
    // No messages are pumped in between, so the document must be gone by the time the translate
    // call returns.
    EXPECT_FALSE(IsWindow(docs[0]));
    EXPECT_EQ(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), docs[2]);
    // The same key without Ctrl is not taken, which leaves it for normal dispatch.
    MSG plain{docs[2], WM_KEYDOWN, VK_F4, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMDISysAccel(client, &plain));
}

TEST_F(Mdi, TheMaximisedChildsSystemMenuOpensFromTheKeyboard) {
    SendMessage(client, WM_MDIMAXIMIZE, docs[1], 0);
    SetFocus(docs[1]);
    events.clear();
    // Alt lights the first item of the bar (the child's system menu), Enter
    // opens it, R chooses Restore: the frame gets it as a command.
    qvtest::device_key(VK_MENU);
    qvtest::device_key(VK_RETURN);
    qvtest::device_key('R');
    MSG m;
    // The keys are already waiting when the loop starts. The menu opens inside DispatchMessage and
    // reads the later keys itself.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // Searched for rather than compared as a whole list, because focus and activation changes are
    // logged as well.
    EXPECT_NE(
        std::find(events.begin(), events.end(), "frame command " + std::to_string(SC_RESTORE)),
        events.end());
    EXPECT_FALSE(IsZoomed(docs[1]));
    EXPECT_EQ(GetMenuItemCount(bar), 2);
}

TEST_F(Mdi, AltMinusOpensTheActiveChildsSystemMenu) {
    SendMessage(client, WM_MDIACTIVATE, docs[0], 0);
    SetFocus(docs[0]);
    // Alt+Minus, then X: Maximize, sent to the child itself.
    qvtest::device_key(0xBD, true);  // the minus key
    qvtest::device_key('X');
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_TRUE(IsZoomed(docs[0]));
    // Once maximised, the child has its system menu at the front of the frame's bar.
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(docs[0], FALSE));
}

TEST_F(Mdi, AltMinusOnAMaximisedChildOpensItsMenuOnTheBar) {
    SendMessage(client, WM_MDIMAXIMIZE, docs[2], 0);
    SetFocus(docs[2]);
    events.clear();
    qvtest::device_key(0xBD, true);  // Alt+Minus, then R: Restore
    qvtest::device_key('R');
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The menu now belongs to the bar, so the choice reaches the frame as WM_COMMAND instead of
    // going straight to the child.
    EXPECT_NE(
        std::find(events.begin(), events.end(), "frame command " + std::to_string(SC_RESTORE)),
        events.end());
    EXPECT_FALSE(IsZoomed(docs[2]));
}
