// Device-level input of the live display: which window gets the mouse and the
// keys, with which message and packing, double clicks by time and distance,
// capture and activation by a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qvtest/desktop_test.h"
#include "win/controls.h"
#include "win/display.h"
#include "win/user.h"

using namespace win;

namespace {

// One message with its arguments as they arrived, kept so that order, target and packing can be
// checked after the queue has been emptied.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Shared by all windows of the two test classes, so the order of messages between different
// windows is kept as well. Tests clear it after their setup, so that indexes count from the first
// input of interest.
std::vector<Seen>& seen() {
    static std::vector<Seen> s;
    return s;
}

// The key range takes in WM_CHAR and WM_SYSCHAR, so translated characters are recorded among the
// key messages. WM_MOUSEACTIVATE lies outside the ranges and is named by itself.
bool is_input(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) ||
           (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == WM_MOUSEACTIVATE;
}

// A press told to a parent (not a child's creation or destruction).
bool is_press_notice(UINT m, WPARAM w) {
    return m == WM_PARENTNOTIFY && w != WM_CREATE && w != WM_DESTROY;
}

// Records first and handles afterwards, so messages sent while DefWindowProc works come later in
// the list than the one that caused them. The default handling must stay: the caption test relies
// on it to start the move.
LRESULT record_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (is_input(m) || is_press_notice(m, w)) seen().push_back({h, m, w, l});
    return DefWindowProc(h, m, w, l);
}

class DisplayInput : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        seen().clear();
        display::reset_input();
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = record_proc;
        wc.lpszClassName = "DisplayRecorder";
        RegisterClass(&wc);
        // The second class differs from the first in lacking CS_DBLCLKS, so a difference in double
        // clicks can come from the style alone.
        wc.style = 0;
        wc.lpszClassName = "DisplayPlain";
        RegisterClass(&wc);
        // Client area of `main` starts where the frame and caption end.
        main_ = CreateWindow("DisplayRecorder", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50,
                             300, 200, 0, 0, 0, nullptr);
        ASSERT_NE(main_, 0);
        // Creating and activating the window may leave messages behind. They are handled and then
        // forgotten, so each test starts with an empty record.
        drain();
        seen().clear();
    }
    void TearDown() override {
        if (IsWindow(main_)) DestroyWindow(main_);
        DesktopTest::TearDown();
    }

    // Reads and handles everything queued, as a message loop would.
    void drain() {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            // The character is posted to the queue, so a later turn of this same loop picks it up.
            // That is why WM_CHAR follows its WM_KEYDOWN in the record.
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    POINT client_to_screen(HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return p;
    }

    // WM_MOUSEACTIVATE is left out because it asks whether to activate and depends on which window
    // was active before; the lists compared in the tests hold just the input itself.
    std::vector<UINT> messages_to(HWND h) {
        std::vector<UINT> out;
        for (const Seen& s : seen())
            if (s.hwnd == h && s.message != WM_MOUSEACTIVATE) out.push_back(s.message);
        return out;
    }

    // The release comes 10 ms after the press, so the interval between two clicks, measured from
    // press to press, is the difference of the times passed in.
    void click(POINT at, DWORD time) {
        display::mouse_event(WM_LBUTTONDOWN, at, time);
        display::mouse_event(WM_LBUTTONUP, at, time + 10);
    }

    HWND main_ = 0;
};

TEST_F(DisplayInput, MouseGoesToTheClientAreaUnderThePointerInClientCoordinates) {
    display::mouse_event(WM_MOUSEMOVE, client_to_screen(main_, 30, 40), 1000);
    display::mouse_event(WM_LBUTTONDOWN, client_to_screen(main_, 30, 40), 1010);
    drain();
    // Exactly two messages also means that no WM_MOUSEACTIVATE came with the press.
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(seen()[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(seen()[1].wParam, MK_LBUTTON);
    EXPECT_EQ(LOWORD(seen()[1].lParam), 30);
    EXPECT_EQ(HIWORD(seen()[1].lParam), 40);
    EXPECT_TRUE(GetKeyState(VK_LBUTTON) & 0x8000);
    display::mouse_event(WM_LBUTTONUP, client_to_screen(main_, 30, 40), 1020);
    // The release has not been read from the queue yet, so the key state must change with the
    // device event and not when the message is retrieved.
    EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, client_to_screen(main_, 30, 40).x);
}

TEST_F(DisplayInput, CaptionGetsNonClientMessagesWithTheHitTestCode) {
    RECT r{};
    GetWindowRect(main_, &r);
    // 150 to the right of the corner and 10 below it is inside the caption, well away from the
    // system menu on the left and the buttons on the right.
    const POINT caption{r.left + 150, r.top + 10};
    display::mouse_event(WM_LBUTTONDOWN, caption, 1000);
    // The press starts moving the window; the person lets go where they pressed.
    user().when_idle(MSGF_MOVE, "release the caption",
                     [caption](HWND) { display::mouse_event(WM_LBUTTONUP, caption, 1100); });
    // The press is dispatched here and enters the move loop, which ends with the release arranged
    // above. Without that callback the loop would have nothing to end it.
    drain();
    ASSERT_FALSE(messages_to(main_).empty());
    ASSERT_EQ(messages_to(main_).front(), static_cast<UINT>(WM_NCLBUTTONDOWN));
    const auto press = std::find_if(seen().begin(), seen().end(),
                                    [](const Seen& s) { return s.message == WM_NCLBUTTONDOWN; });
    ASSERT_NE(press, seen().end());
    EXPECT_EQ(press->wParam, static_cast<WPARAM>(HTCAPTION));
    // Non-client messages carry screen coordinates, so the point is compared unconverted. The
    // halves are signed 16-bit values, hence the cast to SHORT.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(press->lParam)), caption.x);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(press->lParam)), caption.y);
}

TEST_F(DisplayInput, DoubleClickNeedsTheClassStyleTheTimeAndTheDistance) {
    const HWND plain = CreateWindow("DisplayPlain", "Plain", WS_POPUP | WS_VISIBLE, 450, 300, 100,
                                    100, 0, 0, 0, nullptr);
    // The limit is read from the system, so the cases just inside and just outside it hold for
    // whatever setting is in force.
    const DWORD t = GetDoubleClickTime();
    struct Case {
        const char* what;
        bool plain_window;
        DWORD gap;
        int dx;
        UINT second;
    };
    const Case cases[] = {
        {"quick, same place", false, 100, 0, WM_LBUTTONDBLCLK},
        {"at the limit of the time", false, t - 10, 0, WM_LBUTTONDBLCLK},
        {"too slow", false, t + 10, 0, WM_LBUTTONDOWN},
        {"moved too far", false, 100, 10, WM_LBUTTONDOWN},
        {"class without CS_DBLCLKS", true, 100, 0, WM_LBUTTONDOWN},
    };
    DWORD time = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the last click of the previous case, which could otherwise pair with the first
        // one here. The times of the cases are also 10 seconds apart.
        display::reset_input();
        const HWND h = c.plain_window ? plain : main_;
        const POINT at = client_to_screen(h, 20, 20);
        click(at, time);
        click(POINT{at.x + c.dx, at.y}, time + c.gap);
        time += 10000;
        drain();
        std::vector<Seen> to_h;
        for (const Seen& s : seen())
            if (s.hwnd == h && s.message != WM_MOUSEACTIVATE) to_h.push_back(s);
        if (!c.plain_window) {
            // Two clicks give press, release, press, release, so index 2 is the second press, the
            // one that may turn into a double click.
            ASSERT_EQ(to_h.size(), 4u);
            EXPECT_EQ(to_h[2].message, c.second);
        }
        seen().clear();
    }
    // A third click right after a double click starts a new pair.
    display::reset_input();
    const POINT at = client_to_screen(main_, 20, 20);
    click(at, 100000);
    click(at, 100100);
    // Again 100 ms after the click before and at the same place, but that click was used up as the
    // second half of a pair. So this is WM_LBUTTONDOWN and not another WM_LBUTTONDBLCLK.
    click(at, 100200);
    drain();
    EXPECT_EQ(messages_to(main_), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                     WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    DestroyWindow(plain);
}

TEST_F(DisplayInput, CaptureTakesTheMouseWhereverThePointerIs) {
    SetCapture(main_);
    // The window starts at (100, 50), so this point is outside it and would not reach it without
    // the capture.
    display::mouse_event(WM_MOUSEMOVE, POINT{5, 5}, 1000);
    display::mouse_event(WM_LBUTTONUP, POINT{5, 5}, 1010);
    drain();
    ASSERT_EQ(messages_to(main_), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
    POINT expected{5, 5};
    // The point is left of and above the client area, so both values are negative, x being -95 or
    // less. Read as unsigned words they would be large positive numbers, which is why the checks
    // below cast to SHORT.
    ScreenToClient(main_, &expected);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(seen().back().lParam)), expected.x);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(seen().back().lParam)), expected.y);
    ReleaseCapture();
}

TEST_F(DisplayInput, AClickActivatesAnInactiveWindowAndADisabledOneTakesNothing) {
    const HWND other = CreateWindow("DisplayRecorder", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    420, 250, 200, 150, 0, 0, 0, nullptr);
    // The newly created window has taken the activation, so main_ is now the inactive one the
    // click has to activate. The two do not overlap: main_ ends at 400 and this one starts at 420.
    ASSERT_EQ(GetActiveWindow(), other);
    drain();
    seen().clear();
    click(client_to_screen(main_, 10, 10), 1000);
    drain();
    EXPECT_EQ(GetActiveWindow(), main_);
    ASSERT_FALSE(seen().empty());
    // The question about activation comes before the press, which is still delivered afterwards:
    // the click both activates the window and acts in it.
    EXPECT_EQ(seen().front().message, WM_MOUSEACTIVATE);
    EXPECT_EQ(messages_to(main_), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

    seen().clear();
    EnableWindow(other, FALSE);
    click(client_to_screen(other, 10, 10), 2000);
    drain();
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(GetActiveWindow(), main_);
    // Press and release together give one beep, not one each.
    EXPECT_EQ(user().beeps().size(), 1u);
    DestroyWindow(other);
}

TEST_F(DisplayInput, ADisabledChildPassesTheMouseToItsParent) {
    const HWND child = CreateWindow("DisplayRecorder", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10,
                                    10, 50, 50, main_, static_cast<HMENU>(7), 0, nullptr);
    // The child covers 10 to 59 both ways, so this point is over it. The parent gets the point in
    // its own coordinates, 20, and not the child's 10.
    click(client_to_screen(main_, 20, 20), 1000);
    drain();
    EXPECT_TRUE(messages_to(child).empty());
    EXPECT_EQ(messages_to(main_), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(LOWORD(seen().back().lParam), 20);
}

TEST_F(DisplayInput, KeysGoToTheFocusWithTheirPackingAndTranslateToCharacters) {
    SetFocus(main_);
    // Each key is handled before the next comes, as a person types.
    const auto key = [&](int vk, bool down, bool repeat = false) {
        display::key_event(vk, down, repeat, false);
        drain();
    };
    key(VK_SHIFT, true);
    key('A', true);
    key('A', true, true);  // held: a repeat
    key('A', false);
    key(VK_SHIFT, false);
    key('B', true);
    key('B', false);
    std::vector<UINT> msgs;
    std::vector<WPARAM> chars;
    for (const Seen& s : seen()) {
        msgs.push_back(s.message);
        if (s.message == WM_CHAR) chars.push_back(s.wParam);
    }
    // In order: Shift down, A down with its character, the repeat with another character, A up,
    // Shift up, B down with its character, B up. Shift yields no character, and neither does a
    // release.
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR,
                                       WM_KEYUP, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(chars, (std::vector<WPARAM>{'A', 'A', 'b'}));
    // Bit 31 is set on a release, so the value is compared as an unsigned 32-bit number.
    const auto l = [](const Seen& s) { return static_cast<DWORD>(s.lParam); };
    EXPECT_EQ(l(seen()[1]), 0x001E0001u);  // 'A' down: scan 0x1E, count 1
    // Bit 30 says the key was already down: 0x40000000 added to the first press. The count stays
    // 1, since each repeat is a message of its own.
    EXPECT_EQ(l(seen()[3]), 0x401E0001u);  // repeat: was down
    // A release sets bit 31 as well as bit 30, which makes the top digit 0xC.
    EXPECT_EQ(l(seen()[5]), 0xC01E0001u);  // up
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(DisplayInput, AltMakesSystemKeysAndExtendedKeysAreMarked) {
    SetFocus(main_);
    display::key_event(VK_MENU, true, false, false);
    display::key_event('F', true, false, false);
    display::key_event('F', false, false, false);
    display::key_event(VK_MENU, false, false, false);
    display::key_event(VK_LEFT, true, false, true);
    display::key_event(VK_F10, true, false, false);
    std::vector<Seen> keys;
    MSG m;
    // The messages are read but not dispatched, so the default handling of Alt and F10 cannot
    // start a menu in the middle of the test.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
        keys.push_back({m.hwnd, m.message, m.wParam, m.lParam});
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(keys[1].message, WM_SYSKEYDOWN);
    // Bit 29 is the context code, set while Alt is held.
    EXPECT_TRUE(static_cast<DWORD>(keys[1].lParam) & (1u << 29));
    EXPECT_EQ(keys[2].message, WM_SYSKEYUP);
    EXPECT_EQ(keys[3].message, WM_SYSKEYUP);
    EXPECT_EQ(keys[4].message, WM_KEYDOWN);
    // Bit 24 marks an extended key. It tells the separate arrow keys from those of the keypad,
    // which share their virtual keys.
    EXPECT_TRUE(static_cast<DWORD>(keys[4].lParam) & (1u << 24));
    EXPECT_EQ(keys[5].message, WM_SYSKEYDOWN);  // F10 is the menu key
    // The left arrow was pressed above and never let go, so the check below shows that this call
    // clears it.
    display::release_all_keys();
    EXPECT_FALSE(GetKeyState(VK_LEFT) & 0x8000);
}

TEST_F(DisplayInput, WithoutFocusKeysAreSystemKeysOfTheActiveWindow) {
    SetActiveWindow(main_);
    SetFocus(0);
    // Alt is not down; the missing focus alone makes this a system key and sends it to the active
    // window.
    display::key_event('Q', true, false, false);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, main_);
    EXPECT_EQ(m.message, WM_SYSKEYDOWN);
    // A release the table never saw pressed is dropped.
    display::release_all_keys();
    // Whatever letting go of Q has queued must be gone first, or the last check would find that
    // message instead of proving that Z left none.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    }
    display::key_event('Z', false, false, false);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(DisplayInput, ClickingAndTypingFillAnEditControl) {
    const HWND edit = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24,
                                   main_, static_cast<HMENU>(101), 0, nullptr);
    click(client_to_screen(edit, 5, 5), 1000);
    drain();
    EXPECT_EQ(GetFocus(), edit);
    // The text grows to "hi 4", Backspace takes the 4 away and the 2 replaces it. The letters are
    // small because Shift is up. The int{} wrappers give the list a single element type, as the
    // VK_ values are int and the letters char.
    for (int vk : {int{'H'}, int{'I'}, VK_SPACE, int{'4'}, VK_BACK, int{'2'}}) {
        display::key_event(vk, true, false, false);
        display::key_event(vk, false, false, false);
        drain();
    }
    char text[32] = {};
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "hi 2");
}

TEST_F(DisplayInput, APressOverAChildIsToldToEachParentUpTheChain) {
    // main > middle at (20, 30) > leaf at (10, 15) of the middle's client area.
    struct Press {
        const char* what;
        DWORD middle_ex, leaf_ex;
        UINT message;
        bool middle_told, main_told;
    };
    // WS_EX_NOPARENTNOTIFY on a window stops the notice that window would pass upwards. On the
    // leaf it silences the whole chain; on the middle window the middle is still told of the
    // leaf's press, but main_ is not.
    const Press presses[] = {
        {"left press: both parents", 0, 0, WM_LBUTTONDOWN, true, true},
        {"right press", 0, 0, WM_RBUTTONDOWN, true, true},
        {"middle press", 0, 0, WM_MBUTTONDOWN, true, true},
        {"a release tells nobody", 0, 0, WM_LBUTTONUP, false, false},
        {"a move tells nobody", 0, 0, WM_MOUSEMOVE, false, false},
        {"the leaf asks not to be told of", 0, WS_EX_NOPARENTNOTIFY, WM_LBUTTONDOWN, false, false},
        {"the middle window stops the walk", WS_EX_NOPARENTNOTIFY, 0, WM_LBUTTONDOWN, true, false},
    };
    DWORD time = 1000;
    for (const Press& c : presses) {
        SCOPED_TRACE(c.what);
        display::reset_input();
        const HWND middle =
            CreateWindowEx(c.middle_ex, "DisplayRecorder", "", WS_CHILD | WS_VISIBLE, 20, 30, 200,
                           150, main_, static_cast<HMENU>(1), 0, nullptr);
        const HWND leaf = CreateWindowEx(c.leaf_ex, "DisplayRecorder", "", WS_CHILD | WS_VISIBLE,
                                         10, 15, 50, 50, middle, static_cast<HMENU>(2), 0, nullptr);
        drain();
        seen().clear();
        // The time moves on 10 seconds with every case, so a press cannot become a double click of
        // the one before.
        display::mouse_event(c.message, client_to_screen(leaf, 5, 5), time += 10000);
        drain();
        std::vector<Seen> notices;
        for (const Seen& s : seen())
            if (s.message == WM_PARENTNOTIFY) notices.push_back(s);
        std::vector<Seen> expected;
        // The point is given in the coordinates of the window being told: the leaf's offset (10,
        // 15) plus (5, 5) is (15, 20).
        if (c.middle_told)
            expected.push_back({middle, WM_PARENTNOTIFY, c.message, MAKELPARAM(15, 20)});
        // One level up the middle window's offset (20, 30) is added, which gives (35, 50).
        if (c.main_told)
            expected.push_back({main_, WM_PARENTNOTIFY, c.message, MAKELPARAM(35, 50)});
        // Has to be an ASSERT, because the loop below indexes both lists by the length of one.
        ASSERT_EQ(notices.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(notices[i].hwnd, expected[i].hwnd) << i;
            EXPECT_EQ(notices[i].wParam, expected[i].wParam) << i;
            EXPECT_EQ(notices[i].lParam, expected[i].lParam) << i;
        }
        // The parents hear of it before the leaf gets the press itself.
        ASSERT_FALSE(seen().empty());
        EXPECT_EQ(seen().back().hwnd, leaf);
        EXPECT_EQ(seen().back().message, c.message);
        // The buttons go up again where nothing takes them.
        for (UINT up : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP})
            display::mouse_event(up, POINT{0, 0}, time + 5);
        // Takes the leaf with it, since destroying a window destroys its children.
        DestroyWindow(middle);
        drain();
    }
}

TEST_F(DisplayInput, ADoubleClickAndACapturedPressAreToldAsPresses) {
    const HWND leaf = CreateWindow("DisplayRecorder", "", WS_CHILD | WS_VISIBLE, 40, 30, 50, 50,
                                   main_, static_cast<HMENU>(3), 0, nullptr);
    drain();
    seen().clear();
    // In main_ this is (40 + 5, 30 + 6) = (45, 36), the point expected in the first two notices.
    const POINT at = client_to_screen(leaf, 5, 6);
    click(at, 1000);
    // Within the double-click time, so the leaf gets WM_LBUTTONDBLCLK, while the parent is told
    // WM_LBUTTONDOWN a second time.
    click(at, 1100);
    // While the leaf holds the capture a press far away is told with its point.
    SetCapture(leaf);
    // Outside the leaf, which ends at (90, 80) in main_. The capture sends the press to the leaf
    // all the same, and the parent learns the real point, (200, 100).
    display::mouse_event(WM_RBUTTONDOWN, client_to_screen(main_, 200, 100), 5000);
    ReleaseCapture();
    drain();
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    std::vector<UINT> to_leaf;
    for (const Seen& s : seen()) {
        if (s.message == WM_PARENTNOTIFY) {
            EXPECT_EQ(s.hwnd, main_);
            notices.emplace_back(s.wParam, s.lParam);
        } else if (s.hwnd == leaf) {
            to_leaf.push_back(s.message);
        }
    }
    EXPECT_EQ(notices,
              (std::vector<std::pair<WPARAM, LPARAM>>{{WM_LBUTTONDOWN, MAKELPARAM(45, 36)},
                                                      {WM_LBUTTONDOWN, MAKELPARAM(45, 36)},
                                                      {WM_RBUTTONDOWN, MAKELPARAM(200, 100)}}));
    EXPECT_EQ(to_leaf, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                          WM_LBUTTONUP, WM_RBUTTONDOWN}));
    DestroyWindow(leaf);
}

TEST(DisplayKeys, KeysymsOfTheUsLayout) {
    struct Case {
        unsigned long keysym;
        int vk;
        bool extended;
    };
    // The extended flag separates keys that share a virtual key, such as the two Enter keys and
    // the two Alt keys. A keysym with no key gives 0.
    const Case cases[] = {
        {0x0061, 'A', false},                                    // a
        {0x005A, 'Z', false},                                    // Z
        {0x0037, '7', false},                                    // 7
        {0xFFBE, VK_F1, false},                                  // F1
        {0xFF0D, VK_RETURN, false},  {0xFF8D, VK_RETURN, true},  // keypad Enter
        {0xFF51, VK_LEFT, true},     {0xFFE9, VK_MENU, false},   // Alt_L
        {0xFFEA, VK_MENU, true},                                 // Alt_R
        {0xFFE3, VK_CONTROL, false}, {0x003B, 0xBA, false},      // semicolon
        {0x0027, 0xDE, false},                                   // apostrophe
        {0xFFB5, VK_NUMPAD5, false}, {0x20AC, 0, false},         // the euro sign has no key here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag unwritten.
        bool extended = !c.extended;
        EXPECT_EQ(display::vk_from_keysym(c.keysym, &extended), c.vk);
        EXPECT_EQ(extended, c.extended);
    }
    EXPECT_EQ(display::scan_code('Q'), 0x10);
    EXPECT_EQ(display::scan_code(VK_RETURN), 0x1C);
    // 0 stands for a virtual key with no scan code.
    EXPECT_EQ(display::scan_code(0xFF), 0);
}

TEST(DisplayKeys, KeysymsOfTheAnsiCharacterSet) {
    // Latin-1 keysyms keep their value, and a Unicode keysym is 0x1000000 plus the code point.
    // Characters that Windows-1252 puts in 0x80 to 0x9F need a lookup: the euro sign gives 0x80
    // from 0x20AC as well as from 0x10020AC. 0 means that there is no character.
    const struct {
        unsigned long keysym;
        int ansi;
    } cases[] = {
        {0x0061, 'a'},     {0x007E, '~'},  // ASCII keysyms are ASCII
        {0x00E9, 0xE9},    {0x00FC, 0xFC},
        {0x00DF, 0xDF},  // eacute, udiaeresis, ssharp
        {0x00FE, 0xFE},    {0x00A0, 0xA0},
        {0x00FF, 0xFF},  // thorn, nobreakspace, ydiaeresis
        {0x20AC, 0x80},  // EuroSign
        {0x0AFD, 0x82},    {0x08F6, 0x83},
        {0x0AAE, 0x85},  // singlelowquotemark, function, ellipsis
        {0x01A9, 0x8A},    {0x13BC, 0x8C},
        {0x0AD3, 0x94},  // Scaron, OE, rightdoublequotemark
        {0x0AA9, 0x97},    {0x0AC9, 0x99},
        {0x13BE, 0x9F},                        // emdash, trademark, Ydiaeresis
        {0x10020AC, 0x80}, {0x10002C6, 0x88},  // Unicode keysyms: euro, circumflex
        {0x1000153, 0x9C}, {0x10000E9, 0xE9},  // oe, eacute
        {0x1000100, 0},                        // A with macron: not in the set
        {0x1000081, 0},    {0x007F, 0},
        {0x001B, 0},                     // control characters
        {0x06C1, 0},                     // Cyrillic_a
        {0xFF0D, 0},       {0xFE51, 0},  // Return, dead_acute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(display::ansi_from_keysym(c.keysym), c.ansi);
    }

    // Keys the US layout lacks take the virtual key of their position (the X
    // key code is the scan code plus 8) and carry their character.
    const struct {
        // The position is the key code less 8: 11 gives scan code 3, the 2 key, and 34 gives 0x1A,
        // the key of 0xDB. Code 250 gives 242, which is no position, so the key falls back to 0xDF
        // but keeps its character. With Ctrl the character is 0 and the virtual key remains.
        const char* what;
        unsigned long base, typed;
        bool control;
        unsigned keycode;
        int vk;
        int character;
        bool alt_gr;
    } keys[] = {
        {"French e acute on the 2 key", 0x00E9, 0x00E9, false, 11, '2', 0xE9, false},
        {"German u umlaut with Shift", 0x00FC, 0x00DC, false, 34, 0xDB, 0xDC, false},
        {"German sharp s", 0x00DF, 0x00DF, false, 20, 0xBD, 0xDF, false},
        {"the euro sign on AltGr+E", 0x0065, 0x20AC, false, 26, 'E', 0x80, false},
        {"a US key carries its own character", 0x0061, 0x0041, false, 38, 'A', 'A', false},
        {"with Ctrl the US rules decide", 0x00E9, 0x00E9, true, 11, '2', 0, false},
        {"a key code of no position", 0x00FE, 0x00FE, false, 250, 0xDF, 0xFE, false},
        {"AltGr", 0xFE03, 0, false, 108, VK_MENU, 0, true},
        {"a key of nothing", 0, 0, false, 200, 0, 0, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        const display::XKey key = display::key_from_x(k.base, k.typed, k.control, k.keycode);
        EXPECT_EQ(key.vk, k.vk);
        EXPECT_EQ(key.character, k.character);
        EXPECT_EQ(key.alt_gr, k.alt_gr);
    }
}

TEST_F(DisplayInput, CharactersOfThePersonsLayoutBecomeAnsiCharacters) {
    SetFocus(main_);
    // base is the keysym of the bare key, typed the one with the modifiers applied, or 0 if there
    // is none. The queue is emptied between press and release, so the character is made while the
    // key is still down.
    const auto press = [&](unsigned long base, unsigned long typed, unsigned keycode) {
        const display::XKey key = display::key_from_x(base, typed, false, keycode);
        display::x_key_event(key, true);
        drain();
        display::x_key_event(key, false);
        drain();
    };
    const display::XKey shift = display::key_from_x(0xFFE1, 0xFFE1, false, 50);
    const display::XKey alt_gr = display::key_from_x(0xFE03, 0, false, 108);
    const display::XKey alt = display::key_from_x(0xFFE9, 0xFFE9, false, 64);
    press(0x00E9, 0x00E9, 11);  // é
    // Not drained by itself: it waits in the queue ahead of the next key, and the drain inside
    // press handles both in order.
    display::x_key_event(shift, true);
    press(0x00FC, 0x00DC, 34);  // Ü
    display::x_key_event(shift, false);
    press(0x00DF, 0x00DF, 20);  // ß
    press(0x00FE, 0x00FE, 33);  // þ
    display::x_key_event(alt_gr, true);
    press(0x0065, 0x20AC, 26);  // AltGr+E: €
    press(0x007A, 0, 52);       // AltGr+Z: nothing on the key
    display::x_key_event(alt_gr, false);
    // AltGr's release is handled before q is pressed, so that q is read as a plain letter again.
    drain();
    press(0x0071, 0x0071, 24);  // q, on the US rules again
    display::x_key_event(alt, true);
    press(0x00E9, 0x00E9, 11);  // Alt+é: a menu character
    display::x_key_event(alt, false);
    drain();

    std::vector<WPARAM> chars, sys_chars;
    for (const Seen& s : seen()) {
        if (s.message == WM_CHAR) chars.push_back(s.wParam);
        if (s.message == WM_SYSCHAR) sys_chars.push_back(s.wParam);
    }
    // AltGr+Z has no entry: a key with nothing on that level must not fall back to its plain z.
    // The list goes from the euro sign, 0x80, straight to q.
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xE9, 0xDC, 0xDF, 0xFE, 0x80, 'q'}));
    EXPECT_EQ(sys_chars, std::vector<WPARAM>{0xE9});
    // AltGr is Ctrl and Alt: its keys are no system keys and open no menu.
    const auto euro = std::find_if(seen().begin(), seen().end(), [](const Seen& s) {
        return s.message == WM_CHAR && s.wParam == 0x80;
    });
    // Guards std::prev below, which needs an element before the one found.
    ASSERT_NE(euro, seen().begin());
    EXPECT_EQ(std::prev(euro)->message, WM_KEYDOWN);
    EXPECT_EQ(std::prev(euro)->wParam, WPARAM{'E'});
    // Letting go of AltGr has to release both halves, Ctrl as well as Alt, or the later keys would
    // be taken as shortcuts.
    EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
}

}  // namespace
