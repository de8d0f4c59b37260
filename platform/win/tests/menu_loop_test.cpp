/*
 * Feeds keys and mouse clicks to a window with a menu bar and checks which messages the menu loop
 * sends it. The window procedure turns the messages of interest into short strings in one shared
 * list, and tests compare either the whole list or the part that outcome() keeps. Input is queued
 * first and pump() then delivers it. The menu loop runs inside that call, so a test that has to
 * act while a menu is open registers a when_idle callback before pumping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qvtest/desktop_test.h"
#include "qvtest/input.h"
#include "win/display.h"
#include "win/gdi.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/user.h"

using namespace win;

namespace {

std::vector<std::string> seen;

// Logs and then mostly falls through to DefWindowProc, which must see the key, mouse and system
// messages for the menu to open at all. Only WM_COMMAND is answered here.
LRESULT bar_owner(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_INITMENU:
            seen.push_back("initmenu");
            break;
        case WM_INITMENUPOPUP:
            // The low word is the pop-up's position and the high word is 1 for the system menu, so
            // File logs "initpopup 0 0" and the system menu "initpopup 0 1".
            seen.push_back("initpopup " + std::to_string(LOWORD(l)) + " " +
                           std::to_string(HIWORD(l)));
            break;
        case WM_MENUSELECT:
            // The value is a command's id, a pop-up's handle for an item that opens one, or 0 when
            // the menu closes.
            seen.push_back("select " + std::to_string(w));
            break;
        case WM_MENUCHAR:
            seen.push_back("menuchar " + std::string(1, static_cast<char>(w)));
            break;
        case WM_COMMAND:
            seen.push_back("command " + std::to_string(w));
            return 0;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of a system command itself, so they are masked off
            // before comparing. SC_KEYMENU and SC_MOUSEMENU start a menu rather than result from a
            // choice, so they stay out of the log.
            if ((w & 0xFFF0) != SC_KEYMENU && (w & 0xFFF0) != SC_MOUSEMENU)
                seen.push_back("syscommand " + std::to_string(w));
            break;
        default:
            break;
    }
    return DefWindowProc(h, m, w, l);
}

// A flat list that is read in order. An MF_POPUP entry opens a level and a null text without a
// separator flag closes it. The two closing entries after Two end Recent and then Edit, which puts
// Help back on the bar.
const menus::TemplateItem kBar[] = {
    {"&File", 0, MF_POPUP},
    {"&New", 100},
    {"&Open...", 101},
    {nullptr, 0, MF_SEPARATOR},
    {"E&xit", 102},
    {nullptr, 0},
    {"&Edit", 0, MF_POPUP},
    {"&Undo\tCtrl+Z", 200, MF_GRAYED},
    {"&Recent", 0, MF_POPUP},
    {"One", 210},
    {"Two", 211},
    {nullptr, 0},
    {nullptr, 0},
    {"&Help", 300},
};

// Returns when the queue is empty and does not wait for more. If a message opens a menu,
// DispatchMessage does not come back until that menu has closed.
void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// What the person's keys did in the end: commands, system commands, WM_MENUCHAR.
std::vector<std::string> outcome() {
    std::vector<std::string> out;
    // Each prefix must match at position 0, so "command" does not also pick up the "syscommand"
    // entries.
    for (const std::string& s : seen)
        if (s.rfind("command", 0) == 0 || s.rfind("syscommand", 0) == 0 ||
            s.rfind("menuchar", 0) == 0)
            out.push_back(s);
    return out;
}

// One key of a sequence: Alt alone, or a key pressed with or without Alt.
struct Key {
    int vk;
    // Left out of a braced list it is false, so {'F'} is a plain press and {'F', true} is Alt+F.
    bool alt = false;
};

}  // namespace

class MenuLoop : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = bar_owner;
        wc.lpszClassName = "BarOwner";
        RegisterClass(&wc);
        bytes = menus::menu_template_bytes(kBar);
        hwnd = CreateWindow("BarOwner", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                            0, LoadMenuIndirect(bytes.data()), 0, nullptr);
        // Key messages go to the window with the focus, so the key tests depend on this.
        SetFocus(hwnd);
        display::reset_input();
    }
    void TearDown() override {
        DestroyWindow(hwnd);
        qvtest::DesktopTest::TearDown();
    }
    // The screen point of the menu bar's File item.
    POINT on_file() const {
        POINT o{0, 0};
        ClientToScreen(hwnd, &o);
        // The bar lies directly above the client area, so half a bar height up from the client
        // origin is its middle line. With the origin at (4, 44) and a bar height of 20, the point
        // is (14, 34).
        return POINT{o.x + 10, o.y - GetSystemMetrics(SM_CYMENU) / 2};
    }
    void click_at(POINT p) {
        // A press comes 1000 after the previous event and its release 10 later, so the first click
        // is at 1000 and 1010 and the next at 2010 and 2020. That is longer than the usual half
        // second for a double click.
        display::mouse_event(WM_LBUTTONDOWN, p, clock += 1000);
        display::mouse_event(WM_LBUTTONUP, p, clock += 10);
    }
    std::vector<BYTE> bytes;
    HWND hwnd = 0;
    // Event time handed to mouse_event. It only grows during a test and starts from 0 in the next
    // one.
    DWORD clock = 0;
};

TEST_F(MenuLoop, KeySequencesChooseFromTheBar) {
    // An empty outcome means that nothing was chosen. In the nested case Alt+E lights Undo, Down
    // moves to Recent, Right opens it with One lit, and Down and Enter choose Two, which sends
    // 211.
    const struct Case {
        const char* name;
        std::vector<Key> keys;
        std::vector<std::string> outcome;
    } cases[] = {
        {"Alt, F, Down, Enter", {{VK_MENU}, {'F'}, {VK_DOWN}, {VK_RETURN}}, {"command 101"}},
        {"Alt+F, Enter: the first item is lit", {{'F', true}, {VK_RETURN}}, {"command 100"}},
        {"Alt+F, X: a mnemonic in the pop-up", {{'F', true}, {'X'}}, {"command 102"}},
        {"Up wraps to the last item", {{'F', true}, {VK_UP}, {VK_RETURN}}, {"command 102"}},
        {"F10, Right, Right, Enter: a command on the bar",
         {{VK_F10}, {VK_RIGHT}, {VK_RIGHT}, {VK_RETURN}},
         {"command 300"}},
        {"Alt+H: a command on the bar at once", {{'H', true}}, {"command 300"}},
        {"a pop-up in a pop-up",
         {{'E', true}, {VK_DOWN}, {VK_RIGHT}, {VK_DOWN}, {VK_RETURN}},
         {"command 211"}},
        {"Right from a pop-up opens the next one",
         {{'F', true}, {VK_RIGHT}, {'R'}, {VK_RETURN}},
         {"command 210"}},
        {"a grayed item does nothing",
         {{'E', true}, {'U'}, {VK_RETURN}, {VK_ESCAPE}, {VK_ESCAPE}},
         {}},
        {"Esc closes the pop-up, Esc again the bar", {{'F', true}, {VK_ESCAPE}, {VK_ESCAPE}}, {}},
        {"Esc on the bar, then Enter goes to the window",
         {{VK_MENU}, {VK_ESCAPE}, {VK_RETURN}},
         {}},
        {"Alt again leaves the menu", {{'F', true}, {VK_MENU}}, {}},
        {"Alt+Space: the system menu",
         {{VK_SPACE, true}, {'N'}},
         {"syscommand " + std::to_string(SC_MINIMIZE)}},
        {"Left from File reaches the system menu",
         {{VK_F10}, {VK_LEFT}, {VK_DOWN}, {'X'}},
         {"syscommand " + std::to_string(SC_MAXIMIZE)}},
        {"Alt+Q: no such mnemonic", {{'Q', true}}, {"menuchar q"}},
        {"a letter no item has", {{'F', true}, {'Q'}, {VK_ESCAPE}, {VK_ESCAPE}}, {"menuchar q"}},
    };
    // The same table runs for posted messages and for device input, and both must give the same
    // outcome.
    for (const bool device : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (device ? " (device input)" : " (posted)"));
            seen.clear();
            // Beeps add up over the cases, so the count is taken first and only the difference is
            // checked.
            const std::size_t beeps = user().beeps().size();
            // Earlier cases may have left the window minimised or maximised. It is restored before
            // it gets the focus, and the log is cleared again afterwards so that nothing from
            // these two calls counts.
            ShowWindow(hwnd, SW_RESTORE);
            SetFocus(hwnd);
            seen.clear();
            for (const Key& k : c.keys) {
                if (device)
                    qvtest::device_key(k.vk, k.alt);
                else if (k.alt)
                    qvtest::alt_key(k.vk);
                else
                    qvtest::press_key(k.vk);
            }
            pump();
            EXPECT_EQ(outcome(), c.outcome);
            // A letter that matches no item is reported by WM_MENUCHAR and must beep exactly once.
            // The other cases, the grayed item among them, must stay silent.
            const bool beeped = !c.outcome.empty() && c.outcome.back().rfind("menuchar", 0) == 0;
            EXPECT_EQ(user().beeps().size(), beeps + (beeped ? 1 : 0));
            // Every pop-up is gone and the menu closed.
            EXPECT_EQ(FindWindow("#32768", nullptr), 0);
            // If the log begins with the menu opening, it must also contain the "select 0" that
            // marks its closing.
            if (!seen.empty() && seen.front() == "initmenu") {
                EXPECT_NE(std::find(seen.begin(), seen.end(), "select 0"), seen.end());
            }
        }
    }
}

TEST_F(MenuLoop, TheMessagesComeInThePlatformsOrder) {
    qvtest::alt_key('F');
    qvtest::press_key(VK_DOWN);
    qvtest::press_key(VK_RETURN);
    pump();
    const HMENU file = GetSubMenu(GetMenu(hwnd), 0);
    // File has no command id, so its selection is logged by handle. New is lit as soon as the
    // pop-up opens, and the closing "select 0" comes before the command.
    const std::vector<std::string> expected = {
        "initmenu",      "select " + std::to_string(file),
        "initpopup 0 0", "select 100",
        "select 101",    "select 0",
        "command 101",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(MenuLoop, AnOpenPopupIsAWindowOnTheScreen) {
    // Registered before pumping, because the callback has to run while the menu loop is waiting
    // for input.
    user().when_idle(MSGF_MENU, "look at the open menu", [this](HWND) {
        const HWND popup = FindWindow("#32768", nullptr);
        // A failed assertion returns from the callback only, not from the test.
        ASSERT_NE(popup, 0);
        EXPECT_TRUE(IsWindowVisible(popup));
        EXPECT_EQ(GetActiveWindow(), hwnd);  // the menu does not take the activation
        RECT r;
        GetWindowRect(popup, &r);
        POINT o{0, 0};
        ClientToScreen(hwnd, &o);
        EXPECT_EQ(r.top, o.y);  // just below the bar
        // File has four items, but one is a separator that may be lower than a text row, so only
        // three full rows are required.
        EXPECT_GE(r.bottom - r.top, 3 * GetSystemMetrics(SM_CYMENU));
        // The lit item is drawn in the highlight colour.
        const HDC dc = GetDC(popup);
        // Half a row down is the middle of the first item, and one and a half rows down the middle
        // of the second: 10 and 30 for a row height of 20. New is lit and Open... is not.
        EXPECT_EQ(GetPixel(dc, 2, GetSystemMetrics(SM_CYMENU) / 2), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(GetPixel(dc, 2, GetSystemMetrics(SM_CYMENU) * 3 / 2), GetSysColor(COLOR_MENU));
        ReleaseDC(popup, dc);
        // The first Escape closes the pop-up and the second leaves the bar, which lets the pump
        // return.
        qvtest::press_key(VK_ESCAPE);
        qvtest::press_key(VK_ESCAPE);
    });
    qvtest::alt_key('F');
    pump();
    EXPECT_EQ(FindWindow("#32768", nullptr), 0);
    EXPECT_TRUE(outcome().empty());
}

TEST_F(MenuLoop, APressOnTheBarOpensTheMenuAndAClickChooses) {
    user().when_idle(MSGF_MENU, "click Open...", [this](HWND) {
        const HWND popup = FindWindow("#32768", nullptr);
        ASSERT_NE(popup, 0);
        POINT p{10, GetSystemMetrics(SM_CYMENU) * 3 / 2};  // the second item
        ClientToScreen(popup, &p);
        click_at(p);
    });
    click_at(on_file());
    pump();
    EXPECT_EQ(outcome(), std::vector<std::string>{"command 101"});
    EXPECT_NE(std::find(seen.begin(), seen.end(), "initpopup 0 0"), seen.end());
    // The mouse capture must have been given up once the menu closed.
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(FindWindow("#32768", nullptr), 0);
}

TEST_F(MenuLoop, APressOutsideTheMenuClosesIt) {
    user().when_idle(MSGF_MENU, "click beside the menu", [this](HWND) {
        POINT p{250, 150};
        ClientToScreen(hwnd, &p);
        // Only the press is sent here, so the menu has to close without waiting for a release. The
        // release follows once the menu has gone and must not choose anything.
        display::mouse_event(WM_LBUTTONDOWN, p, clock += 1000);
    });
    click_at(on_file());
    pump();
    display::mouse_event(WM_LBUTTONUP, on_file(), clock += 10);
    pump();
    EXPECT_TRUE(outcome().empty());
    EXPECT_EQ(FindWindow("#32768", nullptr), 0);
}

TEST_F(MenuLoop, TheSystemMenuBoxOpensTheSystemMenu) {
    user().when_idle(MSGF_MENU, "choose Maximize", [](HWND) { qvtest::press_key('X'); });
    RECT wr;
    GetWindowRect(hwnd, &wr);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    // The distance from the window's left edge to its client area is the border width. Four pixels
    // further in, both across and down, lies on the system menu box at the left of the caption.
    const int b = o.x - wr.left;
    click_at(POINT{wr.left + b + 4, wr.top + b + 4});
    pump();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "initpopup 0 1"), seen.end());
    EXPECT_EQ(outcome(), std::vector<std::string>{"syscommand " + std::to_string(SC_MAXIMIZE)});
    EXPECT_TRUE(IsZoomed(hwnd));
}

TEST_F(MenuLoop, TheCaptionButtonsMinimizeMaximizeAndRestore) {
    // Finds a caption button counted from the right, 1 for maximise and 2 for minimise. With a
    // window from 0 to 300, a border of 4 and a caption of 20, the size is 19 and the x values are
    // 285 and 265. The rectangle is read on each call because maximising moves the buttons.
    const auto button = [this](int from_right) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        POINT o{0, 0};
        ClientToScreen(hwnd, &o);
        const int b = o.x - wr.left;
        const int size = GetSystemMetrics(SM_CYCAPTION) - 1;
        return POINT{wr.right - b - size * from_right - from_right + size / 2, wr.top + b + 4};
    };
    EXPECT_EQ(
        SendMessage(hwnd, WM_NCHITTEST, 0,
                    MAKELPARAM(static_cast<WORD>(button(1).x), static_cast<WORD>(button(1).y))),
        HTMAXBUTTON);
    click_at(button(1));
    pump();
    EXPECT_TRUE(IsZoomed(hwnd));
    click_at(button(1));  // the maximised window's button restores it
    pump();
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_EQ(
        SendMessage(hwnd, WM_NCHITTEST, 0,
                    MAKELPARAM(static_cast<WORD>(button(2).x), static_cast<WORD>(button(2).y))),
        HTMINBUTTON);
    click_at(button(2));
    pump();
    EXPECT_TRUE(IsIconic(hwnd));
    // The log is not cleared between the clicks, so it holds all three commands in order.
    const std::vector<std::string> expected = {"syscommand " + std::to_string(SC_MAXIMIZE),
                                               "syscommand " + std::to_string(SC_RESTORE),
                                               "syscommand " + std::to_string(SC_MINIMIZE)};
    EXPECT_EQ(outcome(), expected);
}

// F10 opens the bar on its release only when its press went to the default
// processing: an accelerator that took the press keeps the bar shut.
TEST_F(MenuLoop, F10OpensTheBarOnlyWhenItsPressWasNotAnAccelerator) {
    const ACCEL keys[] = {{FVIRTKEY, VK_F10, 400}};
    const HACCEL accel = menus::create_accelerators(keys);
    // A pump with an optional accelerator step. A translated message is neither translated further
    // nor dispatched, so the default processing never sees that F10 press.
    const auto run = [&](bool translate) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (translate && TranslateAccelerator(hwnd, accel, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    };
    for (const bool device : {false, true}) {
        SCOPED_TRACE(device ? "device input" : "posted");
        seen.clear();
        device ? qvtest::device_key(VK_F10) : qvtest::press_key(VK_F10);
        run(true);
        EXPECT_EQ(outcome(), std::vector<std::string>{"command 400"});
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "initmenu"), 1);  // the accelerator's
        EXPECT_EQ(FindWindow("#32768", nullptr), 0);

        // Without the accelerator the bar opens; Escape closes it again.
        seen.clear();
        // This has to be in place before the key is pumped, since run() cannot return while the
        // bar is still open.
        user().when_idle(MSGF_MENU, "close the bar", [](HWND) { qvtest::press_key(VK_ESCAPE); });
        device ? qvtest::device_key(VK_F10) : qvtest::press_key(VK_F10);
        run(false);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "initmenu"), 1);  // the menu loop's
        EXPECT_TRUE(outcome().empty());

        // F10 in the open menu closes it; its release does not open it again.
        seen.clear();
        user().when_idle(MSGF_MENU, "press F10 again", [device](HWND) {
            device ? qvtest::device_key(VK_F10) : qvtest::press_key(VK_F10);
        });
        device ? qvtest::device_key(VK_F10) : qvtest::press_key(VK_F10);
        run(false);
        // A second "initmenu" would mean that the release of the closing F10 had opened the bar
        // again.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "initmenu"), 1);
        EXPECT_EQ(FindWindow("#32768", nullptr), 0);
    }
    menus::destroy_accelerators(accel);
}
